/*
 * Lists the project's model, backplate and light node images in rows and passes the user's changes
 * to IProjectAssets. Startup builds and connects the widgets and calls InitialiseList, which
 * creates the rows and sizes the list; it has to succeed before the dialog is shown, because
 * showEvent and the slots use the list and its first two rows. List events arrive in
 * slotListBoxEventRaised, where a click on the cross or a file picked after a double click ends in
 * ApplyPath. That method and the relink slot update the project first, then the row's text, then
 * repaint.
 */
#include "dialogs/CProjectAssetsDlg.h"

#include "dialogs/CProjectAssetListBox.h"
#include "dialogs/CProjectAssetListBoxItem.h"
#include "kit/CButtonsClose.h"
#include "kit/CFileHelper.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutPadding.h"
#include "kit/CZarimPushButton.h"
#include "render/IProjectAssets.h"
#include "scene/lightnode/CLightNodeBase.h"
#include "scene/lightnode/CProjectAsset.h"
#include "scene/shading/IGlobalDataController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QLayout>
#include <QScreen>

#include <algorithm>
#include <vector>

namespace
{
using Item = CProjectAssetListBoxItem;

// The room left beside the dialog on the screen when names make it wide.
const int kScreenMargin = 80;

const char* const kModelTitle = "Select 3D Model";
const char* const kModelFilter = "All Supported Files (*.obj *.mi *.dae *.abc);;Obj Files "
                                 "(*.obj);;MentalRay Files (*.mi);;Alembic Files "
                                 "(*.abc);;COLLADA Files (*.dae)";
const char* const kImageTitle = "Select Image";
const char* const kImageFilter =
    "All Supported Files (*.*);;TX Files (*.tx);;EXR Files (*.exr);;HDR Files (*.hdr)";

// Stored paths are bytes in the encoding Qt uses for file names; Encoded is the way back.
QString Decoded(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string Encoded(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// The folder of the path with native separators; empty without a path.
std::string StartFolder(const std::string& path)
{
    if (path.empty())
        return std::string();
    return Encoded(QDir::toNativeSeparators(QFileInfo(Decoded(path)).absolutePath()));
}
} // namespace

CProjectAssetsDlg::CProjectAssetsDlg(std::string windowName, QWidget* parent,
                                     IZarimSettings& settings, IProjectAssets& assets,
                                     IGlobalDataController& globalData)
    : CZarimDlg(parent,
                Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint,
                windowName + "_PAD", settings),
      m_rAssets(assets), m_rGlobalData(globalData)
{
}

bool CProjectAssetsDlg::Startup()
{
    auto* grid = new CZarimGridLayout(this);
    // The rectangle is empty, 0 by 0: the grid sets the real size, with the minimum below as its
    // floor.
    m_pList = new CProjectAssetListBox(this, QRect(QPoint(0, 0), QPoint(-1, -1)));
    m_pList->setMinimumSize(500, 100);
    m_pCloseButton = new CButtonsClose(this);
    m_pCloseButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_pRelinkButton = new CZarimPushButton("Relink Presets", this, 100);
    if (!m_pList->Startup())
        return false;

    grid->addWidget(m_pList, 0, 0, 1, 2);
    grid->addWidget(new CZarimGridLayoutPadding(this, 10, 10), 1, 0, 1, 2);
    grid->addWidget(m_pRelinkButton, 2, 0, Qt::AlignHCenter);
    grid->addWidget(m_pCloseButton, 2, 1, Qt::AlignHCenter);
    grid->addWidget(new CZarimGridLayoutPadding(this, 10, 10), 3, 0, 1, 2);

    if (!connect(m_pCloseButton, &CButtonsClose::itemCloseButtonPressed, this,
                 &CProjectAssetsDlg::slotCloseButtonPressed) ||
        !connect(m_pRelinkButton, &QAbstractButton::clicked, this,
                 &CProjectAssetsDlg::slotRelinkPresetsPressed) ||
        !connect(m_pList,
                 qOverload<int, int, QPoint&>(&CDynamicListBox::itemListBoxEventRaised), this,
                 &CProjectAssetsDlg::slotListBoxEventRaised))
        return false;

    setWindowTitle("Project Assets");
    return InitialiseList();
}

bool CProjectAssetsDlg::InitialiseList()
{
    // The answer may be null, which a std::string cannot be built from, so an empty path stands in
    // and the row shows "<Not Set>".
    const char* model = m_rAssets.GetCurrent3DModel();
    m_p3DModelItem =
        new Item("3D Model", model ? model : "", Item::sm_n3DModel, Item::sm_nClickFlag);
    if (!m_pList->AddItem(m_p3DModelItem, false, nullptr))
        return false;
    const char* backplate = m_rAssets.GetCurrentGlowvexBackplate();
    m_pBackplateItem = new Item("Render View Backplate", backplate ? backplate : "",
                                Item::sm_nBackplate, Item::sm_nClickFlag);
    if (!m_pList->AddItem(m_pBackplateItem, true, nullptr))
        return false;

    std::vector<CProjectAsset> images;
    m_rAssets.GetReferencedImages(images);
    for (const CProjectAsset& image : images) {
        auto* row = new Item(image.m_strLabel, image.m_strPath, Item::sm_nImage,
                             Item::sm_nClickFlag);
        row->m_pNode = image.m_pNode;
        // Id and slot address the image in later updates; the node pointer is then just tested for
        // null, so rows without a node are left alone.
        row->m_nNodeId = image.m_pNode ? int(image.m_pNode->m_nNodeId) : -1;
        row->m_nSlot = image.m_nSlot;
        if (!m_pList->AddItem(row, true, nullptr))
            return false;
    }
    FitNames(images);
    FitRows(static_cast<int>(images.size()) + 2);
    return true;
}

void CProjectAssetsDlg::FitRows(int rows)
{
    // The list's rows start below its one-pixel top line and end above its bottom line.
    const int wanted = rows * m_p3DModelItem->m_nHeight + 2;
    // The height of everything but the list: the layout's minimum less the list's share. Ten rows
    // of 20 pixels want 202 and get it. On a screen 1080 high with 70 taken by the rest, 60 rows
    // want 1202 and get 1080 - 80 - 70 = 930. The list's earlier minimum is the lower bound.
    const int others = layout() ? layout()->minimumSize().height() - m_pList->minimumHeight() : 0;
    const int room = screen()->availableGeometry().height() - kScreenMargin - others;
    m_pList->setMinimumHeight(std::max(m_pList->minimumHeight(), std::min(wanted, room)));
}

void CProjectAssetsDlg::showEvent(QShowEvent* event)
{
    CZarimDlg::showEvent(event);
    // The rows were added before the list had its size: its view starts at the top row.
    m_pList->MakeCurrentItemVisible();
}

void CProjectAssetsDlg::FitNames(const std::vector<CProjectAsset>& images)
{
    // Rows lose the scroll bar's width when the list scrolls.
    const int scrollBar = 10;
    const int height = m_p3DModelItem->m_nHeight;
    // Starts from Startup's 500, so names that need less change nothing; one that needs a row of
    // 737 raises the width to 747.
    int width = m_pList->minimumWidth();
    for (const std::string& name : {m_p3DModelItem->m_strName, m_pBackplateItem->m_strName})
        width = std::max(width, Item::RowWidthShowing(name, height) + scrollBar);
    for (const CProjectAsset& image : images)
        width = std::max(width, Item::RowWidthShowing(image.m_strLabel, height) + scrollBar);
    // Longer names than the screen holds are cut.
    width = std::min(width, screen()->availableGeometry().width() - kScreenMargin);
    m_pList->setMinimumWidth(std::max(width, m_pList->minimumWidth()));
}

void CProjectAssetsDlg::slotCloseButtonPressed()
{
    done(1);
}

void CProjectAssetsDlg::slotListBoxEventRaised(int nItemEvent, int, QPoint& qClickPoint)
{
    if (nItemEvent & Item::sm_nClickFlag) {
        // The first row's size stands for all rows, as in FitRows, and the click point is taken
        // relative to the clicked row.
        const QRect box = Item::CrossBox(m_p3DModelItem->m_nWidth, m_p3DModelItem->m_nHeight);
        if (!box.contains(qClickPoint))
            return;
        // Taking the flag off gives back the kind: 4354 becomes 258, an image row.
        ApplyPath(nItemEvent & ~Item::sm_nClickFlag, std::string());
        return;
    }

    const char* title = nullptr;
    const char* filter = nullptr;
    std::string current;
    if (nItemEvent == Item::sm_n3DModel) {
        title = kModelTitle;
        filter = kModelFilter;
        current = m_p3DModelItem->m_strPath;
    } else if (nItemEvent == Item::sm_nBackplate || nItemEvent == Item::sm_nImage) {
        title = kImageTitle;
        filter = kImageFilter;
        current = m_pBackplateItem->m_strPath;
    } else {
        return;
    }
    std::string path;
    // The folder string is a temporary that lives until the call returns. When no file comes back,
    // project and row stay as they were.
    if (!CFileHelper::GetFilenameForOpening(this, *m_pSettings, title, filter,
                                            StartFolder(current).c_str(), path))
        return;
    ApplyPath(nItemEvent, path);
}

// The path is taken by value because clearing the model replaces it with the default one.
void CProjectAssetsDlg::ApplyPath(int kind, std::string path)
{
    if (kind == Item::sm_nImage) {
        // The event names a kind but no row, so an image change goes to the list's current item.
        // The cast holds because InitialiseList adds rows of this one type.
        auto* row = static_cast<Item*>(m_pList->m_pCurrentItem);
        if (!row || !row->m_pNode)
            return;
        // Clearing an image sends null, while clearing the backplate sends an empty string.
        m_rAssets.UpdateReferencedImages(row->m_nNodeId, row->m_nSlot,
                                         path.empty() ? nullptr : path.c_str());
        row->UpdatePath(path);
    } else if (kind == Item::sm_nBackplate) {
        m_rAssets.UpdateGlowvexBackplate(path.c_str());
        m_pBackplateItem->UpdatePath(path);
    } else if (kind == Item::sm_n3DModel) {
        // Clearing the model asks for the default path, and what comes back is both set and shown.
        if (path.empty())
            m_rAssets.GetDefaultModel(path);
        m_rAssets.Update3DModel(path.c_str());
        m_p3DModelItem->UpdatePath(path);
    } else {
        return;
    }
    m_pList->update();
}

void CProjectAssetsDlg::slotRelinkPresetsPressed()
{
    std::string presets;
    m_rGlobalData.QueryPresetsDirectory(presets);
    if (presets.empty())
        return;
    // File names are case-sensitive: the folder is taken as it is on disk, never case-folded.
    const QString folder = QFileInfo(Decoded(presets)).canonicalFilePath();
    // canonicalFilePath is empty when the folder does not exist.
    if (folder.isEmpty())
        return;
    for (CDynamicListBoxItem* base = m_pList->TopItem(); base; base = base->m_pBelow) {
        auto* row = static_cast<Item*>(base);
        // The model and backplate rows have no node and are passed over.
        if (!row->m_pNode)
            continue;
        const QFileInfo current(Decoded(row->m_strPath));
        // A cleared row has no file name to look for, and a path that still resolves is kept.
        if (row->m_strPath.empty() || current.exists())
            continue;
        // Just the file name is kept and looked up directly in the folder, not in its subfolders:
        // a missing /old/sky.exr becomes sky.exr in the presets folder, if it is there.
        const QString candidate = folder + QDir::separator() + current.fileName();
        if (!QFileInfo::exists(candidate))
            continue;
        const std::string path = Encoded(candidate);
        m_rAssets.UpdateReferencedImages(row->m_nNodeId, row->m_nSlot, path.c_str());
        row->UpdatePath(path);
    }
    m_pList->update();
}

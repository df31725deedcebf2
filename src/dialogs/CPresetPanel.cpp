/*
 * Shows the project's presets as a grid of thumbnail tiles that can be filtered by tag. The
 * constructor makes one hidden tile for each preset and requests its thumbnail; RenderComplete
 * later matches a finished job to its tile by the preset's id. A new filter or size leads to
 * RecaluclateLayout, which gets the matching keys from the project and refills the grid, on a
 * resize with the column count from CalcualteTileCount. Tiles are reused and not rebuilt, and
 * m_vecTiles keeps them in the project's order, which is also the order on screen.
 */
#include "dialogs/CPresetPanel.h"

#include "dialogs/CPresetWidget.h"
#include "interfaces/IPresetHandler.h"
#include "kit/CZarimComboBox.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutSpacer.h"
#include "render/CRenderJob.h"
#include "scene/project/CPreset.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
// A job's m_nDuplicateKind carries the preset's id in its low 24 bits, and the bits above must be
// dropped before comparing: 0x02000005 stands for preset 5.
const unsigned kIdMask = 0xFFFFFFu;
// Used while the scroll bar is not visible yet and its real width cannot be taken off.
const int kAssumedScrollBarWidth = 13;
const int kMinimumWidth = 90;
const int kSpacing = 3;

// The look of a tile before its thumbnail arrives: a dark square.
QPixmap EmptyThumbnail(unsigned side)
{
    QPixmap pixmap(static_cast<int>(side), static_cast<int>(side));
    pixmap.fill(QColor(48, 48, 48));
    return pixmap;
}

// A thumbnail of one colour over its whole square (a flat shade fills its cookie edge to edge)
// shows nothing of the light: it is drawn as an inset patch on a backdrop that sets it off.
void SetOffFlatThumbnail(QImage& image)
{
    // Needs an image of at least one pixel. Each pixel is compared with this one, not with its
    // neighbour, so a slow gradient is not taken for a flat colour; a difference of up to 2 in a
    // channel is allowed.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (std::abs(qRed(pixel) - qRed(first)) > 2 ||
                std::abs(qGreen(pixel) - qGreen(first)) > 2 ||
                std::abs(qBlue(pixel) - qBlue(first)) > 2)
                return;
        }
    // A patch with a grey value below 128 gets the light backdrop, others the dark one.
    const bool dark = qGray(first) < 128;
    image.fill(dark ? QColor(208, 208, 208) : QColor(48, 48, 48));
    // For a side of 96 the margin is 16, which leaves a patch of 64. The fill above has
    // overwritten the image, so the patch is painted from the saved colour.
    const int margin = std::max(1, image.width() / 6);
    QPainter painter(&image);
    painter.fillRect(image.rect().adjusted(margin, margin, -margin, -margin), QColor(first));
}
} // namespace

CPresetPanel::CPresetPanel(QWidget* parent, RUZOrAvaruziVazoridu& project, IGlobalData&,
                           IZarimSettings& settings, IRenderManager& renderManager,
                           IPresetHandler& presetHandler)
    : QWidget(parent), m_rProject(project), m_rRenderManager(renderManager),
      m_rSettings(settings), m_rPresetHandler(presetHandler)
{
    m_nTileSize = m_nThumbnailSize + 6;
    m_pOuterLayout = new QVBoxLayout(this);
    m_pOuterLayout->setContentsMargins(0, 0, 0, 0);
    m_pOuterLayout->setSpacing(kSpacing);
    m_pScrollArea = new QScrollArea(this);
    m_pScrollArea->setWidgetResizable(true);
    auto* content = new QWidget();
    m_pGrid = new CZarimGridLayout(content);
    // The scroll area takes ownership of the content widget, which was made without a parent.
    m_pScrollArea->setWidget(content);

    for (CPreset* preset : m_rProject.m_vecPresets) {
        if (!preset)
            continue;
        auto* tile = new CPresetWidget(*preset, EmptyThumbnail(m_nThumbnailSize));
        tile->setParent(content);
        // Tiles stay hidden until RecaluclateLayout puts them into the grid.
        tile->hide();
        // Recorded before the thumbnail is requested, because RenderComplete finds the tile
        // through this list.
        m_vecTiles.emplace_back(tile, preset);
        preset->RequestNew8BitThumbnail(m_rRenderManager, *this, m_nThumbnailSize,
                                        m_nThumbnailSize);
        connect(tile, &CPresetWidget::doubleClickedPreset, this,
                &CPresetPanel::slotPresetDoubleClicked);
        connect(tile, &CPresetWidget::presetSelected, this, &CPresetPanel::slotPresetSelected);
    }

    m_pTagList = new CZarimComboBox("Select tag from list to filter.",
                                    int(m_nThumbnailSize * 3));
    m_pDescription = new QLineEdit(this);
    m_pDescription->setReadOnly(true);
    m_pDescription->setMinimumWidth(kMinimumWidth);
    m_pDescription->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Both spacers are made once and placed anew at each layout, like the tiles.
    m_pRightSpacer = new CZarimGridLayoutSpacer(content, 0, true);
    m_pBottomSpacer = new CZarimGridLayoutSpacer(content, 0, true);

    // One choice may be reported by both signals; the slot ignores a text equal to the current
    // filter, so the second report does nothing.
    connect(m_pTagList, &CZarimComboBox::currentIndexChanged, this,
            &CPresetPanel::slotFilterComboChanged);
    connect(m_pTagList, &CZarimComboBox::focusOut, this, &CPresetPanel::slotFilterComboChanged);

    auto* top = new QHBoxLayout();
    top->addWidget(m_pTagList, 0, Qt::AlignLeft);
    m_pOuterLayout->addLayout(top);
    m_pOuterLayout->addWidget(m_pScrollArea);
    m_pOuterLayout->addWidget(m_pDescription);
    setMinimumWidth(kMinimumWidth);

    // Comes after the tiles, the spacers and the connections, all of which a filter change makes
    // use of.
    PopulateTagCombo();
}

bool CPresetPanel::Startup()
{
    // Lets move events arrive without a pressed button.
    setMouseTracking(true);
    return true;
}

void CPresetPanel::SetActive(bool) {}

void CPresetPanel::RenderComplete(CRenderJob* job)
{
    if (!job || !job->m_pDisplayImage)
        return;
    // Only presets the project still holds are looked at: a tile's preset may be gone.
    const unsigned id = job->m_nDuplicateKind & kIdMask;
    const auto& presets = m_rProject.m_vecPresets;
    auto preset = std::find_if(presets.begin(), presets.end(),
                               [id](const CPreset* p) { return p && p->m_nId == id; });
    if (preset == presets.end())
        return;
    // Compares addresses and so does not read through the tile's own preset pointer.
    auto found = std::find_if(m_vecTiles.begin(), m_vecTiles.end(),
                              [&](const auto& tile) { return tile.second == *preset; });
    if (found == m_vecTiles.end())
        return;
    const unsigned width = job->GetRenderWidth();
    const unsigned height = job->GetRenderHeight();
    if (width == 0 || height == 0)
        return;
    QImage image(int(width), int(height), QImage::Format_RGB888);
    if (image.isNull())
        return;
    // The job's rows are packed at three bytes per pixel, while QImage pads its rows to a multiple
    // of four: at width 50 a row has 150 bytes in the job and 152 in the image. One copy of the
    // whole block would shift each row further.
    const size_t rowBytes = size_t(width) * 3;
    for (unsigned y = 0; y < height; ++y)
        std::memcpy(image.scanLine(int(y)), job->m_pDisplayImage + rowBytes * y, rowBytes);
    const int side = int(m_nThumbnailSize);
    if (image.width() != side || image.height() != side)
        image = image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Done after scaling, so the inset is measured on the size that is shown.
    SetOffFlatThumbnail(image);
    found->first->UpdatePixmap(QPixmap::fromImage(image));
    found->first->update();
    update();
}

void CPresetPanel::RenderFailed(CRenderJob*) {}

void CPresetPanel::RenderSkipped(CRenderJob*) {}

void CPresetPanel::ResetSelection(bool lock)
{
    for (auto& [tile, preset] : m_vecTiles) {
        // RecaluclateLayout sets the lock while it moves the tiles and clears it with a second
        // call at the end.
        tile->m_bLocked = lock;
        if (tile->m_bSelected)
            tile->m_bDragPending = false;
        tile->m_bSelected = false;
        tile->m_bHovered = false;
        tile->update();
    }
    m_pDescription->clear();
    m_pDescription->setToolTip(QString());
    update();
}

void CPresetPanel::CalcualteTileCount(const QSize&, unsigned& columns, unsigned& rows,
                                      bool assumeScrollBar)
{
    // Leaves columns and rows untouched, so the caller has to give them a value first.
    if (m_vecTiles.empty())
        return;
    const QMargins margins = m_pScrollArea->contentsMargins();
    // The first tile's size stands for all of them; the minimum of 1 keeps the divisions below
    // valid.
    const int tileWidth = std::max(1, m_vecTiles.front().first->width());
    const int tileHeight = std::max(1, m_vecTiles.front().first->height());
    // A filter change keeps the column count: the scroll bar is reckoned for the most tiles any
    // filter shows (every tile), so that the columns fit beside it whichever filter follows.
    const unsigned most = std::max(m_nShownCount, unsigned(m_vecTiles.size()));
    // Runs at most twice, as the second pass has assumeScrollBar set and returns. With 12 tiles of
    // 60 by 60 in an area of 300 by 130, five columns need three rows where two fit; the second
    // pass takes 13 off the width and gets four columns.
    for (;;) {
        int width = m_pScrollArea->width() - margins.left() - margins.right();
        const QScrollBar* bar = m_pScrollArea->verticalScrollBar();
        if (bar && bar->isVisible())
            width -= bar->width();
        else if (assumeScrollBar)
            width -= kAssumedScrollBarWidth;
        const int height = m_pScrollArea->height() - margins.top() - margins.bottom();
        const unsigned fitting = unsigned(std::max(width, 0) / tileWidth);
        columns = std::min(fitting, m_nShownCount);
        // Rounds up: 7 tiles in 3 columns give (7 + 2) / 3 = 3 rows.
        rows = columns == 0 ? 0 : (m_nShownCount + columns - 1) / columns;
        // Counts at least one column, since an area narrower than a tile gives a fitting count of
        // 0.
        const unsigned mostRows = (most + std::max(fitting, 1u) - 1) / std::max(fitting, 1u);
        if (mostRows > unsigned(std::max(height, 0) / tileHeight) && !assumeScrollBar)
            assumeScrollBar = true;
        else
            return;
    }
}

void CPresetPanel::RecaluclateLayout(const char* tag, bool keepShape)
{
    const std::string filter = tag ? tag : m_strFallbackTag.toStdString();
    const std::vector<std::string> matches = m_rProject.GetPresetsWithTag(filter);
    m_nShownCount = unsigned(matches.size());

    // A resize that gives the same shape stops here and keeps the selection. A filter change skips
    // this test, because other tiles must appear even when the shape is the same.
    if (!keepShape) {
        unsigned columns = 0;
        unsigned rows = 0;
        CalcualteTileCount(size(), columns, rows, false);
        if (columns == m_nColumns && rows == m_nRows)
            return;
        m_nColumns = columns;
    }

    ResetSelection(true);
    while (QLayoutItem* item = m_pGrid->takeAt(0)) {
        // The layout item is deleted but its widget is just hidden, since tiles and spacers are
        // used again below.
        if (QWidget* widget = item->widget())
            widget->hide();
        delete item;
    }

    unsigned row = 1;
    unsigned column = 0;
    // m_nColumns can be 0, for instance when no tile fits the width; the tiles then stand in one
    // column.
    const unsigned columns = std::max(m_nColumns, 1u);
    for (auto& [tile, preset] : m_vecTiles) {
        if (std::find(matches.begin(), matches.end(), preset->m_strKey) == matches.end())
            continue;
        // Wraps when a further tile needs a place, not when a row fills up, so 6 tiles in 3
        // columns end in row 2 with no empty row after it.
        if (column >= columns) {
            ++row;
            column = 0;
        }
        m_pGrid->addWidget(tile, int(row), int(column));
        tile->show();
        ++column;
    }
    m_nRows = m_nShownCount == 0 ? 0 : row;
    // Tiles take rows 1 to m_nRows, and the spacers close the grid on the right and below. For 7
    // tiles in 3 columns the right one stands in column 4 over rows 0 to 4, the bottom one in row
    // 4 over columns 0 to 3.
    m_pGrid->addWidget(m_pRightSpacer, 0, int(columns) + 1, int(m_nRows) + 2, 1);
    m_pGrid->addWidget(m_pBottomSpacer, int(m_nRows) + 1, 0, 1, int(columns) + 1);

    // The spacers were hidden with the tiles when the grid was emptied, so they have to be shown
    // again.
    for (int i = 0; i < m_pGrid->count(); ++i) {
        if (QWidget* widget = m_pGrid->itemAt(i)->widget()) {
            widget->show();
            widget->updateGeometry();
            widget->update();
        }
    }
    ResetSelection(false);
}

void CPresetPanel::PopulateTagCombo()
{
    m_pTagList->CreateRootMenu();
    // Tags are UTF-8, shown as such and searched with the entry's text turned back to UTF-8.
    for (const std::string& tag : m_rProject.GetUniquePresetsTagList())
        m_pTagList->addItem(QString::fromStdString(tag), QVariant(0));
    // Tries the preferred tag, then the fallback tag, then takes the first entry.
    int index = m_pTagList->findText(m_strPreferredTag);
    if (index < 0)
        index = m_pTagList->findText(m_strFallbackTag);
    if (index < 0)
        index = 0;
    m_pTagList->setCurrentIndex(index);
    m_strCurrentFilter = m_pTagList->m_strCurrentText;
}

void CPresetPanel::slotFilterComboChanged(const QString& qstrFilterText)
{
    // Besides saving work, this keeps the selection, which a new layout would clear.
    if (qstrFilterText == m_strCurrentFilter)
        return;
    // Held in a variable so that the pointer passed on stays valid during the call.
    const QByteArray text = qstrFilterText.toUtf8();
    RecaluclateLayout(text.constData(), true);
    m_strCurrentFilter = qstrFilterText;
}

void CPresetPanel::slotPresetDoubleClicked(CPreset& rPreset)
{
    m_rPresetHandler.CreateNodeFromPreset(rPreset.m_strKey);
}

void CPresetPanel::slotPresetSelected(const std::string& rstrGUID)
{
    for (auto& [tile, preset] : m_vecTiles) {
        if (preset->m_strKey != rstrGUID) {
            if (tile->m_bSelected) {
                // Clears the mark on the other tiles, so one tile at a time stays selected.
                tile->m_bSelected = false;
                tile->update();
            }
            continue;
        }
        const QString description = QString::fromStdString(preset->m_strDescription);
        m_pDescription->setText(description);
        m_pDescription->setToolTip(description);
        m_pDescription->setCursorPosition(0);
    }
}

void CPresetPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (rect() == m_rectStored)
        return;
    // Stored before the layout runs, so a further resize event with the same rectangle returns
    // above.
    m_rectStored = rect();
    const QByteArray text = m_pTagList->m_strCurrentText.toUtf8();
    RecaluclateLayout(text.constData(), false);
}

void CPresetPanel::mousePressEvent(QMouseEvent*)
{
    // A press that reaches the panel itself clears the selection and the description.
    ResetSelection(false);
}

void CPresetPanel::mouseReleaseEvent(QMouseEvent* event)
{
    // Accepted, as in the two handlers below, so that the event does not go on to the parent
    // widget.
    event->accept();
}

void CPresetPanel::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void CPresetPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

/*
 * Builds the dialog that edits the settings of a production render, fills it from a
 * CInitialSettings and shows or hides rows to suit the choices. Startup sets the order: read the
 * preset widths, create the controls, lay them out in collapsible sections, connect the signals,
 * then load the values. Small factories make the controls, while Row and Line wrap them in
 * labelled layouts. Combo items carry ids as their data, and formats, hosts and renderers are
 * selected by that id; the resolution alone is selected by its position in the list.
 */
#include "dialogs/CProductionRenderDlg.h"

#include "core/CLiveSettings.h"
#include "dialogs/CInitialSettings.h"
#include "kit/CButtonsApply.h"
#include "kit/CButtonsBrowse.h"
#include "kit/CButtonsClose.h"
#include "kit/CButtonsRender.h"
#include "kit/CCollapsibleDivider.h"
#include "kit/CEditBox.h"
#include "kit/CFloatingPointEditBox.h"
#include "kit/CZarimComboBox.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutPadding.h"
#include "kit/CZarimGridLayoutSpacer.h"
#include "kit/CZarimNamedGuiItem.h"
#include "kit/ZarimText.h"
#include "render/CColorIoControl.h"
#include "scene/project/CAreaLightHelpers.h"
#include "scene/project/CHostPresetData.h"

#include <QCheckBox>
#include <QDebug>
#include <QMenu>
#include <QStringList>

#include <algorithm>
#include <initializer_list>
#include <iterator>

// These strings are lookup keys for the live settings, so renaming one cuts the dialog off from
// values already stored under the old key.
const char* const CProductionRenderDlg::sm_strCustomExportPresetSizes = "custom_export_presets";
const char* const CProductionRenderDlg::sm_strDefaultExportFiletype = "default_export_filetype";
const char* const CProductionRenderDlg::sm_strAppendLlToExportFilename =
    "append_ll_to_export_filename";
const char* const CProductionRenderDlg::sm_strRenderParameterOverride =
    "render_parameter_override";

namespace
{
// CreatePresetSizes yields exactly this many widths, so the presets take indices 0 to 4 of the
// resolution combo and "Custom" takes index 5.
const size_t kPresetCount = 5;
// Upper limit for the width boxes and for widths read from the settings. A float holds whole
// numbers of this size exactly, so the casts to unsigned and int lose nothing.
const float kMostPixels = 1000000.0f;

// A part of a row of controls: a widget or a labelled row's layout.
struct CLinePart
{
    // Neither constructor is explicit, so that a braced list given to Line can mix widgets and
    // layouts. Each sets one pointer and leaves the other null.
    CLinePart(QWidget* widget) : m_pWidget(widget) {}
    CLinePart(QLayout* layout) : m_pLayout(layout) {}
    QWidget* m_pWidget = nullptr;
    QLayout* m_pLayout = nullptr;
};

void AddPart(CZarimGridLayout& grid, int row, int column, const CLinePart& part)
{
    // The widget pointer alone decides: a part made from a null widget would be passed on as a
    // layout.
    if (part.m_pWidget)
        grid.addWidget(part.m_pWidget, row, column);
    else
        grid.addLayout(part.m_pLayout, row, column);
}

// Places the parts in row 0, one column each, in the order listed. The layout returned has no
// parent, so the caller must add it to another layout, which then takes ownership.
CZarimGridLayout* Line(std::initializer_list<CLinePart> parts)
{
    auto* line = new CZarimGridLayout(nullptr);
    int column = 0;
    for (const CLinePart& part : parts)
        AddPart(*line, 0, column++, part);
    return line;
}

// A fixed gap of one row's height.
QWidget* Gap(unsigned width)
{
    return new CZarimGridLayoutPadding(nullptr, width, 23);
}

QWidget* Filler()
{
    return new CZarimGridLayoutSpacer(nullptr, 0, false);
}

QCheckBox* CheckBox(const char* name, const char* toolTip)
{
    auto* box = new QCheckBox;
    box->setObjectName(name);
    box->setToolTip(toolTip);
    // The box has no text of its own, as its label comes from Row, so the size hint covers little
    // more than the tick mark. Fixing that size keeps a layout from stretching the box.
    box->setFixedSize(box->sizeHint());
    return box;
}

CFloatingPointEditBox* NumberBox(const char* name, float lowest, float highest, int decimals,
                                 float step, const char* toolTip, bool wrap)
{
    auto* box = new CFloatingPointEditBox(nullptr, QPoint(0, 0), lowest, highest, decimals, step,
                                          toolTip, wrap);
    box->setObjectName(name);
    return box;
}

CZarimComboBox* Combo(const char* name, const char* toolTip)
{
    auto* combo = new CZarimComboBox(toolTip, 100);
    combo->setObjectName(name);
    return combo;
}

// Throws away the whole root menu and has the combo make a new one, so that the Initialise methods
// can fill a list again. The pointer is nulled in between so that CreateRootMenu never meets the
// deleted menu.
void EmptyCombo(CZarimComboBox& combo)
{
    delete combo.m_pMenu;
    combo.m_pMenu = nullptr;
    combo.CreateRootMenu();
}

// Hands the result of findData on as it is. SetTargetHostComboSetting and
// SetTargetRendererComboSetting differ in this: they replace a negative result with index 0.
void SelectData(CZarimComboBox& combo, int data)
{
    combo.setCurrentIndex(combo.findData(data));
    combo.update();
}

} // namespace

// Stores its arguments and two starting values; the controls are not created until Startup. The
// preview image is kept by address, so it has to stay alive for as long as the dialog uses it. The
// window name gets the suffix "_PR" before it goes to the base class.
CProductionRenderDlg::CProductionRenderDlg(std::string windowName, QWidget* parent,
                                           const QImage& exportPreview, IZarimSettings& settings,
                                           const std::vector<CHostPresetData>& hostPresets,
                                           const CInitialSettings& initialSettings,
                                           RUZOrAvaruziVazoridu& project, IMainWindow& mainWindow,
                                           IGlobalDataController& globalDataController)
    : CZarimDlg(parent,
                Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint,
                windowName + "_PR", settings)
    , m_rSettings(settings)
    , m_rHostPresets(hostPresets)
    , m_rInitialSettings(initialSettings)
    , m_rProject(project)
    , m_rMainWindow(mainWindow)
    , m_rGlobalDataController(globalDataController)
    , m_pExportPreview(&exportPreview)
    , m_nCustomRenderWidth(15000)
    , m_fCustomRotation(0.0f)
{
}

CProductionRenderDlg::~CProductionRenderDlg() = default;

// Gives up with false at the first step that fails, leaving the dialog partly built, so it should
// be shown only after a true result.
bool CProductionRenderDlg::Startup()
{
    // Has to come before CreateControls, which turns m_vPresetSizes into the items of the
    // resolution combo.
    InitialisePresetOptions();
    if (!CreateControls())
        return false;
    auto* grid = new CZarimGridLayout(this);
    grid->addWidget(new CZarimGridLayoutPadding(this, 10, 10), 0, 0);
    // The chain stops at the first section that fails, and the Build call of each later section is
    // then skipped as well. Those Build methods also set row members such as m_pWidthRow, which
    // SetUpInitialSettings uses further down.
    if (!AddSection(*grid, 1, "Map Settings", BuildMapSettings()) ||
        !AddSection(*grid, 2, "Area Light Settings", BuildAreaLightSettings()) ||
        !AddSection(*grid, 3, "Options", BuildOptions()) ||
        !AddSection(*grid, 4, "Output", BuildOutput()))
        return false;
    grid->addWidget(new CZarimGridLayoutPadding(this, 10, 10), 5, 0);
    grid->addLayout(BuildButtonRow(), 6, 0, Qt::AlignBottom);
    grid->addWidget(new CZarimGridLayoutPadding(this, 10, 10), 7, 0);
    // The right margin: column 1, spanning all eight rows, 0 to 7.
    grid->addWidget(new CZarimGridLayoutPadding(this, 10, 10), 0, 1, 8, 1);
    if (!Connect())
        return false;

    setWindowTitle("Production Render");
    QPalette background = palette();
    // The colour is set for all three groups, otherwise the background would change when the
    // window loses focus or is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        background.setColor(group, QPalette::Window, QColor(60, 60, 61));
    setPalette(background);
    setAutoFillBackground(true);
    // Comes after the layout and the connections, because it shows and hides rows that exist only
    // once the sections have been built.
    SetUpInitialSettings(m_rInitialSettings);
    setFixedWidth(500);
    return true;
}

// Creates the controls and gives them starting values, but places none of them. The host and
// renderer combos stay empty here: SetUpInitialSettings fills them, since the renderer list
// depends on the host selected.
bool CProductionRenderDlg::CreateControls()
{
    m_pHostCombo = Combo("hostCombo", "Preset (or custom) orientations for map generation");
    m_pRendererCombo =
        Combo("rendererCombo", "Target renderer name being used in selected host software");
    m_pRotationBox = NumberBox("rotationBox", 0.0f, 359.0f, 1, 1.0f,
                               "Custom production render rotation", true);
    m_pFlipBox = CheckBox("flipBox", "Flip longitude on production render");
    m_pResolutionCombo = Combo("resolutionCombo", "Preset (or custom) map resolution");
    m_pCustomWidthBox =
        NumberBox("customWidthBox", 0.0f, kMostPixels, 0, 100.0f, "Custom render size", false);
    m_pFormatCombo = Combo("formatCombo", "Map file format");
    m_pAreaLightBox = NumberBox("areaLightBox", 100.0f, kMostPixels, 0, 100.0f,
                                "Area Light Export Resolution", false);
    m_pAreaLightFormat = new CEditBox("File Format of textures - controlled by host renderer");
    m_pAreaLightFormat->setObjectName("areaLightFormat");
    m_pExrDepthCombo =
        Combo("exrDepthCombo", "Select the type of the selected output file format");
    m_pMipmapBox = CheckBox("mipmapBox", "Should the generated image be mipmapped?");
    m_pColourControl = new CColorIoControl(nullptr, m_rGlobalDataController);
    m_pColourControl->setObjectName("colourControl");
    m_pColourControl->setToolTip("Select the output color space for the production render");
    m_pFastPreviewBox = CheckBox(
        "fastPreviewBox",
        "Do not apply super sampling for faster rendering at the cost of aliasing artifacts");
    m_pThumbnailsBox =
        CheckBox("thumbnailsBox", "Generate thumbnails of map and area light textures");
    m_pThumbnailFolder = new CEditBox("Subfolder to populate with thumbnails");
    m_pThumbnailFolder->setObjectName("thumbnailFolder");
    m_pThumbnailBox =
        NumberBox("thumbnailBox", 2.0f, 1024.0f, 0, 100.0f, "Thumnbnail resolution", false);
    m_pRenderViewBox =
        CheckBox("renderViewBox", "Generate thumbnail of current Render View image");
    m_pRenderViewFolder =
        new CEditBox("Subfolder to populate with snapshot of current RenderView");
    m_pRenderViewFolder->setObjectName("renderViewFolder");
    m_pProjectBox = CheckBox("projectBox", "Save off current Lumerin project file");
    m_pProjectFolder = new CEditBox("Subfolder to populate with Qmb Project File");
    m_pProjectFolder->setObjectName("projectFolder");
    m_pMasterFile = new CEditBox("Master output file - defines Production render filename and "
                                 "prefix for Area Lights and other generated content");
    m_pMasterFile->setObjectName("masterFile");
    m_pBrowse = new CButtonsBrowse;
    m_pBrowse->setToolTip("Browse to the destination directory for the Production Render");
    m_pRender = new CButtonsRender;
    m_pRender->setToolTip("Perform the Production Render with the currently set settings");
    m_pApply = new CButtonsApply;
    m_pApply->setToolTip("Apply these settings without performing a Production Render");
    m_pClose = new CButtonsClose;
    m_pClose->setToolTip("Close this dialog");

    for (CEditBox* box : {m_pAreaLightFormat, m_pThumbnailFolder, m_pRenderViewFolder,
                          m_pProjectFolder, m_pMasterFile})
    {
        if (!box->Startup())
            return false;
    }
    for (CEditBox* box : {m_pThumbnailFolder, m_pRenderViewFolder, m_pProjectFolder})
        box->setFixedWidth(120);
    // The format text is put together by InitialiseAreaLightFormatString and the file name comes
    // from the settings. Typing is therefore turned off, while SetDisplayString still fills both
    // boxes.
    m_pAreaLightFormat->setReadOnly(true);
    m_pMasterFile->setReadOnly(true);

    // These four starting values last only until SetUpInitialSettings replaces them with those of
    // the initial settings.
    m_pRotationBox->Startup(m_fCustomRotation);
    m_pCustomWidthBox->Startup(static_cast<float>(m_nCustomRenderWidth));
    m_pAreaLightBox->Startup(0.0f);
    m_pThumbnailBox->Startup(128.0f);
    // Needs m_vPresetSizes to be filled already. The three lists must exist before
    // SetUpInitialSettings selects an entry in them.
    InitialisePresetsCombo();
    InitialiseFileOptionsCombo();
    InitialiseFileTypeCombo();
    return m_pColourControl->Startup(CColorIoControl::eF_ColourSpaceList);
}

// Wraps a control and its caption in an item owned by m_vRows. The reference returned stays valid
// as more rows are added, because the vector holds pointers and the item itself does not move; the
// Build methods rely on this when they keep its address. A labelWidth of 0 picks the constructor
// that takes no width.
CZarimNamedGuiItem& CProductionRenderDlg::Row(QWidget* control, const char* label, int labelWidth)
{
    if (labelWidth > 0)
        m_vRows.push_back(std::make_unique<CZarimNamedGuiItem>(control, label, labelWidth, false,
                                                               Qt::AlignVCenter));
    else
        m_vRows.push_back(
            std::make_unique<CZarimNamedGuiItem>(control, label, false, false, Qt::AlignVCenter));
    // A label never cuts its text, whatever font the system gives it.
    QWidget* caption = m_vRows.back()->m_pLabel;
    // Only ever widens: with a labelWidth of 100, a caption needing 112 pixels gets 112, and one
    // needing 60 stays at 100. Such a wider caption pushes its control out of line with those in
    // the rows above and below.
    if (labelWidth > 0 && caption->sizeHint().width() > labelWidth)
        caption->setFixedWidth(caption->sizeHint().width());
    return *m_vRows.back();
}

CZarimGridLayout* CProductionRenderDlg::BuildMapSettings()
{
    // These three rows are kept in members because their visibility depends on the host and
    // resolution chosen; the others in this section are needed only while the layout is built.
    m_pRotationRow = &Row(m_pRotationBox, "Rotation", 0);
    m_pFlipRow = &Row(m_pFlipBox, "Flip", 0);
    m_pWidthRow = &Row(m_pCustomWidthBox, "     Width", 0);
    auto* content = new CZarimGridLayout(nullptr);
    content->addLayout(Line({Row(m_pHostCombo, "Orientation", 100).m_pLayout, Gap(20),
                             m_pRendererCombo, m_pRotationRow->m_pLayout, Gap(20),
                             m_pFlipRow->m_pLayout, Filler()}),
                       0, 0);
    content->addLayout(Line({Row(m_pResolutionCombo, "Resolution", 100).m_pLayout, Gap(20),
                             m_pWidthRow->m_pLayout, Filler()}),
                       1, 0);
    content->addLayout(Line({Row(m_pFormatCombo, "Format", 100).m_pLayout, Filler()}), 2, 0);
    // Hidden at first; SetUpInitialSettings shows it when the stored resolution is the custom one.
    m_pWidthRow->hide();
    return content;
}

CZarimGridLayout* CProductionRenderDlg::BuildAreaLightSettings()
{
    auto* content = new CZarimGridLayout(nullptr);
    content->addLayout(Line({Row(m_pAreaLightBox, "Resolution", 100).m_pLayout, Filler()}), 0,
                       0);
    content->addLayout(Line({Row(m_pAreaLightFormat, "Format", 100).m_pLayout, Filler()}), 1, 0);
    return content;
}

CZarimGridLayout* CProductionRenderDlg::BuildOptions()
{
    // ShowFormatRows later shows this row and the mipmap row for EXR output and hides them for
    // other formats.
    m_pExrOptionsRow = &Row(m_pExrDepthCombo, "EXR Options", 100);
    m_pMipmapRow = &Row(m_pMipmapBox, "Mipmap", 0);
    m_pThumbnailFolderRow = &Row(m_pThumbnailFolder, "Subfolder", 75);
    m_pThumbnailSizeRow = &Row(m_pThumbnailBox, "Resolution", 75);
    m_pRenderViewFolderRow = &Row(m_pRenderViewFolder, "Subfolder", 75);
    m_pProjectFolderRow = &Row(m_pProjectFolder, "Subfolder", 75);

    // One shared grid instead of three separate lines, so that the subfolder fields of the
    // thumbnail, render view and project rows stand in the same column.
    auto* generation = new CZarimGridLayout(nullptr);
    // Each row needs three parts, since the loop below adds every cell. The fillers take the cells
    // with nothing to show; a cell left out would not compile, as CLinePart has no default
    // constructor.
    const CLinePart cells[3][3] = {
        {Row(m_pThumbnailsBox, "Thumbnails", 100).m_pLayout, m_pThumbnailFolderRow->m_pLayout,
         m_pThumbnailSizeRow->m_pLayout},
        {Row(m_pRenderViewBox, "RenderView", 100).m_pLayout, m_pRenderViewFolderRow->m_pLayout,
         Filler()},
        {Row(m_pProjectBox, "Project", 100).m_pLayout, m_pProjectFolderRow->m_pLayout, Filler()},
    };
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            AddPart(*generation, row, column, cells[row][column]);

    auto* content = new CZarimGridLayout(nullptr);
    content->addLayout(Line({m_pExrOptionsRow->m_pLayout, Gap(20), Gap(20),
                             m_pMipmapRow->m_pLayout, Filler()}),
                       0, 0);
    content->addLayout(Line({Row(m_pColourControl, "Color Profile", 100).m_pLayout, Filler()}),
                       1, 0);
    content->addLayout(Line({Row(m_pFastPreviewBox, "Fast Preview", 100).m_pLayout, Filler()}),
                       2, 0);
    content->addLayout(generation, 3, 0);
    return content;
}

CZarimGridLayout* CProductionRenderDlg::BuildOutput()
{
    m_pMasterFileRow = &Row(m_pMasterFile, "Master File", 100);
    auto* content = new CZarimGridLayout(nullptr);
    content->addLayout(Line({m_pMasterFileRow->m_pLayout, Gap(10), m_pBrowse}), 0, 0);
    return content;
}

QLayout* CProductionRenderDlg::BuildButtonRow()
{
    auto* row = new CZarimGridLayout(nullptr);
    row->addWidget(Filler(), 0, 0);
    row->addWidget(m_pRender, 0, 1, Qt::AlignBottom);
    row->addWidget(Gap(5), 0, 2);
    row->addWidget(m_pApply, 0, 3, Qt::AlignBottom);
    row->addWidget(Gap(5), 0, 4);
    row->addWidget(m_pClose, 0, 5, Qt::AlignBottom);
    return row;
}

// Starts the section before adding it, so a section that fails never enters the grid. The false
// result passes up through Startup.
bool CProductionRenderDlg::AddSection(CZarimGridLayout& grid, int row, const char* title,
                                      CZarimGridLayout* content)
{
    auto* section = new CCollapsibleDivider(this, false);
    if (!section->Startup(title, content))
        return false;
    grid.addWidget(section, row, 0);
    return true;
}

bool CProductionRenderDlg::Connect()
{
    using D = CProductionRenderDlg;
    // Each connect returns a handle that converts to false when the connection failed, so the
    // chain stops there and Startup fails with it. The check boxes use clicked, which a call of
    // setChecked does not emit.
    return connect(m_pBrowse, &CButtonsBrowse::itemBrowseButtonPressed, this,
                   &D::slotBrowseButtonPressed) &&
           connect(m_pClose, &CButtonsClose::itemCloseButtonPressed, this,
                   &D::slotCloseButtonPressed) &&
           connect(m_pApply, &CButtonsApply::itemApplyButtonPressed, this,
                   &D::slotApplyButtonPressed) &&
           connect(m_pRender, &CButtonsRender::itemRenderButtonPressed, this,
                   &D::slotRenderButtonPressed) &&
           connect(m_pResolutionCombo, &CZarimComboBox::activated, this,
                   &D::slotPresetSizeChanged) &&
           connect(m_pFormatCombo, &CZarimComboBox::activated, this,
                   &D::slotRenderFormatChanged) &&
           connect(m_pCustomWidthBox, &CFloatingPointEditBox::itemEditBoxUpdated, this,
                   &D::slotCustomSizeEditBoxModified) &&
           connect(m_pRotationBox, &CFloatingPointEditBox::itemEditBoxUpdated, this,
                   &D::slotCustomRotationEditBoxModified) &&
           connect(m_pHostCombo, &CZarimComboBox::activated, this, &D::slotTargetHostChanged) &&
           connect(m_pThumbnailsBox, &QCheckBox::clicked, this,
                   &D::slotClickedGenerateThumbnails) &&
           connect(m_pRenderViewBox, &QCheckBox::clicked, this,
                   &D::slotClickedGenerateRenderViewImage) &&
           connect(m_pProjectBox, &QCheckBox::clicked, this,
                   &D::slotClickedGenerateQmbProjectFile);
}

// Always produces five widths: the built-in ones if the setting is absent, otherwise the first
// five comma-separated parts, with the last one repeated to fill the list. For example,
// "2000,,4000" gives 2000, 0, 4000, 4000, 4000.
void CProductionRenderDlg::CreatePresetSizes(std::vector<int>& sizes)
{
    sizes = {1500, 3000, 5000, 10000, 15000};
    std::string presets;
    if (!CLiveSettings::sm_cSettings.GetSettingValue(sm_strCustomExportPresetSizes, presets))
        return;
    // Every part keeps its slot: a project's "sizeID" indexes this list.
    sizes.clear();
    // Empty parts are kept so that later ones do not move up. Even an empty setting yields one
    // part, so sizes holds at least one entry when the padding loop calls back().
    const QStringList parts = QString::fromStdString(presets).split(',', Qt::KeepEmptyParts);
    for (int i = 0; i < parts.size() && sizes.size() < kPresetCount; ++i)
    {
        const unsigned width = parts[i].toUInt();
        // Compared while still unsigned, before the cast to int: 1000000 is accepted and 1000001
        // becomes 0. Text that is negative, too large for an unsigned or not a number has already
        // been read as 0 by toUInt.
        if (width > static_cast<unsigned>(kMostPixels))
        {
            qCritical("CProductionRenderDlg: the export size %u is beyond %d pixels; 0 used",
                      width, static_cast<int>(kMostPixels));
            sizes.push_back(0);
        }
        else
            sizes.push_back(static_cast<int>(width));
    }
    while (sizes.size() < kPresetCount)
        sizes.push_back(sizes.back());
}

// An empty string means that the width can be rendered; otherwise the text is a message for the
// user. A width of exactly sm_nFewestMapPixels passes.
std::string CProductionRenderDlg::UnrenderableWidthReason(int width)
{
    if (width >= sm_nFewestMapPixels)
        return std::string();
    return "A map " + std::to_string(width) +
           " pixels wide cannot be rendered: the width must be at least " +
           std::to_string(sm_nFewestMapPixels) + " pixels.";
}

// Returns the same list the dialog offers, so widths from the live setting take the place of the
// built-in ones here too.
void CProductionRenderDlg::GetDefaultExportSizes(std::vector<int>& sizes)
{
    CreatePresetSizes(sizes);
}

void CProductionRenderDlg::InitialisePresetOptions()
{
    CreatePresetSizes(m_vPresetSizes);
}

void CProductionRenderDlg::InitialisePresetsCombo()
{
    EmptyCombo(*m_pResolutionCombo);
    // Adds the widths in list order, so that an item's index equals its slot in m_vPresetSizes.
    // The height shown is half the width, rounded down: 5000 reads "5000x2500" and 1501 reads
    // "1501x750". The item data is the width.
    for (int width : m_vPresetSizes)
        m_pResolutionCombo->addItem(
            QString("%1x%2").arg(width).arg(width / 2).toLatin1().constData(), width);
    m_pResolutionCombo->addItem("Custom", m_nCustomRenderWidth);
}

void CProductionRenderDlg::InitialiseFileTypeCombo()
{
    EmptyCombo(*m_pFormatCombo);
    // The setting decides only which format is listed first. The ids, 0 for EXR and 1 for HDR, are
    // the same in both orders, so selecting by data works either way. The comparison is exact:
    // "HDR" in capitals, like any other value, puts EXR first.
    if (LiveSetting(sm_strDefaultExportFiletype) == "hdr")
    {
        m_pFormatCombo->addItem("HDR (Radiance)", 1);
        m_pFormatCombo->addItem("EXR (OpenEXR)", 0);
    }
    else
    {
        m_pFormatCombo->addItem("EXR (OpenEXR)", 0);
        m_pFormatCombo->addItem("HDR (Radiance)", 1);
    }
    m_pFormatCombo->addItem("Live", eEFT_Live);
    m_pFormatCombo->FitItems();
}

void CProductionRenderDlg::InitialiseFileOptionsCombo()
{
    EmptyCombo(*m_pExrDepthCombo);
    m_pExrDepthCombo->addItem("16-bit half", 1);
    m_pExrDepthCombo->addItem("32-bit floating", 2);
}

// The ids -2 and -1 are reserved for the two fixed entries, and ShowTargetRows and
// InitialiseTargetRendererCombo test for them, so no host preset may use either. "Canvas" must
// stay first, because index 0 is what SetTargetHostComboSetting falls back to.
void CProductionRenderDlg::InitialiseTargetHostCombo()
{
    EmptyCombo(*m_pHostCombo);
    m_pHostCombo->addItem("Canvas", -2);
    m_pHostCombo->addItem("Custom", -1);
    for (const CHostPresetData& host : m_rHostPresets)
        m_pHostCombo->addItem(host.m_strHostName.c_str(), host.m_nHostId);
}

// Lists the renderers of the host selected at the moment, so the host combo has to be filled and
// set first. For "Canvas", for "Custom" and for a host that cannot be located, the list is left
// empty.
void CProductionRenderDlg::InitialiseTargetRendererCombo()
{
    EmptyCombo(*m_pRendererCombo);
    const int hostId = GetTargetHostId();
    const CHostPresetData* host =
        hostId == -1 || hostId == -2 ? nullptr : LocateHostPresetData(hostId);
    if (host)
        for (const CRendererPresetData& renderer : host->m_vecRenderers)
            m_pRendererCombo->addItem(renderer.m_strRendererName.c_str(), renderer.m_nRendererId);
    m_pRendererCombo->update();
}

void CProductionRenderDlg::InitialiseAreaLightFormatString()
{
    // Indexed by the value of GetSuitableAreaLightImageDataFormat, so the order of these texts
    // must follow those values. With HDR and layout 1 the box reads "HDR RGBA".
    static const char* const layouts[] = {"Pre-multiplied RGB",       "RGBA",
                                          "RGB + AAA",                "Pre-multiplied RGB + AAA",
                                          "RGB + 8bit AAA TIFF",      "Pre-multiplied RGBA"};
    QString text;
    switch (CAreaLightHelpers::GetSuitableAreaLightImageFormat())
    {
    case eEFT_OpenEXR:
        text = "EXR ";
        break;
    case eEFT_RadianceHDR:
        text = "HDR ";
        break;
    default:
        text = "<UNKNOWN> ";
        break;
    }
    // Kept unsigned so that a negative value would turn into a huge one and fail the range check
    // below as well. The box then shows the file format alone.
    const unsigned layout = CAreaLightHelpers::GetSuitableAreaLightImageDataFormat();
    if (layout < std::size(layouts))
        text += layouts[layout];
    m_pAreaLightFormat->SetDisplayString(text);
}

// Loads every control from the settings and then brings the visible rows into line with them. The
// order matters in places: rows are switched only after the combos they depend on have been set.
void CProductionRenderDlg::SetUpInitialSettings(const CInitialSettings& settings)
{
    m_pMasterFile->SetDisplayString(ZarimPath(settings.m_strOutputFilename));
    m_pResolutionCombo->setCurrentIndex(settings.m_nPresetSizeIndex);
    SelectData(*m_pFormatCombo, settings.m_eExportFileType);
    m_pFastPreviewBox->setChecked(!settings.m_bSuperSample);
    m_pFlipBox->setChecked(settings.m_bFlipLongitude);
    // The box keeps the width within its range; the width is the one it shows.
    m_pCustomWidthBox->SetValue(static_cast<float>(settings.m_nCustomWidth));
    m_nCustomRenderWidth = Truncated(*m_pCustomWidthBox);
    m_pAreaLightBox->SetValue(static_cast<float>(settings.m_nAreaLightResolution));
    InitialiseAreaLightFormatString();
    SelectData(*m_pExrDepthCombo, settings.m_eFileFormatOption);
    m_pMipmapBox->setChecked(settings.m_bMipmap);
    m_pColourControl->SetCurrentColourSpace(settings.m_strColourSpace);
    // These four calls depend on each other: the host list must exist before a host is selected,
    // the selected host determines the renderer list, and only then can a renderer be picked from
    // it.
    InitialiseTargetHostCombo();
    SetTargetHostComboSetting(settings.m_nTargetHostId);
    InitialiseTargetRendererCombo();
    SetTargetRendererComboSetting(settings.m_nTargetRendererId);
    m_fCustomRotation = settings.m_fCustomRotation;
    m_pRotationBox->SetValue(m_fCustomRotation);
    if (IsCurrentPresetSelectionCustom())
        m_pWidthRow->show();
    ShowTargetRows(GetTargetHostId());
    // If the combo has no usable data, format stays -1 and the rows keep the visibility they were
    // built with.
    int format = -1;
    if (CurrentData(*m_pFormatCombo, format))
        ShowFormatRows(format);
    m_pThumbnailsBox->setChecked(settings.m_bGenerateThumbnails);
    m_pThumbnailBox->SetValue(static_cast<float>(settings.m_nThumbnailResolution));
    m_pThumbnailFolder->SetDisplayString(ZarimPath(settings.m_strThumbnailSubFolder));
    m_pRenderViewFolder->SetDisplayString(ZarimPath(settings.m_strRenderViewSubFolder));
    m_pProjectFolder->SetDisplayString(ZarimPath(settings.m_strProjectFileSubFolder));
    // Called by hand, here and for the two boxes below, because setChecked does not emit the
    // clicked signal these slots are connected to.
    slotClickedGenerateThumbnails(settings.m_bGenerateThumbnails);
    m_pRenderViewBox->setChecked(settings.m_bGenerateRenderViewSnapshot);
    slotClickedGenerateRenderViewImage(settings.m_bGenerateRenderViewSnapshot);
    m_pProjectBox->setChecked(settings.m_bGenerateProjectFile);
    slotClickedGenerateQmbProjectFile(settings.m_bGenerateProjectFile);
    // Comes last, when all the controls hold their final values.
    SetCorrectRenderButtonState();
}

void CProductionRenderDlg::SetTargetHostComboSetting(int id)
{
    // An id that is not in the list gives a negative index, which becomes 0, so settings that name
    // an unknown host open with "Canvas".
    m_pHostCombo->setCurrentIndex(std::max(0, m_pHostCombo->findData(id)));
    m_pHostCombo->update();
}

void CProductionRenderDlg::SetTargetRendererComboSetting(int id)
{
    // A renderer id the selected host does not have falls back in the same way, to the first
    // renderer of that host.
    m_pRendererCombo->setCurrentIndex(std::max(0, m_pRendererCombo->findData(id)));
    m_pRendererCombo->update();
}

// Three cases: -1 shows rotation and flip and hides the renderer list, -2 hides all of them, and
// any other id shows the renderer list alone.
void CProductionRenderDlg::ShowTargetRows(int hostId)
{
    const bool custom = hostId == -1;
    const bool preset = hostId != -1 && hostId != -2;
    for (CZarimNamedGuiItem* row : {m_pRotationRow, m_pFlipRow})
        custom ? row->show() : row->hide();
    m_pRendererCombo->setVisible(preset);
}

void CProductionRenderDlg::ShowFormatRows(int format)
{
    // A value outside the known formats changes nothing, so the rows stay as they were.
    if (format < 0 || format > eEFT_Live)
        return;
    // EXR shows the master file, the browse button and the EXR rows; HDR shows the first two only;
    // "Live" writes no file and hides them all.
    const bool file = format != eEFT_Live;
    const bool exr = format == eEFT_OpenEXR;
    file ? m_pMasterFileRow->show() : m_pMasterFileRow->hide();
    m_pBrowse->setVisible(file);
    for (CZarimNamedGuiItem* row : {m_pExrOptionsRow, m_pMipmapRow})
        exr ? row->show() : row->hide();
}

// Writes to data only when it returns true, so a default set by the caller survives an empty combo
// or item data that is not a number.
bool CProductionRenderDlg::CurrentData(const CZarimComboBox& combo, int& data)
{
    if (combo.count() == 0)
        return false;
    bool ok = false;
    const int value = combo.m_varCurrentData.toInt(&ok);
    if (ok)
        data = value;
    return ok;
}

int CProductionRenderDlg::Truncated(const CFloatingPointEditBox& box)
{
    return static_cast<int>(static_cast<float>(box.value()));
}

// Does not report whether the key was found, so it suits callers that only compare the text with
// an expected value. CreatePresetSizes has to tell the two cases apart and calls GetSettingValue
// itself.
std::string CProductionRenderDlg::LiveSetting(const char* key)
{
    std::string value;
    CLiveSettings::sm_cSettings.GetSettingValue(key, value);
    return value;
}

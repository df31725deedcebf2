// The light properties panel: construction and layout.
#include "panels/CSuperLightProperties.h"

#include "kit/CCollapsibleDivider.h"
#include "kit/CEditBox.h"
#include "kit/CZarimComboBox.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutSpacer.h"
#include "kit/CZarimLineSpacer.h"
#include "kit/CZarimNamedGuiItem.h"
#include "panels/CSLMasterVisibilitySliders.h"
#include "panels/CSuperLightNodeGuiHandler.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/project/CLightCore.h"

#include <QCheckBox>

#include <algorithm>
#include <iterator>
#include <limits>

namespace
{
const int kComboWidth = 100;
const Qt::Alignment kRowAlignment = Qt::AlignVCenter;

// One combo entry. The value is stored as item data beside the text, so an entry is identified by
// its value and not by its position in the list.
struct SItem
{
    const char* text;
    int value;
};

const SItem kCookies[] = {{"Ellipse", 0}, {"Square", 1}, {"Hexagon", 2}};
const SItem kProjections[] = {{"3D", 0}, {"Planar", 1}, {"Spherical", 2}};
const SItem kMasterBlends[] = {{"Add", 0},    {"Multiply", 1},   {"Over", 2},
                               {"Low Pass", 3}, {"Color", 4},    {"Saturation", 5},
                               {"Hue", 6},      {"Amplify", 7}};
// A subset of the master modes with the same values: 4 to 6 are left out, so Amplify sits at index
// 4 but still carries 7. Code that took the index for the mode would go wrong on this list.
const SItem kChannelBlends[] = {
    {"Add", 0}, {"Multiply", 1}, {"Over", 2}, {"Low Pass", 3}, {"Amplify", 7}};
const SItem kFalloffs[] = {{"Constant", 0}, {"Quadratic", 1}};
const SItem kChannelMaps[] = {{"Hue", 0}, {"Saturation", 1}, {"Value", 2}, {"Alpha", 3}};
// The value doubles as the bit number in the mask of DynamicallyLimitShaderItems, so it has to
// stay below the width of an unsigned int.
const SItem kShaders[] = {{"Bulb", 0}, {"Image", 1}, {"Gradient", 2}, {"Flat", 3}, {"Sky", 4}};

// Takes the entry count from the array type, so a table can grow without a change here. It appends
// without clearing, so filling the same combo twice would double its entries.
template <size_t N> void Fill(CZarimComboBox& combo, const SItem (&items)[N])
{
    for (const SItem& item : items)
        combo.addItem(item.text, item.value);
}

// The combo starts without a parent; Qt assigns one once the layout holding it is installed on a
// widget.
CZarimComboBox* NewCombo()
{
    auto* combo = new CZarimComboBox(kComboWidth);
    combo->setFixedWidth(kComboWidth);
    return combo;
}

// Pairs a control with its label. Callers put the item's m_pLayout into a grid and keep the item
// itself in a row array, where it stays reachable after the layout is built.
std::unique_ptr<CZarimNamedGuiItem> NewRow(QWidget* control, const char* label,
                                           bool fixedWidth = true, bool spacer = true)
{
    return std::make_unique<CZarimNamedGuiItem>(control, label, fixedWidth, spacer,
                                                kRowAlignment);
}
} // namespace

CSuperLightProperties::CSuperLightProperties(QWidget* parent, CSuperLightNodeGuiHandler& handler,
                                             CLightCore& core,
                                             IGlobalDataController& globalDataController,
                                             ILightNotifier& lightNotifier,
                                             INodeGeometryChange& geometryChange)
    : QWidget(parent)
    , m_rCore(core)
    , m_rHandler(handler)
    , m_rGlobalDataController(globalDataController)
    , m_rLightNotifier(lightNotifier)
    , m_rGeometryChange(geometryChange)
{
    // Nothing shown yet: every row's value counts as the user's.
    std::fill(std::begin(m_afShown), std::end(m_afShown),
              std::numeric_limits<float>::quiet_NaN());
}

CSuperLightProperties::~CSuperLightProperties() = default;

// Meant to run once, since a widget takes only one layout. The root layout has to exist before
// CreateLayout, which adds the finished column to it, and the layout is recalculated only when all
// controls are there. After a failure the panel is left partly built, and the handler deletes it
// as a whole.
bool CSuperLightProperties::Startup()
{
    m_pRootLayout = new CZarimGridLayout(this);
    if (!CreateLayout())
        return false;
    RecalcualteLayout();
    hide();
    return true;
}

void CSuperLightProperties::InsertCookieItems(CZarimComboBox& combo)
{
    Fill(combo, kCookies);
}

void CSuperLightProperties::InsertProjectionItems(CZarimComboBox& combo)
{
    Fill(combo, kProjections);
}

void CSuperLightProperties::InsertCanvasBlendItems(CZarimComboBox& combo)
{
    Fill(combo, kMasterBlends);
}

void CSuperLightProperties::InsertOverrideBlendItems(CZarimComboBox& combo)
{
    Fill(combo, kChannelBlends);
}

void CSuperLightProperties::InsertAreaLightFalloffs(CZarimComboBox& combo)
{
    Fill(combo, kFalloffs);
}

void CSuperLightProperties::InsertOverrideChannelMaps(CZarimComboBox& combo)
{
    Fill(combo, kChannelMaps);
}

// Rebuilds the list from the entries whose bit is set in mask. A mask of 11, binary 1011, has bits
// 0, 1 and 3 and gives Bulb, Image and Flat; a mask of 0 leaves the combo empty. The old entries
// go first, and the selection with them, so the caller has to select an entry again.
void CSuperLightProperties::DynamicallyLimitShaderItems(CZarimComboBox& combo, unsigned int mask)
{
    while (combo.count() > 0)
        combo.removeItem(0);
    for (const SItem& item : kShaders) {
        if ((mask & (1u << item.value)) != 0)
            combo.addItem(item.text, item.value);
    }
}

void CSuperLightProperties::InsertShaderItems(CZarimComboBox& combo)
{
    // All bits set, so every shader is offered. Unlike the other Insert methods this one clears
    // the combo first and can be repeated.
    DynamicallyLimitShaderItems(combo, ~0u);
}

// Builds in dependency order: first the controls, then the sections that hold them, then the
// signal connections, and last the rows and grids of the master section. Any step that fails ends
// the build with false.
bool CSuperLightProperties::CreateLayout()
{
    m_pNameEdit = new CEditBox(this, QPoint(0, 0), "Node Name");
    if (!m_pNameEdit->Startup())
        return false;
    m_pCookieCombo = NewCombo();
    InsertCookieItems(*m_pCookieCombo);
    m_pMappingCombo = NewCombo();
    InsertProjectionItems(*m_pMappingCombo);

    m_pBlendCombo = NewCombo();
    InsertCanvasBlendItems(*m_pBlendCombo);
    m_pInvertBox = new QCheckBox();
    m_pPreserveAlphaBox = new QCheckBox();
    m_pAreaLightBox = new QCheckBox();
    // Built without NewCombo because it is given a name, so the fixed width is set here by hand.
    m_pFalloffCombo = new CZarimComboBox("Area Light Falloff Style", kComboWidth);
    m_pFalloffCombo->setFixedWidth(kComboWidth);
    InsertAreaLightFalloffs(*m_pFalloffCombo);
    m_pCameraVisibilityBox = new QCheckBox();

    m_pMasterSliders = new CSLMasterVisibilitySliders(m_rHandler.AccessSliderHandler());
    if (!m_pMasterSliders->Startup()) {
        // The sliders have no parent or layout yet, so nothing else would delete them. The pointer
        // is cleared so that later code does not use the deleted object.
        delete m_pMasterSliders;
        m_pMasterSliders = nullptr;
        return false;
    }
    m_pMasterSliders->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (!CreateTransformSections())
        return false;

    // The position in this list is the channel number used by every per-channel array: 0 hue, 1
    // saturation, 2 value, 3 alpha. ConnectControls assigns the H, S, V and A slots by the same
    // numbers.
    static const char* const kTitles[sm_nChannelCount] = {"Hue Override", "Saturation Override",
                                                          "Value Override", "Alpha Multiply"};
    for (int channel = 0; channel < sm_nChannelCount; ++channel) {
        m_apOverrideSection[channel] = CreateOverrideItems(channel, kTitles[channel]);
        if (m_apOverrideSection[channel] == nullptr || m_apActiveBox[channel] == nullptr)
            return false;
    }
    // The content section is made after the channel sections but shown above them, as the screen
    // order comes from the column grid below. ConnectControls has to wait until here because it
    // also connects the content combo created by CreateMasterItems.
    CCollapsibleDivider* content = CreateMasterItems();
    if (content == nullptr || !ConnectControls())
        return false;

    m_apRow[ROW_NAME] = NewRow(m_pNameEdit, "Name", true, false);
    m_apRow[ROW_COOKIE] = NewRow(m_pCookieCombo, "Cookie");
    m_apRow[ROW_MAPPING] = NewRow(m_pMappingCombo, "Mapping");
    m_apRow[ROW_BLEND] = NewRow(m_pBlendCombo, "Blend Mode");
    m_apRow[ROW_INVERT] = NewRow(m_pInvertBox, "Invert");
    m_apRow[ROW_PRESERVE_ALPHA] = NewRow(m_pPreserveAlphaBox, "Preserve Alpha");
    m_apRow[ROW_AREA_LIGHT] = NewRow(m_pAreaLightBox, "Area Light");
    m_apRow[ROW_FALLOFF] = NewRow(m_pFalloffCombo, "Falloff");
    m_apRow[ROW_CAMERA_VISIBILITY] = NewRow(m_pCameraVisibilityBox, "Cam Visibility");
    m_pLineSpacer = new CZarimLineSpacer(nullptr);

    // A column span of -1 reaches to the last column of the grid. Invert and Preserve Alpha take
    // columns 0 and 1 of row 2, so the rows with that span stretch over both.
    auto* masterGrid = new CZarimGridLayout(nullptr);
    masterGrid->addWidget(m_pMasterSliders, 0, 0, 1, -1);
    // The two blend options share the row under the blend mode, so that the rows fit the dock.
    masterGrid->addLayout(m_apRow[ROW_BLEND]->m_pLayout, 1, 0, 1, -1);
    masterGrid->addLayout(m_apRow[ROW_INVERT]->m_pLayout, 2, 0);
    masterGrid->addLayout(m_apRow[ROW_PRESERVE_ALPHA]->m_pLayout, 2, 1);
    masterGrid->addLayout(m_apRow[ROW_COOKIE]->m_pLayout, 3, 0, 1, -1);
    masterGrid->addLayout(m_apRow[ROW_MAPPING]->m_pLayout, 4, 0, 1, -1);
    masterGrid->addWidget(m_pLineSpacer, 5, 0, 1, -1);
    masterGrid->addLayout(m_apRow[ROW_AREA_LIGHT]->m_pLayout, 6, 0, 1, -1);
    masterGrid->addLayout(m_apRow[ROW_FALLOFF]->m_pLayout, 7, 0, 1, -1);
    masterGrid->addLayout(m_apRow[ROW_CAMERA_VISIBILITY]->m_pLayout, 8, 0, 1, -1);
    auto* masterSectionGrid = new CZarimGridLayout(nullptr);
    masterSectionGrid->addLayout(m_apRow[ROW_NAME]->m_pLayout, 0, 0);
    masterSectionGrid->addLayout(masterGrid, 1, 0);
    m_pMasterSection = new CCollapsibleDivider(this, true);
    if (!m_pMasterSection->Startup("Master Settings", masterSectionGrid))
        return false;

    auto* column = new CZarimGridLayout(nullptr);
    column->addWidget(m_pMasterSection, 0, 0);
    column->addWidget(m_pCoreSection, 1, 0);
    column->addWidget(m_pExtendedSection, 2, 0);
    column->addWidget(content, 3, 0);
    // The four sections above take rows 0 to 3, so hue lands in row 4 and alpha in row 7. A
    // further section placed before these needs the 4 raised.
    for (int channel = 0; channel < sm_nChannelCount; ++channel)
        column->addWidget(m_apOverrideSection[channel], 4 + channel, 0);
    m_pRootLayout->addLayout(column, 0, 0);
    m_pRootLayout->addWidget(new CZarimGridLayoutSpacer(nullptr, 18, true), 1, 0);
    m_pMasterSliders->SetActive(true);
    m_pMasterSliders->ShowPropertyPanel();
    return true;
}

// Builds the master's content section and returns it, or null on failure. The caller places it in
// the column.
CCollapsibleDivider* CSuperLightProperties::CreateMasterItems()
{
    m_pContentCombo = NewCombo();
    InsertShaderItems(*m_pContentCombo);
    m_apRow[ROW_CONTENT] = NewRow(m_pContentCombo, "Content Type");
    auto* grid = new CZarimGridLayout(nullptr);
    grid->addLayout(m_apRow[ROW_CONTENT]->m_pLayout, 1, 1);
    // Index 0 stands for the master; the channels pass their number plus one, so they use 1 to 4.
    // The 2 is the row below the content combo in row 1. On failure the grid is deleted by hand
    // because it has no parent yet.
    if (!CreateContentPanels(0, *grid, 2, 1, 1)) {
        delete grid;
        return nullptr;
    }
    auto* section = new CCollapsibleDivider(this, true);
    if (!section->Startup("Content", grid)) {
        delete section;
        return nullptr;
    }
    return section;
}

// Creates the controls, rows and section of one channel and stores them in the per-channel arrays,
// so it is called once for each channel. The result is the section, or null when the content
// panels or the section cannot be started.
CCollapsibleDivider* CSuperLightProperties::CreateOverrideItems(int nChannel, const char* title)
{
    // Checked before anything is created, since the number indexes all the arrays below.
    if (nChannel < 0 || nChannel >= sm_nChannelCount)
        return nullptr;
    const int c = nChannel;
    m_apActiveBox[c] = new QCheckBox();
    m_apContentCombo[c] = NewCombo();
    InsertShaderItems(*m_apContentCombo[c]);
    m_apBlendCombo[c] = NewCombo();
    InsertOverrideBlendItems(*m_apBlendCombo[c]);
    m_apInvertBox[c] = new QCheckBox();
    m_apPreserveAlphaBox[c] = new QCheckBox();
    m_apLineSpacer[c] = new CZarimLineSpacer(nullptr);
    m_apMappingCombo[c] = NewCombo();
    InsertOverrideChannelMaps(*m_apMappingCombo[c]);

    auto& rows = m_apChannelRow[c];
    rows[CROW_ACTIVE] = NewRow(m_apActiveBox[c], "Active");
    rows[CROW_BLEND] = NewRow(m_apBlendCombo[c], "Blend Mode");
    rows[CROW_INVERT] = NewRow(m_apInvertBox[c], "Invert");
    rows[CROW_PRESERVE_ALPHA] = NewRow(m_apPreserveAlphaBox[c], "Preserve Alpha");
    rows[CROW_MAPPING] = NewRow(m_apMappingCombo[c], "Channel Mapping");
    rows[CROW_CONTENT] = NewRow(m_apContentCombo[c], "Content Type");

    // The container holds every row except Active, which stays in the section grid above it. The
    // container can therefore be hidden or disabled as a whole while the Active box remains
    // usable.
    m_apContainer[c] = new QWidget();
    auto* containerGrid = new CZarimGridLayout(m_apContainer[c]);
    containerGrid->addLayout(rows[CROW_BLEND]->m_pLayout, 1, 1, 1, 2);
    containerGrid->addLayout(rows[CROW_INVERT]->m_pLayout, 2, 1);
    containerGrid->addLayout(rows[CROW_PRESERVE_ALPHA]->m_pLayout, 2, 2);
    containerGrid->addWidget(new CZarimGridLayoutSpacer(nullptr, 25, true), 1, 3);
    containerGrid->addLayout(rows[CROW_MAPPING]->m_pLayout, 3, 1, 1, -1);
    containerGrid->addWidget(m_apLineSpacer[c], 4, 1, 1, -1);
    containerGrid->addLayout(rows[CROW_CONTENT]->m_pLayout, 5, 1, 1, -1);
    // The channel's content combo is in row 5, so its panels start in row 6; c + 1 skips the
    // master's index 0.
    if (!CreateContentPanels(c + 1, *containerGrid, 6, 1, -1))
        return nullptr;

    auto* sectionGrid = new CZarimGridLayout(nullptr);
    sectionGrid->addLayout(rows[CROW_ACTIVE]->m_pLayout, 0, 0);
    sectionGrid->addWidget(m_apContainer[c], 1, 0);
    auto* section = new CCollapsibleDivider(this, true);
    if (!section->Startup(title, sectionGrid)) {
        delete section;
        return nullptr;
    }
    return section;
}

// Needs every control to exist already. Once a connection fails, ok stays false and the rest are
// skipped. The check boxes use clicked and the combos activated, which Qt emits for user actions
// and not for setChecked or setCurrentIndex, so showing a node's values in the rows does not come
// back as an edit.
bool CSuperLightProperties::ConnectControls()
{
    using P = CSuperLightProperties;
    bool ok = connect(m_pNameEdit, &CEditBox::itemEditBoxUpdated, this, &P::slotMasterNameUpdated);
    ok = ok &&
         connect(m_pCookieCombo, &CZarimComboBox::activated, this, &P::slotMasterCookieChanged);
    ok = ok && connect(m_pBlendCombo, &CZarimComboBox::activated, this,
                       &P::slotMasterBlendModeChanged);
    ok = ok && connect(m_pInvertBox, &QCheckBox::clicked, this,
                       &P::slotMasterInverseBlendModeChanged);
    ok = ok && connect(m_pPreserveAlphaBox, &QCheckBox::clicked, this,
                       &P::slotMasterPreserveAlphaBlendChanged);
    ok = ok && connect(m_pAreaLightBox, &QCheckBox::clicked, this, &P::slotMasterRenderToCard);
    ok = ok && connect(m_pCameraVisibilityBox, &QCheckBox::clicked, this,
                       &P::slotMasterAreaLightVisibleToCamera);
    ok = ok && connect(m_pFalloffCombo, &CZarimComboBox::activated, this,
                       &P::slotMasterAreaLightFalloffChanged);
    ok = ok && connect(m_pContentCombo, &CZarimComboBox::activated, this, &P::slotShaderChange);
    ok = ok && connect(m_pMappingCombo, &CZarimComboBox::activated, this,
                       &P::slotMasterProjectionChanged);
    // Each Active box has its own slot, so the index and the letter in the slot name have to agree
    // with the channel order of the section titles.
    ok = ok && connect(m_apActiveBox[0], &QCheckBox::clicked, this, &P::slotOverrideMasterHChanged);
    ok = ok && connect(m_apActiveBox[1], &QCheckBox::clicked, this, &P::slotOverrideMasterSChanged);
    ok = ok && connect(m_apActiveBox[2], &QCheckBox::clicked, this, &P::slotOverrideMasterVChanged);
    ok = ok && connect(m_apActiveBox[3], &QCheckBox::clicked, this, &P::slotOverrideMasterAChanged);
    // The four channels share these slots, and the content combos also share slotShaderChange with
    // the master. The signals carry no channel number, so a slot has to find the channel by other
    // means, such as the sender.
    for (int c = 0; c < sm_nChannelCount && ok; ++c) {
        ok = connect(m_apBlendCombo[c], &CZarimComboBox::activated, this,
                     &P::slotOverrideBlendModeChanged) &&
             connect(m_apInvertBox[c], &QCheckBox::clicked, this,
                     &P::slotOverrideInvertBlendMode) &&
             connect(m_apPreserveAlphaBox[c], &QCheckBox::clicked, this,
                     &P::slotOverridePreserveAlphaBlend) &&
             connect(m_apMappingCombo[c], &CZarimComboBox::activated, this,
                     &P::slotOverrideBlendModeChannelChanged) &&
             connect(m_apContentCombo[c], &CZarimComboBox::activated, this, &P::slotShaderChange);
    }
    return ok;
}

// Returns null both when no node is selected and when the current node is of another type, so
// callers need a single test.
const CLNSuperLight* CSuperLightProperties::GetCurrentSuperLightNode() const
{
    const CLightNodeBase* node = m_rCore.GetCurrentLightNode();
    if (node == nullptr || node->GetNodeType() != eLNT_SuperLight)
        return nullptr;
    // The static_cast does no check of its own and relies on the type test above.
    return static_cast<const CLNSuperLight*>(node);
}

CLNSuperLight* CSuperLightProperties::AccessCurrentSuperLightNode()
{
    // Reuses the lookup and type test of the const version, so the two cannot disagree about the
    // current node; a null result stays null.
    return const_cast<CLNSuperLight*>(GetCurrentSuperLightNode());
}

/*
 * Builds the render settings dock and ties its controls to the project. Startup runs in a fixed
 * order: make the controls, lay them out in four collapsible sections, show the background rows
 * that fit the list, and connect the signals last, so that the starting values do not reach the
 * slots. From then on an edit goes from a control to a slot, into the project and on to the
 * renderer host. The object also acts as the colour source for the picker, reading and writing the
 * solid background colour in the project.
 */
#include "views/CRenderSettingsView.h"

#include "core/eFresnelStyle.h"
#include "interfaces/IColourPicker.h"
#include "kit/CButtonsBrowse.h"
#include "kit/CCollapsibleDivider.h"
#include "kit/CFloatingPointEditBox.h"
#include "kit/CSliderHandler.h"
#include "kit/CZarimComboBox.h"
#include "kit/CZarimDockingWidget.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutSpacer.h"
#include "kit/CZarimNamedGuiItem.h"
#include "kit/CZarimTexturePath.h"
#include "kit/eBackgroundMode.h"
#include "render/CColorIoControl.h"
#include "render/IGlowvexHost.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <QCheckBox>
#include <QMouseEvent>

namespace {

const QColor g_colSliderBackground(30, 30, 30);

// A slider record: label, tooltip, range, value, decimals and step (the rest the set fills).
CSlider SliderRecord(int id, const char* label, const char* tooltip, float minimum, float maximum,
                     float value, int decimals, float step)
{
    // The given value serves as both the current and the default one. The upper value starts equal
    // to the maximum; a slider whose range goes on beyond its track, as roughness does, has to
    // raise it afterwards.
    CSlider slider{};
    slider.m_nId = id;
    slider.m_fCurrentValue = value;
    slider.m_fDefaultValue = value;
    slider.m_fMinValue = minimum;
    slider.m_fMaxValue = maximum;
    slider.m_fUpperValue = maximum;
    slider.m_nDecimals = decimals;
    slider.m_fStepSize = step;
    slider.m_pszToolTip = tooltip;
    slider.m_pszLabel = label;
    return slider;
}

} // namespace

// Only references are stored here and no control exists yet, so the pointers to the controls stay
// null until Startup. Methods that can be called earlier test them for that reason.
CRenderSettingsView::CRenderSettingsView(RUZOrAvaruziVazoridu& project, IZarimSettings& settings,
                                         IColourPicker& colourPicker, IGlowvexHost& host,
                                         QWidget* dialogParent,
                                         IGlobalDataController& globalDataController,
                                         ILightNotifier&)
    : QWidget(nullptr), m_rHost(host), m_rColourPicker(colourPicker), m_rSettings(settings),
      m_rProject(project), m_Conversion(dialogParent, this),
      m_rGlobalDataController(globalDataController)
{
}

CRenderSettingsView::~CRenderSettingsView()
{
    // The sets were given pointers to the slider records and references to the handlers, both
    // members of this object. Deleting them in the destructor's body ends them while those members
    // still exist. A set that the dock has already destroyed reads as null through its QPointer,
    // and deleting null does nothing.
    for (QPointer<CSliderSet>& set : m_apSliderSets)
        delete set.data();
    // The swatch's own destruction sends events this view must not filter.
    if (m_pSwatch)
        m_pSwatch->removeEventFilter(this);
    delete m_pSwatch.data();
}

// ---- Start-up ----

bool CRenderSettingsView::CreateControls()
{
    // Diffuse and reflectivity run from 0 to 100 here but are fractions in the project: the slots
    // divide by 100 and the sync multiplies by 100, so 50 on the slider is 0.5 in the project.
    m_aSliders[SR_Diffuse] =
        SliderRecord(SR_Diffuse, "Diffuse", "Set diffuse percentage", 0, 100, 50, 0, 1);
    m_aSliders[SR_Reflectivity] = SliderRecord(SR_Reflectivity, "Reflectivity",
                                               "Set reflectivity percentage", 0, 100, 50, 0, 1);
    m_aSliders[SR_Degree0] = SliderRecord(SR_Degree0, "Degree 0",
                                          "Set 0-degree Fresnel component", 0, 1, 0.2f, 2, 0.1f);
    m_aSliders[SR_Degree90] = SliderRecord(SR_Degree90, "Degree 90",
                                           "Set 90-degree Fresnel component", 0, 1, 1, 2, 0.1f);
    m_aSliders[SR_BrdfCurve] =
        SliderRecord(SR_BrdfCurve, "BRDF Curve", "Set BRDF curve value", 0, 20, 5, 1, 1);
    // Unlike diffuse, this percentage is stored unscaled: 100 on the slider is 100 in the project.
    m_aSliders[SR_FloorShadow] = SliderRecord(SR_FloorShadow, "Floor Shadow",
                                              "Set floor visibility percentage", 0, 100, 100, 1, 1);
    m_aSliders[SR_Ior] =
        SliderRecord(SR_Ior, "IOR", "Set Fresnel Index Of Refraction", 1, 10, 2, 1, 0.2f);
    m_aSliders[SR_Roughness] =
        SliderRecord(SR_Roughness, "Roughness", "Set Surface Roughness", 0, 10, 0, 1, 1);
    // The track covers 0 to 10 and continues to 100.
    m_aSliders[SR_Roughness].m_bSplitRange = true;
    // Roughness is a fraction in the project, so the far end, 100, is stored as 1.0, while the end
    // of the plain track, 10, is stored as 0.1.
    m_aSliders[SR_Roughness].m_fUpperValue = 100;

    for (int row = 0; row < SR_Count; ++row) {
        // The handler has to exist before its set, which takes a reference to it. Each set is
        // given one record, which is why the later calls on a set address slider 0.
        m_apSliderHandlers[row] = std::make_unique<CSliderHandler>(m_aSliders[row]);
        m_apSliderSets[row] = new CSliderSet(nullptr, QPoint(0, 0), &m_aSliders[row], 1, true,
                                             g_colSliderBackground, *m_apSliderHandlers[row],
                                             false);
        m_apSliderSets[row]->SetActive(true);
    }

    m_pSceneFile = new CZarimTexturePath(true, "Currently loaded scene file.", nullptr);
    m_pSceneBrowse = new CButtonsBrowse(nullptr);
    m_pUpVectorList = new CZarimComboBox("Set the up direction of the scene file.", 100);
    m_pBackgroundList = new CZarimComboBox("Set the background style of the render.", 100);
    m_pSwatch = new CZarimColourSquare();
    m_pSwatch->setFixedSize(20, 20);
    m_pSwatch->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The swatch has no click signal connected here; its mouse presses reach this view through the
    // filter, and eventFilter opens the picker.
    m_pSwatch->installEventFilter(this);
    RefreshSwatch();
    m_pBackplateFile = new CZarimTexturePath(true, "Set the background file.", nullptr);
    m_pBackplateBrowse = new CButtonsBrowse(nullptr);
    m_pBackplateColourBar = new CColorIoControl(nullptr, m_rGlobalDataController);
    m_pFresnelList = new CZarimComboBox("Type of fresnel to apply", 100);
    m_pMaxSamples = new CFloatingPointEditBox(
        0, 160, 0, 10, "Set the maximum samples to reach for final render quality.");
    m_pRayDepth =
        new CFloatingPointEditBox(0, 10, 0, 1, "Set the maximum ray depth for Glowvex to use.");
    m_pShowFloor = new QCheckBox(nullptr);
    m_pShowFloor->setToolTip("Show synthetic floor plane in Render View");
    m_pRenderViewList = new CZarimComboBox("Sets the render view style and behavior.", 100);
    m_pImageWidth = new CFloatingPointEditBox(10, 5000, 0, 100, "Width of fixed-size render view.");
    m_pImageHeight =
        new CFloatingPointEditBox(10, 5000, 0, 100, "Height of fixed-size render view.");
    m_pSceneFps = new CFloatingPointEditBox(0.1f, 500, 1, 1, "Animation Frames Per Second.");

    // The chain stops at the first control that fails to start, and Startup then returns false
    // without laying anything out.
    if (!m_pMaxSamples->Startup(100) || !m_pRayDepth->Startup(2) ||
        !m_pImageWidth->Startup(200) || !m_pImageHeight->Startup(200) ||
        !m_pSceneFps->Startup(24) || !m_pBackplateColourBar->Startup(CColorIoControl::eF_ColourSpaceList))
        return false;
    for (CButtonsBrowse* browse : {m_pSceneBrowse, m_pBackplateBrowse}) {
        browse->SetActive(true);
        browse->ShowSidePadding(false);
    }

    // The values follow the order of eSliderRow: 10 goes to the BRDF curve, 100 to the floor
    // shadow, 2 to the IOR and 0 to roughness. They hold until SyncRenderSettingsToProjectSettings
    // loads the project's own values. Adding a row to the enum shifts this list, so both have to
    // change together.
    const float starts[SR_Count] = {0.5f, 0.5f, 0.5f, 0.5f, 10, 100, 2, 0};
    for (int row = 0; row < SR_Count; ++row)
        m_apSliderSets[row]->Initialise(0, starts[row]);

    // Each entry carries its enum value as data, and the slots and the sync go by that value and
    // not by the position in the list. Entries can therefore be reordered without changing what a
    // project stores, but an entry added with the wrong value would select the wrong mode.
    m_pUpVectorList->addItem("Z-Up", static_cast<int>(eUpVector_Z));
    m_pUpVectorList->addItem("Y-Up", static_cast<int>(eUpVector_Y));
    m_pBackgroundList->addItem("DIDO Env", static_cast<int>(BM_ENVIRONMENT));
    m_pBackgroundList->addItem("Solid Color", static_cast<int>(BM_SOLID_COLOUR));
    m_pBackgroundList->addItem("Image File", static_cast<int>(BM_IMAGE_FILE));
    m_pFresnelList->addItem("None", static_cast<int>(FS_NONE));
    m_pFresnelList->addItem("Custom", static_cast<int>(FS_CUSTOM));
    m_pFresnelList->addItem("IOR", static_cast<int>(FS_IOR));
    m_pRenderViewList->addItem("Scaled To Fit", static_cast<int>(RVS_SCALED_TO_FIT));
    m_pRenderViewList->addItem("Actual Size", static_cast<int>(RVS_ACTUAL_SIZE));
    return true;
}

bool CRenderSettingsView::AddSection(CZarimGridLayout& grid, int row, const char* title,
                                     CZarimGridLayout* content)
{
    // The divider takes its place in the dock's grid first and then receives the title and the
    // content grid. The result is that of the divider's own Startup, which LayOutSections passes
    // up.
    auto* section = new CCollapsibleDivider(nullptr, true);
    grid.addWidget(section, row, 0);
    return section->Startup(title, content);
}

bool CRenderSettingsView::LayOutSections(CZarimDockingWidget& dock)
{
    // Two helpers wrap a control in a captioned row and return the row's layout for the grid. This
    // one puts the row object into the common vector, for rows that stay as they are.
    const auto named = [this](QWidget* control, const char* label, bool filler = false) {
        m_vecOtherRows.push_back(
            std::make_unique<CZarimNamedGuiItem>(control, label, true, filler, Qt::AlignVCenter));
        return m_vecOtherRows.back()->m_pLayout;
    };
    // This one stores the row object in the member passed in, so that the slots' file can find it
    // again and show or hide it. A row whose visibility depends on a setting has to be made this
    // way.
    const auto kept = [](std::unique_ptr<CZarimNamedGuiItem>& row, QWidget* control,
                         const char* label, bool filler = false) {
        row = std::make_unique<CZarimNamedGuiItem>(control, label, true, filler, Qt::AlignVCenter);
        return row->m_pLayout;
    };
    const auto spacer = [] { return new CZarimGridLayoutSpacer(nullptr, 0, false); };

    // Rows of a caption and a control end in a spacer that takes the slack, so that they keep
    // their widths at the left; the slider sets and file fields take the whole width.
    auto* scene = new CZarimGridLayout(nullptr);
    scene->addLayout(named(m_pSceneFile, "3D Scene File"), 0, 0);
    scene->addWidget(m_pSceneBrowse, 0, 1);
    // The last two arguments are the row and column span. The list spans both columns because the
    // row above it holds two items, the file field and its Browse button.
    scene->addLayout(named(m_pUpVectorList, "Up Direction", true), 1, 0, 1, 2);
    scene->addLayout(kept(m_pSceneFpsRow, m_pSceneFps, "Scene FPS", true), 2, 0, 1, 2);

    auto* renderer = new CZarimGridLayout(nullptr);
    renderer->addLayout(named(m_pMaxSamples, "Max Samples", true), 0, 0);
    renderer->addLayout(named(m_pRayDepth, "Ray Depth", true), 1, 0);
    renderer->addLayout(kept(m_pImageWidthRow, m_pImageWidth, "Image Width", true), 2, 0);
    renderer->addLayout(kept(m_pImageHeightRow, m_pImageHeight, "Image Height", true), 3, 0);
    renderer->addLayout(named(m_pRenderViewList, "Render View", true), 4, 0);

    auto* background = new CZarimGridLayout(nullptr);
    background->addLayout(named(m_pBackgroundList, "Background", true), 0, 0);
    background->addWidget(spacer(), 0, 1);
    // This row is visible for a solid colour, the file and profile rows below for an image file;
    // for the environment all of them are hidden. SyncBackgroundControls makes the choice.
    background->addLayout(kept(m_pColourRow, m_pSwatch, "Color", true), 1, 0);
    background->addWidget(spacer(), 1, 1);
    background->addLayout(kept(m_pFileRow, m_pBackplateFile, "File"), 2, 0);
    // The Browse button sits beside the file row and is not part of it, so hiding the row leaves
    // the button alone; SyncBackgroundControls switches it separately.
    background->addWidget(m_pBackplateBrowse, 2, 1);
    background->addLayout(kept(m_pColourProfileRow, m_pBackplateColourBar, "Color Profile", true),
                          3, 0, 1, 2);
    // The file field takes the slack, so that Browse ends at the right as the scene's does.
    background->setColumnStretch(0, 1);

    auto* dynamic = new CZarimGridLayout(nullptr);
    dynamic->addWidget(m_apSliderSets[SR_Diffuse], 0, 0);
    dynamic->addWidget(m_apSliderSets[SR_Reflectivity], 1, 0);
    dynamic->addWidget(m_apSliderSets[SR_FloorShadow], 2, 0);
    dynamic->addLayout(background, 3, 0);

    // The sliders and the Fresnel list of this section report their changes to the host with the
    // recalculate flag true, whereas the controls of the dynamic section pass false. The floor
    // check box is placed here but also passes false.
    auto* recalculate = new CZarimGridLayout(nullptr);
    recalculate->addWidget(m_apSliderSets[SR_Roughness], 0, 0);
    recalculate->addLayout(named(m_pShowFloor, "Show Floor", true), 1, 0);
    recalculate->addLayout(named(m_pFresnelList, "Fresnel", true), 2, 0);
    // ShowFresnelRows decides which of the next four sliders can be seen: the first three for the
    // custom style, the last for the IOR style, none of them for the style None.
    recalculate->addWidget(m_apSliderSets[SR_Degree0], 3, 0);
    recalculate->addWidget(m_apSliderSets[SR_Degree90], 4, 0);
    recalculate->addWidget(m_apSliderSets[SR_BrdfCurve], 5, 0);
    recalculate->addWidget(m_apSliderSets[SR_Ior], 6, 0);

    auto* grid = new CZarimGridLayout(&dock);
    // The sections fill rows 0 to 3, so the spacer goes into row 4, below them.
    grid->addWidget(new CZarimGridLayoutSpacer(nullptr, 0, true), 4, 0);
    return AddSection(*grid, 0, "Scene", scene) && AddSection(*grid, 1, "Renderer", renderer) &&
           AddSection(*grid, 2, "Appearance (Dynamic)", dynamic) &&
           AddSection(*grid, 3, "Appearance (Recalculate)", recalculate);
}

bool CRenderSettingsView::ConnectControls()
{
    using Moved = void (CRenderSettingsView::*)(float);
    using Complete = void (CRenderSettingsView::*)();
    // Pairs each slider row with the slot for movement and the slot for its end. A new row needs
    // an entry here as well as in eSliderRow, the records, the starting values and one of the
    // sections; without this entry the slider would move but change nothing in the project.
    const struct
    {
        eSliderRow m_eRow;
        Moved m_pMoved;
        Complete m_pComplete;
    } rows[] = {
        {SR_Diffuse, &CRenderSettingsView::slotDiffuseChanged,
         &CRenderSettingsView::slotDiffuseChangeComplete},
        {SR_Reflectivity, &CRenderSettingsView::slotReflectionChanged,
         &CRenderSettingsView::slotReflectionChangeComplete},
        {SR_Degree0, &CRenderSettingsView::slotFresnelZeroChanged,
         &CRenderSettingsView::slotFresnelZeroChangeComplete},
        {SR_Degree90, &CRenderSettingsView::slotFresnelNinetyChanged,
         &CRenderSettingsView::slotFresnelNinetyChangeComplete},
        {SR_BrdfCurve, &CRenderSettingsView::slotFresnelBRDFChanged,
         &CRenderSettingsView::slotFresnelBRDFChangeComplete},
        {SR_FloorShadow, &CRenderSettingsView::slotFloorVisibilityChanged,
         &CRenderSettingsView::slotFloorVisibilityChangeComplete},
        {SR_Ior, &CRenderSettingsView::slotFresnelIORChanged,
         &CRenderSettingsView::slotFresnelIORChangeComplete},
        {SR_Roughness, &CRenderSettingsView::slotRoughnessChanged,
         &CRenderSettingsView::slotRoughnessChangedComplete},
    };
    bool connected = true;
    for (const auto& row : rows) {
        CSliderHandler* handler = m_apSliderHandlers[row.m_eRow].get();
        // Once one connection has failed, the short circuit skips the remaining ones and the flag
        // stays false to the end of the loop.
        connected = connected &&
                    connect(handler, &CSliderHandler::itemSliderMoved, this, row.m_pMoved) &&
                    connect(handler, &CSliderHandler::itemSliderMoveComplete, this,
                            row.m_pComplete);
    }
    // What connect returns converts to false when a connection cannot be made, so a single failure
    // makes Startup fail. The floor box is connected through clicked, which a click raises but
    // setChecked does not; loading the project into the box therefore does not come back as an
    // edit.
    return connected &&
           connect(m_pUpVectorList, &CZarimComboBox::activated, this,
                   &CRenderSettingsView::slotSetUpVector) &&
           connect(m_pBackgroundList, &CZarimComboBox::activated, this,
                   &CRenderSettingsView::slotSetBackground) &&
           connect(m_pFresnelList, &CZarimComboBox::activated, this,
                   &CRenderSettingsView::slotSetFresnel) &&
           connect(m_pRenderViewList, &CZarimComboBox::activated, this,
                   &CRenderSettingsView::slotSetVisualStyle) &&
           connect(m_pSceneBrowse, &CButtonsBrowse::itemBrowseButtonPressed, this,
                   &CRenderSettingsView::slotBrowseFor3DModel) &&
           connect(m_pBackplateBrowse, &CButtonsBrowse::itemBrowseButtonPressed, this,
                   &CRenderSettingsView::slotChangedBackPlateModeToImage) &&
           connect(m_pMaxSamples, &CFloatingPointEditBox::itemEditBoxUpdated, this,
                   &CRenderSettingsView::slotMaxPassesChanged) &&
           connect(m_pRayDepth, &CFloatingPointEditBox::itemEditBoxUpdated, this,
                   &CRenderSettingsView::slotRayDepthChanged) &&
           connect(m_pImageWidth, &CFloatingPointEditBox::itemEditBoxUpdated, this,
                   &CRenderSettingsView::slotSetRenderWidth) &&
           connect(m_pImageHeight, &CFloatingPointEditBox::itemEditBoxUpdated, this,
                   &CRenderSettingsView::slotSetRenderHeight) &&
           connect(m_pSceneFps, &CFloatingPointEditBox::itemEditBoxUpdated, this,
                   &CRenderSettingsView::slotSetAnimationFPS) &&
           connect(m_pBackplateColourBar, &CColorIoControl::colourSpaceChanged, this,
                   &CRenderSettingsView::slotColourSpaceChanged) &&
           connect(m_pBackplateFile, &CZarimTexturePath::itemTexturePathChanged, this,
                   &CRenderSettingsView::slotUpdateBackgroundImage) &&
           connect(m_pSceneFile, &CZarimTexturePath::itemTexturePathChanged, this,
                   &CRenderSettingsView::slotUpdate3DSceneFile) &&
           connect(m_pShowFloor, &QCheckBox::clicked, this,
                   &CRenderSettingsView::slotShowFloorPlaneChanged);
}

bool CRenderSettingsView::Startup(CZarimDockingWidget& dock)
{
    // Layout needs the controls, and the sync below needs the rows that the layout made, so these
    // steps cannot be swapped.
    if (!CreateControls() || !LayOutSections(dock))
        return false;
    SyncBackgroundControls();
    return ConnectControls();
}

// ---- The background colour as a colour source ----

int CRenderSettingsView::GetCurrentNodeColourMode()
{
    // The background is one plain colour, so the mode is fixed. The gradient methods below exist
    // to complete the interface and return members that are not tied to the project.
    return 0;
}

unsigned long CRenderSettingsView::GetCurrentNodeSolidColour()
{
    // The colour is read from the project at each call, so the caller gets the current value even
    // after a project load.
    return static_cast<unsigned long>(m_rProject.m_nGlowvexSolidBgColour);
}

const CGradient& CRenderSettingsView::GetCurrentNodeGradient()
{
    return m_cDummyGrad;
}

unsigned long CRenderSettingsView::GetLastUsedGradientPegColour()
{
    return 0;
}

CGradient& CRenderSettingsView::AccessCurrentNodeGradient()
{
    // A separate gradient from the one returned as const: whatever a caller writes into it reaches
    // neither the project nor GetCurrentNodeGradient.
    return m_cDummyGradAccess;
}

void CRenderSettingsView::CurrentNodeSolidColourChange(unsigned long colour, bool)
{
    // The project is written first because RefreshSwatch takes the colour from there. Interim and
    // final changes are treated alike, so the host hears of each one while the user is still
    // choosing. The background mode is left as it is.
    m_rProject.m_nGlowvexSolidBgColour = colour;
    m_rHost.GlowvexSettingsHaveChanged(false);
    RefreshSwatch();
}

void CRenderSettingsView::RefreshSwatch()
{
    // The pointer is null before CreateControls has made the swatch, and again once the dock has
    // destroyed it.
    if (!m_pSwatch)
        return;
    m_pSwatch->m_nColour = m_rProject.m_nGlowvexSolidBgColour;
    m_pSwatch->update();
}

bool CRenderSettingsView::eventFilter(QObject* watched, QEvent* event)
{
    // The type comes first: the swatch's own destructor sends it events while it is no longer one.
    if (event->type() == QEvent::MouseButtonPress && watched == m_pSwatch &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_pSwatch->isEnabled()) {
        // This view is passed as the colour source, so the colour chosen comes back through
        // CurrentNodeSolidColourChange.
        m_rColourPicker.ShowColourPicker(this, this);
        // Returning true ends the handling here, and the swatch itself does not see the press.
        // Other events, including presses on a disabled swatch, go on to the base class.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Deliberately empty in effect: the project's background setting used here is a solid colour, so a
// gradient has nowhere to be stored.
void CRenderSettingsView::CurrentNodeGradientColourChange(const CGradient&, bool)
{
}

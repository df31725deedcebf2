/*
 * Builds the render view's page and keeps its controls, the project's settings and the renderer in
 * step. Startup creates the controls, connects them, starts the colour bar, lays out the tool and
 * status rows and then puts the picture between them with UpdateRenderView. A user's choice
 * arrives in a slot, which hands it to the host, the external comms, the renderer or the picture
 * widget; changes from outside come in through methods such as SyncCameraView and
 * NotifySceneChange, which set the controls again. The frame time and the tool mode live in the
 * project and the current camera in the camera cache, so the widgets show copies. Controls other
 * than the picture widget exist once Startup has built them, so methods that use them without a
 * null test need it to have run.
 */
#include "views/CRenderView.h"

#include "kit/CButtonsFitModel.h"
#include "kit/CEditBox.h"
#include "kit/CSingleToggleButtonStrip.h"
#include "kit/CZarimComboBox.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutPadding.h"
#include "kit/CZarimGridLayoutSpacer.h"
#include "kit/CZarimLabel.h"
#include "kit/CZarimNamedGuiItem.h"
#include "kit/ZarimComboBoxTemplates.h"
#include "render/CColorIoControl.h"
#include "render/CGlowvexCameraCache.h"
#include "render/IGlowvex.h"
#include "render/IGlowvexExternalComms.h"
#include "render/IGlowvexHost.h"
#include "render/IGlowvexViewState.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"
#include "views/CPauseButton.h"
#include "views/CRenderViewCtrl.h"
#include "views/RenderViewResources.h"

#include <QDebug>
#include <QProgressBar>
#include <QScrollArea>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// Negative camera ids stand for the two cameras that are not part of the scene. They are compared
// with the cache's current camera, and the free camera's id is also passed to SwitchToCamera.
constexpr int kFreeCam = -1;
constexpr int kLightCam = -2;
// The colour bar: display-view list, exposure and channel list without HSVA and Alpha. The
// channel list keeps "RGBA (Pre-Mult)", the picture the view starts with: without it a user who
// chose one channel could never return to the colour picture.
constexpr unsigned kColourBarFlags = CColorIoControl::eF_ViewList | CColorIoControl::eF_Exposure |
                                     CColorIoControl::eF_ChannelList | CColorIoControl::eF_NoHSVA |
                                     CColorIoControl::eF_NoAlpha;

// The eight mouse tools; an item's event id is the operation mode it selects.
CSingleToggleButtonStripItem ToolItem(int index, const char* tooltip)
{
    // Items are 22 apart, so tool 3 starts at x = 66.
    const int x = 22 * index;
    return CSingleToggleButtonStripItem{static_cast<uint32_t>(x), 0, 22, 22, x, 22, x, 0, x, 44,
                                        index, false, true, tooltip};
}

// The order matters: UpdateRenderViewToolState uses an operation mode directly as the index of its
// button, so an item moved here would light up or disable the wrong tool.
const CSingleToggleButtonStripItem g_cRenderViewControlToolItems[8] = {
    ToolItem(0, "Position nodes using Light Paint by clicking on the model"),
    ToolItem(1, "Selecting nodes using Light Paint by clicking on the model"),
    ToolItem(2, "Set to Pan Filmback"),
    ToolItem(3, "Set to Zoom Filmback"),
    ToolItem(4, "Set to Freecam pan"),
    ToolItem(5, "Set to Freecam rotate"),
    ToolItem(6, "Set to Freecam Dolly"),
    ToolItem(7, "Set to Freecam Tilt"),
};

} // namespace

// Stores the references without taking ownership, so the host, renderer and project must outlive
// the view. Apart from the picture widget, the controls wait for Startup.
CRenderView::CRenderView(QWidget* parent, IGlowvexHost& host, IGlowvexExternalComms& external,
                         IGlowvexInternalComms& internal, IGlowvex& glowvex,
                         IGlowvexViewState& viewState, RUZOrAvaruziVazoridu& project,
                         IGlobalDataController& globalDataController)
    : QWidget(parent), m_rGlowvex(glowvex), m_rHost(host), m_rExternal(external),
      m_rInternal(internal), m_rViewState(viewState), m_rProject(project),
      m_rGlobalDataController(globalDataController)
{
    // The image widget exists from the start: the controller hands it to the renderer bridge
    // before Startup.
    m_pCtrl = new CRenderViewCtrl(nullptr, m_rExternal, m_rInternal, m_rViewState);
    // The strip is later given this view's own array and not the shared constant table.
    std::copy(std::begin(g_cRenderViewControlToolItems), std::end(g_cRenderViewControlToolItems),
              m_aToolItems);
}

// A QScrollArea deletes the widget it holds. Taking the picture out first leaves it to the delete
// below, which would otherwise be undone by a second delete from the scroll area. Both may be
// without a parent at this point, so Qt's parent ownership can't be relied on to free them.
CRenderView::~CRenderView()
{
    // The picture may sit in the scroll area, in the page or in neither.
    if (m_pScrollArea)
        m_pScrollArea->takeWidget();
    delete m_pCtrl;
    delete m_pScrollArea;
}

// ---- Start-up ----

bool CRenderView::BuildControls()
{
    // Registration comes before the tool strip is built, because the strip is given its images by
    // ":res/" path.
    RegisterRenderViewResources();
    m_pMainGrid = new CZarimGridLayout(this);
    // Has no parent yet: UpdateRenderView decides whether it goes into the page.
    m_pScrollArea = new QScrollArea(nullptr);
    m_pColourBar = new CColorIoControl(this, m_rGlobalDataController);
    m_pToolStrip = new CSingleToggleButtonStrip(
        this, QPoint(0, 0), ":res/renderview-controls/operations.png",
        ":res/renderview-controls/operations-selected.png", m_aToolItems, 8);
    m_pCameraList = new CZarimComboBox(
        "Select your camera view from the scene, look through a light, or select freecam mode.",
        100);
    m_pCameraList->setParent(this);
    // The two row grids get their parent when LayOutRows adds them to the main grid.
    m_pToolGrid = new CZarimGridLayout(nullptr);
    m_pStatusGrid = new CZarimGridLayout(nullptr);
    m_pLightPaintList =
        new CZarimComboBox("Select the lightpaint mode you wish to work under", 100);
    m_pLightPaintList->setParent(this);
    m_pProgressBar = new QProgressBar(this);
    m_pPauseButton = new CPauseButton(this, QPoint(0, 0));
    m_pFrameField = new CEditBox(this, QPoint(0, 0), "Time");
    m_pFitModelButton = new CButtonsFitModel(this, QPoint(0, 0));
    // A strip with no graphics size counts as a failed start, since its buttons could not be
    // shown.
    if (m_pToolStrip->GetBaseGfxSize().isEmpty())
        return false;
    // The chain stops at the first control that fails, and the ones after it are not started.
    return m_pCtrl->Startup() && m_pPauseButton->Startup(true) && m_pFrameField->Startup();
}

bool CRenderView::ConnectControls()
{
    // Each connect result converts to false if the connection could not be made, so one failure
    // ends the chain and makes Startup fail. The tool strip goes through a lambda because its
    // signal also carries the keyboard modifiers, which the slot does not take.
    return connect(m_pColourBar, &CColorIoControl::exposureChanged, this,
                   &CRenderView::slotExposureChanged) &&
           connect(m_pColourBar, &CColorIoControl::displayViewChanged, this,
                   &CRenderView::slotViewSpaceChanged) &&
           connect(m_pColourBar, &CColorIoControl::colourChannelChanged, this,
                   &CRenderView::slotColourChannelChanged) &&
           connect(m_pToolStrip, &CSingleToggleButtonStrip::itemEventRaised, this,
                   [this](int event, Qt::KeyboardModifiers) { slotRenderViewToolChanged(event); }) &&
           connect(m_pCameraList, &CZarimComboBox::activated, this,
                   &CRenderView::slotCameraChanged) &&
           connect(m_pFrameField, &CEditBox::itemEditBoxUpdated, this,
                   &CRenderView::slotTimeTextChanged) &&
           connect(m_pPauseButton, &CPauseButton::itemPauseButtonClicked, this,
                   &CRenderView::slotPauseClicked) &&
           connect(m_pLightPaintList, &CZarimComboBox::activated, this,
                   &CRenderView::slotLightPaintModeChanged) &&
           connect(m_pFitModelButton, &CButtonsFitModel::itemFitModelButtonPressed, this,
                   &CRenderView::slotFitModelButtonPressed);
}

void CRenderView::LayOutRows()
{
    // Needs m_pLightPaintRow, so Startup creates that first. The main grid ends up with the tools
    // in row 0 and the status in row 2; row 1 is left empty here for UpdateRenderView to fill.
    m_pToolGrid->addWidget(m_pToolStrip, 0, 0);
    m_pToolGrid->addWidget(m_pFitModelButton, 0, 1);
    m_pToolGrid->addWidget(m_pCameraList, 0, 2);
    // Column 3 holds a spacer, and the colour bar below spans all four columns.
    m_pToolGrid->addWidget(new CZarimGridLayoutSpacer(this, 0, false), 0, 3);
    // The colour bar has a line of its own at the right: beside the tools it would not fit the
    // dock of the smaller layouts, and its lists and exposure field would be cut.
    m_pToolGrid->addWidget(m_pColourBar, 1, 0, 1, 4, Qt::AlignRight);

    m_pStatusGrid->addLayout(m_pLightPaintRow->m_pLayout, 0, 0);
    m_pStatusGrid->addWidget(new CZarimGridLayoutSpacer(this, 0, false), 0, 1);
    m_pStatusGrid->addWidget(m_pProgressBar, 0, 2);
    m_pStatusGrid->addWidget(m_pPauseButton, 0, 3);
    m_pStatusGrid->addWidget(new CZarimGridLayoutSpacer(this, 0, false), 0, 4);
    auto* frameLabel = new CZarimLabel("Frame Number", this);
    m_pStatusGrid->addWidget(frameLabel, 0, 5);
    m_pStatusGrid->addWidget(new CZarimGridLayoutPadding(this, 2, 2), 0, 6);
    m_pStatusGrid->addWidget(m_pFrameField, 0, 7);

    // These keep their own size, so spare width goes to the spacers and the other items.
    for (QWidget* fixed :
         std::initializer_list<QWidget*>{m_pPauseButton, frameLabel, m_pColourBar, m_pToolStrip})
        fixed->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The progress bar gives way in a narrow dock, down to its "100%", so the status row fits
    // where the tool row does and nothing scrolls sideways.
    m_pProgressBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Measured in the bar's own font, so the limit follows the font in use, with 12 pixels to
    // spare around the text.
    m_pProgressBar->setMinimumWidth(
        m_pProgressBar->fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 12);

    m_pMainGrid->addLayout(m_pToolGrid, 0, 0);
    m_pMainGrid->addLayout(m_pStatusGrid, 2, 0);
    // Row 1 alone has a stretch factor, so extra height goes to the picture and not to the two
    // rows around it.
    m_pMainGrid->setRowStretch(1, 1);
}

bool CRenderView::Startup()
{
    // A false result from here on leaves the page partly built; nothing made so far is undone.
    if (!BuildControls())
        return false;

    // Lets the picture grow to fill the visible area when that is larger than the picture needs.
    m_pScrollArea->setWidgetResizable(true);
    m_pProgressBar->setRange(0, 100);
    m_pProgressBar->setFixedHeight(20);
    // Each entry carries its mode as item data. The slot reads the mode back from there, so the
    // entries can be reordered or renamed without changing the mode they select.
    m_pLightPaintList->addItem("Reflection", static_cast<int>(eLPM_Reflection));
    m_pLightPaintList->addItem("Illumination", static_cast<int>(eLPM_Illumination));
    m_pLightPaintList->addItem("Rim", static_cast<int>(eLPM_Rim));
    m_pToolStrip->SetActive(true, CSingleToggleButtonStrip::AM_SHOW_CURRENT);
    // A starting value; UpdateRenderViewToolState replaces it with the project's mode.
    m_pToolStrip->m_nCurrentItem = 0;
    m_pFrameField->setFixedSize(70, 20);
    m_pLightPaintRow = std::make_unique<CZarimNamedGuiItem>(m_pLightPaintList, "LightPaint Mode",
                                                            110, false, Qt::AlignVCenter);
    if (!m_pLightPaintRow->m_pLayout)
        return false;

    // Filled before the signals are connected, so adding the entries cannot reach
    // slotCameraChanged.
    PopulateCameraList();
    if (!ConnectControls() || !m_pColourBar->Startup(kColourBarFlags))
        return false;
    // The picture follows the view the bar shows, whether or not the bar announced it, and the
    // bar shows the channel view the picture starts with.
    std::string display;
    std::string view;
    // ConnectControls has run before the bar's Startup, so a view announced while starting has
    // already reached the picture; asking again covers a bar that stayed silent.
    m_pColourBar->GetCurrentViewSpace(display, view);
    m_pCtrl->ViewSpaceChanged(display.c_str(), view.c_str());
    m_pColourBar->SetCurrentChannels(eCH_PremultipliedRGBA);

    LayOutRows();
    UpdateTimeEdit();
    // Negative sizes are raised to 0 before the cast, as -1 would otherwise become a huge unsigned
    // width. The result is not checked: a picture that refuses the style does not make Startup
    // fail.
    UpdateRenderView(static_cast<eRenderViewStyle>(m_rProject.m_nRenderViewVisualStyle),
                     static_cast<unsigned>(std::max(0, m_rProject.m_nRenderViewWidth)),
                     static_cast<unsigned>(std::max(0, m_rProject.m_nRenderViewHeight)));
    return true;
}

// ---- Layout ----

bool CRenderView::UpdateRenderView(eRenderViewStyle style, unsigned width, unsigned height)
{
    // The scroll area and grid are null until BuildControls has run, so an early call changes
    // nothing and returns false.
    if (!m_pCtrl || !m_pScrollArea || !m_pMainGrid)
        return false;
    // The picture may be in the page or in the scroll area from the last call, so it is released
    // from both before being placed again. Removing a widget that the grid does not hold has no
    // effect.
    m_pMainGrid->removeWidget(m_pScrollArea);
    m_pMainGrid->removeWidget(m_pCtrl);
    m_pScrollArea->takeWidget();
    for (QWidget* widget : std::initializer_list<QWidget*>{m_pScrollArea, m_pCtrl}) {
        // A widget without a parent is a window of its own, so both are hidden while detached. The
        // one not chosen below stays hidden and parentless.
        widget->hide();
        widget->setParent(nullptr);
    }
    m_pScrollArea->setAlignment(Qt::AlignCenter);
    // Only the actual-size style can be larger than the page and need scrolling; the others put
    // the picture straight into the grid. The scroll area owns the picture while holding it, which
    // is why takeWidget is called above and in the destructor.
    if (style == RVS_ACTUAL_SIZE) {
        m_pScrollArea->setWidget(m_pCtrl);
        m_pMiddle = m_pScrollArea;
    } else {
        m_pMiddle = m_pCtrl;
    }
    m_pMainGrid->addWidget(m_pMiddle, 1, 0);
    // Both were hidden explicitly, and Qt does not show such a widget along with its parent, so
    // the picture needs its own show even inside the scroll area.
    m_pCtrl->show();
    m_pMiddle->show();
    return m_pCtrl->UpdateRenderView(style, width, height);
}

bool CRenderView::SyncRenderViewToProject()
{
    // Reads the same three project settings as the end of Startup, for use after they have
    // changed.
    return UpdateRenderView(static_cast<eRenderViewStyle>(m_rProject.m_nRenderViewVisualStyle),
                            static_cast<unsigned>(std::max(0, m_rProject.m_nRenderViewWidth)),
                            static_cast<unsigned>(std::max(0, m_rProject.m_nRenderViewHeight)));
}

bool CRenderView::GetGlowvexViewSize(int& width, int& height) const
{
    if (!m_pCtrl)
        return false;
    // Gives the widget's current size on the page, which need not equal the size set in the
    // project. On false the outputs keep their values.
    width = m_pCtrl->width();
    height = m_pCtrl->height();
    return true;
}

void CRenderView::ViewBeingHidden(bool hidden)
{
    m_rGlowvex.ViewBeingHidden(hidden);
}

// ---- Cameras and tools ----

void CRenderView::PopulateCameraList()
{
    qDebug("Populating Camera List");
    if (!m_pCameraList)
        return;
    // Each entry holds the camera id as its data. slotCameraChanged reads it back, and the sync
    // and scene-change code search by it, so two cameras may share a name.
    const CGlowvexCameraCache& cache = m_rExternal.AccessCameraCache();
    m_pCameraList->CreateRootMenu();
    for (int i = 0; i < cache.GetCameraCount(); ++i) {
        // A camera without a name still gets an entry with empty text, so it can be chosen and
        // found by id.
        const char* name = cache.GetCameraName(i);
        const int id = cache.GetCameraId(i);
        m_pCameraList->addItem(name ? name : "", id);
        qDebug("Camera: %s [%d]", name ? name : "", id);
    }
    m_pCameraList->update();
}

void CRenderView::SyncCameraView()
{
    SyncGlowvexViewToProjectSettings();
}

void CRenderView::SyncGlowvexViewToProjectSettings()
{
    // Goes from the camera cache to the list, the opposite way to slotCameraChanged, and does not
    // switch the camera.
    if (!m_pCameraList)
        return;
    const int id = m_rExternal.AccessCameraCache().GetCurrentCamera();
    qDebug("Syncing view to Camera ID %d", id);
    // The result is -1 when the list has no such id, for example if the list was filled before the
    // camera appeared. The picture and the tools are still updated below.
    const int index = m_pCameraList->findData(id);
    if (index < 0) {
        qDebug("Failed to locate camera! - Leaving selection as it is.");
    } else {
        m_pCameraList->setCurrentIndex(index);
        m_pCameraList->update();
    }
    if (m_pCtrl)
        m_pCtrl->InvalidateCamera(true);
    // The free-camera tools follow the camera however it was chosen (list, host, scene load).
    UpdateRenderViewToolState();
}

void CRenderView::UpdateRenderViewToolState()
{
    // Camera changes can be reported before Startup has built these controls.
    if (!m_pToolStrip || !m_pFitModelButton || !m_pLightPaintList)
        return;
    const int camera = m_rExternal.AccessCameraCache().GetCurrentCamera();
    const bool freeCam = camera == kFreeCam;
    // The light camera orbits, and the light follows it on release, and dollies; it looks out of
    // the light at the scene's middle, so a pan or roll it could not keep is not offered, and a
    // scene camera is not moved.
    const auto usable = [freeCam, camera](unsigned tool) {
        return freeCam || (camera == kLightCam && tool != RVOMFreeCamPan &&
                           tool != RVOMFreeCamTilt);
    };
    // Tools below the free-camera range are left alone. With the light camera (-2) pan and tilt go
    // off and the tools between them stay on; with a scene camera such as id 3 the whole range
    // goes off.
    for (unsigned tool = RVOMFreeCamPan; tool <= RVOMFreeCamTilt; ++tool)
        m_pToolStrip->SetActive(tool, usable(tool));
    m_pFitModelButton->SetActive(freeCam);
    // Hidden but still taking its space, so the camera list beside it does not jump when the
    // camera changes.
    m_pFitModelButton->HideButMaintainFootprint(!freeCam);
    const uint32_t mode = m_rProject.m_nGlowvexViewOpMode;
    // A selected tool that the new camera cannot use is replaced in the project, so the strip
    // below does not show a disabled button as current. With a scene camera and the dolly tool
    // chosen, the mode becomes RVOMLightPaintMove.
    if (mode >= RVOMFreeCamPan && mode <= RVOMFreeCamTilt && !usable(mode))
        m_rProject.m_nGlowvexViewOpMode = RVOMLightPaintMove;
    ZARIMSetComboBoxIndexFromValue(m_pLightPaintList, m_rProject.m_eGlowvexLightPaintMode);
    // A mode past the last tool has no button, so the strip keeps its previous item.
    if (m_rProject.m_nGlowvexViewOpMode <= RVOMFreeCamTilt)
        m_pToolStrip->m_nCurrentItem = static_cast<int32_t>(m_rProject.m_nGlowvexViewOpMode);
    m_pToolStrip->update();
}

void CRenderView::slotRenderViewToolChanged(int nEvent)
{
    // Checked first so that the cast yields one of the eight tool modes. The mode is passed on and
    // not stored here.
    if (nEvent < 0 || nEvent > static_cast<int>(RVOMFreeCamTilt))
        return;
    m_rExternal.UpdateRenderViewMode(static_cast<eRenderViewOperationMode>(nEvent));
}

void CRenderView::slotCameraChanged(int nSelection)
{
    int id = 0;
    // An entry whose data cannot be read leaves the camera as it is.
    if (!ZARIMGetComboBoxDataFromSlot(m_pCameraList, nSelection, id))
        return;
    // The switch must come first: UpdateRenderViewToolState reads the current camera from the
    // cache, and would otherwise judge the tools by the old one.
    m_rHost.SwitchToCamera(id);
    m_pCtrl->SetToPotentialInvalidViewState();
    UpdateRenderViewToolState();
}

void CRenderView::slotLightPaintModeChanged(int index)
{
    eLightPaintMode mode = eLPM_Reflection;
    if (ZARIMGetComboBoxDataFromSlot(m_pLightPaintList, index, mode))
        m_rHost.ChangeLightPaintMode(mode);
}

// For callers other than the list, so it also moves the list to the new mode;
// slotLightPaintModeChanged need not, as the user has just chosen the entry there.
void CRenderView::SwitchToLightPaintMode(eLightPaintMode mode)
{
    m_rHost.ChangeLightPaintMode(mode);
    if (m_pLightPaintList)
        ZARIMSetComboBoxIndexFromValue(m_pLightPaintList, mode);
}

void CRenderView::slotFitModelButtonPressed()
{
    m_pCtrl->FitModelToView();
}

// ---- Scene, time and frame ----

void CRenderView::NotifySceneChange()
{
    // The time is limited to the new scene's range and the list refilled before the project's
    // camera is looked up in it. An empty list skips the fallback to the free camera.
    LimitTimeFrame();
    PopulateCameraList();
    // A project camera the new scene does not have would leave the view with no camera to
    // steer: the free camera takes its place.
    if (m_pCameraList && m_pCameraList->count() > 0 &&
        m_pCameraList->findData(m_rProject.m_nGlowvexCameraId) < 0) {
        qDebug("Camera %d is not in the scene: using FreeCam.", m_rProject.m_nGlowvexCameraId);
        m_rHost.SwitchToCamera(kFreeCam);
    }
    // Comes after the possible switch, so the picture takes up the camera that is finally in use.
    m_pCtrl->InvalidateCamera(true);
    m_pCtrl->InitialiseUpVector(m_rProject.m_eGlowvexUpVector);
    UpdateRenderViewToolState();
}

void CRenderView::UpdateTimeEdit()
{
    if (!m_pFrameField)
        return;
    // The project stores seconds and the field shows frames: 2.5 seconds at 24 frames per second
    // appears as "60.0".
    const double frame = static_cast<double>(m_rProject.m_fRenderViewAlembicTime) *
                         static_cast<double>(m_rProject.m_fRenderViewAnimationFps);
    m_pFrameField->SetDisplayString(QString::asprintf("%.1f", frame));
}

void CRenderView::ApplyTime(float seconds)
{
    // Leaves the frame field alone, since slotTimeTextChanged has either kept the typed text or
    // already written the limit there.
    m_rProject.m_fRenderViewAlembicTime = seconds;
    m_rHost.TimeChanged(seconds);
    m_pCtrl->SetToPotentialInvalidViewState();
}

void CRenderView::slotTimeTextChanged()
{
    bool parsed = false;
    const float frames = m_pFrameField->text().trimmed().toFloat(&parsed);
    // Text that is no finite frame number leaves the time and shows it again.
    if (!parsed || !std::isfinite(frames)) {
        UpdateTimeEdit();
        return;
    }
    const float fps = m_rProject.m_fRenderViewAnimationFps;
    // A rate of zero gives time 0 and avoids the division. The range check below still applies, so
    // the result may be moved to the start time.
    float seconds = fps != 0.0f ? frames / fps : 0.0f;
    // With an end of 2 seconds at 24 frames per second, typing 60 gives 2.5 seconds; the time
    // becomes 2 and the field shows "48".
    if (seconds > m_fEnd) {
        seconds = m_fEnd;
        m_pFrameField->SetDisplayString(QString::number(static_cast<double>(m_fEnd * fps), 'g', 6));
    } else if (seconds < m_fStart) {
        seconds = m_fStart;
        m_pFrameField->SetDisplayString(
            QString::number(static_cast<double>(m_fStart * fps), 'g', 6));
    }
    ApplyTime(seconds);
}

void CRenderView::LimitTimeFrame()
{
    double start = 0.0;
    double end = 0.0;
    // Without a time range from the scene, the old limits, step and time all stay.
    if (!m_rExternal.GetTimeFrame(start, end))
        return;
    m_fStart = static_cast<float>(start);
    m_fEnd = static_cast<float>(end);
    float& time = m_rProject.m_fRenderViewAlembicTime;
    // Changes the project's value through the reference, so the field and the host below both get
    // the limited time.
    time = std::min(std::max(time, m_fStart), m_fEnd);
    UpdateTimeEdit();
    // A hundred steps cross the range: 0 to 5 seconds gives 0.05. A range with no length would
    // give a step of zero, so it gets a fixed one.
    m_fTimeStep = m_fStart == m_fEnd ? 0.128f : (m_fEnd - m_fStart) / 100.0f;
    m_rHost.TimeChanged(time);
    m_pCtrl->SetToPotentialInvalidViewState();
}

void CRenderView::slotTimeStep(int nSteps)
{
    // Negative counts step backwards. The limits from LimitTimeFrame stop the move at either end:
    // with a step of 0.05 and an end of 5, one step from 4.98 lands on 5.
    float time = m_rProject.m_fRenderViewAlembicTime + static_cast<float>(nSteps) * m_fTimeStep;
    time = std::min(std::max(time, m_fStart), m_fEnd);
    m_rProject.m_fRenderViewAlembicTime = time;
    UpdateTimeEdit();
    m_rHost.TimeChanged(time);
    m_pCtrl->SetToPotentialInvalidViewState();
}

void CRenderView::slotResetTime()
{
    // Returns to the start of the scene's range, which need not be zero.
    m_rProject.m_fRenderViewAlembicTime = m_fStart;
    UpdateTimeEdit();
    m_rHost.TimeChanged(m_fStart);
    m_pCtrl->SetToPotentialInvalidViewState();
}

void CRenderView::SyncToCurrentAnimationFrame()
{
    // For callers that have already stored the new time in the project; unlike a step, it does not
    // limit the value to the range.
    UpdateTimeEdit();
    m_rHost.TimeChanged(m_rProject.m_fRenderViewAlembicTime);
    m_pCtrl->SetToPotentialInvalidViewState();
}

void CRenderView::InitialiseUpVector(eUpVector up)
{
    m_pCtrl->InitialiseUpVector(up);
}

// ---- Pause, progress and picture ----

void CRenderView::slotPauseClicked()
{
    // Asks the renderer for the state the button shows. If the request is refused, the button goes
    // back to the state the renderer is really in.
    if (!m_rGlowvex.PauseSampling(m_pPauseButton->Paused()))
        m_pPauseButton->SetPaused(m_rViewState.IsGlowvexPaused());
}

void CRenderView::SyncPauseButtonState()
{
    if (m_pPauseButton)
        m_pPauseButton->SetPaused(m_rViewState.IsGlowvexPaused());
}

void CRenderView::SetToPotentialInvalidViewState()
{
    if (m_pCtrl)
        m_pCtrl->SetToPotentialInvalidViewState();
}

void CRenderView::BroadcastUnPaused()
{
    if (m_pCtrl)
        m_pCtrl->BroadcastUnPaused();
}

void CRenderView::RequestGlowvexImageRefresh()
{
    if (m_pCtrl)
        m_pCtrl->RequestGlowvexImageRefresh();
    // The bar is brought up to date with each image request, so the two advance together.
    RefreshProgressBar();
}

void CRenderView::RefreshProgressBar()
{
    // The cast drops any fraction, and QProgressBar ignores a value outside its 0 to 100 range,
    // keeping the last one shown.
    if (m_pProgressBar)
        m_pProgressBar->setValue(static_cast<int>(m_rGlowvex.GetSamplesComplete()));
}

bool CRenderView::GetTransformedRenderViewData(std::unique_ptr<CCacheColour[]>& pixels,
                                               int& width, int& height)
{
    return m_pCtrl && m_pCtrl->GetTransformedRenderViewData(pixels, width, height);
}

void CRenderView::slotViewSpaceChanged(const char* pDisplay, const char* pView)
{
    // Can run while Startup is still going, since the colour bar is connected before it is
    // started.
    if (m_pCtrl)
        m_pCtrl->ViewSpaceChanged(pDisplay, pView);
}

void CRenderView::slotColourChannelChanged(eChannels eChannel)
{
    if (m_pCtrl)
        m_pCtrl->ColourChannelChanged(eChannel);
}

void CRenderView::slotExposureChanged(float fExposure)
{
    if (m_pCtrl)
        m_pCtrl->ExposureChanged(fExposure);
}

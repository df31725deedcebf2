/*
 * Builds the canvas panel on a dock: a tool strip, zoom reset button and colour bar above the HDR
 * canvas, and a readout of the probed pixel below it. Startup creates and connects the widgets,
 * and the raw member pointers to them are set only while those widgets exist. Signals from the
 * controls arrive in the slots, which pass them on to the canvas, and the public methods mostly
 * forward to the canvas too. Before a successful Startup, the methods that test their pointers do
 * nothing or return false or zero.
 */
#include "views/CCanvasView.h"

#include "kit/CButtonsResetCanvasZoom.h"
#include "kit/CSingleToggleButtonStrip.h"
#include "kit/CZarimColourSquare.h"
#include "kit/CZarimDockingWidget.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutPadding.h"
#include "kit/CZarimGridLayoutSpacer.h"
#include "render/CColorIoControl.h"
#include "views/CHdrCanvas.h"
#include "views/CHdrCanvasResources.h"

#include <Imath/ImathColorAlgo.h>
#include <QLabel>

#include <algorithm>
#include <memory>
#include <string>

// The running number 0 to 4 in the entries matches the events slotCanvasToolChanged accepts.
// Startup passes the count 5 separately, so adding a tool means changing the array, that count and
// the slot's limit together.
const CSingleToggleButtonStripItem g_cCanvasControlToolItems[5] = {
    {0, 0, 22, 22, 0, 22, 0, 0, 0, 44, 0, false, true, "Set to light placement mode"},
    {22, 0, 22, 22, 22, 22, 22, 0, 22, 44, 1, false, true, "Set to light selection mode"},
    {44, 0, 22, 22, 44, 22, 44, 0, 44, 44, 2, false, true, "Set to panning mode"},
    {66, 0, 22, 22, 66, 22, 66, 0, 66, 44, 3, false, true, "Set to zoom mode"},
    {88, 0, 22, 22, 88, 22, 88, 0, 88, 44, 4, false, true, "Set to crop mode"},
};

namespace {

// Truncates rather than rounds: 0.5 gives 127, and values above 1 give 255. Negative values and
// NaN fail the test and give 0, since converting them to unsigned would be undefined.
unsigned SwatchByte(double value)
{
    const double scaled = std::min(value * 255.0, 255.0);
    return scaled > 0.0 ? static_cast<unsigned>(scaled) : 0u;
}

// Fixed notation with three decimals, so very large or small values never switch to an exponent.
QString Number(double value)
{
    return QString::number(value, 'f', 3);
}

} // namespace

// Stores references only, so the objects passed in must outlive their use by the view. No child
// widget exists until Startup.
CCanvasView::CCanvasView(RUZOrAvaruziVazoridu& project, IRenderManager& renderManager,
                         IGlobalData& globalData, ICanvasHandler& canvasHandler,
                         INodeHighlight& nodeHighlight, IProjectNodeAccessor& nodeAccessor,
                         IPresetHandler& presetHandler,
                         IGlobalDataController& globalDataController)
    : QWidget(nullptr)
    , m_rProject(project)
    , m_rGlobalData(globalData)
    , m_rRenderManager(renderManager)
    , m_rCanvasHandler(canvasHandler)
    , m_rNodeHighlight(nodeHighlight)
    , m_rNodeAccessor(nodeAccessor)
    , m_rPresetHandler(presetHandler)
    , m_rGlobalDataController(globalDataController)
{
    std::copy(std::begin(g_cCanvasControlToolItems), std::end(g_cCanvasControlToolItems),
              std::begin(m_aToolItems));
}

CCanvasView::~CCanvasView() = default;

// Returns false without changes once a canvas exists. After a failure the pointers are null again,
// so another attempt can be made. The second parameter is ignored.
bool CCanvasView::Startup(CZarimDockingWidget& dock, QObject*, unsigned canvasHeight)
{
    if (m_pCanvas)
        return false;
    RegisterHdrCanvasResources();
    // Parentless until laid out on the dock; freed here when start-up fails before that.
    auto canvas = std::make_unique<CHdrCanvas>(nullptr, static_cast<int>(canvasHeight), m_rProject,
                                               m_rGlobalData, m_rCanvasHandler, m_rNodeHighlight,
                                               m_rNodeAccessor, m_rRenderManager,
                                               m_rPresetHandler, *this);
    auto colourBar = std::make_unique<CColorIoControl>(nullptr, m_rGlobalDataController);
    auto toolStrip = std::make_unique<CSingleToggleButtonStrip>(
        nullptr, QPoint(0, 0), ":res/canvas-controls/CanvasControls.png",
        ":res/canvas-controls/CanvasControls-Selected.png", m_aToolItems, 5);
    auto resetZoom = std::make_unique<CButtonsResetCanvasZoom>(nullptr, QPoint(0, 0));
    auto rgbaReadout = std::make_unique<QLabel>();
    auto swatch = std::make_unique<CZarimColourSquare>();
    auto hsvReadout = std::make_unique<QLabel>();
    // Non-owning copies, set this early because the readout update below and the slots work
    // through them. Ownership stays with the local smart pointers until the layout takes over.
    m_pCanvas = canvas.get();
    m_pColourBar = colourBar.get();
    m_pToolStrip = toolStrip.get();
    m_pResetZoom = resetZoom.get();
    m_pRgbaReadout = rgbaReadout.get();
    m_pSwatch = swatch.get();
    m_pHsvReadout = hsvReadout.get();

    m_pToolStrip->SetActive(true, CSingleToggleButtonStrip::AM_SHOW_CURRENT);
    // Selected before itemEventRaised is connected, so slotCanvasToolChanged does not run for this
    // first choice.
    m_pToolStrip->m_nCurrentItem = 0;
    m_pRgbaReadout->setTextFormat(Qt::RichText);
    m_pHsvReadout->setTextFormat(Qt::RichText);
    m_pRgbaReadout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pSwatch->setFixedSize(24, 24);
    // Gives the labels and the swatch their first content, all zeros; the flags include the
    // 0x100000 bit, so the colour is read as RGB.
    UpdatePixelProbeReadout(Imath::Color4<float>(0.0f, 0.0f, 0.0f, 0.0f), 0x10000F);

    // The chain stops at the first connection that fails. Connecting before the colour bar starts
    // lets signals it raises during its own start-up reach the canvas.
    const bool connected =
        connect(m_pColourBar, &CColorIoControl::exposureChanged, this,
                &CCanvasView::slotExposureChanged)
        && connect(m_pColourBar, &CColorIoControl::displayViewChanged, this,
                   &CCanvasView::slotViewSpaceChanged)
        && connect(m_pColourBar, &CColorIoControl::colourChannelChanged, this,
                   &CCanvasView::slotColourChannelChanged)
        && connect(m_pToolStrip, &CSingleToggleButtonStrip::itemEventRaised, this,
                   &CCanvasView::slotCanvasToolChanged)
        && connect(m_pResetZoom, &CButtonsResetCanvasZoom::itemResetCanvasZoomButtonPressed, this,
                   &CCanvasView::slotResetCanvasZoomButtonPressed);
    if (!connected || !m_pColourBar->Startup(CColorIoControl::eF_ViewList
                                             | CColorIoControl::eF_Exposure
                                             | CColorIoControl::eF_ChannelList)) {
        // The smart pointers delete the widgets on return. Without these resets the members would
        // dangle, and the null checks in the other methods would let calls through to deleted
        // objects.
        m_pCanvas = nullptr;
        m_pColourBar = nullptr;
        m_pToolStrip = nullptr;
        m_pResetZoom = nullptr;
        m_pRgbaReadout = m_pHsvReadout = nullptr;
        m_pSwatch = nullptr;
        return false;
    }
    // The canvas follows the view the bar shows, whether or not the bar announced it.
    std::string display;
    std::string view;
    m_pColourBar->GetCurrentViewSpace(display, view);
    m_pCanvas->ViewSpaceChanged(display.c_str(), view.c_str());

    // No failure return follows, so each widget can be released to the layout. The controls fill
    // columns 0 to 3 of row 0; the canvas, the padding and the probe row each span those four
    // columns.
    auto* layout = new CZarimGridLayout(&dock);
    layout->addWidget(toolStrip.release(), 0, 0);
    layout->addWidget(resetZoom.release(), 0, 1);
    layout->addWidget(new CZarimGridLayoutSpacer(nullptr, 21, false), 0, 2);
    layout->addWidget(colourBar.release(), 0, 3);
    layout->addWidget(canvas.release(), 1, 0, 1, 4);
    layout->addWidget(new CZarimGridLayoutPadding(nullptr, 10, 5), 2, 0, 1, 4);
    auto* probe = new CZarimGridLayout(nullptr);
    probe->addWidget(new CZarimGridLayoutSpacer(nullptr, 73, false), 0, 0);
    probe->addWidget(rgbaReadout.release(), 0, 1);
    probe->addWidget(swatch.release(), 0, 2);
    probe->addWidget(hsvReadout.release(), 0, 3);
    probe->addWidget(new CZarimGridLayoutSpacer(nullptr, 73, false), 0, 4);
    layout->addLayout(probe, 3, 0, 1, 4);

    // Fixed widths keep the swatch from moving as the number of digits in the labels changes.
    m_pRgbaReadout->setFixedWidth(200);
    m_pHsvReadout->setFixedWidth(200);
    // The canvas alone expands, so extra space in the dock goes to it while the controls keep
    // their size.
    m_pCanvas->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    for (QWidget* widget : {static_cast<QWidget*>(m_pToolStrip), static_cast<QWidget*>(m_pResetZoom),
                            static_cast<QWidget*>(m_pColourBar), static_cast<QWidget*>(m_pRgbaReadout),
                            static_cast<QWidget*>(m_pSwatch), static_cast<QWidget*>(m_pHsvReadout)})
        widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return true;
}

void CCanvasView::OverColour(const Imath::Color4<float>& colour, unsigned flags)
{
    UpdatePixelProbeReadout(colour, flags);
}

// The 0x100000 bit says that the colour holds RGB; without it the three components are taken as
// HSV. Whichever form is given, the other is computed, so both labels can be filled. Imath's hue
// runs from 0 to 1, not in degrees.
void CCanvasView::UpdatePixelProbeReadout(const Imath::Color4<float>& colour, unsigned flags)
{
    if (!m_pRgbaReadout || !m_pHsvReadout || !m_pSwatch)
        return;
    Imath::V3d rgb;
    Imath::V3d hsv;
    const double a = colour.a;
    if (flags & 0x100000) {
        rgb = Imath::V3d(colour.r, colour.g, colour.b);
        hsv = Imath::rgb2hsv_d(rgb);
    } else {
        hsv = Imath::V3d(colour.r, colour.g, colour.b);
        rgb = Imath::hsv2rgb_d(hsv);
    }
    // Colours brighter than 1 are scaled down for the swatch alone, which keeps their hue; the
    // labels show the unscaled values. For RGB (2, 1, 0.5), V is 2 and k is 0.5, giving (1, 0.5,
    // 0.25).
    const double k = hsv.z > 1.0 ? 1.0 / hsv.z : 1.0;
    m_pRgbaReadout->setText(QStringLiteral("<font color='red'>") + Number(rgb.x)
                            + QStringLiteral("</font> <font color='green'>") + Number(rgb.y)
                            + QStringLiteral("</font> <font color='#2554C7'>") + Number(rgb.z)
                            + QStringLiteral("</font> ") + Number(a));
    // Packs alpha, red, green and blue from the highest byte down, with the colour multiplied by
    // alpha. The example above at alpha 1 gives 0xFFFF7F3F. Alpha is widened to 64 bits before its
    // shift.
    m_pSwatch->m_nColour = (static_cast<uint64_t>(SwatchByte(a)) << 24)
                         | (SwatchByte(rgb.x * k * a) << 16) | (SwatchByte(rgb.y * k * a) << 8)
                         | SwatchByte(rgb.z * k * a);
    m_pSwatch->update();
    m_pHsvReadout->setText(QStringLiteral("H:") + Number(hsv.x) + QStringLiteral(" S:")
                           + Number(hsv.y) + QStringLiteral(" V:") + Number(hsv.z));
}

bool CCanvasView::IsEnabled() const
{
    return m_pCanvas && m_pCanvas->IsEnabled();
}

int CCanvasView::GetCanvasWidth() const
{
    return m_pCanvas ? m_pCanvas->GetCanvasWidth() : 0;
}

int CCanvasView::GetCanvasHeight() const
{
    return m_pCanvas ? m_pCanvas->GetCanvasHeight() : 0;
}

// Call this only after Startup has returned true: a reference cannot stand for a missing canvas.
// The same condition holds for the getters down to GetGlowvexRenderSettings.
CLiveRenderData& CCanvasView::GetGlowvexRenderData() const
{
    return m_pCanvas->GetGlowvexRenderData();
}

CLiveRenderData& CCanvasView::GetHostRenderData() const
{
    return m_pCanvas->GetHostRenderData();
}

std::shared_ptr<const CRawFrame> CCanvasView::LendHostFrame() const
{
    return m_pCanvas->LendHostFrame();
}

CLiveRenderData& CCanvasView::GetCanvasRenderData() const
{
    return m_pCanvas->GetCanvasRenderData();
}

// Hands out the object GetGlowvexRenderData returns, under its settings type, so a change made
// through one is seen through the other.
CLiveRenderSettings& CCanvasView::GetGlowvexRenderSettings() const
{
    return m_pCanvas->GetGlowvexRenderData();
}

// Before Startup the caller's image is left as it was.
void CCanvasView::GetCanvasPreviewCopy(QImage& image) const
{
    if (m_pCanvas)
        m_pCanvas->GetCanvasPreviewCopy(image);
}

void CCanvasView::SetCurrentlySelectedNode(CLightNodeBase* node)
{
    if (m_pCanvas)
        m_pCanvas->SetCurrentlySelectedNode(node);
}

void CCanvasView::GetAnglesPerPixel(float& across, float& down) const
{
    // Cleared first so that the caller gets defined values even when there is no canvas.
    across = 0.0f;
    down = 0.0f;
    if (m_pCanvas)
        m_pCanvas->GetAnglesPerPixel(across, down);
}

// Only schedules a repaint; Qt merges several requests into one paint event, and nothing is
// rendered anew here.
void CCanvasView::UpdateControls()
{
    if (m_pCanvas)
        m_pCanvas->update();
}

void CCanvasView::UpdateOverlay(bool canvasOnly, bool rerenderAll, bool force)
{
    // The canvas takes rerenderAll first and canvasOnly second, the reverse of this method's
    // order. Both are bool, so the compiler would not notice a mix-up.
    if (m_pCanvas)
        m_pCanvas->UpdateOverlay(rerenderAll, canvasOnly, force);
}

void CCanvasView::RefreshControlImage()
{
    if (m_pCanvas)
        m_pCanvas->RefreshControlImage(false);
}

// Makes the same canvas call as RefreshControlImage, so a change to one probably concerns the
// other.
void CCanvasView::UpdateGuides()
{
    if (m_pCanvas)
        m_pCanvas->RefreshControlImage(false);
}

void CCanvasView::EnableUpdates(bool enable)
{
    if (m_pCanvas)
        m_pCanvas->EnableUpdates(enable);
}

void CCanvasView::UpdateLiveResolution(unsigned height)
{
    if (m_pCanvas)
        m_pCanvas->UpdateLiveResolution(height);
}

// With rerender false only the zoom is reset, and the caller has to ask for the update. Otherwise
// the reset comes first, so that the update already works with the new zoom; its arguments mean
// rerender all, canvas only, not forced.
void CCanvasView::ResetZoom(bool rerender)
{
    if (!m_pCanvas)
        return;
    m_pCanvas->ResetZoom();
    if (rerender)
        m_pCanvas->UpdateOverlay(true, true, false);
}

// Covers the colour bar and the canvas only; the tool strip and the zoom reset button stay usable.
void CCanvasView::Enable(bool enable)
{
    if (m_pColourBar)
        m_pColourBar->setEnabled(enable);
    if (m_pCanvas)
        m_pCanvas->setEnabled(enable);
}

void CCanvasView::slotViewSpaceChanged(const char* pDisplay, const char* pView)
{
    if (m_pCanvas)
        m_pCanvas->ViewSpaceChanged(pDisplay, pView);
}

void CCanvasView::slotColourChannelChanged(eChannels eChannel)
{
    if (m_pCanvas)
        m_pCanvas->ColourChannelChanged(eChannel);
}

void CCanvasView::slotExposureChanged(float fExposure)
{
    if (m_pCanvas)
        m_pCanvas->ExposureChanged(fExposure);
}

// Modes are numbered one above the strip's events, so events 0 to 4 become modes 1 to 5. The range
// check keeps other values from being cast to the enum.
void CCanvasView::slotCanvasToolChanged(int nEvent)
{
    if (!m_pCanvas || nEvent < 0 || nEvent > 4)
        return;
    m_pCanvas->UpdateCurrentOperationMode(
        static_cast<CHdrCanvas::eCanvasOperationalMode>(nEvent + 1));
}

// Does the same as ResetZoom(true), so keep the two in step.
void CCanvasView::slotResetCanvasZoomButtonPressed()
{
    if (!m_pCanvas)
        return;
    m_pCanvas->ResetZoom();
    m_pCanvas->UpdateOverlay(true, true, false);
}

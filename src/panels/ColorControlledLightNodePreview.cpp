/*
 * Puts a colour bar above a light node preview and passes the user's choices in the bar on to the
 * preview. Startup creates both children, connects the bar's signals to the slots here, starts the
 * bar and then the preview, and sets the member pointers last. Until then the forwarding methods
 * do nothing. The starting display and view come from the bar, so it has to be running before the
 * preview starts.
 */
#include "panels/ColorControlledLightNodePreview.h"

#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutSpacer.h"
#include "panels/CLightNodePreview.h"
#include "render/CColorIoControl.h"

#include <string>

namespace {

// The display-view list, the channel-view list and the exposure control.
constexpr unsigned kColourBarFeatures = CColorIoControl::eF_ViewList |
                                        CColorIoControl::eF_Exposure |
                                        CColorIoControl::eF_ChannelList;
constexpr int kPreviewSide = 200;

} // namespace

// Only stores the references, which must stay valid for as long as this widget uses them. No
// children exist until Startup.
ColorControlledLightNodePreview::ColorControlledLightNodePreview(
    QWidget* parent, IRenderManager& renderManager, IGlobalDataController& globalDataController,
    ICanvasHandler& canvasHandler, IGlobalData& globalData)
    : QWidget(parent)
    , m_pPreview(nullptr)
    , m_pColourBar(nullptr)
    , m_rRenderManager(renderManager)
    , m_rGlobalDataController(globalDataController)
    , m_rCanvasHandler(canvasHandler)
    , m_rGlobalData(globalData)
{
}

bool ColorControlledLightNodePreview::Startup()
{
    // A second call after a success changes nothing. After a failure both members are still null,
    // so the slots stay inactive.
    if (m_pPreview)
        return true;
    auto* preview = new CLightNodePreview(nullptr, QSize(kPreviewSide, kPreviewSide), 0,
                                          m_rRenderManager, m_rCanvasHandler, m_rGlobalData);
    auto* bar = new CColorIoControl(nullptr, m_rGlobalDataController);
    // Both belong to this widget from here on, whatever fails below.
    preview->setParent(this);
    bar->setParent(this);
    // Connected before the bar starts. A signal sent during its startup reaches a slot but stops
    // there, because m_pPreview is not set yet.
    const bool connected =
        connect(bar, &CColorIoControl::colourSpaceChanged, this,
                &ColorControlledLightNodePreview::slotColourSpaceChanged) &&
        connect(bar, &CColorIoControl::exposureChanged, this,
                &ColorControlledLightNodePreview::slotExposureChanged) &&
        connect(bar, &CColorIoControl::displayViewChanged, this,
                &ColorControlledLightNodePreview::slotViewSpaceChanged) &&
        connect(bar, &CColorIoControl::colourChannelChanged, this,
                &ColorControlledLightNodePreview::slotColourChannelChanged);
    if (!connected || !bar->Startup(kColourBarFeatures))
        return false;
    std::string display;
    std::string view;
    bar->GetCurrentViewSpace(display, view);
    if (!preview->Startup(display, view))
        return false;

    auto* layout = new CZarimGridLayout(this);
    layout->addWidget(new CZarimGridLayoutSpacer(nullptr, 25, false), 0, 0);
    layout->addWidget(bar, 0, 1);
    // A column span of -1 stretches the preview to the right edge, under both the spacer and the
    // bar.
    layout->addWidget(preview, 1, 0, 1, -1);
    // A default QSizePolicy is fixed in both directions, so the bar does not grow with the dock.
    bar->setSizePolicy(QSizePolicy());
    // Set only once everything has worked, since a non-null m_pPreview counts as started
    // throughout this class.
    m_pPreview = preview;
    m_pColourBar = bar;
    return true;
}

void ColorControlledLightNodePreview::RefreshFromSource(CLightNodeBase* node)
{
    if (m_pPreview)
        m_pPreview->RefreshFromSource(node);
}

void ColorControlledLightNodePreview::SetActive(bool active)
{
    if (m_pPreview)
        m_pPreview->SetActive(active);
}

void ColorControlledLightNodePreview::slotParentResized(const QSize& size)
{
    if (m_pPreview)
        m_pPreview->ParentResized(size);
}

void ColorControlledLightNodePreview::slotVisibilityChanged(bool visible)
{
    if (m_pPreview)
        m_pPreview->VisibilityChanged(visible);
}

void ColorControlledLightNodePreview::slotColourSpaceChanged(const char* colourSpace)
{
    if (m_pPreview)
        m_pPreview->ColourSpaceChanged(colourSpace);
}

void ColorControlledLightNodePreview::slotViewSpaceChanged(const char* pDisplay,
                                                           const char* pView)
{
    // A view change that comes before the preview is set is dropped; Startup hands over the bar's
    // current view instead.
    if (m_pPreview)
        m_pPreview->ViewSpaceChanged(pDisplay, pView);
}

void ColorControlledLightNodePreview::slotColourChannelChanged(eChannels channel)
{
    if (m_pPreview)
        m_pPreview->ColourChannelChanged(channel);
}

void ColorControlledLightNodePreview::slotExposureChanged(float multiplier)
{
    if (m_pPreview)
        m_pPreview->ExposureChanged(multiplier);
}

/*
 * Connects the light properties panel to the main window, the canvas and the colour tools. Startup
 * builds and docks the panel and links its change signal to the base class slot. Property changes
 * arrive with an originator, which decides how much is refreshed, from the panel alone up to the
 * canvas and thumbnails. Tool requests go to the panel along with the widget that opened the tool,
 * kept separately for solid colour, gradient, falloff and display value. Without a panel or an
 * accepted instigator, a request is dropped or gets a neutral answer.
 */
#include "panels/CSuperLightNodeGuiHandler.h"

#include "interfaces/ICanvasHandler.h"
#include "interfaces/IColourGradientPicker.h"
#include "interfaces/IMainInterface.h"
#include "kit/CZarimDockingWidget.h"
#include "kit/CZarimGridLayout.h"
#include "panels/CSuperLightProperties.h"
#include "scene/lightnode/CLightNodeBase.h"

#include <QDockWidget>

CSuperLightNodeGuiHandler::CSuperLightNodeGuiHandler(
    IMainInterface& mainInterface, ICanvasHandler& canvasHandler, IColourPicker& colourPicker,
    IZarimSettings& settings, IProjectNodeAccessor& nodeAccessor, IDidoInfo& didoInfo,
    ISliderSetHandler& outerSliderHandler, IColourCache& colourCache,
    IUndoContainer& undoContainer, IColourGradientPicker& gradientPicker,
    ICustomFalloffPicker& falloffPicker, ILuminosityPicker& luminosityPicker,
    IGlobalDataController& globalDataController, CLightCore& core, ILightNotifier& lightNotifier,
    INodeGeometryChange& geometryChange)
    : CNodeGuiHandlerBase(mainInterface, canvasHandler, colourPicker, settings, nodeAccessor,
                          didoInfo, outerSliderHandler, geometryChange, colourCache,
                          undoContainer, gradientPicker, falloffPicker, luminosityPicker, core)
    , m_rGlobalDataController(globalDataController)
    , m_rLightNotifier(lightNotifier)
{
}

bool CSuperLightNodeGuiHandler::Startup()
{
    auto* content = new CZarimDockingWidget(nullptr);
    auto* panel = new CSuperLightProperties(nullptr, *this, m_rCore, m_rGlobalDataController,
                                            m_rLightNotifier, m_rGeometryChange);
    new CZarimGridLayout(content, panel);
    // The layout above has already put the panel into content, so the failure paths below delete
    // content alone and the panel goes with it.
    if (!panel->Startup() ||
        !connect(panel, &CSuperLightProperties::itemSuperLightPropertyChanged, this,
                 &CNodeGuiHandlerBase::slotNodePropertyChanged)) {
        delete content;
        return false;
    }
    m_pDockWindow = m_rMainInterface.CreateDockableWindow("Light Properties", content,
                                                          Qt::BottomDockWidgetArea, nullptr);
    if (m_pDockWindow == nullptr) {
        delete content;
        return false;
    }
    // Set last, so calls that reach the handler while the panel is still starting find no panel
    // and take the neutral path. As a QPointer it turns null again when the dock destroys the
    // panel.
    m_pPanel = panel;
    return true;
}

CSuperLightProperties* CSuperLightNodeGuiHandler::GetPanel() const
{
    return m_pPanel.data();
}

QRect CSuperLightNodeGuiHandler::GetGUISize() const
{
    // The position is relative to the panel's parent, not to the screen; without a panel the
    // rectangle is empty.
    return m_pPanel ? m_pPanel->geometry() : QRect();
}

bool CSuperLightNodeGuiHandler::ShouldColourPickerBeVisible() const
{
    const CLightNodeBase* node = CurrentNode();
    return node != nullptr && node->GetNodeType() == eLNT_SuperLight;
}

void CSuperLightNodeGuiHandler::UpdateProperties()
{
    if (m_pPanel)
        m_pPanel->UpdateProperties();
}

// Works in two stages. Three originators only need the rows re-read, plus at most one further
// update, and return from the first switch; they ignore forceThumbnailUpdate. The others inform
// the panel and the main window, then pick a canvas update in the second switch. A
// PCO_SLIDER_RELEASE with the flag set, for example, updates the light cam and the canvas, then
// the preview and the list thumbnail. The node may be null here and is passed on as it is.
void CSuperLightNodeGuiHandler::PropertyChanged(ePropChangeOriginator originator,
                                                bool forceThumbnailUpdate)
{
    CLightNodeBase* node = CurrentNode();
    switch (originator) {
    case PCO_NODE_EDIT:
        UpdateProperties();
        return;
    case PCO_PROPERTY_REFRESH:
        UpdateProperties();
        m_rMainInterface.UpdateLightCam(node);
        return;
    case PCO_PREVIEW_OFFSET:
        UpdateProperties();
        m_rCanvasHandler.UpdateCanvas(false, false);
        return;
    default:
        break;
    }
    if (m_pPanel)
        m_pPanel->PropertyChanged(originator);
    m_rMainInterface.UpdateCurrentlySelectedNode(node);
    bool thumbnails = forceThumbnailUpdate;
    switch (originator) {
    case PCO_EDIT_BOX:
    case PCO_SLIDER_DRAG:
        m_rMainInterface.UpdateLightCam(node);
        m_rCanvasHandler.RefreshCanvas();
        break;
    case PCO_CANVAS_RELEASE:
        m_rMainInterface.UpdateLightCam(node);
        m_rCanvasHandler.RefreshCanvas();
        // Overrides the caller's flag: a canvas release leaves the thumbnails alone even when they
        // were forced.
        thumbnails = false;
        break;
    case PCO_SLIDER_RELEASE:
        m_rMainInterface.UpdateLightCam(node);
        m_rCanvasHandler.UpdateCanvas(false, false);
        break;
    default:
        m_rCanvasHandler.UpdateCanvas(false, false);
        break;
    }
    if (thumbnails) {
        m_rMainInterface.UpdateNodePreview(node, false);
        m_rMainInterface.UpdateLightListNodeThumbnail(node);
    }
}

// --- Colour-tool requests, each for the widget that opened the tool ---

void CSuperLightNodeGuiHandler::ColourGradientChanged(const CGradient& gradient, bool final)
{
    // The picker's notification and the colour source interface end in the same method, so both
    // pass the same instigator check.
    CurrentNodeGradientColourChange(gradient, final);
}

int CSuperLightNodeGuiHandler::GetCurrentNodeColourMode()
{
    const QObject* instigator = SolidColourInstigator();
    // The panel is tested first, so Required does not run when there is no panel to ask.
    if (!m_pPanel || !Required(instigator, "GetCurrentNodeColourMode"))
        return 0;
    return m_pPanel->GetCurrentNodeColourMode(instigator);
}

unsigned long CSuperLightNodeGuiHandler::GetCurrentNodeSolidColour()
{
    const QObject* instigator = SolidColourInstigator();
    if (!m_pPanel || !Required(instigator, "GetCurrentNodeSolidColour"))
        return 0;
    return m_pPanel->GetCurrentNodeSolidColour(instigator);
}

void CSuperLightNodeGuiHandler::CurrentNodeSolidColourChange(unsigned long colour, bool final)
{
    const QObject* instigator = SolidColourInstigator();
    if (m_pPanel && Required(instigator, "CurrentNodeSolidColourChange"))
        m_pPanel->CurrentNodeSolidColourChange(instigator, colour, final);
}

const CGradient& CSuperLightNodeGuiHandler::GetCurrentNodeGradient()
{
    if (!m_pPanel || !Required(m_pGradientInstigator, "GetCurrentNodeGradient"))
        return m_SpareGradient;
    return m_pPanel->GetCurrentNodeGradient(m_pGradientInstigator);
}

CGradient& CSuperLightNodeGuiHandler::AccessCurrentNodeGradient()
{
    if (!m_pPanel || !Required(m_pGradientInstigator, "AccessCurrentNodeGradient"))
        return m_SpareGradient;
    return m_pPanel->AccessCurrentNodeGradient(m_pGradientInstigator);
}

void CSuperLightNodeGuiHandler::CurrentNodeGradientColourChange(const CGradient& gradient,
                                                                bool final)
{
    if (m_pPanel && Required(m_pGradientInstigator, "CurrentNodeGradientColourChange"))
        m_pPanel->CurrentNodeGradientColourChange(m_pGradientInstigator, gradient, final);
}

unsigned long CSuperLightNodeGuiHandler::GetLastUsedGradientPegColour()
{
    // The answer comes from the gradient picker, not from the panel, so an accepted instigator is
    // enough and the panel is not tested.
    if (!Required(m_pGradientInstigator, "GetLastUsedGradientPegColour"))
        return 0;
    return m_rGradientPicker.GetLastUsedGradientPegColour();
}

CGradient& CSuperLightNodeGuiHandler::AccessCurrentNodeFalloffGradient()
{
    if (!m_pPanel || !Required(m_pFalloffInstigator, "AccessCurrentNodeFalloffGradient"))
        return m_SpareGradient;
    return m_pPanel->AccessGradient(m_pFalloffInstigator);
}

const CGradient& CSuperLightNodeGuiHandler::GetCurrentNodeFalloffGradient()
{
    if (!m_pPanel || !Required(m_pFalloffInstigator, "GetCurrentNodeFalloffGradient"))
        return m_SpareGradient;
    return m_pPanel->GetGradient(m_pFalloffInstigator);
}

void CSuperLightNodeGuiHandler::CurrentNodeFalloffChanged(const CGradient& gradient,
                                                          bool logTransform, bool addToUndo)
{
    if (m_pPanel && Required(m_pFalloffInstigator, "CurrentNodeFalloffChanged"))
        m_pPanel->GradientChanged(m_pFalloffInstigator, gradient, logTransform, addToUndo);
}

bool CSuperLightNodeGuiHandler::LogTransform()
{
    if (!m_pPanel || !Required(m_pFalloffInstigator, "LogTransform"))
        return false;
    return m_pPanel->GetIfGradientLogTransformed(m_pFalloffInstigator);
}

void CSuperLightNodeGuiHandler::LogTransformChanged(bool logTransform)
{
    if (m_pPanel && Required(m_pFalloffInstigator, "LogTransformChanged"))
        m_pPanel->SetGradientLogTransformed(m_pFalloffInstigator, logTransform);
}

float CSuperLightNodeGuiHandler::GetDisplayValueScalar()
{
    if (!m_pPanel || !Required(m_pValueInstigator, "GetDisplayValueScalar"))
        return 1.0f;
    return m_pPanel->GetDisplayValueScalar(m_pValueInstigator);
}

bool CSuperLightNodeGuiHandler::SetSyncAvailable(CColourGradientCtrl& control, bool available)
{
    // The control itself tells the panel which gradient is meant, so the sync calls need no
    // instigator.
    return m_pPanel && m_pPanel->SetSyncAvailable(control, available);
}

void CSuperLightNodeGuiHandler::PerformSync(CColourGradientCtrl& control, float position)
{
    if (!m_pPanel)
        return;
    m_pPanel->PerformSync(control, position);
    // The rows are re-read after the sync so that they show the values it left in the node.
    m_pPanel->UpdateProperties();
}

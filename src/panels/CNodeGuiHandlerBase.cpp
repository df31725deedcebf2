/*
 * Relays events between the property panel, the controller and the floating colour tools: most
 * methods pass their call to one injected interface, and the routing by originator is left to the
 * derived class. The current node is not cached but asked of the core whenever it is needed. The
 * state these methods change is the four instigator pointers, which decide whose colour a tool's
 * request means and which are cleared together with the hiding of the tools.
 */
#include "panels/CNodeGuiHandlerBase.h"

#include "interfaces/ICanvasHandler.h"
#include "interfaces/IColourGradientPicker.h"
#include "interfaces/IColourPicker.h"
#include "interfaces/ICustomFalloffPicker.h"
#include "interfaces/ILuminosityPicker.h"
#include "interfaces/IMainInterface.h"
#include "interfaces/IUndoContainer.h"
#include "scene/project/CLightCore.h"

#include <QtGlobal>

// All collaborators are held by reference, so they must outlive this handler. The QObject base
// gets no parent, so no Qt parent deletes it.
CNodeGuiHandlerBase::CNodeGuiHandlerBase(
    IMainInterface& mainInterface, ICanvasHandler& canvasHandler, IColourPicker& colourPicker,
    IZarimSettings& settings, IProjectNodeAccessor& nodeAccessor, IDidoInfo& didoInfo,
    ISliderSetHandler& outerSliderHandler, INodeGeometryChange& geometryChange,
    IColourCache& colourCache, IUndoContainer& undoContainer,
    IColourGradientPicker& gradientPicker, ICustomFalloffPicker& falloffPicker,
    ILuminosityPicker& luminosityPicker, CLightCore& core)
    : QObject(nullptr)
    , m_rMainInterface(mainInterface)
    , m_rCanvasHandler(canvasHandler)
    , m_rColourPicker(colourPicker)
    , m_rLuminosityPicker(luminosityPicker)
    , m_rGradientPicker(gradientPicker)
    , m_rFalloffPicker(falloffPicker)
    , m_rColourCache(colourCache)
    , m_rUndoContainer(undoContainer)
    , m_rDidoInfo(didoInfo)
    , m_rNodeAccessor(nodeAccessor)
    , m_rSettings(settings)
    , m_rOuterSliderHandler(outerSliderHandler)
    , m_rGeometryChange(geometryChange)
    , m_rCore(core)
{
}

CNodeGuiHandlerBase::~CNodeGuiHandlerBase() = default;

void CNodeGuiHandlerBase::BrightnessChanged()
{
    m_rMainInterface.UpdateLightList();
}

void CNodeGuiHandlerBase::InitialiseUndo(eUndoType type)
{
    m_rCanvasHandler.CanvasInitialiseUndo(type);
}

void CNodeGuiHandlerBase::FinaliseUndo(eUndoType type)
{
    m_rCanvasHandler.CanvasFinaliseUndo(type);
}

void CNodeGuiHandlerBase::SliderPropertyChanged(ePropChangeOriginator originator, bool flag)
{
    // The routing of the change comes before the controller's callback, so the controller hears of
    // it after PropertyChanged has run. The lambda captures both parameters by reference and must
    // therefore be run before this method returns.
    m_rUndoContainer.RunWholeEdit([&] {
        PropertyChanged(originator, flag);
        m_rOuterSliderHandler.SliderPropertyChanged(originator, flag);
    });
}

void CNodeGuiHandlerBase::SliderInitialiseUndo(eUndoType type)
{
    m_rOuterSliderHandler.SliderInitialiseUndo(type);
}

void CNodeGuiHandlerBase::StartRefresh()
{
    m_rOuterSliderHandler.StartRefresh();
}

void CNodeGuiHandlerBase::StopRefresh()
{
    m_rOuterSliderHandler.StopRefresh();
}

void CNodeGuiHandlerBase::UpdateSiblingControl(unsigned id, int value)
{
    m_rOuterSliderHandler.UpdateSiblingControl(id, value);
}

void CNodeGuiHandlerBase::FocusLost()
{
    m_rOuterSliderHandler.FocusLost();
}

void CNodeGuiHandlerBase::MovingToDifferentNodeHandler()
{
    // The tools are hidden while the instigators are still set, so a request made during the
    // hiding still finds its opener. Afterwards no pointer to a widget of the previous node's
    // panel remains.
    m_rGradientPicker.HideColourGradientPicker();
    m_rColourPicker.HideColourPicker();
    m_rFalloffPicker.HideCustomFalloffPicker();
    m_rLuminosityPicker.HideLuminosityPicker();
    m_pColourInstigator = nullptr;
    m_pValueInstigator = nullptr;
    m_pGradientInstigator = nullptr;
    m_pFalloffInstigator = nullptr;
}

void CNodeGuiHandlerBase::ShowCustomFalloffDlg(QObject* opener)
{
    // Updating first means the editor has been refreshed for this opener by the time it appears.
    m_rFalloffPicker.UpdateCustomFalloffPicker(opener);
    m_rFalloffPicker.ShowCustomFalloffPicker(opener);
}

void CNodeGuiHandlerBase::slotNodePropertyChanged(bool forceThumbnailUpdate)
{
    // Fetched once, so that the selection and the light camera below are given the same node.
    CLightNodeBase* node = CurrentNode();
    UpdateProperties();
    m_rCanvasHandler.UpdateCanvas(false, forceThumbnailUpdate);
    m_rMainInterface.UpdateCurrentlySelectedNode(node);
    m_rMainInterface.UpdateLightList();
    m_rMainInterface.UpdateNodePreview(nullptr, true);
    m_rMainInterface.UpdateLightCam(node);
}

CLightNodeBase* CNodeGuiHandlerBase::CurrentNode() const
{
    return m_rCore.GetCurrentLightNode();
}

const QObject* CNodeGuiHandlerBase::SolidColourInstigator() const
{
    // The colour picker takes precedence when both tools are shown; its opener is returned even
    // when null, without trying the luminosity picker's.
    if (m_rColourPicker.IsColourPickerShown())
        return m_pColourInstigator;
    if (m_rLuminosityPicker.IsLuminosityPickerShown())
        return m_pValueInstigator;
    // A tool reads its source while it is being shown: whichever opener was recorded.
    return m_pColourInstigator != nullptr ? m_pColourInstigator : m_pValueInstigator;
}

bool CNodeGuiHandlerBase::Required(const QObject* instigator, const char* request)
{
    // Only logs and reports: on false the caller has to abandon the request itself.
    if (instigator != nullptr)
        return true;
    qDebug("Node GUI handler: %s refused, no colour tool was opened for it", request);
    return false;
}

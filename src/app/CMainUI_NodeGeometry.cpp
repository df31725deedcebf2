// Keyboard nudges, the property panel's geometry steps and the conversion to an uber light.

#include "app/CMainUI.h"

#include "app/CNodeModifierLock.h"
#include "app/CNodeUndoStep.h"
#include "panels/CNodeGuiHandlerBase.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/shading/CGradient.h"
#include "views/CCanvasView.h"

#include <algorithm>

namespace
{
constexpr float g_fPi = 3.1415927f;
// A full turn in radians. The wraps below add or subtract it once, so they correct an overshoot of
// at most one turn.
constexpr float g_fTwoPi = 6.2831855f;
// One degree below a full turn.
constexpr float g_fLongitudeWrap = 6.265732f;
// One geometry step.
constexpr float g_fStep = 0.005f;
constexpr float g_fLargestScale = 10.0f;
constexpr float g_fSmallestScale = 0.01f;
constexpr float g_fSmallestDollyScaler = 0.01f;
// The quiet time after which a streamed edit becomes an undo step.
constexpr unsigned g_nQuietTimeMs = 2000;
// PropertyChanged originators of nudges and geometry steps.
constexpr ePropChangeOriginator g_nNudgeOriginator = PCO_PROPERTY_REFRESH;
constexpr ePropChangeOriginator g_nStepOriginator = PCO_NODE_EDIT;
} // namespace

// Moves the current light by the angle that one canvas pixel covers, so the size of a nudge
// follows the view and is not a fixed step.
void CMainUI::NudgeItem(eKeyboardNodeNudges direction)
{
    CLightNodeBase* node = LiveNode(m_pCurrentNode, "Nudge");
    if (node == nullptr)
        return;
    // With no canvas both angles stay zero: the light keeps its place, yet the undo and refresh
    // work below still runs.
    float across = 0.0f;
    float down = 0.0f;
    if (m_NodeViews.m_pCanvas != nullptr)
        m_NodeViews.m_pCanvas->GetAnglesPerPixel(across, down);
    float longitude = node->GetLongitude();
    float latitude = node->GetLatitude();
    switch (direction) {
    case eKNN_Left:
        // Longitude grows towards the left of the canvas, so left adds and right subtracts.
        longitude += across;
        break;
    case eKNN_Right:
        longitude -= across;
        break;
    case eKNN_Up:
        // Latitude runs from 0 at the top to pi at the bottom, so up subtracts.
        latitude -= down;
        break;
    case eKNN_Down:
        latitude += down;
        break;
    }
    if (longitude > g_fLongitudeWrap)
        longitude -= g_fTwoPi;
    else if (longitude < 0.0f)
        longitude += g_fTwoPi;
    // Latitude stops at the poles and does not wrap: 0.001 nudged up by 0.003 gives -0.002, which
    // becomes 0.
    latitude = std::clamp(latitude, 0.0f, g_fPi);
    if (!RunWhole([&] {
            // The undo state has to be set up before UpdatePosition, while the node still has its
            // old position.
            InitialiseNewStateToUndo(UT_NODE_CHANGE, node);
            node->UpdatePosition(longitude, latitude);
            CanvasUpdateControls();
            if (m_NodeViews.m_pNodeGuiHandler != nullptr)
                m_NodeViews.m_pNodeGuiHandler->PropertyChanged(g_nNudgeOriginator, false);
            // The undo step is left pending here and the timer is given the quiet time, so a nudge
            // does not close its own step.
            m_bPendingUndo = true;
            StartRefreshTimer(g_nQuietTimeMs);
        }))
        TellNoMemory("move the light");
}

void CMainUI::slotCanvas_move_node_left()
{
    NudgeItem(eKNN_Left);
}

void CMainUI::slotCanvas_move_node_right()
{
    NudgeItem(eKNN_Right);
}

void CMainUI::slotCanvas_move_node_up()
{
    NudgeItem(eKNN_Up);
}

void CMainUI::slotCanvas_move_node_down()
{
    NudgeItem(eKNN_Down);
}

// The common frame for the property panel's steps: it finds the live node, opens the undo state,
// lets apply change the node, then refreshes panel and canvas. An apply that returns early without
// a change does not stop the later stages. startTimer also starts the refresh; flush closes the
// undo step at once.
template <class TApply> void CMainUI::GeometryStep(bool startTimer, bool flush, TApply apply)
{
    CLightNodeBase* node = LiveNode(m_pCurrentNode, "Geometry step");
    if (node == nullptr)
        return;
    if (!RunWhole([&] {
            // This must stay ahead of apply, or the undo state would be set up from a node that
            // has already changed.
            CanvasInitialiseUndo(UT_NODE_CHANGE);
            if (startTimer)
                StartRefresh();
            apply(*node);
            if (m_NodeViews.m_pNodeGuiHandler != nullptr)
                m_NodeViews.m_pNodeGuiHandler->PropertyChanged(g_nStepOriginator, false);
            // Only ResetRotations asks for the flush. The other steps set the slider flag and
            // leave the edit open.
            if (flush)
                FlushUndoBuffer();
            else
                m_bSliderRefresh = true;
            RefreshCanvas();
        }))
        TellNoMemory("change the light");
}

void CMainUI::ScaleAspectLockedStep(int steps)
{
    GeometryStep(true, false, [steps](CLightNodeBase& node) {
        const float width = node.GetScaleX();
        const float height = node.GetScaleY();
        const float newWidth = width + g_fStep * static_cast<float>(steps);
        // Height moves by its share of the width step, which keeps the ratio. Width 2 and height 1
        // with two steps give 2.01 and 1.005, still 2 to 1.
        const float newHeight = height + (height / width) * g_fStep * static_cast<float>(steps);
        // If either side would pass its limit, neither changes, because clamping one alone would
        // break the ratio. Only the limit in the direction of travel is tested, so an oversized
        // light can still be stepped down.
        if (steps > 0 && (newWidth > g_fLargestScale || newHeight > g_fLargestScale))
            return;
        if (steps <= 0 && (newWidth < g_fSmallestScale || newHeight < g_fSmallestScale))
            return;
        node.UpdateDimensions(newWidth, newHeight);
    });
}

namespace
{
float SteppedScale(float value, int steps)
{
    // Here the value is clamped, not refused: 9.998 stepped up once gives 10, not 10.003. Only the
    // limit ahead applies, so 10.5 stepped down once gives 10.495 and does not jump to 10.
    const float stepped = value + g_fStep * static_cast<float>(steps);
    return steps > 0 ? std::min(stepped, g_fLargestScale) : std::max(stepped, g_fSmallestScale);
}
} // namespace

void CMainUI::ScaleWidthStep(int steps)
{
    GeometryStep(true, false, [steps](CLightNodeBase& node) {
        node.UpdateDimensions(SteppedScale(node.GetScaleX(), steps), node.GetScaleY());
    });
}

void CMainUI::ScaleHeightStep(int steps)
{
    GeometryStep(true, false, [steps](CLightNodeBase& node) {
        node.UpdateDimensions(node.GetScaleX(), SteppedScale(node.GetScaleY(), steps));
    });
}

void CMainUI::RotateStep(eRotations axis, int steps)
{
    // The axis indexes a three-element array below, so larger values are turned away before any
    // undo state is opened.
    if (axis > eRot_Z)
        return;
    GeometryStep(true, false, [axis, steps](CLightNodeBase& node) {
        float rotations[3] = {};
        node.GetLastRotationSetForCalculations(rotations[0], rotations[1], rotations[2]);
        float angle = rotations[axis] + g_fStep * static_cast<float>(steps);
        // The angle is kept between -pi and pi: 3.14 stepped up once is 3.145, which wraps to
        // about -3.138.
        if (steps > 0 && angle > g_fPi)
            angle -= g_fTwoPi;
        else if (steps <= 0 && angle < -g_fPi)
            angle += g_fTwoPi;
        node.UpdateRotation(angle, axis);
    });
}

void CMainUI::RotateDelta(eRotations axis, float delta)
{
    if (axis > eRot_Z)
        return;
    GeometryStep(true, false, [axis, delta](CLightNodeBase& node) {
        float rotations[3] = {};
        node.GetLastRotationSetForCalculations(rotations[0], rotations[1], rotations[2]);
        float angle = rotations[axis] + delta;
        if (angle > g_fTwoPi)
            angle -= g_fTwoPi;
        else if (angle < 0.0f)
            angle += g_fTwoPi;
        node.UpdateRotation(angle, axis);
    });
}

void CMainUI::ResetRotations()
{
    // A reset is a single finished action, so it flushes its undo step at once and starts no
    // refresh.
    GeometryStep(false, true, [](CLightNodeBase& node) { node.ResetRotationArray(); });
}

void CMainUI::LuminosityStep(int steps)
{
    if (dynamic_cast<CLNSuperLight*>(m_pCurrentNode) == nullptr)
        return;
    GeometryStep(false, false, [steps](CLightNodeBase& node) {
        // This unchecked cast relies on the dynamic_cast made before GeometryStep; keep the two
        // together.
        auto& light = static_cast<CLNSuperLight&>(node);
        // Never below the Brightness row's minimum.
        float& value = light.m_RenderableNodeData.m_fValueMultiplier;
        value = std::max(value + g_fStep * static_cast<float>(steps), 0.0f);
    });
}

void CMainUI::SmartDollyStep(int steps)
{
    if (dynamic_cast<CLNSuperLight*>(m_pCurrentNode) == nullptr)
        return;
    GeometryStep(false, false, [steps](CLightNodeBase& node) {
        // There is a floor but no ceiling here: 0.012 stepped down once would be 0.007 and is held
        // at 0.01.
        node.UpdateDAScaler(std::max(node.GetDAScaler() + g_fStep * static_cast<float>(steps),
                                     g_fSmallestDollyScaler));
    });
}

void CMainUI::ChangesComplete()
{
    StopRefreshWait();
}

// --- Conversion ---

void CMainUI::slotMenuEditConvertToUberLight()
{
    ConvertLightToUberLight(LiveNode(m_pCurrentNode, "Convert to uber light"));
}

// Converts in place: the same node object stays and its channel settings are overwritten. Null,
// other node classes and derived lights reporting another node type are left untouched.
void CMainUI::ConvertLightToUberLight(CLightNodeBase* node)
{
    auto* light = dynamic_cast<CLNSuperLight*>(node);
    if (light == nullptr || light->GetNodeType() != eLNT_SuperLight)
        return;
    // Declared outside RunWhole, so it lasts until the function returns, including while a memory
    // message is shown.
    CNodeModifierLock busy(*this);
    if (!RunWhole([this, light] {
            {
                // The step opens before the first write and closes with this inner block, before
                // the property and canvas updates.
                CNodeUndoStep step(*this, UT_NODE_CHANGE, light);
                light->m_nPropertyView = 126984;
                for (int c = 0; c < CLightNodeSuperLightData::sm_nChannelCount; ++c) {
                    // Shader and blend are set by raw enum number, so reordering eShaderTypes or
                    // eBlendModeTypes would change the result of a conversion. Channel 3 alone
                    // gets blend 1. Channels 0 and 1 map to themselves, and those from 2 up all
                    // map to 2.
                    light->m_aeChannelShader[c] = static_cast<eShaderTypes>(2);
                    light->m_aeChannelBlend[c] = static_cast<eBlendModeTypes>(c == 3 ? 1 : 0);
                    light->m_abChannelInverseBlend[c] = false;
                    light->m_abChannelPreserveAlphaBlend[c] = false;
                    light->m_anBlendChannelMapping[c] = c < 2 ? c : 2;
                }
                // Only the gradient data at index 3 is changed; the other entries keep what the
                // light had.
                CGradientLightData& gradient = light->m_aGradientData[3];
                gradient.m_eGradientComponents = GC_ALPHA;
                gradient.m_AlphaGradient.SetPeg(CGradient::sm_nStartPeg, 0xFFFFFFFFul, 0.0f);
                // Comes after the channel and gradient writes so that it works from the new
                // values, and inside the undo step so that it belongs to the same edit.
                light->UpdateLightShaderConnections();
            }
            UpdateNodeProperties();
            // The light is drawn as it now is.
            UpdateCanvas(false, true);
        }))
        TellNoMemory("convert the light");
}

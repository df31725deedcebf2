// Light paint and node positioning: render-view mouse events, selecting a light by a canvas
// position, placing nodes and the light cam.

#include "app/CMainUI.h"

#include "app/CNodeUndoStep.h"
#include "core/CCoordinateTransforms.h"
#include "core/eCameraDetails.h"
#include "render/IGlowvex.h"
#include "render/IGlowvexHost.h"
#include "scene/lightnode/CLightNodeBase.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"
#include "views/CRenderView.h"
#include "views/CCanvasView.h"

#include <mutex>

namespace
{
constexpr float g_fPi = 3.1415927f;
constexpr float g_fTwoPi = 6.2831855f;
// The render view's light-paint selection mode.
constexpr uint32_t g_nSelectionMode = 1;
constexpr float g_fLightCamAperture = 1.41732f;
} // namespace

// Keeps bare addresses of the renderer and the host, so both must stay alive for as long as the
// light cam methods can run. Each call builds a new paint controller and drops the old one with
// its events. Until the first call, LightPaintOperation returns at once and the light cam methods
// do nothing.
void CMainUI::AttachRenderView(IGlowvex& renderer, IGlowvexHost& host,
                               IGlowvexInternalComms& bridge)
{
    m_pLightCamRenderer = &renderer;
    m_pLightCamHost = &host;
    m_pLightPaintController =
        std::make_unique<CLightPaintController>(bridge, m_core.GetProjectSettings());
}

// Every event goes to the controller first, even when no light takes it. After that the event
// either selects a light or edits the current one, never both.
void CMainUI::LightPaintOperation(const CLightPaintMouseEvent& event)
{
    if (!m_pLightPaintController)
        return;
    CLightPaintController& controller = *m_pLightPaintController;
    controller.ProcessEvent(event);
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    // The kind is tested as a bit mask, so a release is still recognised when other bits are set
    // with it.
    const bool release = (event.m_nKind & CLightPaintMouseEvent::eRelease) != 0;
    // A press or move in selection mode, or with the right button in any mode, picks a light and
    // stops here. A release goes on to the node code below, where the node is asked whether its
    // undo step ends.
    if ((project.m_nGlowvexViewOpMode == g_nSelectionMode ||
         event.m_nButton == CLightPaintMouseEvent::eRight) &&
        !release) {
        // The request is raised only around the canvas lookup. It is back to 0 before a light is
        // selected, because selecting may open a dialog that runs an event loop.
        controller.m_nSelectRequest = 1;
        float longitude = 0.0f;
        float latitude = 0.0f;
        const bool hit = controller.GetCanvasThetaPhiValues(event, longitude, latitude);
        controller.m_nSelectRequest = 0;
        if (hit)
            SelectNodeUsingLightPaint(longitude, latitude);
        return;
    }
    // The stored pointer is checked by LiveNode before use. A locked light takes no paint at all.
    CLightNodeBase* node = LiveNode(m_pCurrentNode, "LPO");
    if (node == nullptr || node->m_bLocked)
        return;
    // The node is kept before PerformLightPaintOp, the first call that may change it. A node that
    // declines the operation leaves the lambda early, so no undo step, redraw or light cam move
    // follows.
    if (!RunWhole([&] {
            m_core.KeepNodeBeforeChange(*node);
            if (!node->PerformLightPaintOp(controller)) {
                qDebug("LPO: Node not interested in operation!");
                return;
            }
            // The node judges from the controller when an undo step opens and when it closes. The
            // two need not happen in the same call: one event may open the step and a later one
            // finish it.
            if (node->StartUndoForLightPaintOp(controller)) {
                qDebug("LPO: Init Undo Node");
                InitialiseNewStateToUndo(UT_NODE_CHANGE, node);
            }
            qDebug("LPO: Updating Node");
            if (m_NodeViews.m_pCanvas != nullptr)
                node->UpdateCurrentShaderViaLightPaint(
                    controller, m_NodeViews.m_pCanvas->GetGlowvexRenderSettings(),
                    project.GetLightPaintMode());
            if (node->EndUndoForLightPaintOp(controller)) {
                qDebug("LPO: Finalise Undo Node");
                FinaliseNewStateToUndo(UT_NODE_CHANGE, node);
            }
            UpdateNodeProperties();
            // This is an exact comparison, unlike the mask test for a release: the light cam
            // follows only events whose kind is a move and nothing else.
            const CLightPaintMouseEvent* last = controller.GetCurrentEvent();
            if (last != nullptr && last->m_nKind == CLightPaintMouseEvent::eMove)
                UpdateLightCam(m_pCurrentNode);
            CanvasUpdateOverlay(node->GetRenderToCard(), false, false);
        }))
        TellNoMemory("paint the light");
}

const std::vector<CLightPaintMouseEvent>& CMainUI::GetLightPaintEventArray() const
{
    // The method returns a reference, so the empty result must outlive the call; the static gives
    // it that lifetime.
    static const std::vector<CLightPaintMouseEvent> none;
    return m_pLightPaintController ? m_pLightPaintController->GetEvents() : none;
}

bool CMainUI::SelectNodeUsingLightPaint(float longitude, float latitude)
{
    return SelectCanvasLightUsingLightPaint(longitude, latitude);
}

// Returns true only when a light's row was selected. One light at the position is taken directly,
// while several are put to the user.
bool CMainUI::SelectCanvasLightUsingLightPaint(float longitude, float latitude)
{
    const std::vector<CLightNodeBase*> candidates = CanvasLightsAt(longitude, latitude);
    if (candidates.empty())
        return false;
    CLightNodeBase* chosen = candidates.front();
    if (candidates.size() > 1) {
        CLightNodeBase* picked = nullptr;
        // A failed dialog leaves the selection as it was. An accepted light that is still a node
        // wins. Every other result falls back to the front candidate, provided that one is still a
        // node too.
        const INodeDialogs::eChoice choice = NodeDialogs().ChooseLight(candidates, picked);
        if (choice == INodeDialogs::eC_Failed)
            return false;
        // The dialog ran an event loop: take its choice only while it is still a node.
        if (choice == INodeDialogs::eC_Accepted && LiveNode(picked, "Light selection") != nullptr)
            chosen = picked;
        else if (LiveNode(chosen, "Light selection") == nullptr)
            return false;
    }
    SelectNodeRow(chosen);
    return true;
}

// Takes the front candidate without asking, so no event loop runs between finding the light and
// selecting it.
bool CMainUI::SelectTopCanvasLight(float longitude, float latitude)
{
    const std::vector<CLightNodeBase*> candidates = CanvasLightsAt(longitude, latitude);
    if (candidates.empty())
        return false;
    SelectNodeRow(candidates.front());
    return true;
}

// The pointers are handed out after the list lock is released. A caller that lets other code run
// before using them must check them again, as the dialog path does with LiveNode.
std::vector<CLightNodeBase*> CMainUI::CanvasLightsAt(float longitude, float latitude)
{
    std::vector<CLightNodeBase*> candidates;
    if (m_NodeViews.m_pCanvas == nullptr)
        return candidates;
    // Angles in radians become fractions of the canvas: longitude 3.14159 gives u = 0.5, and
    // latitude 1.5708 gives v = 0.5.
    const float u = longitude / g_fTwoPi;
    const float v = latitude / g_fPi;
    const CLiveRenderSettings& target = m_NodeViews.m_pCanvas->GetGlowvexRenderSettings();
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    // Held for the whole walk, since a change to the list would invalidate the iterators. The
    // mutex is recursive, so calls made from the loop may lock it again on this thread.
    std::lock_guard<std::recursive_mutex> lock(project.GetNodeListMutex());
    const std::vector<CLightNodeBase*>& nodes = project.GetLightNodes();
    // Walks the list backwards, so the last light in the project comes first in the result: nodes
    // 1, 2, 3 that all match come out as 3, 2, 1. Callers rely on this when they take the front.
    for (auto at = nodes.rbegin(); at != nodes.rend(); ++at)
        if (project.CanLightBeRendered(*at) && (*at)->m_bPickable &&
            (*at)->IsNodeUnderUVPos(u, v, target))
            candidates.push_back(*at);
    return candidates;
}

// With oneUndoStep false no undo step is made here, which suits a caller that keeps its own. The
// step object lives only inside its block, so it is gone before the refreshes run.
void CMainUI::PositionLightUsingLightPaint(CLightNodeBase& node, float longitude,
                                           float latitude, eLightPaintMode mode,
                                           bool oneUndoStep, const Imath::V3f& paintPos,
                                           const Imath::V3f& cameraPos)
{
    if (node.m_bLocked)
        return;
    if (oneUndoStep) {
        CNodeUndoStep step(*this, UT_NODE_CHANGE, &node);
        node.UpdatePosition(longitude, latitude, paintPos, cameraPos, mode);
    } else {
        node.UpdatePosition(longitude, latitude, paintPos, cameraPos, mode);
    }
    UpdateNodeProperties();
    // The light cam follows the current light, which need not be the node that was just moved.
    UpdateLightCam(m_pCurrentNode);
    CanvasUpdateOverlay(false, false, false);
}

void CMainUI::PositionLightUsingLightPaint(CLightNodeBase& node, float longitude,
                                           float latitude, bool oneUndoStep)
{
    if (node.m_bLocked)
        return;
    if (oneUndoStep) {
        CNodeUndoStep step(*this, UT_NODE_CHANGE, &node);
        node.UpdatePosition(longitude, latitude);
    } else {
        node.UpdatePosition(longitude, latitude);
    }
    UpdateNodeProperties();
    UpdateLightCam(m_pCurrentNode);
    CanvasUpdateOverlay(false, false, false);
}

// Returns false only when there is no live current light or it is locked.
bool CMainUI::PositionCurrentNodeUsingLightCam()
{
    CLightNodeBase* node = LiveNode(m_pCurrentNode, "Light cam");
    if (node == nullptr || node->m_bLocked)
        return false;
    {
        CNodeUndoStep step(*this, UT_NODE_CHANGE, node);
        PositionNodeViaLightCam(*node);
    }
    UpdateNodeProperties();
    UpdateLightCam(m_pCurrentNode);
    CanvasUpdateOverlay(false, false, false);
    return true;
}

// Works the other way round from UpdateLightCam: the camera's direction and position are read and
// turned into a place for the light.
void CMainUI::PositionNodeViaLightCam(CLightNodeBase& node)
{
    if (m_pLightCamRenderer == nullptr)
        return;
    Imath::V3f look;
    Imath::V3f position;
    // Both values must be available before the node is touched, so a light is never moved on half
    // an answer.
    if (!m_pLightCamRenderer->GetCameraWorldLookDirection(look) ||
        !m_pLightCamRenderer->GetCameraWorldPosition(position))
        return;
    Imath::V2f uv;
    // The camera looks from the light towards the scene, while the canvas direction points out
    // towards the light, hence the minus: a look of (0, 0, -1) becomes (0, 0, 1).
    CCoordinateTransforms::GetCanvasUVFromWorldVector(-look, uv);
    float longitude = 0.0f;
    float latitude = 0.0f;
    CCoordinateTransforms::CanvasUVToThetaPhi(uv, longitude, latitude);
    node.UpdatePosition(longitude, latitude, position,
                        m_core.GetProjectSettings().GetLightPaintMode());
}

// Acts only in light cam mode 1 with a node, a renderer and a host. Callers pass the current node
// unchecked, so null is normal here.
void CMainUI::UpdateLightCam(CLightNodeBase* node)
{
    RUZOrAvaruziVazoridu& project = m_core.GetProjectSettings();
    if (project.m_nGlowvexLightCamMode != 1 || node == nullptr || m_pLightCamRenderer == nullptr ||
        m_pLightCamHost == nullptr)
        return;
    Imath::M44f matrix;
    node->GetWorldMatrix(matrix);
    float distance = 0.0f;
    // Row 3 holds the translation. For a light not rendered to a card it is scaled by the camera
    // distance: (0, 0.5, 1) at distance 4 becomes (0, 2, 4). If no distance can be read, the
    // translation stays as it is.
    if (!node->GetRenderToCard() && m_pLightCamRenderer->GetCurrentCameraDistance(distance)) {
        matrix[3][0] *= distance;
        matrix[3][1] *= distance;
        matrix[3][2] *= distance;
    }
    // Row 2 is the light's own z axis in world space, normalised because the matrix may carry
    // scale. Imath applies the left matrix first, so the half turn comes after the light's
    // transform. It keeps the z axis and reverses axes at right angles to it: with axis (0, 0, 1),
    // (1, 0, 0) becomes (-1, 0, 0).
    const Imath::V3f axis = Imath::V3f(matrix[2][0], matrix[2][1], matrix[2][2]).normalized();
    Imath::M44f rotation;
    rotation.setAxisAngle(axis, g_fPi);
    const Imath::M44f camera = matrix * rotation;
    Imath::M44f converted;
    CCoordinateTransforms::FromWorld(camera, converted, CCoordinateTransforms::eHostRendererSpace,
                                     project.m_eGlowvexUpVector);
    float details[CD_COUNT] = {};
    // The matrix is laid out row by row, so element [3][1] lands at 3 * 4 + 1 = 13. The aperture
    // is written after the loop, and entries set by neither stay 0.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            details[row * 4 + column] = converted[row][column];
    details[CD_APERTURE] = g_fLightCamAperture;
    m_pLightCamHost->MoveCamera(details);
    SetToPotentialInvalidViewState();
}

// The three mode slots only pass the choice on, and do nothing while there is no render view.
void CMainUI::slotRenderView_set_lightpaint_mode_reflection()
{
    if (m_pRenderView)
        m_pRenderView->SwitchToLightPaintMode(eLPM_Reflection);
}

void CMainUI::slotRenderView_set_lightpaint_mode_illumination()
{
    if (m_pRenderView)
        m_pRenderView->SwitchToLightPaintMode(eLPM_Illumination);
}

void CMainUI::slotRenderView_set_lightpaint_mode_rim()
{
    if (m_pRenderView)
        m_pRenderView->SwitchToLightPaintMode(eLPM_Rim);
}

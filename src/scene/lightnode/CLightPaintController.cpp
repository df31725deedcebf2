/*
 * Follows a mouse sequence and converts its events into light positions. ProcessEvent sorts each
 * event into a start or a continuation, and the button queries then compare against the stored
 * first and current events. The two position methods do not use that state: each traces a ray for
 * the event it is given and turns the result into canvas angles or a world point.
 */
#include "scene/lightnode/CLightPaintController.h"

#include "core/CCoordinateTransforms.h"
#include "scene/lightnode/CLightPaintData.h"
#include "scene/lightnode/IGlowvexInternalComms.h"
#include "scene/lightnode/ILightNodeProjectSettings.h"

#include <cmath>

namespace {

constexpr float g_fPi = 3.1415927f;
constexpr float g_fTwoPi = 6.2831855f;

bool IsFinite(const Imath::V2f& uv)
{
    return std::isfinite(uv.x) && std::isfinite(uv.y);
}

} // namespace

CLightPaintController::CLightPaintController(IGlowvexInternalComms& comms,
                                             const ILightNodeProjectSettings& projectSettings)
    : m_rComms(comms)
    , m_rProjectSettings(projectSettings)
{
}

void CLightPaintController::ProcessEvent(const CLightPaintMouseEvent& event)
{
    // A kind of 1 (press) starts a sequence, while 5 (press and move) is a drag and continues it.
    if ((event.m_nKind & CLightPaintMouseEvent::ePress) &&
        !(event.m_nKind & CLightPaintMouseEvent::eMove))
        StartSequence(event);
    else
        ContinueSequence(event);
}

void CLightPaintController::StartSequence(const CLightPaintMouseEvent& event)
{
    m_vEvents.clear();
    m_vEvents.push_back(event);
    m_FirstEvent = event;
    // The pointers refer to member copies, not to elements of m_vEvents, because a later push_back
    // may reallocate the vector and leave such pointers dangling.
    m_pFirstEvent = &m_FirstEvent;
    m_pCurrentEvent = &m_FirstEvent;
}

void CLightPaintController::ContinueSequence(const CLightPaintMouseEvent& event)
{
    m_vEvents.push_back(event);
    m_CurrentEvent = event;
    m_pCurrentEvent = &m_CurrentEvent;
}

bool CLightPaintController::IsValidButton(uint32_t button)
{
    return button == CLightPaintMouseEvent::eLeft || button == CLightPaintMouseEvent::eMiddle ||
           button == CLightPaintMouseEvent::eRight;
}

bool CLightPaintController::IsButtonEvent(uint32_t button) const
{
    // The button is taken from the first event, so a drag belongs to the button that began it,
    // whatever later events carry.
    return IsValidButton(button) && m_pFirstEvent && m_pFirstEvent->m_nButton == button;
}

bool CLightPaintController::IsMovingEvent(uint32_t button) const
{
    return IsButtonEvent(button) && m_pCurrentEvent &&
           (m_pCurrentEvent->m_nKind & CLightPaintMouseEvent::eMove);
}

bool CLightPaintController::IsReleaseEvent() const
{
    // Compares the whole value, not a bit, so 6 (release and move) is no release. With no event
    // yet, the buttons count as released.
    return !m_pCurrentEvent || m_pCurrentEvent->m_nKind == CLightPaintMouseEvent::eRelease;
}

bool CLightPaintController::IsReleaseEvent(uint32_t button) const
{
    return IsButtonEvent(button) && IsReleaseEvent();
}

bool CLightPaintController::IsFirstEvent() const
{
    return m_vEvents.size() == 1;
}

bool CLightPaintController::IsLastEvent() const
{
    return m_vEvents.size() >= 2 && m_vEvents.back().m_nKind == CLightPaintMouseEvent::eRelease;
}

bool CLightPaintController::GetCanvasThetaPhiValues(const CLightPaintMouseEvent& event,
                                                    float& theta, float& phi)
{
    CLightPaintData data(event);
    if (!m_rComms.RequestTraceRay(event.m_nTraceX, event.m_nTraceY, data))
        return false;
    // -1 is a marker and not a computed distance, so the exact comparison is enough.
    const bool hit = data.GetHitDistance() != -1.0f;
    Imath::V2f uv;
    switch (m_rProjectSettings.GetLightPaintMode()) {
    case eLPM_Reflection:
        if (!hit)
            return false;
        uv = data.GetReflectionUV();
        break;
    // The view ray has a direction even when it hits nothing, so this mode needs no hit.
    case eLPM_Rim:
        uv = data.GetViewRayUV();
        break;
    case eLPM_Illumination:
        if (!hit)
            return false;
        uv = data.GetIlluminationUV();
        break;
    default:
        return false;
    }
    if (!IsFinite(uv))
        return false;
    // Theta runs once round the canvas width and phi runs down from the top, hence the flipped v:
    // uv (0.25, 0.75) gives theta of about 1.571 and phi of about 0.785.
    theta = uv.x * g_fTwoPi;
    phi = (1.0f - uv.y) * g_fPi;
    return true;
}

bool CLightPaintController::GetWorldPosValuesFromGlowvexData(const CLightPaintMouseEvent& event,
                                                             Imath::V3f& position)
{
    CLightPaintData data(event);
    if (!m_rComms.RequestTraceRay(event.m_nTraceX, event.m_nTraceY, data))
        return false;
    const Imath::V2f uv = data.GetViewRayUV();
    const float distance = data.GetHitDistance();
    if (!IsFinite(uv) || !std::isfinite(distance))
        return false;
    Imath::V3f direction;
    // Here too v is flipped from upwards to downwards, so 0.75 goes in as 0.25.
    CCoordinateTransforms::GetWorldVectorFromCanvasUV(Imath::V2f(uv.x, 1.0f - uv.y), direction);
    Imath::V3f camera;
    if (!m_rComms.RequestGetCameraWorldTranslation(camera))
        return false;
    // Written only after every check has passed, so the caller's position survives a failure.
    position = camera + direction * distance;
    return true;
}

#pragma once

#include "scene/lightnode/CLightPaintMouseEvent.h"

#include <Imath/ImathVec.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class IGlowvexInternalComms;
class ILightNodeProjectSettings;

// Keeps the mouse events of one press-drag-release sequence in the real-time render view and
// turns an event into where the light should go, by tracing the selection ray through the
// clicked pixel. A sequence lasts from a press to the next press.
class CLightPaintController
{
public:
    CLightPaintController(IGlowvexInternalComms& comms,
                          const ILightNodeProjectSettings& projectSettings);
    virtual ~CLightPaintController() = default;
    CLightPaintController(const CLightPaintController&) = delete;
    CLightPaintController& operator=(const CLightPaintController&) = delete;

    // A press without the move bit starts a sequence; anything else continues it.
    void ProcessEvent(const CLightPaintMouseEvent& event);
    void StartSequence(const CLightPaintMouseEvent& event);
    void ContinueSequence(const CLightPaintMouseEvent& event);

    // Queries about the first (F) and the current (C) event; those that look at F answer false
    // until a sequence has started. button is 1, 2 or 4.
    bool IsButtonEvent(uint32_t button) const;
    bool IsMovingEvent(uint32_t button) const;
    bool IsReleaseEvent() const;
    bool IsReleaseEvent(uint32_t button) const;
    bool IsFirstEvent() const;
    bool IsLastEvent() const;

    // The canvas angles where the light should go, by the project's light-paint mode; false
    // when the trace fails, a reflection or illumination ray hits nothing, or the mode is
    // unknown.
    bool GetCanvasThetaPhiValues(const CLightPaintMouseEvent& event, float& theta, float& phi);
    // The world point under the event; false when the trace or the camera query fails.
    bool GetWorldPosValuesFromGlowvexData(const CLightPaintMouseEvent& event,
                                          Imath::V3f& position);

    const CLightPaintMouseEvent* GetFirstEvent() const { return m_pFirstEvent; }
    const CLightPaintMouseEvent* GetCurrentEvent() const { return m_pCurrentEvent; }
    const std::vector<CLightPaintMouseEvent>& GetEvents() const { return m_vEvents; }

    // Set by the owner around a light-selection click; while busy, lights ignore light paint.
    uint32_t m_nSelectRequest = 0;
    uint32_t m_nBusy = 0;
    // The light-paint operations of the current node, copied in by the owner.
    std::vector<std::pair<std::string, int>> m_vOperations;

private:
    static bool IsValidButton(uint32_t button);

    IGlowvexInternalComms& m_rComms;
    const ILightNodeProjectSettings& m_rProjectSettings;
    const CLightPaintMouseEvent* m_pFirstEvent = nullptr;
    const CLightPaintMouseEvent* m_pCurrentEvent = nullptr;
    std::vector<CLightPaintMouseEvent> m_vEvents;
    CLightPaintMouseEvent m_FirstEvent;
    CLightPaintMouseEvent m_CurrentEvent;
};

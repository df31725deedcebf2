#pragma once

#include "scene/lightnode/CLightPaintMouseEvent.h"

#include <Imath/ImathVec.h>

#include <cstddef>
#include <cstdint>

// The result of one selection-ray trace of the real-time renderer: three blocks copied from the
// renderer's trace result, the canvas point of the view ray's own direction, the event that
// asked for the trace and a flag that the event is present. Everything starts zero.
class CLightPaintData
{
public:
    static constexpr size_t sm_nHitBlockSize = 100;
    static constexpr size_t sm_nIlluminationBlockSize = 200;
    static constexpr size_t sm_nReflectionBlockSize = 200;

    CLightPaintData() = default;
    explicit CLightPaintData(const CLightPaintMouseEvent& event);
    virtual ~CLightPaintData() = default;

    // Distance from the camera to the hit point along the ray; -1 when the ray hit nothing.
    float GetHitDistance() const;
    // The traced ray's direction in the renderer's space.
    Imath::V3f GetRayDirection() const;
    // Canvas points (u, v upwards) of the direction that lights the hit point head-on, of the
    // reflected view direction and of the view ray itself.
    Imath::V2f GetIlluminationUV() const;
    Imath::V2f GetReflectionUV() const;
    Imath::V2f GetViewRayUV() const { return Imath::V2f(m_afViewRayUV[0], m_afViewRayUV[1]); }

    uint8_t m_aHitBlock[sm_nHitBlockSize] = {};
    uint8_t m_aIlluminationBlock[sm_nIlluminationBlockSize] = {};
    uint8_t m_aReflectionBlock[sm_nReflectionBlockSize] = {};
    float m_afViewRayUV[2] = {0.0f, 0.0f};
    CLightPaintMouseEvent m_Event;
    bool m_bHasEvent = false;

    // Where the values read above sit in their blocks.
    static constexpr size_t sm_nRayDirectionOffset = 24;
    static constexpr size_t sm_nHitDistanceOffset = 48;
    static constexpr size_t sm_nUVOffset = 96;
};

/*
 * Picks single values out of the raw byte blocks of a trace result, at the fixed offsets the class
 * declares. Until the blocks are filled the getters return zeros, which means a hit distance of 0
 * and not the miss marker.
 */
#include "scene/lightnode/CLightPaintData.h"

#include <cstring>

namespace {

float FloatAt(const uint8_t* block, size_t offset)
{
    float value = 0.0f;
    // A byte block need not be aligned for float, so the value is copied out rather than read
    // through a cast pointer.
    std::memcpy(&value, block + offset, sizeof value);
    return value;
}

} // namespace

CLightPaintData::CLightPaintData(const CLightPaintMouseEvent& event)
    : m_Event(event)
    , m_bHasEvent(true)
{
}

float CLightPaintData::GetHitDistance() const
{
    return FloatAt(m_aHitBlock, sm_nHitDistanceOffset);
}

Imath::V3f CLightPaintData::GetRayDirection() const
{
    return Imath::V3f(FloatAt(m_aHitBlock, sm_nRayDirectionOffset),
                      FloatAt(m_aHitBlock, sm_nRayDirectionOffset + 4),
                      FloatAt(m_aHitBlock, sm_nRayDirectionOffset + 8));
}

Imath::V2f CLightPaintData::GetIlluminationUV() const
{
    return Imath::V2f(FloatAt(m_aIlluminationBlock, sm_nUVOffset),
                      FloatAt(m_aIlluminationBlock, sm_nUVOffset + 4));
}

Imath::V2f CLightPaintData::GetReflectionUV() const
{
    return Imath::V2f(FloatAt(m_aReflectionBlock, sm_nUVOffset),
                      FloatAt(m_aReflectionBlock, sm_nUVOffset + 4));
}

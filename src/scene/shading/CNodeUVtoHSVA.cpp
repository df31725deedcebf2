/*
 * Shared output step of the light nodes: converts RGB to HSV where needed and stores the four
 * values in the node's slots, which must be reserved before anything is written.
 */
#include "scene/shading/CNodeUVtoHSVA.h"

#include "scene/shading/HsvDouble.h"

void CNodeUVtoHSVA::WriteHSVA(CThreadState& state, float h, float s, float v, float a) const
{
    const uint32_t offset = GetPinOffset(state);
    state.SetPinValue(offset, 1, h);
    state.SetPinValue(offset, 2, s);
    state.SetPinValue(offset, 3, v);
    state.SetPinValue(offset, 4, a);
}

void CNodeUVtoHSVA::WriteRGBAsHSVA(CThreadState& state, double r, double g, double b, float a) const
{
    const Imath::V3d hsv = RgbToHsvDouble(Imath::V3d(r, g, b));
    WriteHSVA(state, static_cast<float>(hsv.x), static_cast<float>(hsv.y),
              static_cast<float>(hsv.z), a);
}

#pragma once

#include "scene/shading/CInputDataSrc.h"
#include "scene/shading/CNodeTypeBase.h"
#include "scene/shading/COutputDataSrc.h"

// Base of the light-type nodes: inputs U and V (wired to the renderable node, only to order
// the evaluation), outputs H, S, V, A on pins 1 to 4.
class CNodeUVtoHSVA : public CNodeTypeBase<CInputDataSrc<CUV>, COutputDataSrc<CHSVA> >
{
public:
    explicit CNodeUVtoHSVA(const char* name) : CNodeTypeBase(name) {}

protected:
    // The pixel's coordinates, straight from store slots 0 and 1.
    static float GetU(const CThreadState& state) { return state.GetPinValue(0, 1); }
    static float GetV(const CThreadState& state) { return state.GetPinValue(0, 2); }

    // Writes the four outputs.
    void WriteHSVA(CThreadState& state, float h, float s, float v, float a) const;
    // Writes the HSV of an RGB colour (converted in double precision) and alpha.
    void WriteRGBAsHSVA(CThreadState& state, double r, double g, double b, float a) const;
};

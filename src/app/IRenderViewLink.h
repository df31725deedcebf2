#pragma once

#include "scene/lightnode/LightNodeTypes.h"

#include <Imath/ImathVec.h>

// The real-time render view and its controller, as light paint and the light cam use them.
class IRenderViewLink
{
public:
    virtual ~IRenderViewLink() = default;

    virtual bool GetCameraWorldLookDirection(Imath::V3f& direction) = 0;
    virtual bool GetCameraWorldPosition(Imath::V3f& position) = 0;
    virtual bool GetCurrentCameraDistance(float& distance) = 0;
    // The 21 camera details: the 4 x 4 matrix row by row, aperture, film back x and y, focal
    // length and aspect.
    virtual void MoveCamera(float* details) = 0;
    virtual void SetToPotentialInvalidViewState() = 0;
    virtual void SwitchToLightPaintMode(eLightPaintMode mode) = 0;
};

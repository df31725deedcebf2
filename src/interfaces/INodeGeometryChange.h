#pragma once

#include "scene/lightnode/LightNodeTypes.h"

// Step edits of the current light node (0.005 per step); nothing without a current node.
// ChangesComplete ends a run of steps and closes its undo step.
class INodeGeometryChange
{
public:
    virtual void ScaleAspectLockedStep(int steps) = 0;
    virtual void ScaleWidthStep(int steps) = 0;
    virtual void ScaleHeightStep(int steps) = 0;
    virtual void RotateStep(eRotations axis, int steps) = 0;
    virtual void RotateDelta(eRotations axis, float radians) = 0;
    virtual void ResetRotations() = 0;
    virtual void LuminosityStep(int steps) = 0;
    virtual void SmartDollyStep(int steps) = 0;
    virtual void ChangesComplete() = 0;

protected:
    ~INodeGeometryChange() = default;
};

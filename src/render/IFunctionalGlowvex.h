/*
 * Abstract boundary through which model loading, node creation and light painting reach an
 * implementer, with no state or code of its own.
 */
#pragma once

#include <string>
#include <vector>

class CLightPaintMouseEvent;
class CNodeCreationParams;
class QString;

// The editing operations the render controller asks of the application controller.
class IFunctionalGlowvex
{
public:
    virtual ~IFunctionalGlowvex() = default;

    virtual void Get3DModelFilter(std::string& filter) = 0;
    virtual void CreateNodeFromPreset(const QString& preset, const CNodeCreationParams& place) = 0;
    virtual bool SelectNodeUsingLightPaint(float longitude, float latitude) = 0;
    virtual bool PositionCurrentNodeUsingLightCam() = 0;
    virtual void LightPaintOperation(const CLightPaintMouseEvent& event) = 0;
    // Returned by reference, so the implementer must keep the array alive after the call.
    virtual const std::vector<CLightPaintMouseEvent>& GetLightPaintEventArray() const = 0;
    virtual void ModelLoaded() = 0;
};

#pragma once

#include "scene/lightnode/LightNodeTypes.h"

// The project settings a light node and the light-paint controller read. The open project
// implements it and registers itself as the current one for the program's life.
class ILightNodeProjectSettings
{
public:
    virtual ~ILightNodeProjectSettings() = default;

    virtual float GetDefaultDAScaler() const = 0;
    virtual eLightPaintMode GetLightPaintMode() const = 0;

    static void SetCurrent(const ILightNodeProjectSettings* project);
    static const ILightNodeProjectSettings* GetCurrent();
    // The current project's default DA scaler, or the project default when none is registered.
    static float CurrentDefaultDAScaler();

    static constexpr float sm_fDefaultDAScaler = 1000.0f;
};

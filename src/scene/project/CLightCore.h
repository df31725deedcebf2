#pragma once

#include "scene/shading/CSharedTextureSystem.h"

// Application core of the scene model. Owns the process's one shared texture system, through
// which every image lookup of the light shaders goes.
class CLightCore : public CSharedTextureSystem
{
public:
    virtual ~CLightCore() = default;
};

#pragma once

#include <cstdint>

// The Fresnel curve of the render view's floor and model shader ("glowvexfresnelstyle"); carried
// as integer data by the render-settings combo box and passed to the renderer as one byte.
enum eFresnelStyle : uint32_t
{
    FS_NONE = 0,
    FS_CUSTOM = 1,
    FS_IOR = 2
};

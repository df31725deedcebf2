#pragma once

#include <cstdint>

// The Fresnel curve of the render view's shader ("glowvexfresnelstyle"), passed to the renderer
// as one byte.
enum eFresnelStyle : uint32_t
{
};

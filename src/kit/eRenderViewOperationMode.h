#pragma once

#include <cstdint>

// The render view's mouse modes ("glowvexviewopmode"); the render view maps them to cursors.
enum eRenderViewOperationMode : uint32_t
{
    RVOMLightPaintMove = 0,
    RVOMLightPaintSelect = 1,
    RVOMFilmBackPan = 2,
    RVOMFilmBackZoom = 3,
    RVOMFreeCamPan = 4,
    RVOMFreeCamRotate = 5,
    RVOMFreeCamDolly = 6,
    RVOMFreeCamTilt = 7
};

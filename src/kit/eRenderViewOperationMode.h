#pragma once

// The render view's mouse modes; the render view maps them to cursors.
enum eRenderViewOperationMode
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

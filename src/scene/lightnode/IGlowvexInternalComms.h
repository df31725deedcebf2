#pragma once

#include <Imath/ImathVec.h>

class CLightPaintData;

// The queries of the real-time renderer bridge that light-paint placement asks.
class IGlowvexInternalComms
{
public:
    virtual ~IGlowvexInternalComms() = default;

    // Traces the selection ray through pixel (x, y) of the renderer's image into result;
    // false when no trace could be obtained.
    virtual bool RequestTraceRay(unsigned x, unsigned y, CLightPaintData& result) = 0;
    // The current camera's position in world space; false when it cannot be read.
    virtual bool RequestGetCameraWorldTranslation(Imath::V3f& position) = 0;
};

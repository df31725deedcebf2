#include "GlowvexFrame.h"

#include <algorithm>
#include <cmath>

namespace {

Imath::V3f rowTimes(const Imath::V3f& d, const float* m)
{
    return Imath::V3f(d.x * m[0] + d.y * m[3] + d.z * m[6], d.x * m[1] + d.y * m[4] + d.z * m[7],
                      d.x * m[2] + d.y * m[5] + d.z * m[8]);
}

} // namespace

void GlowvexFrame::cameraRay(float x, float y, Imath::V3f& origin, Imath::V3f& direction) const
{
    const float* m = camera;
    const float aperture = camera[CD_APERTURE];
    const float focal = camera[CD_FOCAL_LENGTH];
    const float aspect = camera[CD_ASPECT] > 0.0f ? camera[CD_ASPECT] : 1.0f;
    const float sx = ((x / width - 0.5f) * aperture / zoom + camera[CD_FILM_BACK_X]) / focal;
    const float sy =
        ((0.5f - y / height) * aperture / (aspect * zoom) + camera[CD_FILM_BACK_Y]) / focal;
    const Imath::V3f local(sx, sy, -1.0f);
    direction = Imath::V3f(local.x * m[0] + local.y * m[4] + local.z * m[8],
                           local.x * m[1] + local.y * m[5] + local.z * m[9],
                           local.x * m[2] + local.y * m[6] + local.z * m[10])
                    .normalized();
    origin = Imath::V3f(m[12], m[13], m[14]);
}

Imath::V3f GlowvexFrame::toCanvasDirection(const Imath::V3f& d) const
{
    return rowTimes(d, toCanvas);
}

Imath::V3f GlowvexFrame::fromCanvasDirection(const Imath::V3f& d) const
{
    return rowTimes(d, fromCanvas);
}

float GlowvexFrame::floorHeight() const
{
    if (!model)
        return 0.0f;
    return upVector == 2 ? model->bounds().min.z : model->bounds().min.y;
}

bool GlowvexFrame::frameModel()
{
    if (!model)
        return false;
    // The whole model in the middle of the picture: no film-back pan or zoom.
    camera[CD_FILM_BACK_X] = 0.0f;
    camera[CD_FILM_BACK_Y] = 0.0f;
    zoom = 1.0f;
    const Imath::Box3f& box = model->bounds();
    const Imath::V3f centre = (box.min + box.max) * 0.5f;
    const float radius = std::max(1e-3f, (box.max - box.min).length() * 0.5f);
    const float aspect = camera[CD_ASPECT] > 0.0f ? camera[CD_ASPECT] : 1.0f;
    const float halfWidth = camera[CD_APERTURE] / (2.0f * camera[CD_FOCAL_LENGTH]);
    const float halfTan = std::max(1e-3f, std::min(halfWidth, halfWidth / aspect));
    const float distance = radius / std::sin(std::atan(halfTan));
    Imath::V3f back(camera[8], camera[9], camera[10]);
    back = back.length() > 0.0f ? back.normalized() : Imath::V3f(0, 0, 1);
    const Imath::V3f eye = centre + back * distance;
    camera[12] = eye.x;
    camera[13] = eye.y;
    camera[14] = eye.z;
    return true;
}

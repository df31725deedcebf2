#include "GlowvexFrame.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

Imath::V3f rowTimes(const Imath::V3f& d, const float* m)
{
    return Imath::V3f(d.x * m[0] + d.y * m[3] + d.z * m[6], d.x * m[1] + d.y * m[4] + d.z * m[7],
                      d.x * m[2] + d.y * m[5] + d.z * m[8]);
}

// How far the eye must move along the axis so the model's vertices, seen from it, reach as far to
// one side of the view axis as to the other. The sum of the two outermost slopes falls as the eye
// moves and is straight until another vertex becomes the outermost: a few Newton steps land on
// its zero.
float centringShift(const GlowvexModel& model, const Imath::V3f& eye, const Imath::V3f& axis,
                    const Imath::V3f& back)
{
    const float* positions = model.positions();
    const size_t count = model.vertexCount();
    float shift = 0.0f;
    for (int step = 0; step < 16 && count > 0; ++step) {
        float low = std::numeric_limits<float>::max();
        float high = -low;
        float lowDepth = 1.0f;
        float highDepth = 1.0f;
        for (size_t i = 0; i < count; ++i) {
            const Imath::V3f fromEye =
                Imath::V3f(positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]) - eye;
            const float depth = -fromEye.dot(back);
            const float slope = (fromEye.dot(axis) - shift) / depth;
            if (slope < low) {
                low = slope;
                lowDepth = depth;
            }
            if (slope > high) {
                high = slope;
                highDepth = depth;
            }
        }
        const float sum = low + high;
        if (std::fabs(sum) < 1e-6f)
            break;
        shift += sum / (1.0f / lowDepth + 1.0f / highDepth);
    }
    return shift;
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
    Imath::V3f eye = centre + back * distance;
    // The box's middle is not the middle of what is seen of the model: its shape and the
    // perspective, which shows its near side larger, put that aside. The eye moves across the
    // view so the model reaches as far left as right and as far up as down.
    const Imath::V3f right = Imath::V3f(camera[0], camera[1], camera[2]).normalized();
    const Imath::V3f up = Imath::V3f(camera[4], camera[5], camera[6]).normalized();
    eye += right * centringShift(*model, eye, right, back) +
           up * centringShift(*model, eye, up, back);
    camera[12] = eye.x;
    camera[13] = eye.y;
    camera[14] = eye.z;
    return true;
}

#include "GlowvexBackdrop.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Beyond this height (the cosine of the polar angle) a pixel is always looked up.
constexpr double kPoleHeight = 0.99;
// Room kept from a map pixel's edges for the rounding of the float lookup, in radians.
constexpr double kRoundingRoom = 1e-5;

// A corner of the image pixels: its canvas direction (unit) and the direction's angles.
struct Corner
{
    double x, y, z;
    double azimuth; // 0 to 2 pi
    double polar;   // 0 to pi
};

Corner cornerAt(const GlowvexFrame& frame, int x, int y)
{
    Imath::V3f origin;
    Imath::V3f direction;
    frame.cameraRay(static_cast<float>(x), static_cast<float>(y), origin, direction);
    const Imath::V3f c = frame.toCanvasDirection(direction);
    const double length = std::sqrt(static_cast<double>(c.x) * c.x +
                                    static_cast<double>(c.y) * c.y +
                                    static_cast<double>(c.z) * c.z);
    Corner corner{0.0, 0.0, 1.0, 0.0, 0.0};
    if (!(length > 0.0) || !std::isfinite(length))
        return corner;
    corner.x = c.x / length;
    corner.y = c.y / length;
    corner.z = c.z / length;
    corner.azimuth = std::atan2(-corner.y, corner.x);
    if (corner.azimuth < 0.0)
        corner.azimuth += 2.0 * kPi;
    corner.polar = std::acos(std::clamp(corner.z, -1.0, 1.0));
    return corner;
}

double distance(const Corner& a, const Corner& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

} // namespace

GlowvexBackdrop::GlowvexBackdrop(const GlowvexFrame& frame)
{
    const GlowvexEnvironment* map = frame.environment.get();
    const int width = frame.width;
    const int height = frame.height;
    if (!map || width <= 0 || height <= 0 || map->width() < 4 || map->height() < 4)
        return;
    const double columnAngle = 2.0 * kPi / map->width();
    const double rowAngle = kPi / map->height();

    // The rays of an image pixel are the central projection of a flat square, so they span a
    // spherical quadrangle with great-circle edges. A map column is a wedge between two
    // half-planes through the centre: when it holds the four corners, it holds the quadrangle.
    // A map row is bounded by cones, and an edge between two corners outside a cone can cut
    // into it by up to length^2 cot(polar) / 8: the corners keep twice that from the row's edges.
    m_width = width;
    m_pixels.assign(static_cast<size_t>(width) * height, kMixed);
    tbb::parallel_for(tbb::blocked_range<int>(0, height, 8),
                      [&](const tbb::blocked_range<int>& rows) {
        std::vector<Corner> top(static_cast<size_t>(width) + 1);
        std::vector<Corner> bottom(top.size());
        for (int x = 0; x <= width; ++x)
            bottom[x] = cornerAt(frame, x, rows.begin());
        for (int y = rows.begin(); y != rows.end(); ++y) {
            top.swap(bottom);
            for (int x = 0; x <= width; ++x)
                bottom[x] = cornerAt(frame, x, y + 1);
            for (int x = 0; x < width; ++x) {
                const Corner quad[4] = {top[x], top[x + 1], bottom[x], bottom[x + 1]};
                const double span =
                    std::max(distance(quad[0], quad[3]), distance(quad[1], quad[2]));
                const int column = static_cast<int>(quad[0].azimuth / columnAngle);
                const int row = static_cast<int>(quad[0].polar / rowAngle);
                bool inside = column < map->width() && row < map->height();
                for (const Corner& c : quad) {
                    if (!inside)
                        break;
                    const double sinPolar =
                        std::max(1e-9, std::sqrt(std::max(0.0, 1.0 - c.z * c.z)));
                    const double polarRoom =
                        kRoundingRoom + span * span * std::fabs(c.z) / (4.0 * sinPolar);
                    inside = std::fabs(c.z) <= kPoleHeight &&
                             c.azimuth - column * columnAngle >= kRoundingRoom &&
                             (column + 1) * columnAngle - c.azimuth >= kRoundingRoom &&
                             c.polar - row * rowAngle >= polarRoom &&
                             (row + 1) * rowAngle - c.polar >= polarRoom;
                }
                if (inside)
                    m_pixels[static_cast<size_t>(y) * width + x] =
                        static_cast<uint32_t>(static_cast<size_t>(row) * map->width() + column);
            }
        }
    });
}

#include "GlowvexBackdrop.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Beyond this height (the cosine of the polar angle) a pixel is always looked up.
constexpr double kPoleHeight = 0.99;
// Room kept from a map pixel's edges for the rounding of the float lookup, in radians.
constexpr double kRoundingRoom = 1e-5;
// A ray this close to the edge between two map pixels (per unit length) is looked up.
constexpr float kSideRoom = 1e-5f;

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

// The cells of one map axis that hold the four corner angles: the first cell, and whether the
// next one is needed too. False when the corners span more than two cells or come within their
// room of the outer edges. With wraps, the last cell is followed by the first.
bool cellsOf(const double (&angles)[4], const double (&rooms)[4], double cellAngle, int cells,
             bool wraps, int& first, bool& two)
{
    int cell[4];
    double angle[4];
    for (int i = 0; i < 4; ++i) {
        angle[i] = angles[i];
        cell[i] = std::min(static_cast<int>(angle[i] / cellAngle), cells - 1);
    }
    const auto [low, high] = std::minmax_element(cell, cell + 4);
    if (wraps && *low == 0 && *high == cells - 1) {
        // Across the seam: the first cells count on from the last.
        for (int i = 0; i < 4; ++i) {
            if (cell[i] < cells / 2) {
                cell[i] += cells;
                angle[i] += cells * cellAngle;
            }
        }
    }
    const int lowest = *std::min_element(cell, cell + 4);
    const int highest = *std::max_element(cell, cell + 4);
    if (highest - lowest > 1)
        return false;
    for (int i = 0; i < 4; ++i) {
        if (angle[i] - lowest * cellAngle < rooms[i] ||
            (highest + 1) * cellAngle - angle[i] < rooms[i])
            return false;
    }
    first = lowest % cells;
    two = highest > lowest;
    return true;
}

} // namespace

GlowvexBackdrop::GlowvexBackdrop(const GlowvexFrame& frame, CWorkerPool& pool)
{
    const GlowvexEnvironment* map = frame.environment.get();
    const int width = frame.width;
    const int height = frame.height;
    // Two columns together stay within a half-turn from 8 columns on.
    if (!map || width <= 0 || height <= 0 || map->width() < 8 || map->height() < 4)
        return;
    const int mapWidth = map->width();
    const int mapHeight = map->height();
    const double columnAngle = 2.0 * kPi / mapWidth;
    const double rowAngle = kPi / mapHeight;
    std::copy(frame.toCanvas, frame.toCanvas + 9, m_toCanvas);
    m_width = width;
    m_mapWidth = mapWidth;
    m_columnEdges.resize(static_cast<size_t>(mapWidth));
    for (int column = 0; column < mapWidth; ++column)
        m_columnEdges[column] = {static_cast<float>(std::cos(column * columnAngle)),
                                 static_cast<float>(std::sin(column * columnAngle))};
    m_rowEdges.resize(static_cast<size_t>(mapHeight) + 1);
    for (int row = 0; row <= mapHeight; ++row)
        m_rowEdges[row] = static_cast<float>(std::cos(row * rowAngle));

    // The rays of an image pixel are the central projection of a flat square, so they span a
    // spherical quadrangle with great-circle edges. Map columns are wedges between half-planes
    // through the centre: when one or two neighbouring columns (less than a half-turn) hold the
    // four corners, they hold the quadrangle. Map rows are bounded by cones, and an edge between
    // two corners outside a cone can cut into it by up to length^2 cot(polar) / 8: the corners
    // keep twice that from the outer edges of their rows.
    m_first.assign(static_cast<size_t>(width) * height, 0);
    m_kinds.assign(m_first.size(), Unknown);
    // Eight rows an item. An item cannot throw: one the system gives no memory for fails the
    // whole.
    std::atomic<bool> refused{false};
    auto rows = [&](size_t item) {
        const int first = static_cast<int>(item) * 8;
        const int end = std::min(first + 8, height);
        std::vector<Corner> top;
        std::vector<Corner> bottom;
        try {
            top.resize(static_cast<size_t>(width) + 1);
            bottom.resize(top.size());
        } catch (const std::bad_alloc&) {
            refused = true;
            return;
        }
        for (int x = 0; x <= width; ++x)
            bottom[x] = cornerAt(frame, x, first);
        for (int y = first; y != end; ++y) {
            top.swap(bottom);
            for (int x = 0; x <= width; ++x)
                bottom[x] = cornerAt(frame, x, y + 1);
            for (int x = 0; x < width; ++x) {
                const Corner quad[4] = {top[x], top[x + 1], bottom[x], bottom[x + 1]};
                const double span =
                    std::max(distance(quad[0], quad[3]), distance(quad[1], quad[2]));
                double azimuths[4];
                double polars[4];
                double polarRooms[4];
                bool nearPole = false;
                for (int i = 0; i < 4; ++i) {
                    const double z = quad[i].z;
                    const double sinPolar = std::max(1e-9, std::sqrt(std::max(0.0, 1.0 - z * z)));
                    nearPole = nearPole || std::fabs(z) > kPoleHeight;
                    azimuths[i] = quad[i].azimuth;
                    polars[i] = quad[i].polar;
                    polarRooms[i] = kRoundingRoom + span * span * std::fabs(z) / (4.0 * sinPolar);
                }
                const double azimuthRooms[4] = {kRoundingRoom, kRoundingRoom, kRoundingRoom,
                                                kRoundingRoom};
                int column = 0;
                int row = 0;
                bool twoColumns = false;
                bool twoRows = false;
                if (nearPole ||
                    !cellsOf(azimuths, azimuthRooms, columnAngle, mapWidth, true, column,
                             twoColumns) ||
                    !cellsOf(polars, polarRooms, rowAngle, mapHeight, false, row, twoRows) ||
                    (twoColumns && twoRows))
                    continue;
                const size_t i = static_cast<size_t>(y) * width + x;
                m_first[i] = static_cast<uint32_t>(static_cast<size_t>(row) * mapWidth + column);
                m_kinds[i] = twoColumns ? TwoColumns : twoRows ? TwoRows : Whole;
            }
        }
    };
    pool.Run((static_cast<size_t>(height) + 7) / 8, rows);
    if (refused)
        throw std::bad_alloc();
}

Imath::V3f GlowvexBackdrop::toCanvas(const Imath::V3f& d) const
{
    const float* m = m_toCanvas;
    return Imath::V3f(d.x * m[0] + d.y * m[3] + d.z * m[6], d.x * m[1] + d.y * m[4] + d.z * m[7],
                      d.x * m[2] + d.y * m[5] + d.z * m[8]);
}

bool GlowvexBackdrop::wholePixel(int x, int y, uint32_t& pixel) const
{
    if (m_kinds.empty())
        return false;
    const size_t i = static_cast<size_t>(y) * m_width + x;
    if (m_kinds[i] != Whole)
        return false;
    pixel = m_first[i];
    return true;
}

bool GlowvexBackdrop::pixelBehind(int x, int y, const Imath::V3f& direction,
                                  uint32_t& pixel) const
{
    if (m_kinds.empty())
        return false;
    const size_t i = static_cast<size_t>(y) * m_width + x;
    const uint32_t first = m_first[i];
    switch (m_kinds[i]) {
    case Whole:
        pixel = first;
        return true;
    case TwoColumns: {
        // The side of the half-plane at the next column's left edge the ray passes.
        const Imath::V3f d = toCanvas(direction);
        const uint32_t column = first % m_mapWidth;
        const uint32_t next = column + 1 == static_cast<uint32_t>(m_mapWidth) ? 0 : column + 1;
        const auto& [cosine, sine] = m_columnEdges[next];
        const float past = -d.y * cosine - d.x * sine;
        const float room = kSideRoom * d.length();
        if (!(std::fabs(past) > room))
            return false;
        pixel = past > 0.0f ? first - column + next : first;
        return true;
    }
    case TwoRows: {
        // The side of the cone at the next row's top edge the ray passes.
        const Imath::V3f d = toCanvas(direction);
        const float length = d.length();
        const float above = d.z - m_rowEdges[first / m_mapWidth + 1] * length;
        if (!(std::fabs(above) > kSideRoom * length))
            return false;
        pixel = above > 0.0f ? first : first + m_mapWidth;
        return true;
    }
    case Unknown:
        break;
    }
    return false;
}

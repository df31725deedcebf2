#pragma once

#include <Imath/ImathVec.h>

#include <cstddef>
#include <vector>

// A lat-long environment map with the 2D distribution that importance-samples it. Directions are
// canvas directions (z up; u = 0..1 around, v = 0 at the top to 1 at the bottom).
class GlowvexEnvironment
{
public:
    // pixels: width x height RGBA floats, top row first. Sizes are checked by the caller.
    GlowvexEnvironment(const float* pixels, int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }

    // The radiance seen along a direction.
    Imath::V3f radiance(const Imath::V3f& direction) const;
    // The index (row * width + column) of the pixel seen along a direction, and a pixel's radiance.
    size_t pixelAt(const Imath::V3f& direction) const;
    const Imath::V3f& radianceOf(size_t pixel) const { return m_pixels[pixel]; }
    // Draws a direction from two uniform numbers in [0, 1); false when the map is black.
    // pdf is per unit solid angle.
    bool sample(float u1, float u2, Imath::V3f& direction, float& pdf) const;
    // The same, with the radiance of the drawn pixel (what radiance() gives along the direction,
    // but for rounding at the pixel's edges).
    bool sample(float u1, float u2, Imath::V3f& direction, float& pdf, Imath::V3f& radiance) const;
    // The density sample() draws a direction with, per unit solid angle.
    float pdf(const Imath::V3f& direction) const;

private:
    // Buckets of the guide tables that start the searches of the cumulative distributions.
    static constexpr int kGuideBuckets = 64;

    void pixelOf(const Imath::V3f& direction, int& column, int& row) const;
    // Index of the cell [cdf[i], cdf[i + 1]) of count cells that holds x, skipping empty cells.
    static int findCell(const double* cdf, const int* guide, int count, double x);
    static void fillGuide(const double* cdf, int count, int* guide);

    int m_width;
    int m_height;
    std::vector<Imath::V3f> m_pixels;
    std::vector<double> m_rowCdf;    // height + 1 entries, 0 to 1
    std::vector<double> m_columnCdf; // height rows of width + 1 entries, 0 to 1
    std::vector<float> m_pixelPdf;   // probability of each pixel
    // For bucket b of each distribution, the first entry above b / kGuideBuckets.
    std::vector<int> m_rowGuide;     // kGuideBuckets + 1 entries
    std::vector<int> m_columnGuide;  // height rows of kGuideBuckets + 1 entries
};

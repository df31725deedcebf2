#pragma once

#include "core/CHugePageAllocator.h"

#include <Imath/ImathVec.h>

#include <cstddef>
#include <vector>

class CWorkerPool;

// A lat-long environment map with the 2D distribution that importance-samples it. Directions are
// canvas directions (z up; u = 0..1 around, v = 0 at the top to 1 at the bottom).
class GlowvexEnvironment
{
public:
    // pixels: width x height RGBA floats, top row first. Sizes are checked by the caller. Bands
    // of rows are built on the pool (the process's pool when none is given); the tables are the
    // same for any number of threads.
    GlowvexEnvironment(const float* pixels, int width, int height);
    GlowvexEnvironment(const float* pixels, int width, int height, CWorkerPool& pool);

    int width() const { return m_width; }
    int height() const { return m_height; }

    // The radiance seen along a direction.
    Imath::V3f radiance(const Imath::V3f& direction) const;
    // The index (row * width + column) of the pixel seen along a direction, and a pixel's radiance.
    size_t pixelAt(const Imath::V3f& direction) const;
    const Imath::V3f& radianceOf(size_t pixel) const { return m_texels[pixel].radiance; }
    // Draws a direction from two uniform numbers in [0, 1); false when the map is black.
    // pdf is per unit solid angle.
    bool sample(float u1, float u2, Imath::V3f& direction, float& pdf) const;
    // The same, with the radiance of the drawn pixel (what radiance() gives along the direction,
    // but for rounding at the pixel's edges).
    bool sample(float u1, float u2, Imath::V3f& direction, float& pdf, Imath::V3f& radiance) const;
    // The density sample() draws a direction with, per unit solid angle.
    float pdf(const Imath::V3f& direction) const;

    // What sample() draws from u1[i], u2[i] for i from 0 to count - 1; drawn[i] is what it
    // returns. The map is asked for every draw's pixel before any is read, so that the draws
    // wait for memory together.
    void sample(int count, const float* u1, const float* u2, Imath::V3f* directions,
                float* pdfs, Imath::V3f* radiances, bool* drawn) const;
    // What radiance() gives along directions[i] for i from 0 to count - 1, the pixels asked for
    // together; pdfs, when given, take what pdf() gives along them.
    void radiance(int count, const Imath::V3f* directions, Imath::V3f* radiances,
                  float* pdfs = nullptr) const;

private:
    // A slot of an alias table: a number below threshold draws the slot's own cell, one above
    // it draws alias.
    struct Alias
    {
        float threshold = 1.0f;
        int alias = 0;
    };

    // Room for filling an alias table of up to count cells without allocating.
    struct AliasScratch
    {
        explicit AliasScratch(int count);
        std::vector<double> scaled;
        std::vector<int> light;
        std::vector<int> heavy;
    };

    void pixelOf(const Imath::V3f& direction, int& column, int& row) const;
    // The density of drawing a direction in the pixel of that probability, where the sine of
    // the direction's polar angle is sinPhi.
    float solidAnglePdf(double pixelPdf, double sinPhi) const;
    // Fills the alias table that draws each of count cells with probability weight / sum;
    // slotAt(i) is slot i of the table.
    template <typename SlotAt>
    static void fillAliases(const double* weights, int count, double sum, AliasScratch& scratch,
                            SlotAt slotAt);
    // The slot of a table of count slots that the number x (0 to 1) falls in, and where it falls
    // inside the slot (0 to 1).
    static int slotOf(int count, double x, double& within);
    // The cell that slot i of a table draws for a number at within inside it, and where that
    // number falls inside the drawn cell's share (0 to 1).
    static int pick(const Alias& slot, int i, double within, double& remainder);

    int m_width;
    int m_height;
    // A pixel's radiance, probability and slot of its row's alias table side by side: a drawn
    // pixel that keeps its slot is read at once.
    struct Texel
    {
        Imath::V3f radiance;
        float pdf = 0.0f;
        Alias column;
    };
    // Filled once; huge pages make the fresh array cheap to fault in.
    std::vector<Texel, CHugePageAllocator<Texel>> m_texels;
    double m_total = 0.0;            // the weight of the whole map; 0 for a black map
    std::vector<Alias> m_rowAliases; // height slots
};

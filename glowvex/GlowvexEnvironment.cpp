/*
 * Turns a lat-long map into two levels of alias tables, one over the rows and one inside each row,
 * and draws directions in proportion to brightness and solid angle. The constructor fills the
 * texels and tables in two parallel passes with a serial sum between them; the other methods are
 * const and read only what it left. Drawing goes from two numbers through the row table and a
 * column slot to a pixel, while lookups go from a direction straight to its pixel. Both ways end
 * in one density conversion.
 */
#include "GlowvexEnvironment.h"

#include "core/CWorkerPool.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Draws and lookups whose memory is asked for together.
constexpr int kBatch = 64;

float luminance(const Imath::V3f& c)
{
    return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z;
}

} // namespace

// The scaled weights are written by index, so they need their full size; the two lists are pushed
// to and only need room. A cell sits on one list at a time, so neither outgrows count.
GlowvexEnvironment::AliasScratch::AliasScratch(int count)
    : scaled(static_cast<size_t>(count))
{
    light.reserve(static_cast<size_t>(count));
    heavy.reserve(static_cast<size_t>(count));
}

template <typename SlotAt>
void GlowvexEnvironment::fillAliases(const double* weights, int count, double sum,
                                     AliasScratch& scratch, SlotAt slotAt)
{
    // Each cell keeps its own share of its slot up to the threshold and lends the rest of the
    // slot to a heavier cell, until every slot is full.
    std::vector<double>& scaled = scratch.scaled;
    std::vector<int>& light = scratch.light;
    std::vector<int>& heavy = scratch.heavy;
    light.clear();
    heavy.clear();
    for (int i = 0; i < count; ++i) {
        // Scaled so that an average cell weighs 1, one full slot. Weights 1 and 3 become 0.5 and
        // 1.5: slot 0 gets threshold 0.5 and alias 1, cell 1 falls to 1.0 and fills its own slot,
        // so it is drawn with probability 0.5 / 2 + 1 / 2 = 0.75.
        scaled[i] = weights[i] * count / sum;
        (scaled[i] < 1.0 ? light : heavy).push_back(i);
    }
    // Each turn settles one slot for good, the lender's, so the loop ends after at most count
    // turns. A borrower that drops below 1 becomes a lender itself.
    while (!light.empty() && !heavy.empty()) {
        const int lender = light.back();
        light.pop_back();
        const int borrower = heavy.back();
        slotAt(lender) = {static_cast<float>(scaled[lender]), borrower};
        scaled[borrower] -= 1.0 - scaled[lender];
        if (scaled[borrower] < 1.0) {
            heavy.pop_back();
            light.push_back(borrower);
        }
    }
    // What is left holds whole slots but for rounding.
    for (const int i : heavy)
        slotAt(i) = {1.0f, i};
    for (const int i : light)
        slotAt(i) = {1.0f, i};
}

int GlowvexEnvironment::slotOf(int count, double x, double& within)
{
    // The comparison also turns a NaN into 0. With 4 slots, 0.6 scales to 2.4, slot 2 at 0.4; an x
    // of 1 would give slot 4, so the index is held to the last slot.
    const double scaled = (x > 0.0 ? std::min(x, 1.0) : 0.0) * count;
    const int i = std::min(static_cast<int>(scaled), count - 1);
    within = std::min(scaled - i, 1.0);
    return i;
}

int GlowvexEnvironment::pick(const Alias& slot, int i, double within, double& remainder)
{
    // A threshold of 0 never gets in here, so the division is sound; a threshold of 1 always does,
    // which keeps the one below from dividing by zero. With threshold 0.25, 0.1 keeps the cell
    // with remainder 0.4, and 0.7 draws the alias with remainder 0.6.
    if (within < slot.threshold || slot.threshold >= 1.0f) {
        remainder = std::min(within / slot.threshold, 1.0);
        return i;
    }
    remainder = (within - slot.threshold) / (1.0 - slot.threshold);
    return slot.alias;
}

GlowvexEnvironment::GlowvexEnvironment(const float* pixels, int width, int height)
    : GlowvexEnvironment(pixels, width, height, CWorkerPool::Shared())
{
}

GlowvexEnvironment::GlowvexEnvironment(const float* pixels, int width, int height,
                                       CWorkerPool& pool)
    : m_width(width), m_height(height),
      m_texels(static_cast<size_t>(width) * static_cast<size_t>(height)),
      m_rowAliases(static_cast<size_t>(height))
{
    // Rows are built in bands of about kBandPixels; every sum runs in the order of one pass
    // over the map, so the tables do not depend on the threads.
    constexpr int kBandPixels = 1 << 15;
    // A map 1024 wide gets bands of 32 rows; one wider than 32768 still gets one row per band.
    const int bandRows = std::max(1, kBandPixels / std::max(width, 1));
    const size_t bands = static_cast<size_t>((height + bandRows - 1) / bandRows);
    const auto rowsOf = [&](size_t band, int& first, int& end) {
        first = static_cast<int>(band) * bandRows;
        end = std::min(height, first + bandRows);
    };

    // A pixel's weight: its luminance times the solid angle of its row.
    std::vector<double> sinPhi(static_cast<size_t>(height));
    // A row belongs to one band, so the threads write separate elements and need no lock.
    std::vector<double> rowWeight(static_cast<size_t>(height), 0.0);
    auto readBand = [&](size_t band) {
        int first = 0, end = 0;
        rowsOf(band, first, end);
        for (int row = first; row < end; ++row) {
            // The sine is taken at the row's centre: with 4 rows it is about 0.38, 0.92, 0.92,
            // 0.38, so the rows near the poles count for less.
            sinPhi[row] = std::sin(kPi * (row + 0.5) / height);
            const size_t rowStart = static_cast<size_t>(row) * width;
            for (int column = 0; column < width; ++column) {
                const float* p = pixels + (rowStart + column) * 4;
                Imath::V3f c(p[0], p[1], p[2]);
                for (int k = 0; k < 3; ++k) {
                    // One NaN or infinity left in would spoil the total and make the whole map
                    // count as black.
                    if (!std::isfinite(c[k]) || c[k] < 0.0f)
                        c[k] = 0.0f;
                }
                m_texels[rowStart + column].radiance = c;
                rowWeight[row] += luminance(c) * sinPhi[row];
            }
        }
    };
    pool.Run(bands, readBand);
    for (int row = 0; row < height; ++row)
        m_total += rowWeight[row];
    // Written so that a NaN total fails too. The radiances are already stored and lookups still
    // work, but the pixel probabilities stay 0.
    if (!(m_total > 0.0) || !std::isfinite(m_total)) {
        m_total = 0.0;
        return;
    }
    AliasScratch rowScratch(height);
    fillAliases(rowWeight.data(), height, m_total, rowScratch,
                [this](int i) -> Alias& { return m_rowAliases[i]; });
    auto tableBand = [&](size_t band) {
        int first = 0, end = 0;
        rowsOf(band, first, end);
        AliasScratch scratch(width);
        std::vector<double> weights(static_cast<size_t>(width));
        for (int row = first; row < end; ++row) {
            // A black row keeps probability 0 and its default slots; filling its table would
            // divide by its zero weight.
            if (!(rowWeight[row] > 0.0))
                continue;
            Texel* texels = &m_texels[static_cast<size_t>(row) * width];
            for (int column = 0; column < width; ++column) {
                weights[column] = luminance(texels[column].radiance) * sinPhi[row];
                // The chance of the row times the chance of the column within it: the row's weight
                // cancels out, leaving the pixel's weight over the total.
                texels[column].pdf = static_cast<float>(weights[column] / m_total);
            }
            fillAliases(weights.data(), width, rowWeight[row], scratch,
                        [texels](int i) -> Alias& { return texels[i].column; });
        }
    };
    pool.Run(bands, tableBand);
}

void GlowvexEnvironment::pixelOf(const Imath::V3f& direction, int& column, int& row) const
{
    // The canvas mapping (u = azimuth of (x, -y) / 2 pi, v = polar angle / pi), without the
    // branches of the general conversion: this runs once per sample.
    const float length = direction.length();
    if (!(length > 0.0f)) {
        column = row = 0;
        return;
    }
    // On a map 10 wide and 5 high, (0, 1, 0) has azimuth -pi/2, which wraps to 3 pi/2: u = 0.75
    // gives column 7, and v = 0.5 gives row 2.
    float azimuth = std::atan2(-direction.y, direction.x);
    if (azimuth < 0.0f)
        azimuth += static_cast<float>(2.0 * kPi);
    const float u = azimuth / static_cast<float>(2.0 * kPi);
    const float v = std::acos(std::clamp(direction.z / length, -1.0f, 1.0f)) /
                    static_cast<float>(kPi);
    // Rounding can bring u or v to exactly 1, one past the last pixel.
    column = std::clamp(static_cast<int>(u * m_width), 0, m_width - 1);
    row = std::clamp(static_cast<int>(v * m_height), 0, m_height - 1);
}

size_t GlowvexEnvironment::pixelAt(const Imath::V3f& direction) const
{
    int column = 0;
    int row = 0;
    pixelOf(direction, column, row);
    return static_cast<size_t>(row) * m_width + column;
}

Imath::V3f GlowvexEnvironment::radiance(const Imath::V3f& direction) const
{
    return m_texels[pixelAt(direction)].radiance;
}

void GlowvexEnvironment::radiance(int count, const Imath::V3f* directions,
                                  Imath::V3f* radiances, float* pdfs) const
{
    size_t pixels[kBatch];
    for (int first = 0; first < count; first += kBatch) {
        const int n = std::min(kBatch, count - first);
        for (int i = 0; i < n; ++i) {
            pixels[i] = pixelAt(directions[first + i]);
            __builtin_prefetch(&m_texels[pixels[i]]);
        }
        for (int i = 0; i < n; ++i)
            radiances[first + i] = m_texels[pixels[i]].radiance;
        if (!pdfs)
            continue;
        for (int i = 0; i < n; ++i) {
            const Imath::V3f& d = directions[first + i];
            const float length = d.length();
            const double z = length > 0.0f ? d.z / length : 1.0;
            pdfs[first + i] = solidAnglePdf(m_texels[pixels[i]].pdf,
                                            std::sqrt(std::max(0.0, 1.0 - z * z)));
        }
    }
}

float GlowvexEnvironment::solidAnglePdf(double pixelPdf, double sinPhi) const
{
    if (sinPhi <= 1e-8)
        return 0.0f;
    // A pixel fills 1 / (width * height) of the u, v square, and a step du dv there spans 2 pi^2
    // sinPhi of solid angle.
    return static_cast<float>(pixelPdf * m_width * m_height / (2.0 * kPi * kPi * sinPhi));
}

bool GlowvexEnvironment::sample(float u1, float u2, Imath::V3f& direction, float& pdf) const
{
    Imath::V3f radiance;
    return sample(u1, u2, direction, pdf, radiance);
}

bool GlowvexEnvironment::sample(float u1, float u2, Imath::V3f& direction, float& pdf,
                                Imath::V3f& radiance) const
{
    bool drawn = false;
    sample(1, &u1, &u2, &direction, &pdf, &radiance, &drawn);
    return drawn;
}

void GlowvexEnvironment::sample(int count, const float* u1, const float* u2,
                                Imath::V3f* directions, float* pdfs, Imath::V3f* radiances,
                                bool* drawn) const
{
    if (m_total <= 0.0) {
        // A negative count is taken as 0, so the range cannot run backwards.
        std::fill(drawn, drawn + std::max(0, count), false);
        return;
    }
    // Each draw reads its row's table, then the slot of its column, then the pixel that slot
    // draws; the draws of a batch take each step together. The remainders of the two numbers
    // place the direction inside the pixel.
    struct Draw
    {
        const Texel* row;
        int rowIndex;
        int column;
        double fv;
        double fu;
    };
    Draw draws[kBatch];
    for (int first = 0; first < count; first += kBatch) {
        const int n = std::min(kBatch, count - first);
        for (int i = 0; i < n; ++i) {
            Draw& d = draws[i];
            double within = 0.0;
            const int slot = slotOf(m_height, u1[first + i], within);
            d.rowIndex = pick(m_rowAliases[slot], slot, within, d.fv);
            d.row = &m_texels[static_cast<size_t>(d.rowIndex) * m_width];
            // Until the next loop reads the slot, column holds a slot index and fu the place
            // inside that slot.
            d.column = slotOf(m_width, u2[first + i], d.fu);
            __builtin_prefetch(&d.row[d.column]);
        }
        for (int i = 0; i < n; ++i) {
            Draw& d = draws[i];
            // The place inside the slot is passed by value, so fu can safely be both input and
            // output.
            d.column = pick(d.row[d.column].column, d.column, d.fu, d.fu);
            __builtin_prefetch(&d.row[d.column]);
        }
        for (int i = 0; i < n; ++i) {
            const Draw& d = draws[i];
            const double u = (d.column + d.fu) / m_width;
            const double v = (d.rowIndex + d.fv) / m_height;
            const double theta = 2.0 * kPi * u;
            const double phi = kPi * v;
            const double sinPhi = std::sin(phi);
            bool& ok = drawn[first + i];
            ok = sinPhi > 1e-8;
            if (!ok)
                continue;
            // The minus on y matches the one in pixelOf, so looking the direction up leads back to
            // the drawn pixel, but for rounding.
            directions[first + i] = Imath::V3f(static_cast<float>(std::cos(theta) * sinPhi),
                                               static_cast<float>(-std::sin(theta) * sinPhi),
                                               static_cast<float>(std::cos(phi)));
            const float pdf = solidAnglePdf(d.row[d.column].pdf, sinPhi);
            pdfs[first + i] = pdf;
            radiances[first + i] = d.row[d.column].radiance;
            // A draw that counts has a density above 0, so a caller can divide by it.
            ok = pdf > 0.0f;
        }
    }
}

float GlowvexEnvironment::pdf(const Imath::V3f& direction) const
{
    // The sine comes from z alone, which holds only for a unit vector.
    const Imath::V3f n = direction.normalized();
    const double sinPhi = std::sqrt(std::max(0.0, 1.0 - static_cast<double>(n.z) * n.z));
    if (sinPhi <= 1e-8)
        return 0.0f;
    int column = 0;
    int row = 0;
    pixelOf(n, column, row);
    return solidAnglePdf(m_texels[static_cast<size_t>(row) * m_width + column].pdf, sinPhi);
}

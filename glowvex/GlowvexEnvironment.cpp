#include "GlowvexEnvironment.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

float luminance(const Imath::V3f& c)
{
    return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z;
}

} // namespace

void GlowvexEnvironment::fillGuide(const double* cdf, int count, int* guide)
{
    for (int b = 0; b <= kGuideBuckets; ++b)
        guide[b] = static_cast<int>(
            std::upper_bound(cdf, cdf + count + 1, static_cast<double>(b) / kGuideBuckets) - cdf);
}

int GlowvexEnvironment::findCell(const double* cdf, const int* guide, int count, double x)
{
    // The first entry above x lies between the guide entries of x's bucket.
    const double* first = cdf;
    const double* last = cdf + count + 1;
    if (x >= 0.0 && x < 1.0) {
        int b = std::min(static_cast<int>(x * kGuideBuckets), kGuideBuckets - 1);
        if (x < static_cast<double>(b) / kGuideBuckets)
            --b;
        else if (x >= static_cast<double>(b + 1) / kGuideBuckets)
            ++b;
        first = cdf + guide[b];
        last = cdf + guide[b + 1];
    }
    const int i = static_cast<int>(std::upper_bound(first, last, x) - cdf) - 1;
    return std::clamp(i, 0, count - 1);
}

GlowvexEnvironment::GlowvexEnvironment(const float* pixels, int width, int height)
    : m_width(width), m_height(height),
      m_pixels(static_cast<size_t>(width) * static_cast<size_t>(height)),
      m_rowCdf(static_cast<size_t>(height) + 1, 0.0),
      m_columnCdf(static_cast<size_t>(height) * (static_cast<size_t>(width) + 1), 0.0),
      m_pixelPdf(m_pixels.size(), 0.0f),
      m_rowGuide(kGuideBuckets + 1, 0),
      m_columnGuide(static_cast<size_t>(height) * (kGuideBuckets + 1), 0)
{
    std::vector<double> rowWeight(static_cast<size_t>(height), 0.0);
    for (int row = 0; row < height; ++row) {
        const double sinPhi = std::sin(kPi * (row + 0.5) / height);
        double* cdf = &m_columnCdf[static_cast<size_t>(row) * (width + 1)];
        double sum = 0.0;
        for (int column = 0; column < width; ++column) {
            const size_t i = static_cast<size_t>(row) * width + column;
            const float* p = pixels + i * 4;
            Imath::V3f c(p[0], p[1], p[2]);
            for (int k = 0; k < 3; ++k) {
                if (!std::isfinite(c[k]) || c[k] < 0.0f)
                    c[k] = 0.0f;
            }
            m_pixels[i] = c;
            cdf[column] = sum;
            sum += luminance(c) * sinPhi;
        }
        cdf[width] = sum;
        rowWeight[row] = sum;
    }
    double total = 0.0;
    for (int row = 0; row < height; ++row) {
        m_rowCdf[row] = total;
        total += rowWeight[row];
    }
    m_rowCdf[height] = total;
    if (total <= 0.0)
        return;
    for (int row = 0; row < height; ++row) {
        double* cdf = &m_columnCdf[static_cast<size_t>(row) * (width + 1)];
        const double rowSum = cdf[width];
        for (int column = 0; column < width; ++column) {
            const double w = cdf[column + 1] - cdf[column];
            m_pixelPdf[static_cast<size_t>(row) * width + column] = static_cast<float>(w / total);
        }
        for (int column = 0; column <= width; ++column)
            cdf[column] = rowSum > 0.0 ? cdf[column] / rowSum : 0.0;
        m_rowCdf[row] /= total;
    }
    m_rowCdf[height] = 1.0;
    fillGuide(m_rowCdf.data(), height, m_rowGuide.data());
    for (int row = 0; row < height; ++row)
        fillGuide(&m_columnCdf[static_cast<size_t>(row) * (width + 1)], width,
                  &m_columnGuide[static_cast<size_t>(row) * (kGuideBuckets + 1)]);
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
    float azimuth = std::atan2(-direction.y, direction.x);
    if (azimuth < 0.0f)
        azimuth += static_cast<float>(2.0 * kPi);
    const float u = azimuth / static_cast<float>(2.0 * kPi);
    const float v = std::acos(std::clamp(direction.z / length, -1.0f, 1.0f)) /
                    static_cast<float>(kPi);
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
    return m_pixels[pixelAt(direction)];
}

bool GlowvexEnvironment::sample(float u1, float u2, Imath::V3f& direction, float& pdf) const
{
    Imath::V3f radiance;
    return sample(u1, u2, direction, pdf, radiance);
}

bool GlowvexEnvironment::sample(float u1, float u2, Imath::V3f& direction, float& pdf,
                                Imath::V3f& radiance) const
{
    if (m_rowCdf[m_height] <= 0.0)
        return false;
    const int row = findCell(m_rowCdf.data(), m_rowGuide.data(), m_height, u1);
    const double rowLow = m_rowCdf[row];
    const double rowSpan = m_rowCdf[row + 1] - rowLow;
    if (rowSpan <= 0.0)
        return false;
    const double* cdf = &m_columnCdf[static_cast<size_t>(row) * (m_width + 1)];
    const int column =
        findCell(cdf, &m_columnGuide[static_cast<size_t>(row) * (kGuideBuckets + 1)], m_width, u2);
    const double columnSpan = cdf[column + 1] - cdf[column];
    if (columnSpan <= 0.0)
        return false;
    // Reuse the remainders of the two numbers for the position inside the pixel.
    const double fu = std::clamp((u2 - cdf[column]) / columnSpan, 0.0, 1.0);
    const double fv = std::clamp((u1 - rowLow) / rowSpan, 0.0, 1.0);
    const double u = (column + fu) / m_width;
    const double v = (row + fv) / m_height;
    const double theta = 2.0 * kPi * u;
    const double phi = kPi * v;
    const double sinPhi = std::sin(phi);
    if (sinPhi <= 1e-8)
        return false;
    direction = Imath::V3f(static_cast<float>(std::cos(theta) * sinPhi),
                           static_cast<float>(-std::sin(theta) * sinPhi),
                           static_cast<float>(std::cos(phi)));
    const size_t pixel = static_cast<size_t>(row) * m_width + column;
    const double p = m_pixelPdf[pixel];
    pdf = static_cast<float>(p * m_width * m_height / (2.0 * kPi * kPi * sinPhi));
    radiance = m_pixels[pixel];
    return pdf > 0.0f;
}

float GlowvexEnvironment::pdf(const Imath::V3f& direction) const
{
    const Imath::V3f n = direction.normalized();
    const double sinPhi = std::sqrt(std::max(0.0, 1.0 - static_cast<double>(n.z) * n.z));
    if (sinPhi <= 1e-8)
        return 0.0f;
    int column = 0;
    int row = 0;
    pixelOf(n, column, row);
    const double p = m_pixelPdf[static_cast<size_t>(row) * m_width + column];
    return static_cast<float>(p * m_width * m_height / (2.0 * kPi * kPi * sinPhi));
}

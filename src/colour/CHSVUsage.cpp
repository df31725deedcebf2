/*
 * Maps a hue and saturation to a bin of a square histogram and tells how full that bin is compared
 * with the fullest one. Replace installs both planes together or empties the record.
 * CoverageFraction then goes through Bin and Index to a place in the coverage plane, which is
 * stored row after row.
 */
#include "colour/CHSVUsage.h"

#include <cstddef>
#include <utility>

namespace {

constexpr int scLast = CHSVUsage::scSide - 1;

// (int)(value x 179) limited to 0..179, without converting a float the int cannot hold.
int BinCoordinate(float value)
{
    const float scaled = value * static_cast<float>(scLast);
    // Negated so that NaN, which fails every comparison, also ends at 0 and never reaches the
    // cast.
    if (!(scaled >= 0.0f))
        return 0;
    if (scaled >= static_cast<float>(scLast))
        return scLast;
    // Truncates: 0.5 gives 89.5 and so bin 89, while bin 179 needs a value of 1 or more.
    return static_cast<int>(scaled);
}

int Limit(int value)
{
    return value < 0 ? 0 : value > scLast ? scLast : value;
}

} // namespace

CHSVUsage::CHSVUsage()
    : m_nSide(0)
    , m_fScale(static_cast<float>(scLast))
    , m_nLastIndex(scLast)
    , m_fHighestCoverage(0.0f)
{
}

CHSVUsage::~CHSVUsage() = default;

void CHSVUsage::Replace(std::vector<float> coverage, std::vector<float> brightest,
                        float highestCoverage)
{
    const size_t size = static_cast<size_t>(scSide) * scSide;
    // Each plane needs 180 x 180 = 32400 floats; one wrong size drops both.
    if (coverage.size() != size || brightest.size() != size) {
        m_vecCoverage.clear();
        m_vecBrightest.clear();
        m_fHighestCoverage = 0.0f;
        m_nSide = 0;
        return;
    }
    m_vecCoverage = std::move(coverage);
    m_vecBrightest = std::move(brightest);
    m_fHighestCoverage = highestCoverage;
    m_nSide = scSide;
    m_fScale = static_cast<float>(scLast);
    m_nLastIndex = scLast;
}

void CHSVUsage::Bin(float hue, float saturation, int& column, int& row)
{
    column = BinCoordinate(hue);
    row = scLast - BinCoordinate(saturation);
}

int CHSVUsage::Index(int column, int row)
{
    return Limit(row) * scSide + Limit(column);
}

float CHSVUsage::CoverageFraction(float hue, float saturation) const
{
    // Keeps an empty plane from being indexed and a zero from being the divisor.
    if (m_nSide != scSide || m_fHighestCoverage == 0.0f)
        return 0.0f;
    int column = 0, row = 0;
    Bin(hue, saturation, column, row);
    return m_vecCoverage[static_cast<size_t>(Index(column, row))] / m_fHighestCoverage;
}

#pragma once

#include <vector>

// How an image uses hue and saturation: a 180 x 180 histogram with one bin per (hue, saturation)
// pair. Row 0 holds saturation 1, row 179 saturation 0; the column is the hue. Each bin keeps the
// weighted count of the pixels that fell in it (coverage) and the highest HSV value among them.
class CHSVUsage
{
public:
    static constexpr int scSide = 180;

    CHSVUsage();
    virtual ~CHSVUsage();
    CHSVUsage(const CHSVUsage&) = default;
    CHSVUsage& operator=(const CHSVUsage&) = default;

    // Takes over the two planes of scSide x scSide floats; anything else empties the record.
    void Replace(std::vector<float> coverage, std::vector<float> brightest, float highestCoverage);

    // The bin of a hue and saturation (0..1); values outside, and NaN, fall in the nearest bin.
    static void Bin(float hue, float saturation, int& column, int& row);
    // Index of a bin in the planes; column and row are limited to the planes.
    static int Index(int column, int row);

    // 0 before the first analysis, scSide after.
    int GetSide() const { return m_nSide; }
    float GetHighestCoverage() const { return m_fHighestCoverage; }
    // Row after row; empty before the first analysis.
    const std::vector<float>& GetCoverage() const { return m_vecCoverage; }
    const std::vector<float>& GetBrightest() const { return m_vecBrightest; }
    // Coverage of the bin over the highest coverage; 0 when that is 0 or before any analysis.
    float CoverageFraction(float hue, float saturation) const;

    int m_nSide;
    // Multiplier from a hue or saturation of 0..1 to a bin coordinate.
    float m_fScale;
    int m_nLastIndex;

private:
    std::vector<float> m_vecCoverage;
    std::vector<float> m_vecBrightest;
    float m_fHighestCoverage;
};

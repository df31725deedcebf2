#pragma once

// How many row bands an image of a given height is split into for parallel work: the ideal
// thread count, less 2 when it is 4 or more, reduced so that every band has at least 20 rows
// (a single band below 40 rows). Band i covers rows i x rows per band up to (i + 1) x rows per
// band; the last band also takes the remainder.
struct CRowBandLayout
{
    int m_nBandCount;
    int m_nRowsPerBand;
    int m_nRemainder;

    // First row of band i and one past its last row.
    int FirstRow(int band) const { return band * m_nRowsPerBand; }
    int EndRow(int band) const
    {
        return (band + 1) * m_nRowsPerBand + (band + 1 == m_nBandCount ? m_nRemainder : 0);
    }
};

class CRowBandRule
{
public:
    // With the machine's ideal thread count, or the one set by SetIdealThreadCount.
    static CRowBandLayout ForHeight(unsigned height);
    static CRowBandLayout ForHeight(unsigned height, int idealThreadCount);

    // Replaces QThread::idealThreadCount() for every later layout; 0 or less restores it.
    static void SetIdealThreadCount(int count);
    static int IdealThreadCount();
};

/*
 * Checks how CRowBandRule splits an image's rows into bands by height and thread count. A table of
 * cases goes through ForHeight, and each layout is compared with the expected numbers and then
 * walked band by band to show that no row is missed or covered twice. A second test changes the
 * shared thread count, which ForHeight uses when it is given none, and restores it.
 */
#include "render/CRowBandRule.h"

#include <QThread>
#include <gtest/gtest.h>

#include <ostream>

namespace {

struct BandCase
{
    int m_nThreads;
    unsigned m_nHeight;
    int m_nBands;
    int m_nRows;
    int m_nRemainder;
};

std::ostream& operator<<(std::ostream& out, const BandCase& c)
{
    return out << c.m_nThreads << " threads, " << c.m_nHeight << " rows";
}

class RowBandRuleTest : public testing::TestWithParam<BandCase>
{
};

TEST_P(RowBandRuleTest, SplitsRowsByTheRule)
{
    const BandCase& c = GetParam();
    const CRowBandLayout layout = CRowBandRule::ForHeight(c.m_nHeight, c.m_nThreads);
    EXPECT_EQ(layout.m_nBandCount, c.m_nBands);
    EXPECT_EQ(layout.m_nRowsPerBand, c.m_nRows);
    EXPECT_EQ(layout.m_nRemainder, c.m_nRemainder);
    // The bands tile the image exactly.
    EXPECT_EQ(layout.FirstRow(0), 0);
    for (int i = 1; i < layout.m_nBandCount; ++i)
        EXPECT_EQ(layout.FirstRow(i), layout.EndRow(i - 1));
    // This holds only if the remainder lands in some band: 1024 rows in 6 bands of 170 leave 4
    // over. A height of 0 still has one band, which ends at row 0.
    EXPECT_EQ(layout.EndRow(layout.m_nBandCount - 1), static_cast<int>(c.m_nHeight));
}

// Where a height is split, each band has at least 20 rows: with 16 threads, 39 rows stay in one
// band and 40 make two.
INSTANTIATE_TEST_SUITE_P(Heights, RowBandRuleTest,
                         testing::Values(BandCase{8, 1024, 6, 170, 4}, BandCase{8, 100, 5, 20, 0},
                                         BandCase{8, 64, 3, 21, 1}, BandCase{8, 30, 1, 30, 0},
                                         BandCase{8, 50, 2, 25, 0}, BandCase{8, 1000, 6, 166, 4},
                                         BandCase{2, 30, 1, 30, 0}, BandCase{2, 100, 2, 50, 0},
                                         BandCase{4, 1000, 2, 500, 0},
                                         BandCase{3, 1000, 3, 333, 1}, BandCase{1, 7, 1, 7, 0},
                                         BandCase{16, 39, 1, 39, 0}, BandCase{16, 40, 2, 20, 0},
                                         BandCase{8, 0, 1, 0, 0}));

TEST(RowBandRule, ThreadCountCanBeSetAndRestored)
{
    CRowBandRule::SetIdealThreadCount(8);
    EXPECT_EQ(CRowBandRule::ForHeight(1024).m_nBandCount, 6);
    CRowBandRule::SetIdealThreadCount(2);
    EXPECT_EQ(CRowBandRule::ForHeight(1024).m_nBandCount, 2);
    // Zero ends the override; without this call, later tests in the same process would still split
    // for 2 threads.
    CRowBandRule::SetIdealThreadCount(0);
    EXPECT_EQ(CRowBandRule::IdealThreadCount(), QThread::idealThreadCount());
}

} // namespace

#include "scene/CVisibilityMapping.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

// A mask as the canvas makes it: 2h x h bits in (2h x h + 32) / 32 words.
struct Mask
{
    explicit Mask(unsigned h)
        : height(h)
        , bitCount(2 * h * h)
        , words((bitCount + 32) / 32, 0u)
    {
    }

    std::set<std::pair<unsigned, unsigned>> SetPixels() const
    {
        std::set<std::pair<unsigned, unsigned>> pixels;
        for (unsigned i = 0; i < bitCount; ++i)
            if ((words[i / 32] >> (i % 32)) & 1u)
                pixels.insert({i % (2 * height), i / (2 * height)});
        return pixels;
    }

    unsigned height;
    unsigned bitCount;
    std::vector<uint32_t> words;
};

using Pixels = std::set<std::pair<unsigned, unsigned>>;

Pixels Block(unsigned x0, unsigned x1, unsigned y0, unsigned y1)
{
    Pixels p;
    for (unsigned y = y0; y <= y1; ++y)
        for (unsigned x = x0; x <= x1; ++x)
            p.insert({x, y});
    return p;
}

TEST(VisibilityMapping, TargetOfTheMasksSizeMarksItsOwnBlock)
{
    struct Case
    {
        int x, y;
        Pixels expected;
    } cases[] = {
        {0, 0, Block(0, 1, 0, 1)},
        {5, 3, Block(3, 6, 1, 4)},
        {15, 7, Block(13, 15, 5, 7)},
        {31, 2, Block(29, 31, 0, 3)}, // 32 columns: the block crosses no word it should not
    };
    for (const Case& c : cases) {
        Mask mask(8);
        CVisibilityMapping mapping(mask.bitCount, mask.height, 16, 8, 0, 0, 1, false);
        mapping.MarkBlock(mask.words.data(), c.x, c.y);
        // Column 31 does not exist on a 16-pixel-wide target: nothing past column 15.
        Pixels expected;
        for (const auto& p : c.expected)
            if (p.first < 16)
                expected.insert(p);
        EXPECT_EQ(mask.SetPixels(), expected) << c.x << "," << c.y;
    }
}

TEST(VisibilityMapping, BlockAcrossAWordBoundary)
{
    Mask mask(32); // 64 columns: column 31 and 32 lie in different words
    CVisibilityMapping mapping(mask.bitCount, mask.height, 64, 32, 0, 0, 1, false);
    mapping.MarkBlock(mask.words.data(), 33, 10);
    EXPECT_EQ(mask.SetPixels(), Block(31, 34, 8, 11));
}

TEST(VisibilityMapping, MirroredTargetMarksTheMirroredColumns)
{
    Mask mask(8);
    CVisibilityMapping mapping(mask.bitCount, mask.height, 16, 8, 0, 0, 1, true);
    mapping.MarkBlock(mask.words.data(), 5, 3);
    // Target column x shows map column 15 - x.
    EXPECT_EQ(mask.SetPixels(), Block(9, 12, 1, 4));
}

TEST(VisibilityMapping, LargerTargetsNeverWriteOutsideTheMask)
{
    // A target four times the mask's size: every bit written must lie inside, and the guard word
    // behind the mask must stay untouched.
    Mask mask(8);
    CVisibilityMapping mapping(mask.bitCount, mask.height, 64, 32, 0, 0, 1, false);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            mapping.MarkBlock(mask.words.data(), x, y);
    EXPECT_EQ(mask.SetPixels().size(), mask.bitCount);
    EXPECT_EQ(mask.words.back() & ~0u, 0u);

    // The bottom-right pixel of the large target falls on the mask's bottom-right pixel.
    Mask corner(8);
    mapping.MarkBlock(corner.words.data(), 63, 31);
    EXPECT_EQ(corner.SetPixels(), Block(15, 15, 7, 7));
}

TEST(VisibilityMapping, SmallerAndZoomedTargetsMarkWhereThePixelLiesOnTheMap)
{
    // A quarter-size target covers 4 x 4 mask pixels per target pixel.
    Mask small(16);
    CVisibilityMapping quarter(small.bitCount, small.height, 8, 4, 0, 0, 1, false);
    quarter.MarkBlock(small.words.data(), 0, 0);
    EXPECT_EQ(small.SetPixels(), Block(0, 7, 0, 7));

    // A canvas zoomed into the right half of the map's lower half, at the mask's size.
    Mask zoomed(8);
    CVisibilityMapping window(zoomed.bitCount, zoomed.height, 16, 8, 0.5f, 0.5f, 0.5f, false);
    window.MarkBlock(zoomed.words.data(), 4, 4);
    // Target columns 2 to 5 cover map columns 9 to 10 (half a column each), rows 2 to 5 map
    // rows 5 to 6.
    EXPECT_EQ(zoomed.SetPixels(), Block(9, 10, 5, 6));
}

TEST(VisibilityMapping, ProductionPixelsReadTheScaledBit)
{
    Mask mask(4); // 8 x 4
    CVisibilityMapping mapping(mask.bitCount, mask.height, 8, 4, 0, 0, 1, false);
    mapping.MarkBlock(mask.words.data(), 0, 0); // columns 0 and 1, rows 0 and 1
    // A production map of 32 x 16: four production pixels per mask pixel each way.
    EXPECT_TRUE(IsProductionPixelVisible(mask.words.data(), mask.bitCount, 4, 0, 0, 32, 16));
    EXPECT_TRUE(IsProductionPixelVisible(mask.words.data(), mask.bitCount, 4, 7, 7, 32, 16));
    EXPECT_FALSE(IsProductionPixelVisible(mask.words.data(), mask.bitCount, 4, 8, 0, 32, 16));
    EXPECT_FALSE(IsProductionPixelVisible(mask.words.data(), mask.bitCount, 4, 0, 8, 32, 16));
    // A mask whose bit count is no whole number of rows never reads past its bits.
    EXPECT_FALSE(IsProductionPixelVisible(mask.words.data(), 7, 4, 31, 15, 32, 16));
}

} // namespace

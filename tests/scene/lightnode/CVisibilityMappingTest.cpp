#include "scene/lightnode/CVisibilityMapping.h"

#include "scene/lightnode/CBitmaskBuffer.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

// A mask as the canvas makes it: 2h x h bits.
struct Mask
{
    explicit Mask(unsigned h)
        : buffer(2 * h * h, h)
    {
    }

    std::set<std::pair<unsigned, unsigned>> SetPixels() const
    {
        std::set<std::pair<unsigned, unsigned>> pixels;
        const unsigned columns = buffer.GetBitCount() / buffer.GetHeight();
        for (unsigned i = 0; i < buffer.GetBitCount(); ++i)
            if (buffer.IsBitSet(i))
                pixels.insert({i % columns, i / columns});
        return pixels;
    }

    CBitmaskBuffer buffer;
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
        CVisibilityMapping mapping(mask.buffer, 16, 8, 0, 0, 1, false);
        mapping.MarkBlock(mask.buffer, c.x, c.y);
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
    CVisibilityMapping mapping(mask.buffer, 64, 32, 0, 0, 1, false);
    mapping.MarkBlock(mask.buffer, 33, 10);
    EXPECT_EQ(mask.SetPixels(), Block(31, 34, 8, 11));
}

TEST(VisibilityMapping, MirroredTargetMarksTheMirroredColumns)
{
    Mask mask(8);
    CVisibilityMapping mapping(mask.buffer, 16, 8, 0, 0, 1, true);
    mapping.MarkBlock(mask.buffer, 5, 3);
    // Target column x shows map column 15 - x.
    EXPECT_EQ(mask.SetPixels(), Block(9, 12, 1, 4));
}

TEST(VisibilityMapping, LargerTargetsNeverWriteOutsideTheMask)
{
    // A target four times the mask's size covers the whole mask, and its corner pixels land on
    // the mask's corners.
    Mask mask(8);
    CVisibilityMapping mapping(mask.buffer, 64, 32, 0, 0, 1, false);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            mapping.MarkBlock(mask.buffer, x, y);
    EXPECT_EQ(mask.SetPixels().size(), mask.buffer.GetBitCount());

    // The bottom-right pixel of the large target falls on the mask's bottom-right pixel.
    Mask corner(8);
    mapping.MarkBlock(corner.buffer, 63, 31);
    EXPECT_EQ(corner.SetPixels(), Block(15, 15, 7, 7));
}

TEST(VisibilityMapping, SmallerAndZoomedTargetsMarkWhereThePixelLiesOnTheMap)
{
    // A quarter-size target covers 4 x 4 mask pixels per target pixel.
    Mask small(16);
    CVisibilityMapping quarter(small.buffer, 8, 4, 0, 0, 1, false);
    quarter.MarkBlock(small.buffer, 0, 0);
    EXPECT_EQ(small.SetPixels(), Block(0, 7, 0, 7));

    // A canvas zoomed into the right half of the map's lower half, at the mask's size.
    Mask zoomed(8);
    CVisibilityMapping window(zoomed.buffer, 16, 8, 0.5f, 0.5f, 0.5f, false);
    window.MarkBlock(zoomed.buffer, 4, 4);
    // Target columns 2 to 5 cover map columns 9 to 10 (half a column each), rows 2 to 5 map
    // rows 5 to 6.
    EXPECT_EQ(zoomed.SetPixels(), Block(9, 10, 5, 6));
}

TEST(VisibilityMapping, ProductionPixelsReadTheScaledBit)
{
    Mask mask(4); // 8 x 4
    CVisibilityMapping mapping(mask.buffer, 8, 4, 0, 0, 1, false);
    mapping.MarkBlock(mask.buffer, 0, 0); // columns 0 and 1, rows 0 and 1
    // A production map of 32 x 16: four production pixels per mask pixel each way.
    using V = CVisibilityMapping;
    EXPECT_TRUE(V::IsProductionPixelVisible(mask.buffer, 0, 0, 32, 16));
    EXPECT_TRUE(V::IsProductionPixelVisible(mask.buffer, 7, 7, 32, 16));
    EXPECT_FALSE(V::IsProductionPixelVisible(mask.buffer, 8, 0, 32, 16));
    EXPECT_FALSE(V::IsProductionPixelVisible(mask.buffer, 0, 8, 32, 16));
}

} // namespace

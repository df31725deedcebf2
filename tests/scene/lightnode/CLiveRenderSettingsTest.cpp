#include "scene/lightnode/CLiveRenderSettings.h"

#include "core/CCoordinateTransforms.h"

#include <gtest/gtest.h>

namespace {

Imath::V3f DirectionAt(float u, float v)
{
    Imath::V3f d;
    CCoordinateTransforms::GetWorldVectorFromCanvasUV(Imath::V2f(u, v), d);
    return d;
}

void ExpectNear(const Imath::V3f& a, const Imath::V3f& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

TEST(LiveRenderSettings, CachesTheDirectionOfEachPixelsTopLeftCorner)
{
    CLiveRenderSettings target(8, false);
    ASSERT_EQ(target.GetWidth(), 16);
    ASSERT_EQ(target.GetHeight(), 8);
    const Imath::V3f* cache = target.GetFrame()->m_pDirections->data();
    ExpectNear(cache[0], DirectionAt(0, 0), "origin");
    ExpectNear(cache[3 + 5 * 16], DirectionAt(3.0f / 16, 5.0f / 8), "inner pixel");
    ExpectNear(cache[15 + 7 * 16], DirectionAt(15.0f / 16, 7.0f / 8), "last pixel");
}

TEST(LiveRenderSettings, MirroredTargetsRunRightToLeft)
{
    CLiveRenderSettings target(8, true);
    EXPECT_TRUE(target.IsMirrored());
    const Imath::V3f* cache = target.GetFrame()->m_pDirections->data();
    ExpectNear(cache[3 + 5 * 16], DirectionAt(1.0f - 3.0f / 16, 5.0f / 8), "mirrored pixel");
}

TEST(LiveRenderSettings, ZoomWindowAndResize)
{
    CLiveRenderSettings target(8, false);
    target.Initialise(4, 0.25f, 0.5f, 0.5f, false);
    EXPECT_EQ(target.GetWidth(), 8);
    EXPECT_EQ(target.GetHeight(), 4);
    EXPECT_FLOAT_EQ(target.GetHorizontalOffset(), 0.25f);
    EXPECT_FLOAT_EQ(target.GetVerticalOffset(), 0.5f);
    EXPECT_FLOAT_EQ(target.GetScale(), 0.5f);
    const Imath::V3f* cache = target.GetFrame()->m_pDirections->data();
    ExpectNear(cache[0], DirectionAt(0.25f, 0.5f), "window origin");
    ExpectNear(cache[6 + 2 * 8], DirectionAt(0.25f + 0.5f * 6 / 8, 0.5f + 0.5f * 2 / 4),
               "window pixel");
}

// A job renders for the frame it took when it started: its pixels are taken only while that frame
// is the target's present one. Every new generation, a resize or discarded slices alike, brings
// a new frame, or no job started after it could ever be taken.
TEST(LiveRenderSettings, EveryGenerationHasItsOwnFrame)
{
    CLiveRenderSettings target(8, false);
    for (const bool discard : {true, false}) {
        const std::shared_ptr<const CCanvasFrame> before = target.GetFrame();
        ASSERT_EQ(before->m_nGeneration, target.GetGeneration());
        if (discard)
            target.DiscardNodeSlices();
        else
            target.UpdateRenderSize(4);
        EXPECT_NE(before->m_nGeneration, target.GetGeneration()) << "discard " << discard;
        EXPECT_EQ(target.GetFrame()->m_nGeneration, target.GetGeneration())
            << "discard " << discard;
        EXPECT_EQ(target.GetFrame()->m_pDirections->size(),
                  size_t(target.GetWidth()) * size_t(target.GetHeight()));
        // The same size and window: the directions are shared, not worked out again.
        EXPECT_EQ(target.GetFrame()->m_pDirections == before->m_pDirections, discard);
    }
}

} // namespace

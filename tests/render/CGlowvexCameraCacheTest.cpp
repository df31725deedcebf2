// The render view's camera list.
#include "GlowvexFakes.h"

#include <gtest/gtest.h>

namespace {

// Fills the list before each test with three scene cameras, so ids 0, 1 and 2 are Front, SideCam
// and TOP.
class GlowvexCameraCache : public testing::Test
{
protected:
    void SetUp() override
    {
        // The mixed case matters to the name lookups: "TOP" can tell an exact match from one that
        // ignores case.
        h.comms.m_vecCameraNames = {"Front", "SideCam", "TOP"};
        ASSERT_TRUE(cache().RefreshCameraCache());
    }
    CGlowvexCameraCache& cache() { return h.controller.AccessCameraCache(); }

    CControllerHarness h;
};

TEST_F(GlowvexCameraCache, FixedEntriesComeBeforeTheSceneCameras)
{
    // Two fixed entries plus three scene cameras. From index 2 on, the id is the index minus 2, so
    // index 4 gives id 2.
    EXPECT_EQ(cache().GetCameraCount(), 5);
    EXPECT_EQ(cache().GetCameraId(0), -1);
    EXPECT_EQ(cache().GetCameraId(1), -2);
    EXPECT_EQ(cache().GetCameraId(2), 0);
    EXPECT_EQ(cache().GetCameraId(4), 2);
    // An index outside the list gives -1, which is also FreeCam's id; the null name below does
    // tell them apart.
    EXPECT_EQ(cache().GetCameraId(5), -1);
    EXPECT_EQ(cache().GetCameraId(-1), -1);
    EXPECT_STREQ(cache().GetCameraName(0), "FreeCam");
    EXPECT_STREQ(cache().GetCameraName(1), "LightCam");
    EXPECT_STREQ(cache().GetCameraName(3), "SideCam");
    EXPECT_EQ(cache().GetCameraName(5), nullptr);
}

TEST_F(GlowvexCameraCache, NameLookups)
{
    const struct
    {
        const char* text;
        int ignoringCase;
        int exact;
        int guessed;
    } cases[] = {
        {"freecam", -1, -1, -1}, {"FreeCam", -1, -1, -1}, {"top", 2, -1, 2},
        {"TOP", 2, 2, 2},        {"cam", -1, -1, -1},     {"side", -1, -1, 1},
        {"Back", -1, -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cache().GetCameraId(QString(c.text)), c.ignoringCase) << c.text;
        // The argument type picks the overload: QString ignores case, const char* does not.
        EXPECT_EQ(cache().GetCameraId(c.text), c.exact) << c.text;
        // The guess finds "side" at the start of SideCam but not "cam" at its end.
        EXPECT_EQ(cache().GuessCameraId(QString(c.text)), c.guessed) << c.text;
    }
    EXPECT_EQ(cache().GetCameraId(static_cast<const char*>(nullptr)), -1);
}

TEST_F(GlowvexCameraCache, CurrentCameraChangesOnlyToAListedId)
{
    EXPECT_TRUE(cache().SetCurrentCamera(2));
    // 7 is not a listed id, so the call is refused and 2 stays current.
    EXPECT_FALSE(cache().SetCurrentCamera(7));
    EXPECT_EQ(cache().GetCurrentCamera(), 2);
    ASSERT_TRUE(cache().RefreshCameraCache());
    EXPECT_EQ(cache().GetCurrentCamera(), 2); // survives a refresh
    EXPECT_TRUE(cache().SetCurrentCamera(-2));
}

TEST_F(GlowvexCameraCache, FailedRefreshKeepsTheList)
{
    h.comms.m_bAnswer = false;
    EXPECT_FALSE(cache().RefreshCameraCache());
    EXPECT_EQ(cache().GetCameraCount(), 5);
}

} // namespace

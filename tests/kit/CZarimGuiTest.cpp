/*
 * Checks how a window position is packed into one unsigned setting, and when CZarimGui stores or
 * accepts it. WriteSettings packs a point under the window's name and ReadSettings unpacks it,
 * reporting success only for a position on a screen. A fake settings store lets the tests plant
 * values and count writes.
 */
#include "FakeSettings.h"
#include "kit/CDummySettings.h"
#include "kit/CZarimGui.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

namespace {

QRect PrimaryScreen()
{
    return QGuiApplication::primaryScreen()->geometry();
}

struct PackCase
{
    QPoint point;
    unsigned int packed;
    QPoint unpacked;
};

// Each coordinate gets 16 bits, x in the upper half: the low 12 hold the magnitude and the top 4
// are set when it is not positive. So -5 becomes 0xF005 and 0 becomes 0xF000. Magnitudes above
// 4095 lose their upper bits: 5000 is 0x1388, keeps 0x388 and comes back as 904.
TEST(CZarimGuiTest, PacksAndUnpacksPositions)
{
    const PackCase cases[] = {
        {{100, 200}, 0x006400C8u, {100, 200}},
        {{-5, 20}, 0xF0050014u, {-5, 20}},
        {{0, 50}, 0xF0000032u, {0, 50}},
        {{100, -3}, 0x0064F003u, {100, -3}},
        {{0, 0}, 0xF000F000u, {0, 0}},
        {{1, 1}, 0x00010001u, {1, 1}},
        {{4095, -4095}, 0x0FFFFFFFu, {4095, -4095}},
        {{5000, 10}, 0x0388000Au, {904, 10}},
        {{-5000, -5000}, 0xF388F388u, {-904, -904}},
    };
    for (const PackCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x() << "," << c.point.y());
        EXPECT_EQ(CZarimGui::PackPosition(c.point), c.packed);
        EXPECT_EQ(CZarimGui::UnpackPosition(c.packed), c.unpacked);
    }
}

// Packing sets all four flag bits, but unpacking accepts any of them: 0x1005 reads as -5 and
// 0x1014 as -20.
TEST(CZarimGuiTest, AnyBitOfTheFlagMarksNegative)
{
    EXPECT_EQ(CZarimGui::UnpackPosition(0x10050014u), QPoint(-5, 20));
    EXPECT_EQ(CZarimGui::UnpackPosition(0x00051014u), QPoint(5, -20));
}

TEST(CZarimGuiTest, WritesAndReadsBackAPositionOnScreen)
{
    FakeSettings settings;
    CZarimGui gui(settings, "Win");
    const QPoint inside = PrimaryScreen().topLeft() + QPoint(100, 200);
    gui.WriteSettings(inside);
    ASSERT_EQ(settings.m_unsigned.count("Win"), 1u);
    QPoint read;
    EXPECT_TRUE(gui.ReadSettings(read));
    EXPECT_EQ(read, inside);
}

TEST(CZarimGuiTest, EmptyNameNeitherReadsNorWrites)
{
    FakeSettings settings;
    // Plants a value under the empty name, so a lookup that skipped the name check would succeed
    // and overwrite (7, 7).
    settings.m_unsigned[""] = 0x00100010u;
    CZarimGui gui(settings, "");
    gui.WriteSettings(QPoint(50, 50));
    EXPECT_EQ(settings.m_nWrites, 0);
    QPoint read(7, 7);
    EXPECT_FALSE(gui.ReadSettings(read));
    EXPECT_EQ(read, QPoint(7, 7));
}

// The origin is treated as no position at all: the write is dropped and the earlier value
// survives.
TEST(CZarimGuiTest, OriginDoesNotOverwriteTheSavedPosition)
{
    FakeSettings settings;
    settings.m_unsigned["Win"] = 0x00100010u;
    CZarimGui gui(settings, "Win");
    gui.WriteSettings(QPoint(0, 0));
    EXPECT_EQ(settings.m_nWrites, 0);
    EXPECT_EQ(settings.m_unsigned["Win"], 0x00100010u);
}

TEST(CZarimGuiTest, ScreenEdgesCountAsOnScreen)
{
    FakeSettings settings;
    CZarimGui gui(settings, "Win");
    const QRect screen = PrimaryScreen();
    // QRect::bottomRight() is the last pixel inside the rectangle, so these corners must be
    // accepted. On an 800 x 600 screen at the origin it is (799, 599).
    for (const QPoint& corner : {screen.bottomRight(), QPoint(screen.right(), screen.top() + 1),
                                 QPoint(screen.left() + 1, screen.bottom())}) {
        SCOPED_TRACE(testing::Message() << corner.x() << "," << corner.y());
        settings.m_unsigned.clear();
        gui.WriteSettings(corner);
        QPoint read;
        EXPECT_TRUE(gui.ReadSettings(read));
        EXPECT_EQ(read, corner);
    }
}

TEST(CZarimGuiTest, PositionOnNoScreenIsIgnored)
{
    FakeSettings settings;
    const QRect screen = PrimaryScreen();
    const QPoint outside = screen.bottomRight() + QPoint(1, 1);
    settings.m_unsigned["Win"] = CZarimGui::PackPosition(outside);
    CZarimGui gui(settings, "Win");
    QPoint read;
    EXPECT_FALSE(gui.ReadSettings(read));
    // The point is filled in even though the read fails, so a caller must go by the return value
    // and not by the point.
    EXPECT_EQ(read, outside);

    settings.m_unsigned["Win"] = 0x00100010u;
    gui.WriteSettings(outside);
    EXPECT_EQ(settings.m_unsigned["Win"], 0x00100010u);
}

TEST(CZarimGuiTest, MissingSettingLeavesThePointAlone)
{
    FakeSettings settings;
    CZarimGui gui(settings, "Win");
    QPoint read(3, 4);
    EXPECT_FALSE(gui.ReadSettings(read));
    EXPECT_EQ(read, QPoint(3, 4));
}

TEST(CZarimGuiTest, DummySettingsStoreNothing)
{
    CZarimGui gui(scDummySettings, "Win");
    gui.WriteSettings(QPoint(100, 100));
    QPoint read(3, 4);
    EXPECT_FALSE(gui.ReadSettings(read));
    EXPECT_EQ(read, QPoint(3, 4));

    // Distinct starting values make any write to an output argument show up, one for each overload
    // of GetSetting.
    unsigned int u = 9;
    float f = 2.5f;
    std::string s = "x";
    char* block = nullptr;
    int size = 5;
    EXPECT_FALSE(scDummySettings.GetSetting("k", u));
    EXPECT_FALSE(scDummySettings.GetSetting("k", f));
    EXPECT_FALSE(scDummySettings.GetSetting("k", s));
    EXPECT_FALSE(scDummySettings.GetSetting("k", &block, size));
    EXPECT_EQ(u, 9u);
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(s, "x");
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(size, 5);
    EXPECT_FALSE(scDummySettings.SetSetting("k", 1u));
    EXPECT_FALSE(scDummySettings.RemoveAllSettings(true));
}

} // namespace

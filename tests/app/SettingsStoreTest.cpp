/*
 * Exercises the controller's settings store through its typed setters and getters, then through
 * the user layout calls built on the same keys. The fixture empties the store before and after
 * each test, so no test depends on another, but the steps inside a test build on the values set
 * earlier in it. Return values are checked together with the output arguments, because a failed
 * read may leave an output alone, zero it or null it depending on the case.
 */
#include "SettingsFixture.h"

#include <QSettings>

#include <cstring>

namespace {

TEST_F(SettingsTest, ValuesReadBackWithTheirTypes)
{
    EXPECT_TRUE(m_controller.SetSetting("Count", 42u));
    EXPECT_TRUE(m_controller.SetSetting("Scale", 0.25f));
    // The lone byte 0xE9 is not valid UTF-8, so this value comes back intact only if the store
    // keeps strings byte for byte.
    EXPECT_TRUE(m_controller.SetSetting("Name", std::string("Caf\xe9 / x")));
    // The zero in the middle shows that the length counts, not a terminator: a C string copy would
    // stop after the first of the 4 bytes.
    const char block[] = {'a', '\0', 'b', '\xff'};
    EXPECT_TRUE(m_controller.SetSetting("Block", block, 4));

    unsigned count = 0;
    float scale = 0.0f;
    std::string name;
    char* data = nullptr;
    int size = 0;
    EXPECT_TRUE(m_controller.GetSetting("Count", count));
    EXPECT_TRUE(m_controller.GetSetting("Scale", scale));
    EXPECT_TRUE(m_controller.GetSetting("Name", name));
    ASSERT_TRUE(m_controller.GetSetting("Block", &data, size));
    EXPECT_EQ(count, 42u);
    EXPECT_EQ(scale, 0.25f);
    EXPECT_EQ(name, "Caf\xe9 / x");
    ASSERT_EQ(size, 4);
    EXPECT_EQ(std::memcmp(data, block, 4), 0);
    // The block read was allocated for the caller, who must free it with delete[].
    delete[] data;

    // The values survive a new store object on the same native file.
    QSettings reopened;
    EXPECT_EQ(reopened.value("Count").toUInt(), 42u);
}

TEST_F(SettingsTest, MissingAndUnconvertibleValues)
{
    unsigned count = 7;
    float scale = 7.0f;
    std::string text = "kept";
    // A non-null start value, never dereferenced, makes it visible that a failed block read nulls
    // the pointer while the size stays 3.
    char* data = reinterpret_cast<char*>(&count);
    int size = 3;
    EXPECT_FALSE(m_controller.GetSetting("Absent", count));
    EXPECT_FALSE(m_controller.GetSetting("Absent", scale));
    EXPECT_FALSE(m_controller.GetSetting("Absent", text));
    EXPECT_FALSE(m_controller.GetSetting("Absent", &data, size));
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(scale, 7.0f);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 3);
    EXPECT_FALSE(m_controller.GetSetting("Absent", nullptr, size));

    // A key that exists but does not convert also returns false, yet it overwrites the output:
    // count goes from 7 to 0, whereas the absent key left it at 7.
    m_controller.SetSetting("Count", std::string("twelve"));
    EXPECT_FALSE(m_controller.GetSetting("Count", count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(m_controller.GetSetting("Count", scale));
    EXPECT_EQ(scale, 0.0f);

    // A null block or a negative size is refused and stores nothing, so the read that follows
    // fails too.
    EXPECT_FALSE(m_controller.SetSetting("Block", nullptr, 4));
    EXPECT_FALSE(m_controller.SetSetting("Block", "abc", -1));
    EXPECT_FALSE(m_controller.GetSetting("Block", &data, size));

    m_controller.RemoveSetting("Count");
    EXPECT_FALSE(m_controller.GetSetting("Count", text));
}

TEST_F(SettingsTest, RemoveAllKeepsUserKeysWhenAsked)
{
    EXPECT_FALSE(m_controller.RemoveAllSettings(true));

    m_controller.SetSetting("GlOnTop", 1u);
    m_controller.SetSetting("UserPreset2Name", std::string("Mine"));
    m_controller.SetSetting("UserDir", std::string("/u"));
    // Keys starting with "User" are kept and this one is not, so the prefix match is
    // case-sensitive.
    m_controller.SetSetting("user lower case", 1u);
    EXPECT_TRUE(m_controller.RemoveAllSettings(true));
    unsigned value = 0;
    std::string text;
    EXPECT_FALSE(m_controller.GetSetting("GlOnTop", value));
    EXPECT_FALSE(m_controller.GetSetting("user lower case", value));
    EXPECT_TRUE(m_controller.GetSetting("UserPreset2Name", text));
    EXPECT_TRUE(m_controller.GetSetting("UserDir", text));

    EXPECT_TRUE(m_controller.RemoveAllSettings(false));
    EXPECT_TRUE(QSettings().allKeys().isEmpty());
    // The result tells whether anything was removed, hence false on a store already empty.
    EXPECT_FALSE(m_controller.RemoveAllSettings(false));
}

TEST_F(SettingsTest, UserLayoutsNeedAllThreeKeys)
{
    std::string name = "x", geometry = "x", state = "x";
    EXPECT_EQ(m_controller.QueryUserPreset3(name, geometry, state), 1);
    EXPECT_EQ(name, "Preset 3");
    EXPECT_EQ(geometry, "");
    EXPECT_EQ(state, "");

    m_controller.SetSetting("UserPreset3Name", std::string("Half"));
    // With the geometry key absent the layout counts as unset: the result is 1 with the default
    // name, and the stored "Half" is not returned.
    m_controller.SetSetting("UserPreset3State", std::string("c3RhdGU="));
    EXPECT_EQ(m_controller.QueryUserPreset3(name, geometry, state), 1);
    EXPECT_EQ(name, "Preset 3");

    EXPECT_TRUE(m_controller.SaveUserPreset(IGlobalData::eSN_UserPreset3, "Mine", "Z2Vv", "c3Q="));
    EXPECT_EQ(m_controller.QueryUserPreset(IGlobalData::eSN_UserPreset3, name, geometry, state),
              2);
    EXPECT_EQ(name, "Mine");
    EXPECT_EQ(geometry, "Z2Vv");
    EXPECT_EQ(state, "c3Q=");
    std::string stored;
    EXPECT_TRUE(m_controller.GetSetting("UserPreset3Geometry", stored));
    EXPECT_EQ(stored, "Z2Vv");

    EXPECT_TRUE(m_controller.SaveUserPreset1("One", "g", "s"));
    EXPECT_EQ(m_controller.QueryUserPreset1(name, geometry, state), 2);
    EXPECT_EQ(name, "One");
    EXPECT_EQ(m_controller.QueryUserPreset4(name, geometry, state), 1);
    EXPECT_EQ(name, "Preset 4");

    name = "untouched";
    // A setting that is not a user layout gives 0 and leaves the outputs untouched, and saving to
    // one is refused.
    EXPECT_EQ(m_controller.QueryUserPreset(IGlobalData::eSN_OCIOConfig, name, geometry, state), 0);
    EXPECT_FALSE(m_controller.SaveUserPreset(IGlobalData::eSN_SmartDollyScale, "a", "b", "c"));
    EXPECT_EQ(name, "untouched");
    EXPECT_EQ(m_controller.QueryUserPreset("UserPreset1Name", name, "UserPreset1Geometry", geometry,
                                           "UserPreset1State", state),
              2);
    // Given explicit key names, a missing key yields 0 rather than the 1 that stands for defaults.
    EXPECT_EQ(m_controller.QueryUserPreset("UserPreset1Name", name, "NoSuchKey", geometry,
                                           "UserPreset1State", state),
              0);
}

} // namespace

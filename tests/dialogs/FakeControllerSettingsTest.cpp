/*
 * Checks the fake controller that stands in for the application in the dialog tests: values put
 * into its settings store come back with their types, and its application name is cut to fit a
 * caller's buffer.
 */
#include "FakeController.h"

#include <gtest/gtest.h>

#include <cstring>

// The dialogs' view of the fake: a settings store that keeps what it is given and the
// application name in both forms.
TEST(FakeControllerSettingsTest, SettingsRoundTripAndRemoval)
{
    CFakeController fake;
    IZarimSettings& settings = fake.GetSettingsInterface();
    EXPECT_TRUE(settings.SetSetting("TempFileRes", 1024u));
    EXPECT_TRUE(settings.SetSetting("SmartDollyScale", 0.5f));
    EXPECT_TRUE(settings.SetSetting("UserName", std::string("Ada")));
    unsigned resolution = 0;
    float scale = 0.0f;
    EXPECT_TRUE(settings.GetSetting("TempFileRes", resolution));
    EXPECT_TRUE(settings.GetSetting("SmartDollyScale", scale));
    EXPECT_EQ(resolution, 1024u);
    EXPECT_FLOAT_EQ(scale, 0.5f);
    // With true as argument the numeric settings go, while UserName has to survive.
    settings.RemoveAllSettings(true);
    std::string text;
    EXPECT_FALSE(settings.GetSetting("TempFileRes", resolution));
    EXPECT_TRUE(settings.GetSetting("UserName", text));
    EXPECT_EQ(text, "Ada");
}

TEST(FakeControllerSettingsTest, ApplicationNameFitsItsBuffer)
{
    CFakeController fake;
    IGlobalData& data = fake;
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_TRUE(data.GetApplicationName(buffer, 4));
    // Four bytes hold three characters and the terminator, so the name is cut to "Lum" and the
    // call still succeeds. Only a null buffer or a size of 0 fails.
    EXPECT_STREQ(buffer, "Lum");
    EXPECT_FALSE(data.GetApplicationName(nullptr, 4));
    EXPECT_FALSE(data.GetApplicationName(buffer, 0));
    std::string name;
    EXPECT_TRUE(data.GetApplicationName(name));
    EXPECT_EQ(name, "Lumerin 5.4");
}

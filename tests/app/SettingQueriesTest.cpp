/*
 * Runs a settings controller through its query methods and checks two results per call: the value
 * written to the out parameter and a number telling where it came from. As the cases show, 4 means
 * an environment variable, 2 a stored setting, 1 the built-in default and 3 that nothing is set.
 * Tests move a setting between these sources with setenv, SetSetting and RemoveSetting, then query
 * again, so the order of steps inside a test matters. Folder, number, colour configuration and log
 * checks come first; the last test repeats several of them through the generic attribute calls.
 */
#include "../kit/LogCapture.h"
#include "SettingsFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

#include <cstdio>
#include <limits>
#include <ostream>

namespace {

// False both for a missing path and for one that exists but is no folder, so the tests can use it
// to show that a query did or did not create something.
bool IsFolder(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).isDir();
}

// Qt returns the folder without a closing slash, so one is added to let callers append relative
// paths directly. It needs a live QCoreApplication.
std::string ApplicationFolder()
{
    return QCoreApplication::applicationDirPath().toStdString() + "/";
}

TEST_F(SettingsTest, UserFolderFromEnvironmentStoredAndDefault)
{
    // No closing slash here: the query adds one to a stored folder and also creates the folder.
    const std::string folder = DataFolder() + "mine";
    m_controller.SetSetting("UserDir", folder);
    std::string path;
    EXPECT_EQ(m_controller.QueryUserDirectory(path), 2);
    EXPECT_EQ(path, folder + "/");
    EXPECT_TRUE(IsFolder(path));

    // The slash is added without looking at what is already there, so a stored "mine/" comes back
    // as "mine//".
    m_controller.SetSetting("UserDir", folder + "/");
    EXPECT_EQ(m_controller.QueryUserDirectory(path), 2);
    EXPECT_EQ(path, folder + "//");

    // The stored folder is still set, so answer 4 shows that the environment outranks it. The
    // variable's text is returned as it is, with no slash added, yet the folder is still created.
    setenv("ZARIM_USER_DIR", (DataFolder() + "env").c_str(), 1);
    EXPECT_EQ(m_controller.QueryUserDirectory(path), 4);
    EXPECT_EQ(path, DataFolder() + "env");
    EXPECT_TRUE(IsFolder(path));

    // Both sources have to go before the default can show; with only the variable cleared, the
    // stored folder would answer 2 again.
    unsetenv("ZARIM_USER_DIR");
    m_controller.RemoveSetting("UserDir");
    EXPECT_EQ(m_controller.QueryUserDirectory(path), 1);
    EXPECT_EQ(path, DataFolder() + "tessmoor/");
    std::string defaultPath;
    EXPECT_EQ(m_controller.GetDefaultUserDirectory(defaultPath), 1);
    EXPECT_EQ(defaultPath, path);
}

TEST_F(SettingsTest, PresetsFolderFollowsTheUserFolder)
{
    std::string path;
    // Querying the presets folder is enough to create both it and the user folder above it; no
    // user folder query comes first.
    EXPECT_EQ(m_controller.QueryPresetsDirectory(path), 1);
    EXPECT_EQ(path, DataFolder() + "tessmoor/presets/");
    EXPECT_TRUE(IsFolder(DataFolder() + "tessmoor/"));
    EXPECT_TRUE(IsFolder(path));
    std::string defaultPath;
    EXPECT_EQ(m_controller.GetDefaultPresetsDirectory(defaultPath), 1);
    EXPECT_EQ(defaultPath, path);

    // The presets path inherits the user folder's source, hence 4 although no presets variable is
    // set.
    setenv("ZARIM_USER_DIR", (DataFolder() + "env/").c_str(), 1);
    EXPECT_EQ(m_controller.QueryPresetsDirectory(path), 4);
    EXPECT_EQ(path, DataFolder() + "env/presets/");
    // "presets/" is joined as plain text, so a user folder variable without a closing slash gives
    // "envpresets/" beside "env" rather than a folder inside it.
    setenv("ZARIM_USER_DIR", (DataFolder() + "env").c_str(), 1);
    EXPECT_EQ(m_controller.QueryPresetsDirectory(path), 4);
    EXPECT_EQ(path, DataFolder() + "envpresets/");

    // A presets folder of its own beats one derived from the user folder, even while
    // ZARIM_USER_DIR is set: the answer drops from 4 to 2.
    m_controller.SetSetting("PresetDir", DataFolder() + "stored");
    EXPECT_EQ(m_controller.QueryPresetsDirectory(path), 2);
    EXPECT_EQ(path, DataFolder() + "stored/");
    EXPECT_TRUE(IsFolder(path));
    // The presets variable in turn beats the stored presets folder, and like the user folder
    // variable it is returned without an added slash.
    setenv("ZARIM_PRESETS_DIR", (DataFolder() + "p").c_str(), 1);
    EXPECT_EQ(m_controller.QueryPresetsDirectory(path), 4);
    EXPECT_EQ(path, DataFolder() + "p");
}

TEST_F(SettingsTest, ProxyFolderIsNeverCreated)
{
    std::string path;
    EXPECT_EQ(m_controller.QueryProxyImageDirectory(path), 1);
    EXPECT_EQ(path, QDir::tempPath().toStdString() + "/");
    m_controller.SetSetting("ProxyImageDir", DataFolder() + "proxy");
    EXPECT_EQ(m_controller.QueryProxyImageDirectory(path), 2);
    EXPECT_EQ(path, DataFolder() + "proxy/");
    setenv("ZARIM_TEMPRENDER_DIR", (DataFolder() + "envproxy").c_str(), 1);
    EXPECT_EQ(m_controller.QueryProxyImageDirectory(path), 4);
    EXPECT_EQ(path, DataFolder() + "envproxy");
    // Checked after both paths have been returned by queries, so neither the stored nor the
    // environment route may create its folder, unlike the user and presets folders.
    EXPECT_FALSE(IsFolder(DataFolder() + "proxy"));
    EXPECT_FALSE(IsFolder(DataFolder() + "envproxy"));
}

TEST_F(SettingsTest, EnvironmentOnlySettings)
{
    // Start values that no query would produce, so the checks below can tell that answer 3 leaves
    // the out parameter alone.
    std::string text = "untouched";
    unsigned force = 9;
    EXPECT_EQ(m_controller.QueryLogDirectory(text), 3);
    EXPECT_EQ(m_controller.QueryLogLevel(text), 3);
    EXPECT_EQ(m_controller.QueryForceLiveFiles(force), 3);
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(force, 9u);

    setenv("ZARIM_LOG_FILE", "/var/tmp/lumerin.log", 1);
    setenv("ZARIM_LOG_LEVEL", "2", 1);
    setenv("ZARIM_FORCE_LIVE_FILES", "", 1);
    // The log query returns the whole file path from the variable, not just its folder part.
    EXPECT_EQ(m_controller.QueryLogDirectory(text), 4);
    EXPECT_EQ(text, "/var/tmp/lumerin.log");
    EXPECT_EQ(m_controller.QueryLogLevel(text), 4);
    EXPECT_EQ(text, "2");
    // The out parameter here is a number, so the caller gets 1 and not the variable's text.
    EXPECT_EQ(m_controller.QueryForceLiveFiles(force), 4);
    EXPECT_EQ(force, 1u);
}

// One row of the number table: what is stored under a key, and the value and source expected back.
// GoogleTest puts the name into the test name, so it must be unique and use only letters, digits
// and underscores.
struct NumberCase
{
    const char* name;
    const char* key;
    const char* stored; // null: nothing stored
    unsigned expected;
    int answer;
};

// GoogleTest finds this overload by argument type and prints the row's name in place of its raw
// bytes.
void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnsignedSettingTest : public SettingsTest, public ::testing::WithParamInterface<NumberCase>
{
};

TEST_P(UnsignedSettingTest, StoredValueOrDefault)
{
    const NumberCase& c = GetParam();
    if (c.stored)
        m_controller.SetSetting(c.key, std::string(c.stored));
    unsigned value = 0;
    int answer = 0;
    // The key selects the query. Any key other than the first two falls through to the card
    // resolution, so a row with a new key needs its own branch here.
    if (std::string(c.key) == "oiioimagecachesize")
        answer = m_controller.QueryOIIOImageCacheSize(value);
    else if (std::string(c.key) == "TempFileRes")
        answer = m_controller.QueryBaseProxyImageResolution(value);
    else
        answer = m_controller.QueryBaseProxyCardResolution(value);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(value, c.expected);
}

// Unusable stored text is ignored as a whole and reported as default, answer 1, not 2. "12.5" is
// not cut to 12 but gives 128, and "4000000000" would fit a 32-bit unsigned yet is refused, so the
// cache size has an upper limit below it.
INSTANTIATE_TEST_SUITE_P(
    Settings, UnsignedSettingTest,
    ::testing::Values(NumberCase{"CacheDefault", "oiioimagecachesize", nullptr, 1024, 1},
                      NumberCase{"CacheStored", "oiioimagecachesize", "2048", 2048, 2},
                      NumberCase{"CacheText", "oiioimagecachesize", "lots", 1024, 1},
                      NumberCase{"CacheNegative", "oiioimagecachesize", "-5", 1024, 1},
                      NumberCase{"CacheZero", "oiioimagecachesize", "0", 1024, 1},
                      NumberCase{"CacheHuge", "oiioimagecachesize", "4000000000", 1024, 1},
                      NumberCase{"ImageDefault", "TempFileRes", nullptr, 646, 1},
                      NumberCase{"ImageStored", "TempFileRes", "1500", 1500, 2},
                      NumberCase{"ImageTooLarge", "TempFileRes", "99999", 646, 1},
                      NumberCase{"CardDefault", "TempCardRes", nullptr, 128, 1},
                      NumberCase{"CardStored", "TempCardRes", "512", 512, 2},
                      NumberCase{"CardFraction", "TempCardRes", "12.5", 128, 1}),
    [](const ::testing::TestParamInfo<NumberCase>& info) { return info.param.name; });

TEST_F(SettingsTest, SmartDollyScaleStoredOrDefault)
{
    float scale = 0.0f;
    EXPECT_EQ(m_controller.QuerySmartDollyScale(scale), 1);
    EXPECT_EQ(scale, 1.0f);
    // A small positive scale is accepted and comes back exactly, so the comparison needs no
    // tolerance.
    m_controller.SetSetting("SmartDollyScale", 0.01f);
    EXPECT_EQ(m_controller.QuerySmartDollyScale(scale), 2);
    EXPECT_EQ(scale, 0.01f);
    // Zero, negative, NaN and infinite scales all count as unusable: the query answers 1 and gives
    // 1.0, although a value is stored.
    for (float bad : {0.0f, -10.0f, std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity()}) {
        m_controller.SetSetting("SmartDollyScale", bad);
        EXPECT_EQ(m_controller.QuerySmartDollyScale(scale), 1) << bad;
        EXPECT_EQ(scale, 1.0f);
    }
    m_controller.SetSetting("SmartDollyScale", std::string("wide"));
    EXPECT_EQ(m_controller.QuerySmartDollyScale(scale), 1);
}

// A stored resolution and what it becomes under proxy format 2. The name starts with a letter and
// becomes the test name suffix.
struct RoundingCase
{
    const char* name;
    unsigned stored;
    unsigned rounded;
};

void PrintTo(const RoundingCase& c, std::ostream* os)
{
    *os << c.stored;
}

class PowerOfTwoTest : public SettingsTest, public ::testing::WithParamInterface<RoundingCase>
{
};

// Expected values: the nearest power of two in the log domain, worked out by hand.
TEST_P(PowerOfTwoTest, OnlyUnderProxyFormatTwo)
{
    // The same number goes under both keys, so image and card rounding are checked against one
    // expected value.
    const RoundingCase& c = GetParam();
    m_controller.SetSetting("TempFileRes", c.stored);
    m_controller.SetSetting("TempCardRes", c.stored);
    unsigned image = 0, card = 0, base = 0;
    SetProxyFormat(1);
    EXPECT_EQ(m_controller.QueryProxyImageResolution(image), 2);
    EXPECT_EQ(m_controller.QueryProxyCardResolution(card), 2);
    EXPECT_EQ(image, c.stored);
    EXPECT_EQ(card, c.stored);

    SetProxyFormat(2);
    EXPECT_EQ(m_controller.QueryProxyImageResolution(image), 2);
    EXPECT_EQ(m_controller.QueryProxyCardResolution(card), 2);
    EXPECT_EQ(image, c.rounded);
    EXPECT_EQ(card, c.rounded);
    // The base queries differ under format 2: the base image resolution stays as stored, while the
    // base card resolution is rounded too. For 646 that means 646 and 512.
    EXPECT_EQ(m_controller.QueryBaseProxyImageResolution(base), 2);
    EXPECT_EQ(base, c.stored);
    EXPECT_EQ(m_controller.QueryBaseProxyCardResolution(base), 2);
    EXPECT_EQ(base, c.rounded);
}

// The switch between 512 and 1024 lies at 512 times the square root of two, about 724.08, so 724
// goes down and 725 goes up. On a linear scale 724 would also go down, but so would 725. The row
// for 1 expects 2, which makes 2 the smallest result.
INSTANTIATE_TEST_SUITE_P(Settings, PowerOfTwoTest,
                         ::testing::Values(RoundingCase{"r646", 646, 512},
                                           RoundingCase{"r1000", 1000, 1024},
                                           RoundingCase{"r128", 128, 128},
                                           RoundingCase{"r1", 1, 2},
                                           RoundingCase{"r3", 3, 4},
                                           RoundingCase{"r1500", 1500, 2048},
                                           RoundingCase{"r724", 724, 512},
                                           RoundingCase{"r725", 725, 1024}),
                         [](const ::testing::TestParamInfo<RoundingCase>& info) {
                             return info.param.name;
                         });

TEST_F(SettingsTest, DefaultResolutionsUnderProxyFormatTwo)
{
    SetProxyFormat(2);
    unsigned value = 0;
    // Rounding applies to the default as well, 646 becoming 512, and the answer remains 1 because
    // the source has not changed.
    EXPECT_EQ(m_controller.QueryProxyImageResolution(value), 1);
    EXPECT_EQ(value, 512u);
    EXPECT_EQ(m_controller.QueryBaseProxyImageResolution(value), 1);
    EXPECT_EQ(value, 646u);
    EXPECT_EQ(m_controller.QueryBaseProxyCardResolution(value), 1);
    EXPECT_EQ(value, 128u);
    // Starts at a different format from the expected one, so the check proves that the query wrote
    // its result.
    eExportFileTypes format = eEFT_OpenEXR;
    EXPECT_EQ(m_controller.QueryProxyImageFormat(format), 1);
    EXPECT_EQ(format, eEFT_RadianceHDR);
}

TEST_F(SettingsTest, ColourConfigurationAndView)
{
    const std::string shipped = ApplicationFolder() + "OCIOConfigs/nuke-default/config.ocio";
    std::string path;
    EXPECT_EQ(m_controller.QueryOCIOConfig(path), 1);
    EXPECT_EQ(path, shipped);
    // The shipped configuration must lie beside the test program, or this fails.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path)));

    m_controller.SetSetting("OCIOConfig", std::string("/configs/studio.ocio"));
    EXPECT_EQ(m_controller.QueryOCIOConfig(path), 2);
    EXPECT_EQ(path, "/configs/studio.ocio");
    setenv("OCIO", "/env/config.ocio", 1);
    EXPECT_EQ(m_controller.QueryOCIOConfig(path), 4);
    EXPECT_EQ(path, "/env/config.ocio");

    // The list is filled beforehand to show that defaults are appended, not swapped in. The stored
    // path and the OCIO variable are both still set, yet the entry added is the shipped one.
    std::vector<std::pair<std::string, std::string>> configs{{"kept", "first"}};
    m_controller.GetAllDefaultOCIOConfigs(configs);
    ASSERT_EQ(configs.size(), 2u);
    EXPECT_EQ(configs[0].first, "kept");
    EXPECT_EQ(configs[1].first, "nuke-default");
    EXPECT_EQ(configs[1].second, shipped);

    std::string view = "stale";
    // With no view stored the answer is still 2, not 1, and the old text is overwritten.
    EXPECT_EQ(m_controller.QueryOCIOViewSpace(view), 2);
    EXPECT_EQ(view, "");
    m_controller.SetSetting("OCIODefaultView", std::string("Log (sRGB)"));
    EXPECT_EQ(m_controller.QueryOCIOViewSpace(view), 2);
    EXPECT_EQ(view, "Log (sRGB)");
}

TEST_F(SettingsTest, StartUpCheckOfTheColourConfiguration)
{
    LogCapture log;
    m_controller.CheckOCIOValid();
    EXPECT_NE(log.Text().find("OCIO Path: " + ApplicationFolder() +
                              "OCIOConfigs/nuke-default/config.ocio"),
              std::string::npos);
    EXPECT_EQ(log.Text().find("File does not exist"), std::string::npos);

    // The capture is emptied between steps; otherwise text from an earlier check could satisfy or
    // spoil the searches that follow.
    log.Clear();
    m_controller.SetSetting("OCIOConfig", DataFolder() + "missing.ocio");
    m_controller.CheckOCIOValid();
    EXPECT_NE(log.Text().find("OCIO Path: File does not exist!"), std::string::npos);
    EXPECT_NE(log.Text().find("OCIO configuration not found!\nno such file: " + DataFolder() +
                              "missing.ocio"),
              std::string::npos)
        << log.Text();

    // A file that is there but no regular file is not "not found": it says what it is.
    log.Clear();
    const std::string pipe = DataFolder() + "pipe.ocio";
    // A named pipe exists but has no writer here, so a plain blocking open for reading would wait
    // forever. The check has to look at the file type first. ASSERT ends the test if the pipe
    // cannot be made, since the rest depends on it.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    m_controller.SetSetting("OCIOConfig", pipe);
    m_controller.CheckOCIOValid();
    EXPECT_EQ(log.Text().find("OCIO configuration not found!"), std::string::npos);
    EXPECT_NE(log.Text().find("OCIO configuration cannot be read!\nnot a regular file (a pipe (FIFO)): " + pipe),
              std::string::npos)
        << log.Text();
    std::remove(pipe.c_str());
}

TEST_F(SettingsTest, AttributesForwardToTheirQueries)
{
    using G = IGlobalData;
    // The controller is its own settings interface; the cast makes both pointers the same base
    // type before they are compared.
    EXPECT_EQ(&m_controller.GetSettingsInterface(), static_cast<IZarimSettings*>(&m_controller));
    m_controller.SetSetting("TempFileRes", 1000u);
    m_controller.SetSetting("SmartDollyScale", 4.0f);
    setenv("ZARIM_LOG_LEVEL", "1", 1);
    SetProxyFormat(2);

    std::string text = "untouched";
    // The out parameter's type picks the overload, and a setting asked for with the wrong type
    // fails without touching it. Number and float settings are asked for as text here.
    EXPECT_EQ(m_controller.QueryAttribute(G::eSN_ProxyImageResolution, text), G::eST_Failed);
    EXPECT_EQ(m_controller.QueryAttribute(G::eSN_SmartDollyScale, text), G::eST_Failed);
    // Two settings without a default answer differently: the log level fails, while the log file
    // reports that it is not set.
    EXPECT_EQ(m_controller.GetDefaultAttribute(G::eSN_LogLevel, text), G::eST_Failed);
    EXPECT_EQ(m_controller.QueryAttribute(static_cast<G::eSettingName>(2), text), G::eST_Failed);
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(m_controller.GetDefaultAttribute(G::eSN_LogFile, text), G::eST_NotSet);
    EXPECT_EQ(m_controller.QueryAttribute(G::eSN_LogLevel, text), G::eST_Environment);
    EXPECT_EQ(text, "1");
    EXPECT_EQ(m_controller.QueryAttribute(G::eSN_PresetsDirectory, text), G::eST_Default);
    EXPECT_EQ(text, DataFolder() + "tessmoor/presets/");
    EXPECT_EQ(m_controller.GetDefaultAttribute(G::eSN_ProxyImageDirectory, text), G::eST_Default);
    EXPECT_EQ(text, QDir::tempPath().toStdString() + "/");

    unsigned value = 0;
    // Under format 2 the stored 1000 is rounded to 1024 for the proxy image, while the base
    // attribute still gives 1000.
    EXPECT_EQ(m_controller.QueryAttribute(G::eSN_ProxyImageResolution, value), G::eST_Stored);
    EXPECT_EQ(value, 1024u);
    EXPECT_EQ(m_controller.QueryAttribute(G::eSN_BaseProxyImageResolution, value), G::eST_Stored);
    EXPECT_EQ(value, 1000u);
    // Nothing is stored for cards, so the default 128 applies; it is already a power of two and
    // rounding leaves it alone.
    EXPECT_EQ(m_controller.QueryAttribute(G::eSN_ProxyCardResolution, value), G::eST_Default);
    EXPECT_EQ(value, 128u);
    EXPECT_EQ(m_controller.QueryAttribute(G::eSN_ForceLiveFiles, value), G::eST_NotSet);
    // The default ignores both the stored 1000 and the rounding of format 2, so it is 646 and not
    // 512.
    EXPECT_EQ(m_controller.GetDefaultAttribute(G::eSN_ProxyImageResolution, value), G::eST_Default);
    EXPECT_EQ(value, 646u);
    EXPECT_EQ(m_controller.GetDefaultAttribute(G::eSN_OIIOImageCacheSize, value), G::eST_Default);
    EXPECT_EQ(value, 1024u);
    value = 5;
    EXPECT_EQ(m_controller.GetDefaultAttribute(G::eSN_ForceLiveFiles, value), G::eST_NotSet);
    // The base image resolution can be queried but has no default attribute, so this fails. The 5
    // set above must survive this call, the unset flag and the text setting asked for as a number.
    EXPECT_EQ(m_controller.GetDefaultAttribute(G::eSN_BaseProxyImageResolution, value),
              G::eST_Failed);
    EXPECT_EQ(m_controller.QueryAttribute(G::eSN_OCIOConfig, value), G::eST_Failed);
    EXPECT_EQ(value, 5u);

    float scale = 0.0f;
    EXPECT_EQ(m_controller.QueryAttribute(G::eSN_SmartDollyScale, scale), G::eST_Stored);
    EXPECT_EQ(scale, 4.0f);
    // The default is still reachable while 4.0 is stored, and asking for it does not return the
    // stored value.
    EXPECT_EQ(m_controller.GetDefaultAttribute(G::eSN_SmartDollyScale, scale), G::eST_Default);
    EXPECT_EQ(scale, 1.0f);
    EXPECT_EQ(m_controller.QueryAttribute(G::eSN_OIIOImageCacheSize, scale), G::eST_Failed);
}

} // namespace

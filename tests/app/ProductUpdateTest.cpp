/*
 * Feeds hand-written updater replies to CMainUI::ReadProductUpdate and checks its verdict, the
 * setting keys it hands back, the message for the user and the log. No server is asked: Reply
 * builds the text, and a table of cases runs it through one parameterised test. Further tests
 * cover the wording, the escaping and the versions the user has ticked away, which are looked up
 * in the settings of the fixture's controller. The expectations rest on the running program being
 * build 2016.1212 and on the plugin version each call passes in.
 */
#include "../kit/LogCapture.h"
#include "SettingsFixture.h"

#include <ostream>

namespace {

const char* const scDownloads = "https://updates.example/downloads";

// With no plugin the reply holds the main product alone. A plugin needs its build as well, because
// appending a null pointer to a std::string is undefined.
std::string Reply(const char* mainBuild, const char* plugin = nullptr,
                  const char* pluginBuild = nullptr)
{
    std::string text = "<products><product><name>Lumerin</name><version>" +
                       std::string(mainBuild) + "</version></product>";
    if (plugin)
        text += "<product><name>" + std::string(plugin) + "</name><version>" + pluginBuild +
                "</version></product>";
    return text + "</products>";
}

// One reply and what must come of it. An empty key means that this product has nothing to
// announce, and logged needs to be just a part of the captured log.
struct UpdateCase
{
    const char* name;
    std::string reply;
    const char* pluginName;
    const char* pluginVersion;
    bool show;
    const char* mainKey;
    const char* pluginKey;
    const char* logged;
};

// GoogleTest finds this overload through the namespace of UpdateCase and prints the case's name in
// failures instead of the raw bytes of the struct.
void PrintTo(const UpdateCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProductUpdateTest : public SettingsTest, public ::testing::WithParamInterface<UpdateCase>
{
};

TEST_P(ProductUpdateTest, ReadsTheReply)
{
    const UpdateCase& c = GetParam();
    // Has to exist before the call, so that the lines ReadProductUpdate logs are captured.
    LogCapture log;
    CMainUI::CProductUpdate update;
    EXPECT_EQ(CMainUI::ReadProductUpdate(c.reply, c.pluginName, c.pluginVersion, scDownloads,
                                         m_controller, update),
              c.show);
    EXPECT_EQ(update.m_strMainKey, c.mainKey);
    EXPECT_EQ(update.m_strPluginKey, c.pluginKey);
    EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();
}

// Builds are compared without their dots: plugin version 2.1 equals build 21 and is older than 22.
// The key keeps the build as the reply spells it, so 2017.0301 and 20170301 give different keys.
// When a product comes twice the later entry wins, here 20161212 over 20170301. The names become
// parts of test names and must be unique, made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Replies, ProductUpdateTest,
    ::testing::Values(
        UpdateCase{"NewerMain", Reply("20170301"), "", "", true, "Lumerin-UpdateCheck-20170301",
                   "", "Main application out of date [current version: 2016.1212 vs latest "
                       "reported version: v2017.0301]"},
        UpdateCase{"SameMain", Reply("20161212"), "", "", false, "", "",
                   "Online update - everything up to date!"},
        UpdateCase{"OlderMain", Reply("20161100"), "", "", false, "", "",
                   "Running Lumerin Beta"},
        UpdateCase{"DottedMain", Reply("2017.0301"), "", "", true,
                   "Lumerin-UpdateCheck-2017.0301", "", "out of date"},
        UpdateCase{"OutdatedPlugin", Reply("20161212", "keyshot", "22"), "keyshot", "2.1", true,
                   "", "keyshot-UpdateCheck-22", "Online update - Plugin Keyshot is out of date"},
        UpdateCase{"CurrentPlugin", Reply("20161212", "keyshot", "21"), "keyshot", "2.1", false,
                   "", "", "everything up to date"},
        UpdateCase{"OtherPlugin", Reply("20161212", "3DSMaxDotNet", "99"), "keyshot", "2.1",
                   false, "", "",
                   "Plugin reported as [keyshot] yet somehow the updater reports plugin "
                   "[3DSMaxDotNet]"},
        UpdateCase{"UpdaterError", "Error: [203]", "", "", false, "", "",
                   "Failed to get update information from server: Error: [203]"},
        UpdateCase{"NoResponse", "", "", "", false, "", "",
                   "Failed to get update information from server: <no response>"},
        // A text that sorts after "Error: " is a reply like any other.
        UpdateCase{"SortsAfterError", "Zebra" + Reply("20170301"), "", "", true,
                   "Lumerin-UpdateCheck-20170301", "", "out of date"},
        UpdateCase{"IncompleteProducts",
                   "<product><name>Lumerin<product><version>20170301<product><name>Lumerin"
                   "<version>20161212",
                   "", "", false, "", "", "everything up to date"},
        UpdateCase{"LastOfEachKindCounts", Reply("20170301") + Reply("20161212"), "", "",
                   false, "", "", "everything up to date"}),
    [](const ::testing::TestParamInfo<UpdateCase>& info) { return info.param.name; });

TEST_F(SettingsTest, UpdateMessageNamesTheBuildsAndTheDownloads)
{
    CMainUI::CProductUpdate update;
    ASSERT_TRUE(CMainUI::ReadProductUpdate(Reply("20170301"), "", "", scDownloads, m_controller,
                                           update));
    EXPECT_EQ(update.m_strMessage,
              "<center>There is a newer build of Lumerin available for download<br/> Current "
              "version: 2016.1212<br/> Latest version: 2017.0301<br/><br/><br/>You can download "
              "updates from <a style='color: #FF8000' href='https://updates.example/downloads'>"
              "updates.example/downloads</a></center>");

    // The same update object is used again on purpose. The last check, that "of Lumerin" is gone,
    // shows that the second call replaces the first message and does not add to it.
    ASSERT_TRUE(CMainUI::ReadProductUpdate(Reply("20161212", "keyshot", "22"), "keyshot", "2.1",
                                           scDownloads, m_controller, update));
    EXPECT_NE(update.m_strMessage.find("newer build of the Keyshot plugin available for "
                                       "download<br/> Current version: 2.1<br/> Latest version: "
                                       "22.22<br/>"),
              std::string::npos)
        << update.m_strMessage;
    EXPECT_EQ(update.m_strMessage.find("of Lumerin"), std::string::npos);
}

// The message is rich text, so a raw & or > from a plugin's name or version could be read as
// markup. Both arrive as entities: 2'>1 becomes 2&#39;&gt;1.
TEST_F(SettingsTest, OutsideTextIsEscapedInTheMessage)
{
    CMainUI::CProductUpdate update;
    ASSERT_TRUE(CMainUI::ReadProductUpdate(Reply("20161212", "Max&Co", "22"), "Max&Co",
                                           "2'>1", scDownloads, m_controller, update));
    EXPECT_NE(update.m_strMessage.find("the Max&amp;Co plugin"), std::string::npos)
        << update.m_strMessage;
    EXPECT_NE(update.m_strMessage.find("Current version: 2&#39;&gt;1<br/>"), std::string::npos)
        << update.m_strMessage;
}

TEST_F(SettingsTest, TickedVersionsAreNotAnnouncedAgain)
{
    // The key is the one ReadProductUpdate hands back as m_strMainKey for this build. As it
    // contains the build number, ticking 20170301 leaves 20170302 to be announced.
    m_controller.SetSetting("Lumerin-UpdateCheck-20170301", 1u);
    LogCapture log;
    CMainUI::CProductUpdate update;
    EXPECT_FALSE(CMainUI::ReadProductUpdate(Reply("20170301"), "", "", scDownloads, m_controller,
                                            update));
    EXPECT_NE(log.Text().find("Supressing main app update message due to user prefs."),
              std::string::npos);
    EXPECT_TRUE(CMainUI::ReadProductUpdate(Reply("20170302"), "", "", scDownloads, m_controller,
                                           update));

    m_controller.SetSetting("keyshot-UpdateCheck-22", 1u);
    // The main build is current here, so the plugin's own key alone decides the result.
    EXPECT_FALSE(CMainUI::ReadProductUpdate(Reply("20161212", "keyshot", "22"), "keyshot", "2.1",
                                            scDownloads, m_controller, update));
    EXPECT_NE(log.Text().find("Supressing plugin update message due to user prefs."),
              std::string::npos);
    // A key that is present but holds 0 does not suppress the message; the value counts, not its
    // presence.
    m_controller.SetSetting("Lumerin-UpdateCheck-20170303", 0u);
    EXPECT_TRUE(CMainUI::ReadProductUpdate(Reply("20170303"), "", "", scDownloads, m_controller,
                                           update));
}

// Besides the names with a wording of their own, "keyshot" shows a first letter being raised, and
// "KeyShot" that the capitals already there are kept.
TEST(PluginNames, FriendlyNames)
{
    EXPECT_EQ(CMainUI::ConvertPluginInternalNameToFriendlyName("RTTDeltaGen"), "Deltagen");
    EXPECT_EQ(CMainUI::ConvertPluginInternalNameToFriendlyName("3DSMaxDotNet"), "3dsMax");
    EXPECT_EQ(CMainUI::ConvertPluginInternalNameToFriendlyName("DeepExploration"),
              "Deep Exploration");
    EXPECT_EQ(CMainUI::ConvertPluginInternalNameToFriendlyName("VisualEnterpriseAuthor"),
              "Visual Enterprise Author");
    EXPECT_EQ(CMainUI::ConvertPluginInternalNameToFriendlyName("keyshot"), "Keyshot");
    EXPECT_EQ(CMainUI::ConvertPluginInternalNameToFriendlyName("KeyShot"), "KeyShot");
}

} // namespace

/*
 * Checks the update check and the usage records from the request on the wire back to the reply.
 * The updater is driven alone first, then through a controller, against a local HTTPS server that
 * keeps the requests it receives. The order matters throughout: a version request supplies the
 * token, and a record is sent only while that token is held, so tests fetch the version, wait for
 * the reply and then send. Replies arrive only while the event loop runs. The remaining tests
 * compare version texts and check the byte layout of the records without a network.
 */
#include "ClosedPort.h"
#include "SettingsFixture.h"
#include "UpdateServer.h"
#include "app/CInternetUpdater.h"
#include "app/CStatsLightNodes.h"
#include "app/CStatsPresets.h"
#include "app/CStatsProductionRender.h"
#include "../scene/LightNodeFakes.h"
#include "scene/lightnode/CLNSuperLight.h"

#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSignalSpy>

#include <cstdlib>
#include <ostream>

namespace {

// A key that is missing or repeated comes back as a text such as <0 values> or <2 values>, so the
// comparison fails with the reason in its message.
std::string Value(const QJsonObject& request, const char* key)
{
    const QJsonArray values = request["query"].toObject()[key].toArray();
    return values.size() == 1 ? values[0].toString().toStdString()
                              : "<" + std::to_string(values.size()) + " values>";
}

// Sorted, so the expected lists must be written in alphabetical order.
QStringList Keys(const QJsonObject& request)
{
    QStringList keys = request["query"].toObject().keys();
    keys.sort();
    return keys;
}

class InternetUpdaterTest : public ::testing::Test
{
protected:
    void SetUp() override { UpdateServer::Certificates(); }

    // The two bases are separate so that a test can make the version request fail while the
    // address for records still works.
    static std::unique_ptr<CInternetUpdater> MakeUpdater(const std::string& versionBase,
                                                         const std::string& featureBase)
    {
        return std::make_unique<CInternetUpdater>(versionBase + "/version-check-v5.php",
                                                  featureBase + "/version-feature-v5.php");
    }

    // Sends through the call and waits for its reply; the texts the updater passed on. The
    // updater's network manager exists once it has sent; the reply comes in the event loop.
    static QStringList Exchange(CInternetUpdater& updater, const std::function<bool()>& send)
    {
        QStringList texts;
        QObject::connect(&updater, &CInternetUpdater::signalPageReceived,
                         [&](const std::string& text) { texts << QString::fromStdString(text); });
        EXPECT_TRUE(send());
        QSignalSpy replies(updater.findChild<QNetworkAccessManager*>(),
                           &QNetworkAccessManager::finished);
        EXPECT_TRUE(replies.wait(20000));
        return texts;
    }
};

// The key and token contain characters that have a meaning in a query. Unescaped, &shot=2 would
// arrive as a parameter of its own and + as a space; comparing the full key list catches the
// first, comparing the values the second.
TEST_F(InternetUpdaterTest, VersionRequestKeepsEveryValueIntact)
{
    UpdateServer server;
    server.SetBody("version-check-v5.php", "<product><name>Lumerin</name><version>20161212<");
    auto updater = MakeUpdater(server.Base(), server.Base());
    const QStringList texts = Exchange(*updater, [&] {
        return updater->FetchVersioning("Lumerin", "key&shot=2 +x", "a+b/c=&token=evil");
    });
    EXPECT_EQ(texts, QStringList{"<product><name>Lumerin</name><version>20161212<"});

    const std::vector<QJsonObject> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["path"].toString(), "/version-check-v5.php");
    EXPECT_EQ(Keys(requests[0]), (QStringList{"product", "token"}));
    // The second argument is joined to the product name with a comma; the controller's request
    // further down carries the name alone.
    EXPECT_EQ(Value(requests[0], "product"), "Lumerin,key&shot=2 +x");
    EXPECT_EQ(Value(requests[0], "token"), "a+b/c=&token=evil");
}

TEST_F(InternetUpdaterTest, RecordsTravelWithTheVersionToken)
{
    UpdateServer server;
    server.SetBody("version-check-v5.php", "<product><name>Lumerin<version>20161212<");
    server.SetBody("version-feature-v5.php", "FeatureReceived");
    auto updater = MakeUpdater(server.Base(), server.Base());
    // No version request has gone out yet, so there is no token and the record is refused. The
    // count of two requests below confirms that it was never sent.
    EXPECT_FALSE(updater->SendFeature("PRE", "00012abc"));

    Exchange(*updater, [&] { return updater->FetchVersioning("Lumerin", "", "T0k+n/="); });
    CStatsPresets presets;
    presets.m_Data.m_nFlags = 1;
    presets.m_Data.m_nPresetFileCount = 3;
    const std::string packed = presets.Compress();
    // A packed record starts with its raw size as five decimal digits, here 12 bytes.
    EXPECT_EQ(packed.substr(0, 5), "00012");
    // The server does answer FeatureReceived, but a reply to a record is not passed on as a
    // version text.
    EXPECT_TRUE(Exchange(*updater, [&] { return updater->SendFeature("PRE", packed); }).isEmpty());

    const std::vector<QJsonObject> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1]["path"].toString(), "/version-feature-v5.php");
    EXPECT_EQ(Keys(requests[1]), (QStringList{"data", "feature", "token"}));
    EXPECT_EQ(Value(requests[1], "feature"), "PRE");
    EXPECT_EQ(Value(requests[1], "token"), "T0k+n/=");
    EXPECT_EQ(Value(requests[0], "token"), "T0k+n/=");
    // The numbers are little-endian: after the first four bytes come the flags, 1, and the file
    // count, 3.
    EXPECT_EQ(requests[1]["record"].toString(), "010000000100000003000000");
}

// One reply of the server to the version request, and what must come of it.
struct ReplyCase
{
    const char* name;
    const char* body; // null: no page, the server answers 404
    const char* passedOn; // null: nothing reaches the controller
    bool keepsToken;
};

void PrintTo(const ReplyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplyTest : public InternetUpdaterTest, public ::testing::WithParamInterface<ReplyCase>
{
};

TEST_P(ReplyTest, PassedOnOrDropped)
{
    const ReplyCase& c = GetParam();
    UpdateServer server;
    server.SetBody("version-feature-v5.php", "FeatureReceived");
    // Leaving the body unset is what makes the server answer 404.
    if (c.body)
        server.SetBody("version-check-v5.php", c.body);
    auto updater = MakeUpdater(server.Base(), server.Base());
    const QStringList texts =
        Exchange(*updater, [&] { return updater->FetchVersioning("Lumerin", "", "token"); });
    EXPECT_EQ(texts, c.passedOn ? QStringList{c.passedOn} : QStringList{});
    // Whether the token survived shows in the return value: without one, SendFeature refuses. The
    // reply to this record is not waited for.
    EXPECT_EQ(updater->SendFeature("PR", "00024x"), c.keepsToken);
}

// Pages that name the product are passed on whether their version is newer or not. The HTML page
// and FeatureFail are dropped, yet the token stays because the server did answer. Only the 404
// loses it, and is reported with Qt's error number for content not found, 203. The row's name
// becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyTest,
    ::testing::Values(
        ReplyCase{"UpToDate", "<product><name>Lumerin<version>20161212<",
                  "<product><name>Lumerin<version>20161212<", true},
        ReplyCase{"NewerMain", "<product><name>Lumerin<version>20170301<",
                  "<product><name>Lumerin<version>20170301<", true},
        ReplyCase{"HtmlPage", "<!DOCTYPE HTML><html>Server busy</html>", nullptr, true},
        ReplyCase{"FeatureFail", "FeatureFail", nullptr, true},
        ReplyCase{"StopsAtZeroByte", "Lumerin\0tail", "Lumerin", true},
        ReplyCase{"NotFound", nullptr, "Error: [203]", false}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return info.param.name; });

TEST_F(InternetUpdaterTest, RefusedConnectionDropsTheToken)
{
    UpdateServer server;
    server.SetBody("version-feature-v5.php", "FeatureReceived");
    // Only the version address is dead. As the record address works, the refusal below can come
    // only from the dropped token.
    auto updater =
        MakeUpdater("https://127.0.0.1:" + std::to_string(ClosedPort()), server.Base());
    const QStringList texts =
        Exchange(*updater, [&] { return updater->FetchVersioning("Lumerin", "", "token"); });
    // 1 is Qt's number for a refused connection.
    EXPECT_EQ(texts, QStringList{"Error: [1]"});
    EXPECT_FALSE(updater->SendFeature("PRE", "00012abc"));
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(InternetUpdaterTest, UntrustedCertificateIsRefused)
{
    // The address is right and the server is running; only its certificate is not accepted.
    UpdateServer server("untrusted");
    server.SetBody("version-check-v5.php", "<product><name>Lumerin<version>20170301<");
    auto updater = MakeUpdater(server.Base(), server.Base());
    const QStringList texts =
        Exchange(*updater, [&] { return updater->FetchVersioning("Lumerin", "", "token"); });
    // 6 is Qt's number for a failed TLS handshake. It fails before any HTTP is sent, so the server
    // records no request.
    EXPECT_EQ(texts, QStringList{"Error: [6]"});
    EXPECT_TRUE(server.Requests().empty());
}

// Whether a library whose path holds that text is mapped into this process.
bool Mapped(const QByteArray& text)
{
    // Linux lists the files mapped into the process here, one mapping a line with its path, so a
    // loaded plug-in shows up by its folder.
    QFile maps("/proc/self/maps");
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(text);
}

// The network manager is made without Qt's bearer plug-ins, two of which wait for the system bus
// on a thread of Qt's own, for good where the system makes no more threads. In a process of its
// own, whose first network manager it is.
TEST(InternetUpdaterDeathTest, TheRequestLoadsNoBearerPlugin)
{
    // The threadsafe style starts the test program anew for the child and runs only this test in
    // it. A plain fork would inherit whatever earlier tests had already loaded.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if the request went out, which proves the network manager was
    // made, and no bearer library is mapped. A closed port is enough because no reply is needed.
    // _Exit leaves at once, without running static destructors or exit handlers.
    EXPECT_EXIT(
        {
            const std::string base = "https://127.0.0.1:" + std::to_string(ClosedPort());
            CInternetUpdater updater(base + "/version-check-v5.php",
                                     base + "/version-feature-v5.php");
            const bool sent = updater.FetchVersioning("Lumerin", "", "token");
            std::_Exit(sent && !Mapped("/bearer/") ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Parts compare as numbers, so 1.10 is newer than 1.9 although text order says otherwise, and the
// x in 1.x counts like 0. An empty current version is out of date. So is 20161212 against
// 2017.0301, even though its first part is the larger number.
TEST(VersionCompare, PartByPart)
{
    struct Case
    {
        const char* current;
        const char* latest;
        bool upToDate;
        bool newer;
    } cases[] = {
        {"20161212", "20161212", true, false}, {"20161212", "20170301", false, false},
        {"20161212", "20161100", true, true},  {"20161212", "2017.0301", false, false},
        {"21", "22", false, false},            {"1.10", "1.9", true, true},
        {"1.x", "1.0", true, false},           {"", "1", false, false},
        {"1.2.3", "1.2.3", true, false},
    };
    for (const Case& c : cases) {
        // Starts as true so that the rows expecting false fail if the function leaves it
        // unwritten.
        bool newer = true;
        EXPECT_EQ(CInternetUpdater::IsVersionUpToDate(c.current, c.latest, newer), c.upToDate)
            << c.current << " vs " << c.latest;
        EXPECT_EQ(newer, c.newer) << c.current << " vs " << c.latest;
    }
}

// The controller against the server: the version request of the start-up, then the usage
// records with the same token.
class ControllerOnlineTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        UpdateServer::Certificates();
        m_server = std::make_unique<UpdateServer>();
        m_server->SetBody("version-check-v5.php", "<product><name>Lumerin<version>20161212<");
        m_server->SetBody("version-feature-v5.php", "FeatureReceived");
        // Stored before the second controller is made, which takes the server's address from this
        // setting.
        m_controller.SetSetting("UpdateServer", m_server->Base());
        m_online = std::make_unique<CSettingsOnlyMainUI>();
        // The records describe the current project, which the controller's own project is.
        m_recorded = &m_online->GetCore().GetProjectSettings();
    }

    // The updater's network manager exists once the first request went out; replies come only
    // in the event loop, which runs here first.
    void WaitForReplies(int count)
    {
        // The spy is made on the first call and kept, so count is the total since then, not the
        // number of further replies. The first call must come after a request has been sent;
        // before that there is no manager to watch.
        if (!m_replies)
            m_replies = std::make_unique<QSignalSpy>(
                m_online->GetInternetUpdater().findChild<QNetworkAccessManager*>(),
                &QNetworkAccessManager::finished);
        ASSERT_TRUE(m_replies->isValid());
        // A failed assertion here leaves only this method; the test itself carries on.
        while (m_replies->count() < count)
            ASSERT_TRUE(m_replies->wait(20000));
    }

    // Takes the index of the request, where 0 is the version request and the first record is
    // therefore 1. It also checks that the record carries the same token as request 0.
    QByteArray Record(size_t request)
    {
        const std::vector<QJsonObject> requests = m_server->Requests();
        EXPECT_GT(requests.size(), request);
        // The expectation above reports a missing request but does not stop, so this return
        // prevents reading past the end.
        if (requests.size() <= request)
            return QByteArray();
        EXPECT_EQ(Value(requests[request], "token"), Value(requests[0], "token"));
        EXPECT_EQ(requests[request]["record_error"].toString(), "");
        return QByteArray::fromHex(requests[request]["record"].toString().toLatin1());
    }

    // Members are destroyed in reverse order: the spy goes before the controller whose manager it
    // watches, and the server goes last. m_recorded is borrowed from the controller's core and
    // must not be deleted.
    std::unique_ptr<UpdateServer> m_server;
    std::unique_ptr<CSettingsOnlyMainUI> m_online;
    RUZOrAvaruziVazoridu* m_recorded = nullptr;
    std::unique_ptr<QSignalSpy> m_replies;
};

TEST_F(ControllerOnlineTest, RecordsNeedTheVersionRequest)
{
    // Both records are asked for before there is a token. They are dropped, not queued: after the
    // version request the server has still seen only one request.
    m_online->SendStatsPresetStatus();
    m_online->SendStatsFinalRenderUsage();
    m_online->InitialiseOnlineUpdater();
    WaitForReplies(1);
    const std::vector<QJsonObject> requests = m_server->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(Value(requests[0], "product"), "Lumerin");
    EXPECT_EQ(Value(requests[0], "token").size(), 32u);
}

TEST_F(ControllerOnlineTest, PresetAndRenderRecords)
{
    std::string presets;
    m_controller.QueryPresetsDirectory(presets);
    QDir folder(QString::fromStdString(presets));
    // Together with the folder made below, the presets directory gets five entries of different
    // kinds, of which the record must count three.
    for (const char* name : {"a.xml", "b.xml", ".hidden.xml", "notes.txt"}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(folder.mkdir("set.xml"));

    // The five switches alternate between on and off, so two neighbouring flags swapped in the
    // record would show.
    m_recorded->m_bFastPreview = true;
    m_recorded->m_bExportMipmappedFile = false;
    m_recorded->m_bPrGenerateThumbnails = true;
    m_recorded->m_bPrGenerateProjectFile = false;
    m_recorded->m_bPrGenerateRenderViewSnapshot = true;
    m_recorded->m_nTargetHostId = -1;
    m_recorded->m_nTargetRendererId = 1003;
    m_recorded->m_nTypeID = 1;
    m_recorded->m_nExportFileFormatOptions = 2;
    m_recorded->m_nSizeID = 5;
    m_recorded->m_nCardExportResolution = 256;

    m_online->InitialiseOnlineUpdater();
    WaitForReplies(1);
    // The records are read back by position, presets as request 1 and the render as request 2, so
    // these two calls must keep their order.
    m_online->SendStatsPresetStatus();
    m_online->SendStatsFinalRenderUsage();
    WaitForReplies(3);

    EXPECT_EQ(Record(1), QByteArray::fromHex("01000000"
                                             "01000000"
                                             "0300"
                                             "0000"));
    // The ids are stored as 16-bit differences: 1003 - 1000 gives 3, and -101 wraps to 65435, hex
    // ff9b, written low byte first. The resolution 256 becomes 00010000 in the same way. All parts
    // together make 24 bytes.
    EXPECT_EQ(Record(2), QByteArray::fromHex("01000000"
                                             "15000000" // flags 1 | 4 | 16
                                             "9bff"     // -1 - 100 = 65435
                                             "0300"     // 1003 - 1000
                                             "01"
                                             "02"
                                             "0000"
                                             "05000000"
                                             "00010000"));
}

TEST_F(ControllerOnlineTest, LightNodeRecordOfAnEmptyProject)
{
    m_online->InitialiseOnlineUpdater();
    WaitForReplies(1);
    m_online->SendStatsLightNodeUsage();
    WaitForReplies(2);
    // A header of 16 bytes, whose last number is the count of nodes described, is followed by
    // twenty items of 12 bytes, 256 in all. An unused item has no flags, and ff in its eight type
    // bytes.
    QByteArray expected = QByteArray::fromHex("0000000000000000" "01000000" "00000000");
    for (int i = 0; i < 20; ++i)
        expected += QByteArray::fromHex("00000000ffffffffffffffff");
    EXPECT_EQ(Record(1), expected);
}

// Twenty-five nodes: twenty described; a node of another type is counted with an empty item.
TEST_F(ControllerOnlineTest, LightNodeRecordOfAProject)
{
    std::string presets;
    m_controller.QueryPresetsDirectory(presets);
    auto* first = new CLNSuperLight(eLNT_SuperLight, m_notifier, m_controller);
    // The project owns the node from here on; the raw pointer stays usable because the project
    // keeps it.
    m_recorded->AddNode(std::unique_ptr<CLightNodeBase>(first));
    m_recorded->AddNode(std::make_unique<CTestLightNode>(m_notifier, m_controller));
    for (int i = 2; i < 25; ++i)
        m_recorded->AddNode(
            std::make_unique<CLNSuperLight>(eLNT_SuperLight, m_notifier, m_controller));
    // Makes sure the second node really is of another type, as the check for an empty item depends
    // on it.
    ASSERT_NE(m_recorded->GetLightNodes()[1]->GetNodeType(), eLNT_SuperLight);

    first->m_eMasterCookie = eCT_Hexagon;
    first->m_eMasterProjection = ePT_Spherical;
    first->m_eMasterShader = eST_Image;
    first->m_eMasterBlend = eBMT_Hue;
    first->m_RenderableNodeData.m_bRenderToCard = true;
    const eShaderTypes shaders[4] = {eST_Flat, eST_Image, eST_Sky, eST_Image};
    const bool overrides[4] = {false, true, true, true};
    // The folder is put in upper case to show that a preset path is recognised regardless of case.
    // Channel 3 gets an image from elsewhere, which must not count as a preset.
    std::string error;
    ASSERT_TRUE(first->m_aImageData[1].SetTextureFilename(
        QString::fromStdString(presets).toUpper().toStdString() + "studio.exr", error));
    ASSERT_TRUE(first->m_aImageData[3].SetTextureFilename("/elsewhere/sky.exr", error));
    ASSERT_TRUE(first->m_MasterImageData.SetTextureFilename(presets + "master.exr", error));
    for (int c = 0; c < 4; ++c) {
        first->m_aeChannelShader[c] = shaders[c];
        first->m_abOverride[c] = overrides[c];
    }
    EXPECT_TRUE(CMainUI::MasterShaderUsesPresetTexture(*first, m_controller));
    EXPECT_TRUE(CMainUI::OverrideShaderUsesPresetTexture(*first, 1, m_controller));
    EXPECT_FALSE(CMainUI::OverrideShaderUsesPresetTexture(*first, 3, m_controller));
    // There are four channels, 0 to 3; an index beyond them answers false.
    EXPECT_FALSE(CMainUI::OverrideShaderUsesPresetTexture(*first, 4, m_controller));

    m_online->InitialiseOnlineUpdater();
    WaitForReplies(1);
    m_online->SendStatsLightNodeUsage();
    WaitForReplies(2);
    const QByteArray record = Record(1);
    // 25 nodes still give 256 bytes, as the items stop at twenty; the header's count is 14 in hex,
    // which is 20.
    ASSERT_EQ(record.size(), 256);
    EXPECT_EQ(record.mid(0, 16), QByteArray::fromHex("0000000000000000"
                                                     "01000000"
                                                     "14000000"));
    // Flags: overrides 1, 2, 3 (bits 1-3), card (4), filled (5), preset image of channel 1 (7).
    EXPECT_EQ(record.mid(16, 12), QByteArray::fromHex("be000000"
                                                      "06020201"
                                                      "03010401"));
    EXPECT_EQ(record.mid(28, 12), QByteArray::fromHex("00000000ffffffffffffffff"));
    // Item 19, the last one, begins at byte 16 + 19 * 12 = 244. Bit 5 is set, so the twentieth
    // node was described.
    EXPECT_EQ(static_cast<unsigned char>(record[16 + 19 * 12]) & 0x20, 0x20);
}

TEST(UsageRecords, LightNodeItemSetters)
{
    CStatsLightNodes record;
    EXPECT_EQ(record.GetRawDataSize(), 256u);
    EXPECT_EQ(record.Compress().substr(0, 5), "00256");
    CStatsLightNodes::CLightNodeStatItem& item = record.m_Data.m_aItems[0];
    // Each setter is called once with a valid channel and once with one past the end, which must
    // change nothing. Channel 4 would otherwise set bit 4, the card flag, and channel 7 would
    // write beyond the four shader bytes.
    item.SetUsingOverrideShader(true, 2);
    item.SetUsingOverrideShader(true, 4);
    item.SetOverrideShader(eST_Sky, 1);
    item.SetOverrideShader(eST_Sky, 7);
    item.SetPresetOverrideImage(3, true);
    item.SetPresetOverrideImage(9, true);
    // Skips the 16 bytes of the header to reach the first item.
    const auto* bytes = static_cast<const unsigned char*>(record.GetRawData()) + 16;
    // Override 2 sets bit 2, and the preset image of channel 3 sets bit 6 + 3 = 9. Bit 5, filled,
    // is set although no call names it. The shader of channel 1 lands in byte 4 + 1 of the types.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes), 12),
              QByteArray::fromHex("24020000" // bit 2, bit 5, bit 9
                                  "ffffffff"
                                  "ff04ffff"));

    CStatsProductionRender render;
    EXPECT_EQ(render.Compress().substr(0, 5), "00024");
    CStatsPresets copy;
    CStatsPresets presets;
    presets.m_Data.m_nPresetFileCount = 9;
    // The raw data of one record restores another of the same type, fields included.
    copy.SetRawData(presets.GetRawData());
    EXPECT_EQ(copy.m_Data.m_nPresetFileCount, 9u);
}

} // namespace

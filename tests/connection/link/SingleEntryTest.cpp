// The older single-entry interface, driven through hostsim's dll commands.

#include "HostSimProcess.h"

#include <gtest/gtest.h>

using namespace linktest;

namespace {

// Gives each test a host process of its own, which takes text commands and turns them into calls
// on the library's single entry. Once dll-init has succeeded, the tests follow traffic both ways:
// a command is checked by its result line and by the frame the peer received, a notification by
// the peer's reply event and the callback line the host prints. SetUp waits for the loaded line,
// so no command goes out before it.
class SingleEntryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = TempDir();
        m_host = std::make_unique<HostSim>(ZARIM_HOST_LIBRARY, m_dir);
        m_host->Expect("loaded");
    }

    std::string m_dir;
    // Built in SetUp, since it needs the directory made there. Declared after m_dir, so it is
    // destroyed first.
    std::unique_ptr<HostSim> m_host;
};

// Takes the float's four bytes in memory order: on a little-endian machine 0.5f, which is
// 0x3F000000, gives the bytes 00 00 00 3F.
std::string FloatHex(float value)
{
    return Hex(&value, 4);
}

TEST_F(SingleEntryTest, MessagesBeforeInitialisation)
{
    // Needs the host's callback: refused with no result line.
    EXPECT_EQ(m_host->Run("dll 0x103"), "dll -> ZARIM_NOT_INTIALISED");
    // Reaches the gateway, which has nothing to send with yet.
    EXPECT_EQ(m_host->Run("dll 0x10B"), "dll -> ZARIM_NOT_INTIALISED");
    EXPECT_EQ(m_host->Run("dll 0x105"), "dll -> ZARIM_UNKNOWN_MESSAGE");
    EXPECT_EQ(m_host->Run("dll-free-null"), "dll-free-null -> ZARIM_PARAM_ERROR");
    const auto lines = m_host->LogLines();
    std::vector<std::string> relevant;
    for (const std::string& line : lines) {
        // Only the text after the first tab is compared, so whatever a line carries before it
        // cannot affect the result. Lines without a tab are dropped.
        const size_t tab = line.find('\t');
        if (tab != std::string::npos && (line.find("[H->D]") != std::string::npos ||
                                         line.find("RetVal") != std::string::npos))
            relevant.push_back(line.substr(tab + 1));
    }
    const std::vector<std::string> expected = {
        "[H->D]ZARIM_MSG_SHOW Enter",
        "[H->D]ZARIM_MSG_SHOW Exit",
        "[H->D]ZARIM_MSG_FORCE_RENDER Enter",
        "   RetVal: ZARIM_NOT_INTIALISED",
        "[H->D]ZARIM_MSG_FORCE_RENDER Exit",
        "[H->D]<UNKNOWN MSG 0x00000105> Enter",
        "   RetVal: ZARIM_UNKNOWN_MESSAGE",
        "[H->D]<UNKNOWN MSG 0x00000105> Exit",
        "[H->D]ZARIM_MSG_FREE_ZARIM_ALLOCATED_MEMORY Enter",
        "   RetVal: ZARIM_PARAM_ERROR",
        "[H->D]ZARIM_MSG_FREE_ZARIM_ALLOCATED_MEMORY Exit",
    };
    // The free message logs its own gateway section as well.
    std::vector<std::string> withoutGateway;
    for (const std::string& line : relevant)
        if (line.find("[H->JVX]") == std::string::npos)
            withoutGateway.push_back(line);
    // Folds neighbouring equal RetVal lines into one. The gateway lines must be gone first,
    // because one standing between two equal results would keep them apart. Two different results
    // in a row both stay and fail the comparison.
    std::vector<std::string> compact;
    for (size_t i = 0; i < withoutGateway.size(); ++i)
        if (!(i > 0 && withoutGateway[i] == withoutGateway[i - 1] &&
              withoutGateway[i].find("RetVal") != std::string::npos))
            compact.push_back(withoutGateway[i]);
    EXPECT_EQ(compact, expected);
}

TEST_F(SingleEntryTest, HostNamesWithOtherCharactersCannotInitialise)
{
    EXPECT_EQ(m_host->Run("dll-init 15 my.host"), "dll-init -> ZARIM_PARAM_ERROR");
    // U+0141 and U+0156: cut to their low bytes they would read "A" and "V".
    EXPECT_EQ(m_host->Run("dll-init 15 host\xC5\x81"), "dll-init -> ZARIM_PARAM_ERROR");
    EXPECT_EQ(m_host->Run("dll-init 15 \xC5\x96Red"), "dll-init -> ZARIM_PARAM_ERROR");
}

TEST_F(SingleEntryTest, MessagesAreUnpackedOntoTheGateway)
{
    // In the expected frame, 7 + 3 + 6 = 16 covers the four bytes of the second 15, the eleven
    // characters of hostsim!1.0 and the closing 00.
    EXPECT_EQ(m_host->Run("dll-init 15 hostsim"), "dll-init -> ZARIM_OK");
    // The handshake carries the version and plug-in text of the host's 0x200 answer.
    EXPECT_EQ(m_host->Requests().back(),
              Frame(15, 0x10000510,
                    HexU32(15) + HexU32(7 + 3 + 6) + HexU32(15) + Hex("hostsim!1.0", 11) + "00"));

    struct Case
    {
        std::string command;
        const char* result;
        uint32_t id;
        std::string payloadHex;
    };
    // What a length counts depends on the message. Settings include the closing NUL, so <x/> gives
    // 5 and the eight UTF-8 bytes of the accented text give 9. Scene and renderer lengths leave it
    // out: sixteen letters give 16, and a single 00 ends the payload after the last string.
    const std::vector<Case> cases = {
        {"dll-position 0.25 0.75", "dll-position -> ZARIM_OK", 0x302,
         FloatHex(0.25f) + FloatHex(0.75f)},
        {"dll-scene abcdefghijklmnop 1", "dll-scene -> ZARIM_OK", 0x401,
         HexU32(16) + HexU32(1) + Hex("abcdefghijklmnop", 16) + "00"},
        {"dll-scene abcdefghijklmnop 0", "dll-scene -> ZARIM_OK", 0x401,
         HexU32(16) + HexU32(0) + Hex("abcdefghijklmnop", 16) + "00"},
        {"dll-settings <x/>", "dll-settings -> ZARIM_OK", 0x101,
         HexU32(5) + Hex("<x/>", 4) + "00"},
        // Wide settings text reaches the program as UTF-8: "<é☀/>".
        {"dll-settings <\xC3\xA9\xE2\x98\x80/>", "dll-settings -> ZARIM_OK", 0x101,
         HexU32(9) + Hex("<\xC3\xA9\xE2\x98\x80/>", 8) + "00"},
        {"dll-renderersettings host,r,1", "dll-renderersettings -> ZARIM_OK 1 90", 0x502,
         HexU32(4) + Hex("host", 4) + HexU32(3) + Hex("r,1", 3) + "00"},
        {"dll-renderdlg", "dll-renderdlg -> ZARIM_OK [/tmp/render.exr]", 0x402, ""},
        // Names of the host's 32-byte fields keep whole characters within 31 bytes: 29 letters
        // and a euro sign fill 32 bytes and lose the sign.
        {"dll-setrenderer " + std::string(29, 'h') + "\xE2\x82\xAC r\xE2\x82\xAC",
         "dll-setrenderer -> ZARIM_OK", 0x304,
         HexU32(29) + Hex(std::string(29, 'h').c_str(), 29) + HexU32(4) +
             Hex("r\xE2\x82\xAC", 4) + "00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const size_t before = m_host->Requests().size();
        EXPECT_EQ(m_host->Run(c.command), c.result);
        // Exactly one new frame must have arrived before back() is compared; otherwise it could be
        // the frame of an earlier case.
        ASSERT_EQ(m_host->Requests().size(), before + 1);
        EXPECT_EQ(m_host->Requests().back(), Frame(15, c.id, c.payloadHex));
    }
    // Text without a comma is refused before anything is sent, so the request count must not move.
    const size_t before = m_host->Requests().size();
    EXPECT_EQ(m_host->Run("dll-renderersettings nocomma"), "dll-renderersettings -> ZARIM_PARAM_ERROR 0 0");
    EXPECT_EQ(m_host->Requests().size(), before);

    // A handed-out buffer counts its NUL and is released through 0x400.
    EXPECT_EQ(m_host->Run("dll-save"), "dll-save -> ZARIM_OK [<project/>] 11");
    // One dll-save command prints two result lines: Run returns the first, with 10 characters plus
    // the NUL making 11, and the release is read here.
    EXPECT_EQ(m_host->Expect("dll-free -> "), "dll-free -> ZARIM_OK");
}

TEST_F(SingleEntryTest, NotificationsArePackedIntoTheSingleCallback)
{
    EXPECT_EQ(m_host->Run("dll-init 15 hostsim"), "dll-init -> ZARIM_OK");
    // The events are counted before sending, so that a quick reply is still seen as new and an
    // older one is not taken for it.
    const auto notify = [&](const std::string& hex) {
        const size_t before = m_host->PeerEvents("notify-").size();
        m_host->Peer("send " + hex);
        return m_host->WaitPeerEvent("notify-", before);
    };
    EXPECT_EQ(notify(HexU32(15) + HexU32(0x300) + HexU32(1920) + HexU32(1080) + HexU32(0)),
              "reply " + HexU32(4) + HexU32(0));
    // Width and height share one argument, width in the upper 16 bits: 1920 is 0x780 and 1080 is
    // 0x438, giving 0x7800438.
    EXPECT_EQ(m_host->Expect("dllcb "), "dllcb 0x300 a=0x7800438 b=0");
    // A path goes out as 32-bit characters: (6 + 1) x 4 bytes.
    EXPECT_EQ(notify(HexU32(15) + HexU32(0x304) + HexU32(7) + Hex("/e.hdr", 6) + "00"),
              "reply " + HexU32(4) + HexU32(0));
    EXPECT_EQ(m_host->Expect("dllcb "), "dllcb 0x304 /e.hdr b=28");
    EXPECT_EQ(notify(HexU32(15) + HexU32(0x1000501) + FloatHex(0.5f) + FloatHex(0.25f) +
                     HexU32(1)),
              "reply " + HexU32(4) + HexU32(0));
    EXPECT_EQ(m_host->Expect("dllcb "), "dllcb 0x1000501 0.5 0.25 op 1");
}

} // namespace

// The request decoder on whole frames, in process: checks, unpacking, signals and replies.

#include "CTestRequestHandler.h"

#include "FakeOutboundCallbacks.h"
#include "FullFieldTexts.h"

#include "kit/CPersonsWait.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <cstring>

namespace {


// Copies the object's memory as it stands, so numbers keep this process's byte order and structs
// keep their padding. That suits a decoder running in the same process.
std::string Bytes(const void* data, size_t size)
{
    return std::string(static_cast<const char*>(data), size);
}

// The parameter's type fixes the width: an enum or a cast size_t is turned into four bytes before
// it is copied, so ids, counts and codes all take the same room.
std::string U32(uint32_t value)
{
    return Bytes(&value, 4);
}

std::string F32(float value)
{
    return Bytes(&value, 4);
}

// The header takes 21 bytes: nine of tag, then four each for version, id and payload length. The
// length is taken from the payload, so a frame built here agrees with itself; tests that need a
// broken one cut it with substr or put a wrong count inside the payload. Exactly nine characters
// of the tag are copied without looking for a zero, so a shorter tag must not be passed.
std::string Frame(int32_t version, uint32_t id, const std::string& payload,
                  const char* tag = "ZARIM_BIN")
{
    const int32_t length = static_cast<int32_t>(payload.size());
    return std::string(tag, 9) + Bytes(&version, 4) + U32(id) + Bytes(&length, 4) + payload;
}

// The count includes the terminating zero: "abc" is sent as count 4 and makes a payload of 8
// bytes. Requests such as 0x304 and 0x401 count their text without the zero, which is why their
// payloads are spelled out by hand in the tables.
std::string StringField(const std::string& text)
{
    return U32(static_cast<uint32_t>(text.size() + 1)) + text + std::string(1, '\0');
}

// The version goes into both the frame header and the payload. The fixed 15 after the count comes
// back as the second number of the INIT_EX call. The count leaves out the final zero, so
// "maya!2.0" is sent as 8 although 9 bytes follow. A host name, one "!" and a plugin version make
// up a well-formed text.
std::string Handshake(const std::string& text, uint32_t version = 15)
{
    return Frame(static_cast<int32_t>(version), 0x10000510,
                 U32(version) + U32(static_cast<uint32_t>(text.size())) + U32(15) + text +
                     std::string(1, '\0'));
}

// {size, code, extra}
std::string Reply(eDllReturn code, const std::string& extra = "")
{
    // The size counts itself and the code as well as the extra bytes: a bare reply says 8, one
    // carrying a single U32 says 12.
    return U32(static_cast<uint32_t>(8 + extra.size())) + U32(code) + extra;
}

class DecoderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Qt log output is dropped during a test. The diagnostics being checked are read from
        // m_handler.m_calls, not from the log.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    }
    // The message handler belongs to the whole process, so without this step later tests in the
    // same program would stay silent too. Null brings back Qt's default.
    void TearDown() override { qInstallMessageHandler(nullptr); }

    std::string Decode(const std::string& frame)
    {
        // The exact length is passed on, so a cut frame really ends where its string ends, and
        // zeros inside a payload count as data.
        const std::vector<char> reply = m_link.DecodeFrame(frame.data(), frame.size());
        return std::string(reply.begin(), reply.end());
    }
    // An empty result means that no call has been recorded since the list was last cleared.
    std::string LastCall() const
    {
        return m_handler.m_calls.empty() ? std::string() : m_handler.m_calls.back();
    }
    // A failed ASSERT leaves only this helper, and the calling test runs on. Success leaves an
    // INIT_EX entry in m_calls, so tests that count calls clear the list first.
    void Initialise() { ASSERT_EQ(Decode(Handshake("maya!2.0")), Reply(ZARIM_OK)); }

    // The order of these three members matters. The link is built on the callbacks and the handler
    // on the link, and destruction runs the other way round, so each is gone before what it refers
    // to.
    FakeOutboundCallbacks m_callbacks;
    CZarimApiInterface m_link{nullptr, m_callbacks, m_callbacks, m_callbacks};
    CTestRequestHandler m_handler{m_link};
};

TEST_F(DecoderTest, BeforeTheHandshakeOnlyHandshakesExitAndPingAreCarriedOut)
{
    EXPECT_EQ(Decode(Frame(15, 0x103, "")), Reply(ZARIM_NOT_INTIALISED));
    EXPECT_TRUE(m_handler.m_calls.empty());
    // This refusal is 9 bytes long: one zero follows the code, where a successful reply carries
    // the renderer list as text ended by a zero.
    EXPECT_EQ(Decode(Frame(15, 0x305, "")), Reply(ZARIM_NOT_INTIALISED, std::string(1, '\0')));
    // The ping is answered by the link itself: the reply is ZARIM_OK, yet no call is recorded.
    EXPECT_EQ(Decode(Frame(15, 0xFFFF, "")), Reply(ZARIM_OK));
    EXPECT_TRUE(m_handler.m_calls.empty());
    std::string host;
    EXPECT_FALSE(m_link.GetHostString(host));

    Initialise();
    EXPECT_EQ(LastCall(), "INIT_EX 15 15 maya [2.0]");
    unsigned version = 0;
    EXPECT_TRUE(m_link.GetHostString(host));
    EXPECT_TRUE(m_link.GetDLLVersion(version));
    EXPECT_EQ(host, "maya");
    EXPECT_EQ(version, 15u);
    // The same frame was refused at the start of the test, so the handshake in between is what
    // makes the difference.
    EXPECT_EQ(Decode(Frame(15, 0x103, "")), Reply(ZARIM_OK));
    EXPECT_EQ(LastCall(), "SHOW");
}

TEST_F(DecoderTest, HostVersionsOutsideSevenToFifteenAreRefusedExceptForExit)
{
    Initialise();
    struct Case
    {
        int32_t version;
        eDllReturn code;
        const char* error;
    };
    // Both edges of the range are tried from each side. The link has already shaken hands as
    // version 15, so these rows show that the version in every frame's own header is checked, not
    // just the one given in the handshake.
    const Case cases[] = {{6, ZARIM_UNSUPPORTED_VERSION, "is too old to run "},
                          {7, ZARIM_OK, nullptr},
                          {15, ZARIM_OK, nullptr},
                          {16, ZARIM_UNSUPPORTED_VERSION, "is too new to run "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        m_handler.m_calls.clear();
        EXPECT_EQ(Decode(Frame(c.version, 0x106, StringField("p"))), Reply(c.code));
        if (c.error) {
            // A single entry proves two things: the diagnostic was raised, and LOAD_PROJECT did
            // not reach the handler.
            ASSERT_EQ(m_handler.m_calls.size(), 1u);
            EXPECT_NE(m_handler.m_calls[0].find(std::string("ERROR This connection ") + c.error),
                      std::string::npos);
        } else {
            EXPECT_EQ(LastCall(), "LOAD_PROJECT p");
        }
    }
    // Version 16 was refused for a load just above, but an exit with the same version must still
    // get through to the handler.
    EXPECT_EQ(Decode(Frame(16, 0x10A, "")), Reply(ZARIM_OK));
    EXPECT_EQ(LastCall(), "EXIT");
}

struct RequestCase
{
    const char* name;
    uint32_t id;
    std::string payload;
    std::string reply;
    // For a refused row this is the call left by the row before it, so moving, adding or removing
    // rows can change what a neighbour must expect.
    std::string call;
};

TEST_F(DecoderTest, EachRequestIsUnpackedIntoItsSignalAndReply)
{
    Initialise();
    m_handler.m_visible = true;
    // The recorded call ends in 6, the last value of the last triple, so a struct that arrived
    // short or shifted would show.
    CZARIMLightPaint paint{eZARIMLightPaintRim, 0.5f, 0.25f, {1, 2, 3}, {4, 5, 6}};
    CZARIMFrameBuffer buffer{};
    // Two pixels by one with three floats each need the six floats below. The first of them, 0.5,
    // is what the recorded call ends with.
    buffer.Width = 2;
    buffer.Height = 1;
    buffer.PixelFormat = 1;
    const float rgb[6] = {0.5f, 0, 0, 0, 0, 0};
    const std::string framebuffer = Bytes(&buffer, sizeof buffer) + Bytes(rgb, sizeof rgb);
    // Several rows sit on an edge. A load whose count is 2 over "abc" yields "ab", while a payload
    // of two bytes, too short to hold a count, yields an empty text and still ZARIM_OK. A
    // transform flip of 2 arrives as 0 and only 1 arrives as 1, whereas a light paint mode of 5
    // arrives as 1. A renderer name of 32 characters and a project path of 260 are refused. Text
    // replies include their zero: the renderer list has 21 characters and takes 22 bytes.
    const std::vector<RequestCase> cases = {
        {"settings", 0x101, StringField("<s/>"), Reply(ZARIM_OK), "SET_SETTINGS <s/>"},
        {"settings of 9 bytes", 0x101, U32(5) + "abcd" + std::string(1, '\0'), Reply(ZARIM_OK),
         "SET_SETTINGS abcd"},
        {"running", 0x102, "", Reply(ZARIM_OK, U32(1)), "ISRUNNING"},
        {"visible", 0x307, "", Reply(ZARIM_OK, U32(1)), "ISVISIBLE"},
        {"load", 0x106, StringField("abc"), Reply(ZARIM_OK), "LOAD_PROJECT abc"},
        {"load counting less than it holds", 0x106, U32(2) + "abc" + std::string(1, '\0'),
         Reply(ZARIM_OK), "LOAD_PROJECT ab"},
        {"load of an empty text", 0x106, U32(0), Reply(ZARIM_OK), "LOAD_PROJECT "},
        {"load of 2 bytes", 0x106, std::string("\x01\x00", 2), Reply(ZARIM_OK), "LOAD_PROJECT "},
        {"save", 0x107, "", Reply(ZARIM_OK, std::string("\0", 1)), "SAVE_PROJECT"},
        {"position", 0x302, F32(0.25f) + F32(0.75f), Reply(ZARIM_OK), "POSITION_LIGHT 0.25 0.75"},
        {"select", 0x303, F32(1) + F32(0), Reply(ZARIM_OK), "SELECT_LIGHT 1 0"},
        {"set renderer", 0x304, U32(3) + "abc" + U32(6) + "render" + std::string(1, '\0'),
         Reply(ZARIM_OK), "SET_HOSTANDRENDERER abc render"},
        // Refused names raise no signal: the last call stays the one before.
        {"renderer name of 32", 0x304, U32(3) + "abc" + U32(32) + std::string(32, 'r'),
         Reply(ZARIM_PARAM_ERROR), "SET_HOSTANDRENDERER abc render"},
        {"renderer name past the end", 0x304, U32(3) + "abc" + U32(6) + "ren",
         Reply(ZARIM_PARAM_ERROR), "SET_HOSTANDRENDERER abc render"},
        {"renderers", 0x305, "", Reply(ZARIM_OK, std::string("Renderer A,Renderer B\0", 22)),
         "GET_HOSTRENDERERS"},
        {"transform flip 2", 0x306, U32(2) + F32(45), Reply(ZARIM_OK),
         "SET_HOSTRENDERER_TRANSFORM 0 45"},
        {"transform flip 1", 0x306, U32(1) + F32(45), Reply(ZARIM_OK),
         "SET_HOSTRENDERER_TRANSFORM 1 45"},
        {"light paint mode", 0x308, U32(5), Reply(ZARIM_OK), "TOGGLE_LIGHTPAINT 1"},
        {"scene", 0x401, U32(3) + U32(1) + "a.b" + std::string(1, '\0'), Reply(ZARIM_OK),
         "LOAD_SCENE_FILE a.b 1"},
        {"render dialog", 0x402, "", Reply(ZARIM_OK, std::string("/tmp/render.exr\0", 16)),
         "SHOW_RENDER_DIALOG"},
        {"node position", 0x501, "", Reply(ZARIM_OK, F32(0.25f) + F32(0.75f)),
         "GET_CURRENT_NODE_POSITION"},
        {"renderer settings", 0x502, U32(3) + "abc" + U32(6) + "render" + std::string(4, '\0'),
         Reply(ZARIM_OK, U32(1) + F32(90)), "GET_HOSTRENDERER_SETTINGS abc render"},
        {"camera", 0x503, StringField("cam"), Reply(ZARIM_OK), "SELECT_SCENE_FILE_CAMERA cam"},
        {"z up", 0x504, U32(1), Reply(ZARIM_OK), "SET_SCENE_FILE_ZUP 1"},
        {"proxy unchecked", 0x505, U32(9), Reply(ZARIM_OK), "SET_PROXY_FORMAT 9"},
        {"new project", 0x506, U32(2) + U32(4) + "/i.x", Reply(ZARIM_OK), "NEW_PROJECT 2 /i.x"},
        {"new project path of 260", 0x506, U32(2) + U32(260) + std::string(260, 'p'),
         Reply(ZARIM_PARAM_ERROR), "NEW_PROJECT 2 /i.x"},
        {"light paint", 0x507, Bytes(&paint, sizeof paint), Reply(ZARIM_OK),
         "LIGHTPAINT 2 0.5 0.25 6"},
        {"frame buffer", 0x1000502, framebuffer, Reply(ZARIM_OK),
         "FRAMEBUFFER_AVAILABLE 2 1 1 0.5"},
        {"enable", 0x108, "", Reply(ZARIM_OK), "ENABLE"},
        {"render", 0x10B, "", Reply(ZARIM_OK), "FORCE_RENDER"},
    };
    // The call list is deliberately not cleared between rows, because the refused rows compare
    // against the call of the row before.
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(Frame(15, c.id, c.payload)), c.reply);
        EXPECT_EQ(LastCall(), c.call);
    }
}

// While the user is waited for, requests that only read or show reach their handlers; every
// other one, a hide too, is refused at once with ZARIM_CANNOT_DO_FUNCTION_NOW and reaches none.
TEST_F(DecoderTest, WhileTheUserIsWaitedForOnlyReadsAndShowsAreCarriedOut)
{
    Initialise();
    CZARIMLightPaint paint{eZARIMLightPaintRim, 0.5f, 0.25f, {1, 2, 3}, {4, 5, 6}};
    CZARIMFrameBuffer buffer{};
    buffer.Width = 2;
    buffer.Height = 1;
    buffer.PixelFormat = 1;
    const float rgb[6] = {};
    const struct
    {
        const char* name;
        uint32_t id;
        std::string payload;
        // True for requests that must reach the handler during the wait, false for those that must
        // be refused before it.
        bool carriedOut;
    } cases[] = {
        {"running", 0x102, "", true},
        {"visible", 0x307, "", true},
        {"show", 0x103, "", true},
        {"save", 0x107, "", true},
        {"renderers", 0x305, "", true},
        {"renderer settings", 0x502, U32(3) + "abc" + U32(6) + "render" + std::string(4, '\0'),
         true},
        {"node position", 0x501, "", true},
        {"light paint mode", 0x308, U32(1), true},
        {"frame buffer", 0x1000502, Bytes(&buffer, sizeof buffer) + Bytes(rgb, sizeof rgb), true},
        {"hide", 0x104, "", false},
        {"settings", 0x101, StringField("<s/>"), false},
        {"load", 0x106, StringField("abc"), false},
        {"enable", 0x108, "", false},
        {"disable", 0x109, "", false},
        {"render", 0x10B, "", false},
        {"background", 0x301, StringField("/b.exr"), false},
        {"position", 0x302, F32(0.25f) + F32(0.75f), false},
        {"select", 0x303, F32(1) + F32(0), false},
        {"set renderer", 0x304, U32(3) + "abc" + U32(6) + "render" + std::string(1, '\0'),
         false},
        {"transform", 0x306, U32(1) + F32(45), false},
        {"scene", 0x401, U32(3) + U32(1) + "a.b" + std::string(1, '\0'), false},
        {"render dialog", 0x402, "", false},
        {"camera", 0x503, StringField("cam"), false},
        {"z up", 0x504, U32(1), false},
        {"proxy", 0x505, U32(2), false},
        {"new project", 0x506, U32(1) + U32(0), false},
        {"light paint", 0x507, Bytes(&paint, sizeof paint), false},
    };
    // The object is not handed to the link: its being in scope is what marks the wait. It is
    // created after Initialise and lasts to the end of the test, so every row runs under it.
    const CPersonsWait user;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_handler.m_calls.clear();
        const std::string reply = Decode(Frame(15, c.id, c.payload));
        // The code is read from offset 4, and substr throws when the string is shorter than that,
        // so the length is settled first.
        ASSERT_GE(reply.size(), 8u);
        if (c.carriedOut) {
            EXPECT_EQ(m_handler.m_calls.size(), 1u);
            // Just the code field is compared, since what follows it differs from request to
            // request and is checked in the table test above.
            EXPECT_NE(reply.substr(4, 4), U32(ZARIM_CANNOT_DO_FUNCTION_NOW));
        } else {
            EXPECT_TRUE(m_handler.m_calls.empty());
            EXPECT_EQ(reply.substr(4, 4), U32(ZARIM_CANNOT_DO_FUNCTION_NOW));
        }
    }
}

// A frame buffer's text that fills its field reaches the handler ended inside the field, cut at
// a whole character.
TEST_F(DecoderTest, FrameBufferTextFillingItsFieldIsCutAtAWholeCharacter)
{
    Initialise();
    std::string seen;
    // This is a connection beside the handler's own. It copies the whole field rather than the
    // text up to its first zero, so stale bytes behind the terminator would be noticed. The lambda
    // refers to a local variable, which holds because no frame is decoded once this body has
    // ended.
    QObject::connect(&m_link, &CZarimApiInterface::signalZARIM_MSG_FRAMEBUFFER_AVAILABLE,
                     [&seen](RETVAL_PTR, const CZARIMFrameBuffer* b) {
                         seen.assign(b->Text, sizeof b->Text);
                     });
    for (const FullFieldText& text : FullFieldTexts(260)) {
        SCOPED_TRACE(text.name);
        CZARIMFrameBuffer buffer{};
        // Width and height stay zero, so the frame carries no pixel bytes and is still complete.
        buffer.PixelFormat = 7;
        // Each text is exactly 260 bytes long, so the copy leaves no terminating zero in the field
        // and the decoder has to make room for one.
        std::memcpy(buffer.Text, text.text.data(), sizeof buffer.Text);
        EXPECT_EQ(Decode(Frame(15, 0x1000502, Bytes(&buffer, sizeof buffer))), Reply(ZARIM_OK));
        // With 257 letters and a three-byte euro sign, cutting at byte 259 would leave two bytes
        // of the sign. The 257 letters followed by three zeros are expected instead.
        EXPECT_EQ(seen, ExpectedField<260>(text.kept));
    }
}

struct ErrorCase
{
    const char* name;
    std::string frame;
    eDllReturn code;
    // The text without the "ERROR " prefix that the recorded call puts before it.
    std::string error;
};

TEST_F(DecoderTest, BadFramesGetAnErrorReplyAndADiagnostic)
{
    // With the handshake done, none of the refusals below can be put down to a link that is not
    // yet initialised.
    Initialise();
    CZARIMFrameBuffer buffer{};
    // 0x10000 by 0x10000 is 2^32 pixels, a product that wraps to 0 in 32 bits. Sized that way, a
    // frame without any pixel bytes would pass as complete.
    buffer.Width = 0x10000;
    buffer.Height = 0x10000;
    // The first rows stop inside successive header fields: 15 bytes leave two of the id, 19 leave
    // two of the length, and 23 leave two of the eight payload bytes. A length of 0xFFFFFFF0 reads
    // as -16. Messages give ids in decimal, so 259 is 0x103. A text count is held against the
    // payload less the count's own four bytes: 5 is refused in a payload of 8, which leaves room
    // for 4.
    const std::vector<ErrorCase> cases = {
        {"no tag", "ZARIM", ZARIM_COMMS_ERROR,
         "Failed to read data from host for comms ID. Expected [9] bytes."},
        {"other tag", Frame(15, 0x103, "", "ZARIM_XYZ"), ZARIM_COMMS_ERROR,
         "Invalid header received from host [ZARIM_XYZ]"},
        {"no version", std::string("ZARIM_BIN\x0f", 10), ZARIM_COMMS_ERROR,
         "Failed to read data from host for API Version. Expected [4] bytes."},
        {"no id", Frame(15, 0x103, "").substr(0, 15), ZARIM_COMMS_ERROR,
         "Failed to read data from host for Message ID. Expected [4] bytes."},
        {"no length", Frame(15, 0x103, "").substr(0, 19), ZARIM_COMMS_ERROR,
         "Failed to read data from host for payload for Message ID [259]."},
        {"payload cut", Frame(15, 0x106, StringField("abc")).substr(0, 23), ZARIM_COMMS_ERROR,
         "Failed to read payload from host for Message [262]."},
        {"negative length", Frame(15, 0x103, "").substr(0, 17) + U32(0xFFFFFFF0), ZARIM_COMMS_ERROR,
         "Failed to read payload from host for Message [259]."},
        // A string field whose count claims more than the payload holds is refused.
        {"load claiming 2 GB", Frame(15, 0x106, U32(0x7FFFFFFF) + std::string(1, '\0')),
         ZARIM_COMMS_ERROR,
         "ZARIM_MSG_LOAD_PROJECT text of [2147483647] bytes does not fit its payload of [5] "
         "bytes"},
        {"load claiming one byte more", Frame(15, 0x106, U32(5) + "abc" + std::string(1, '\0')),
         ZARIM_COMMS_ERROR,
         "ZARIM_MSG_LOAD_PROJECT text of [5] bytes does not fit its payload of [8] bytes"},
        {"load of 4 bytes claiming one", Frame(15, 0x106, U32(1)), ZARIM_COMMS_ERROR,
         "ZARIM_MSG_LOAD_PROJECT text of [1] bytes does not fit its payload of [4] bytes"},
        {"settings claiming one byte more", Frame(15, 0x101, U32(6) + "abcd" + std::string(1, '\0')),
         ZARIM_COMMS_ERROR,
         "ZARIM_MSG_SET_SETTINGS text of [6] bytes does not fit its payload of [9] bytes"},
        {"background claiming one byte more", Frame(15, 0x301, U32(3) + "a" + std::string(1, '\0')),
         ZARIM_COMMS_ERROR,
         "ZARIM_MSG_UPDATE_BACKGROUND text of [3] bytes does not fit its payload of [6] bytes"},
        {"camera claiming one byte more", Frame(15, 0x503, U32(3) + "a" + std::string(1, '\0')),
         ZARIM_COMMS_ERROR,
         "ZARIM_MSG_SELECT_SCENE_FILE_CAMERA text of [3] bytes does not fit its payload of [6] "
         "bytes"},
        {"settings of 8 bytes", Frame(15, 0x101, U32(4) + "abcd"), ZARIM_COMMS_ERROR,
         "ZARIM_MSG_SET_SETTINGS payload too small. Expected at least [1] bytes, received [8] "
         "bytes"},
        {"position of 4 bytes", Frame(15, 0x302, U32(0)), ZARIM_COMMS_ERROR,
         "ZARIM_MSG_POSITION_NODE payload size incorrect. Expected 8 bytes, received [4] bytes"},
        {"unknown id", Frame(15, 0x105, ""), ZARIM_FAILED, "Unhandled API message received[261]"},
        {"frame buffer too short", Frame(15, 0x1000502, Bytes(&buffer, sizeof buffer)),
         ZARIM_COMMS_ERROR, "ZARIM_MSG_FRAMEBUFFER_AVAILABLE invalid data."},
        {"handshake without !", Handshake("maya"), ZARIM_COMMS_ERROR,
         "Reported host string in ZARIM_MSG_INIT_EX2 is not correctly packed term."},
        {"handshake with two !", Handshake("a!b!c"), ZARIM_COMMS_ERROR,
         "Reported host string in ZARIM_MSG_INIT_EX2 is not correctly packed term."},
        {"handshake text of 288", Frame(15, 0x10000510, U32(15) + U32(288) + U32(15) + "a!b"),
         ZARIM_COMMS_ERROR,
         "Reported host string in ZARIM_MSG_INIT_EX2 exceeds MAX_HOST_LENGTH+MAX_PLUGIN_VERSION_LEN."},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_handler.m_calls.clear();
        EXPECT_EQ(Decode(c.frame), Reply(c.code));
        // Exactly one entry means that the diagnostic was raised once and that no request signal
        // went out beside it.
        ASSERT_EQ(m_handler.m_calls.size(), 1u);
        EXPECT_EQ(m_handler.m_calls[0], "ERROR " + c.error);
    }
}

TEST_F(DecoderTest, TextFramesAreAnsweredAndSwitchTheMode)
{
    // The mode follows the tag even though the request itself is refused. An unknown tag such as
    // ZARIM_XYZ gets ZARIM_COMMS_ERROR instead.
    EXPECT_EQ(Decode(Frame(15, 0x103, "", "ZARIM_STR")), Reply(ZARIM_UNSUPPORTED_VERSION));
    EXPECT_FALSE(m_link.IsBinaryMode());
    EXPECT_EQ(m_link.slotZARIM_Pingback(), ZARIM_OK);
    // A ping serves to switch back because it is accepted without a handshake, which this test
    // never makes.
    EXPECT_EQ(Decode(Frame(15, 0xFFFF, "")), Reply(ZARIM_OK));
    EXPECT_TRUE(m_link.IsBinaryMode());
}

TEST_F(DecoderTest, HandshakeVariants)
{
    // Nothing after the "!" is allowed and gives an empty plugin version; leaving out the "!"
    // itself is an error.
    EXPECT_EQ(Decode(Handshake("maya!")), Reply(ZARIM_OK));
    EXPECT_EQ(LastCall(), "INIT_EX 15 15 maya []");
    // A refused handshake does not clear an earlier success.
    m_handler.m_code = ZARIM_UNSUPPORTED_VERSION;
    EXPECT_EQ(Decode(Handshake("max!1")), Reply(ZARIM_UNSUPPORTED_VERSION));
    EXPECT_TRUE(m_link.IsInitialised());
    // The handler's code becomes the handshake's reply, so it has to be put back before the next
    // handshakes can succeed.
    m_handler.m_code = ZARIM_OK;
    // Version 8 hosts named VRed... also select themselves as host and renderer.
    EXPECT_EQ(Decode(Handshake("VRedPro!3", 8)), Reply(ZARIM_OK));
    ASSERT_GE(m_handler.m_calls.size(), 2u);
    // The handshake is reported first and the host and renderer selection second, hence the look
    // at the last entry but one.
    EXPECT_EQ(m_handler.m_calls[m_handler.m_calls.size() - 2], "INIT_EX 8 15 VRedPro [3]");
    EXPECT_EQ(LastCall(), "SET_HOSTANDRENDERER VRedPro VRedPro");
    // The older handshakes.
    EXPECT_EQ(Decode(Frame(15, 0x100, U32(12) + U32(4) + "host" + std::string(1, '\0'))),
              Reply(ZARIM_OK));
    // The 12 comes from the payload, as the frame header says 15.
    EXPECT_EQ(LastCall(), "INIT 12 host");
    EXPECT_EQ(Decode(Frame(9, 0x1000403, U32(9) + U32(5) + "h!1.2" + std::string(1, '\0'))),
              Reply(ZARIM_OK));
    // This form carries one version in its payload and no second one, and the signal gives 9 in
    // both places.
    EXPECT_EQ(LastCall(), "INIT_EX 9 9 h [1.2]");
}

// During a person's wait the handshake is answered but chooses no host and renderer: that would
// change the project the person works on. The host's own choice is refused as any change is.
TEST_F(DecoderTest, HandshakeDuringAPersonsWaitLeavesTheHostAndRendererAlone)
{
    // Initialise is left out on purpose: the first handshake itself has to happen during the wait.
    const CPersonsWait user;
    EXPECT_EQ(Decode(Handshake("VRedPro!3", 8)), Reply(ZARIM_OK));
    // The whole list is compared. The same handshake outside a wait also records
    // SET_HOSTANDRENDERER.
    EXPECT_EQ(m_handler.m_calls, std::vector<std::string>{"INIT_EX 8 15 VRedPro [3]"});
    EXPECT_TRUE(m_link.IsInitialised());
    EXPECT_EQ(Decode(Frame(8, 0x304, U32(7) + "VRedPro" + U32(7) + "VRedPro" +
                                         std::string(1, '\0'))),
              Reply(ZARIM_CANNOT_DO_FUNCTION_NOW));
    // The count is unchanged, so the refused selection did not reach the handler.
    EXPECT_EQ(m_handler.m_calls.size(), 1u);
}

} // namespace

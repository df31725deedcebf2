// Messages through both ends of the link in process: request frames as the library writes them
// into the program's decoder, notifications as the program sends them into the library's
// dispatcher. Least sizes, names and texts are those of the link's message tables.

#include "CTestRequestHandler.h"

#include "FakeOutboundCallbacks.h"
#include "FullFieldTexts.h"

#include "CNotificationDispatcher.h"
#include "core/CZarimFrame.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <cstring>

namespace {

// A request frame as the library writes it.
std::vector<char> RequestFrame(int32_t version, eDllMsg id, const std::vector<char>& payload)
{
    // WriteHeader fills the header in place, so the buffer must already be kHeaderSize long. The
    // payload is appended after it, and its size in the header is counted from the payload alone.
    std::vector<char> frame(CZarimFrame::kHeaderSize);
    CZarimFrame::WriteHeader(frame.data(), version, id, static_cast<int32_t>(payload.size()));
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

// Qt's message handler is a plain function that cannot carry the fixture with it, so the running
// test lends its list through this pointer. Null means no test is collecting.
QStringList* g_debugLines = nullptr;

// Drops the text when no list is lent. The message type and context are ignored, so lines of every
// severity land in the same list.
void CollectDebug(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (g_debugLines)
        g_debugLines->append(text);
}

// One row of the request table: a request id, the debug line that decoding it must raise, and the
// smallest payload the decoder takes. A null refusal marks a request without a short-payload
// check.
struct RequestCase
{
    eDllMsg id;
    const char* tag;
    uint32_t least;
    // The refusal of a payload one byte short.
    const char* refusal;
};

// Refusals are compared as whole strings, so every space and bracket counts. The size a text names
// is independent of the least column: 0x100 is accepted from 9 bytes while its text names 4.
// Changing the wording in the decoder means changing the row here too.
const RequestCase kRequestCases[] = {
    {0x100, "[AD]ZARIM_MSG_INIT", 9,
     "ZARIM_MSG_INIT payload size incorrect. Expected at least 4 bytes, received [8] bytes"},
    {0x101, "[AD]ZARIM_MSG_SET_SETTINGS", 9,
     "ZARIM_MSG_SET_SETTINGS payload too small. Expected at least [1] bytes, received [8] bytes"},
    {0x106, "[AD]ZARIM_MSG_LOAD_PROJECT", 2,
     "ZARIM_MSG_LOAD_PROJECT payload too small. Expected at least [1] bytes, received [1] bytes"},
    {0x301, "[AD]ZARIM_MSG_UPDATE_BACKGROUND", 2,
     "ZARIM_MSG_UPDATE_BACKGROUND payload too small. Expected at least [1] bytes, received [1] "
     "bytes"},
    {0x302, "[AD]ZARIM_MSG_POSITION_NODE", 8,
     "ZARIM_MSG_POSITION_NODE payload size incorrect. Expected 8 bytes, received [7] bytes"},
    {0x303, "[AD]ZARIM_MSG_SELECT_NODE", 8,
     "ZARIM_MSG_SELECT_NODE payload size incorrect. Expected 8 bytes, received [7] bytes"},
    {0x304, "[AD]ZARIM_MSG_SET_HOSTRENDERER", 8,
     "ZARIM_MSG_SET_HOSTRENDERER payload size incorrect. Expected at least8 bytes, received [7] "
     "bytes"},
    {0x306, "[AD]ZARIM_MSG_SET_HOSTRENDERER_TRANSFORM", 8,
     "ZARIM_MSG_SET_HOSTRENDERER_TRANSFORM payload size incorrect. Expected 8 bytes, received "
     "[7] bytes"},
    {0x308, "[AD]ZARIM_MSG_TOGGLE_LIGHTPAINT", 4,
     "ZARIM_MSG_TOGGLE_LIGHTPAINT payload size incorrect. Expected 4 bytes, received [3] bytes"},
    {0x401, "[AD]ZARIM_MSG_LOAD_SCENE_FILE", 8,
     "ZARIM_MSG_LOAD_SCENE_FILE payload size incorrect. Expected at least8 bytes, received [7] "
     "bytes"},
    {0x502, "[AD]ZARIM_MSG_GET_HOSTRENDERER_SETTINGS", 16,
     "ZARIM_MSG_GET_HOSTRENDERER_SETTINGS payload size incorrect. Expected at least 8 bytes, "
     "received[15] bytes"},
    {0x503, "[AD]ZARIM_MSG_SELECT_SCENE_FILE_CAMERA", 2,
     "ZARIM_MSG_SELECT_SCENE_FILE_CAMERA payload too small. Expected at least [1] bytes, "
     "received [1] bytes"},
    {0x504, "[AD]ZARIM_MSG_SET_SCENE_FILE_ZUP", 4,
     "ZARIM_MSG_SET_SCENE_FILE_ZUP payload size incorrect. Expected 4 bytes, received [3] bytes"},
    {0x505, "[AD]ZARIM_MSG_SET_PROXY_FORMAT", 4,
     "ZARIM_MSG_SET_PROXY_FORMAT payload size incorrect. Expected 4bytes, received[3] bytes"},
    {0x506, "[AD]ZARIM_MSG_NEW_PROJECT", 8,
     "ZARIM_MSG_NEW_PROJECT payload size incorrect. Expected at least 8bytes, received[7] bytes"},
    {0x507, "[AD]ZARIM_MSG_LIGHTPAINT", 36,
     "ZARIM_MSG_LIGHTPAINT payload size incorrect. Expected 36 bytes, received [35] bytes"},
    {0x1000403, "[>A>D]ZARIM_MSG_INIT_EX", 9,
     "ZARIM_MSG_INIT_EX payload size incorrect. Expected at least 4 bytes, received [8] bytes"},
    {0x1000502, "[AD]ZARIM_MSG_FRAMEBUFFER_AVAILABLE", 288,
     "ZARIM_MSG_FRAMEBUFFER_AVAILABLE payload size incorrect. Expected 288 bytes, received "
     "[287] bytes"},
    {0x10000510, "[>A>D]ZARIM_MSG_INIT_EX2", 9,
     "ZARIM_MSG_INIT_EX2 payload size incorrect. Expected at least 4 bytes, received [8] bytes"},
    {0x103, "[AD]ZARIM_MSG_SHOW", 0, nullptr},
    {0x307, "[AD]ZARIM_MSG_ISVISIBLE", 0, nullptr},
    {0xFFFF, "[>A--]0xffff", 0, nullptr},
};

// Runs request frames through a real CZarimApiInterface with CTestRequestHandler listening. Each
// Decode leaves its traces in m_debug and m_handler.m_calls, which the tests read before the next
// Decode wipes them.
class FrameRoundTripTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list is lent before the handler is installed, so no line raised after the
        // installation is lost. Lines from constructing the members come earlier and are not
        // collected.
        g_debugLines = &m_debug;
        qInstallMessageHandler(CollectDebug);
    }
    void TearDown() override
    {
        // Qt's default handler comes back first, then the pointer is cleared. This must happen
        // here, as m_debug is about to be destroyed and a later debug line would otherwise be
        // appended to a dead list.
        qInstallMessageHandler(nullptr);
        g_debugLines = nullptr;
    }

    // The reply's code and the errors and debug lines the request raised.
    eDllReturn Decode(eDllMsg id, size_t payloadSize)
    {
        // Both records are emptied so that what a test finds afterwards belongs to this one
        // request.
        m_handler.m_calls.clear();
        m_debug.clear();
        // The payload is all zero bytes: only its length is under test, not what a request would
        // do with real values.
        const std::vector<char> frame = RequestFrame(15, id, std::vector<char>(payloadSize, 0));
        const std::vector<char> reply = m_link.DecodeFrame(frame.data(), frame.size());
        // Stays in place when the reply is shorter than 8 bytes, so a missing code is not mistaken
        // for a real one.
        uint32_t code = 0xFFFFFFFF;
        // A reply starts with its total size in four bytes, and the code follows at offset 4; both
        // must be there before the copy.
        if (reply.size() >= 8)
            std::memcpy(&code, reply.data() + 4, 4);
        return static_cast<eDllReturn>(code);
    }

    QStringList m_debug;
    // Order matters for these three: the link is built on the callbacks and the handler on the
    // link, and destruction runs the other way round. The one fake fills all three callback roles
    // of the link.
    FakeOutboundCallbacks m_callbacks;
    CZarimApiInterface m_link{nullptr, m_callbacks, m_callbacks, m_callbacks};
    CTestRequestHandler m_handler{m_link};
};

TEST_F(FrameRoundTripTest, RequestFramesAreReadWithTheirTagAndLeastPayload)
{
    for (const RequestCase& c : kRequestCases) {
        SCOPED_TRACE(c.tag);
        // The returned code is ignored here, because a payload of zeros may be long enough and
        // still be turned down for its content. What counts is that no recorded call mentions the
        // payload, as every size refusal in the table does.
        Decode(c.id, c.least);
        EXPECT_TRUE(m_debug.contains(c.tag));
        for (const std::string& call : m_handler.m_calls)
            EXPECT_EQ(call.find("payload"), std::string::npos) << call;
        // Rows without a refusal have a least size of 0, where least - 1 would wrap round to
        // 4294967295.
        if (!c.refusal)
            continue;
        EXPECT_EQ(Decode(c.id, c.least - 1), ZARIM_COMMS_ERROR);
        // Exactly one call means the error was raised and no request signal went with it. ASSERT
        // also guards the index on the next line.
        ASSERT_EQ(m_handler.m_calls.size(), 1u);
        EXPECT_EQ(m_handler.m_calls[0], std::string("ERROR ") + c.refusal);
    }
}

TEST_F(FrameRoundTripTest, HeaderFieldsSitAtTheirOffsets)
{
    // Each value shows its byte order: -2 becomes fe ff ff ff and 0x01020304 becomes 04 03 02 01,
    // lowest byte first.
    const std::vector<char> frame = RequestFrame(-2, 0x01020304, {'a', 'b', 'c'});
    // The explicit length of 4 keeps the zero bytes of the size field; without it the string would
    // end at the first one.
    const std::string expected = std::string("ZARIM_BIN") + std::string("\xfe\xff\xff\xff", 4) +
                                 std::string("\x04\x03\x02\x01", 4) +
                                 std::string("\x03\x00\x00\x00", 4) + "abc";
    EXPECT_EQ(std::string(frame.begin(), frame.end()), expected);
    uint32_t value = 0;
    // The id sits at 13, after the 9 characters of the mark and the 4 bytes of the version.
    EXPECT_TRUE(CZarimFrame::ReadU32(frame.data(), frame.size(), 13, value));
    EXPECT_EQ(value, 0x01020304u);
    // The frame is 21 header bytes plus 3 of payload, 24 in all; four bytes from 21 would need 25.
    EXPECT_FALSE(CZarimFrame::ReadU32(frame.data(), frame.size(), 21, value));
    // The size passed in is the limit, not the real buffer: reading at 13 needs 17 bytes and only
    // 16 are declared.
    EXPECT_FALSE(CZarimFrame::ReadU32(frame.data(), 16, 13, value));
}

// One row of the notification table. The least size is checked twice: against the library's own
// message table and by dispatching payloads around it.
struct NotificationCase
{
    eDllMsg id;
    const char* name;
    uint32_t least;
};

// The fixed part of each notification's payload, as the library reads it.
const NotificationCase kNotificationCases[] = {
    {0x300, "ZARIM_NOTIF_INIT_RAW_FORMAT", 12},
    {0x302, "ZARIM_NOTIF_LIVEUPDATE_RAW", 8},
    {0x303, "ZARIM_NOTIF_LIVEUPDATE_FILE", 4},
    {0x304, "ZARIM_NOTIF_ENVMAP_UPDATE", 4},
    {0x500, "ZARIM_NOTIF_HIDE_CLOSE", 0},
    {0x501, "ZARIM_NOTIF_LIGHT_CREATED", 80},
    {0x502, "ZARIM_NOTIF_LIGHT_DELETED", 4},
    {0x503, "ZARIM_NOTIF_LIGHT_TRANSFORMED", 36},
    {0x504, "ZARIM_NOTIF_LIGHT_PROPERTIES", 48},
    {0x505, "ZARIM_NOTIF_LIGHT_LIVEUPDATE_RAW", 24},
    {0x506, "ZARIM_NOTIF_LIGHT_LIVEUPDATE_FILE", 528},
    {0x507, "ZARIM_NOTIF_LIGHT_PRODUCTION_RENDER_UPDATE", 528},
    {0x508, "ZARIM_NOTIF_LOAD_COMPLETE", 0},
    {0x509, "ZARIM_NOTIF_THUMBNAIL", 268},
    {0x1000501, "ZARIM_NOTIF_LIGHTPAINT_REQUEST", 12},
};

TEST(NotificationRoundTripTest, NotificationsAreDeliveredFromTheirLeastPayload)
{
    // No callback is assigned, so the test judges by the returned Result alone.
    CZarimCallbackSlots callbacks;
    const CNotificationDispatcher dispatcher(callbacks, nullptr);
    // A notification carries no mark and no size field: two four-byte words, then the payload,
    // which resize fills with zeros. For 0x502 with 4 bytes that makes a message of 12.
    const auto dispatch = [&](eDllMsg id, size_t payloadSize) {
        std::vector<char> message;
        AppendU32(message, 15);
        AppendU32(message, id);
        message.resize(message.size() + payloadSize);
        return dispatcher.Dispatch(message.data(), message.size(), 15, nullptr);
    };
    for (const NotificationCase& c : kNotificationCases) {
        SCOPED_TRACE(c.name);
        // The direction is part of the key because ids repeat: 0x302 is POSITION_NODE as a request
        // and LIVEUPDATE_RAW as a notification.
        const CZarimFrame::MessageInfo* info =
            CZarimFrame::Find(c.id, CZarimFrame::eDirection::Notification);
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->name, c.name);
        EXPECT_EQ(info->logTag, std::string(" [D->H]") + c.name);
        EXPECT_EQ(info->leastPayload, c.least);
        const CNotificationDispatcher::Result whole = dispatch(c.id, c.least);
        EXPECT_TRUE(whole.delivered) << whole.error;
        EXPECT_EQ(whole.code, ZARIM_OK);
        // With no payload there is nothing to cut, and 0 - 1 would wrap to a huge size.
        if (c.least == 0)
            continue;
        const CNotificationDispatcher::Result cut = dispatch(c.id, c.least - 1);
        EXPECT_FALSE(cut.delivered);
        EXPECT_EQ(cut.code, ZARIM_COMMS_ERROR);
        EXPECT_NE(cut.error.find(c.name), std::string::npos) << cut.error;
    }
}

// The texts the host's callbacks were given, each as its whole field.
std::vector<std::string> g_fields;

// N is deduced from the array itself, so the same helper takes the 32-byte names and the 260-byte
// paths. It writes to a global because the callbacks using it capture nothing.
template <size_t N>
void KeepField(const char (&field)[N])
{
    // Copies all N bytes, not just up to the first null, so anything left behind the terminator
    // shows up in the comparison.
    g_fields.emplace_back(field, N);
}

// A message of the given record, as a studio that fills its fields sends it.
template <typename Record>
std::vector<char> RecordMessage(eDllMsg id, const Record& record)
{
    std::vector<char> message;
    // This word stays 15 even when the test dispatches the message as version 14.
    AppendU32(message, 15);
    AppendU32(message, id);
    AppendRecord(message, record);
    return message;
}

// A studio that sends a field filled to its last byte: the host gets the text ended inside its
// field, without its last character, never part of one.
TEST(NotificationRoundTripTest, FieldsFilledToTheirLastByteReachTheHostCutAtAWholeCharacter)
{
    CZarimCallbackSlots callbacks;
    callbacks.LightCreated = [](const CZARIMLightCreated& r) {
        KeepField(r.Name);
        return ZARIM_OK;
    };
    callbacks.LightProperties = [](const CZARIMLightProperties& r) {
        KeepField(r.Name);
        return ZARIM_OK;
    };
    callbacks.LightLiveUpdateFile = [](const CZARIMLightUpdateFiles& r) {
        KeepField(r.File1);
        KeepField(r.File2);
        return ZARIM_OK;
    };
    // Both file notifications carry the same record, so one callback serves them and one loop
    // below can test both.
    callbacks.LightProductionRenderUpdate = callbacks.LightLiveUpdateFile.load();
    callbacks.Thumbnail = [](const CZARIMThumbnail& r) {
        KeepField(r.File);
        return ZARIM_OK;
    };
    const CNotificationDispatcher dispatcher(callbacks, nullptr);
    const auto dispatch = [&](const std::vector<char>& message, unsigned version) {
        // Without this a callback that was not called could pass on the fields of the dispatch
        // before it.
        g_fields.clear();
        const CNotificationDispatcher::Result result =
            dispatcher.Dispatch(message.data(), message.size(), version, nullptr);
        EXPECT_TRUE(result.delivered) << result.error;
    };
    for (const FullFieldText& name : FullFieldTexts(32)) {
        SCOPED_TRACE(name.name);
        const std::vector<std::string> expected = {ExpectedField<32>(name.kept)};
        CZARIMLightCreated created{};
        // All 32 bytes are text, leaving no room for a terminator; the rest of the record stays
        // zero.
        std::memcpy(created.Name, name.text.data(), 32);
        // Name must come out the same for hosts of either version.
        for (const unsigned version : {15u, 14u}) {
            dispatch(RecordMessage(ZARIM_NOTIF_LIGHT_CREATED, created), version);
            EXPECT_EQ(g_fields, expected) << "version " << version;
        }
        CZARIMLightProperties properties{};
        std::memcpy(properties.Name, name.text.data(), 32);
        dispatch(RecordMessage(ZARIM_NOTIF_LIGHT_PROPERTIES, properties), 15);
        EXPECT_EQ(g_fields, expected);
    }
    for (const FullFieldText& path : FullFieldTexts(260)) {
        SCOPED_TRACE(path.name);
        const std::string expected = ExpectedField<260>(path.kept);
        CZARIMLightUpdateFiles files{};
        std::memcpy(files.File1, path.text.data(), 260);
        std::memcpy(files.File2, path.text.data(), 260);
        for (const eDllMsg id :
             {ZARIM_NOTIF_LIGHT_LIVEUPDATE_FILE, ZARIM_NOTIF_LIGHT_PRODUCTION_RENDER_UPDATE}) {
            dispatch(RecordMessage(id, files), 15);
            // Parentheses build two copies of the expected field, for File1 and File2, and the
            // count also proves that the callback ran once.
            EXPECT_EQ(g_fields, std::vector<std::string>(2, expected)) << id;
        }
        CZARIMThumbnail thumbnail{};
        std::memcpy(thumbnail.File, path.text.data(), 260);
        dispatch(RecordMessage(ZARIM_NOTIF_THUMBNAIL, thumbnail), 15);
        EXPECT_EQ(g_fields, std::vector<std::string>{expected});
    }
}

} // namespace

/*
 * Turns host calls into binary requests to the plugin and decodes its answers. A typical call logs
 * its parameters, checks that the gateway is initialised and connected, builds a payload and
 * passes it to Exchange, which adds the header, sends the frame and returns the code at the front
 * of the reply. SendMessageToZARIM holds m_exchangeLock for the whole round trip, so requests from
 * several threads go out one at a time. Output parameters are filled from the reply bytes after
 * the code. Callback registration and buffer release work locally and send nothing.
 */
#include "CMainUIGateway.h"

#include "CLoggingFile.h"
#include "core/CZarimFrame.h"
#include "core/CZarimSharedMemorySender.h"
#include "core/LogExcerpt.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <sstream>

namespace {

constexpr size_t kMaxRendererNameLength = 32;
constexpr unsigned kMinSceneFileVersion = 9;
// Keeps header plus payload within a signed 32-bit size, since the payload length is written to
// the header as int32_t.
constexpr uint64_t kMaxPayloadLength = 0x7FFFFFFFu - CZarimFrame::kHeaderSize;

void AppendText(std::vector<char>& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// Copies the bytes because a value inside a char buffer need not be aligned. The caller must make
// sure that offset + 4 does not pass the end.
uint32_t ReadU32(const std::vector<char>& bytes, size_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

float ReadFloat(const std::vector<char>& bytes, size_t offset)
{
    float value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Counted host name, counted renderer name and a NUL (requests 0x304 and 0x502).
std::vector<char> RendererNames(const std::string& host, const std::string& renderer)
{
    // The counts leave out the NUL, and a single NUL closes the whole payload. Host "ab" with
    // renderer "xyz" gives 4 + 2 + 4 + 3 + 1 = 14 bytes.
    std::vector<char> payload;
    AppendU32(payload, static_cast<uint32_t>(host.size()));
    AppendText(payload, host);
    AppendU32(payload, static_cast<uint32_t>(renderer.size()));
    AppendText(payload, renderer);
    payload.push_back(0);
    return payload;
}

const char* TrueFalse(bool value)
{
    return value ? "True" : "False";
}

} // namespace

// Produces a zeroed frame with its header filled in and leaves the payload area for the caller to
// copy into. On false, code holds the reason; on true it is ZARIM_OK. The version is queried anew
// for each frame, so a request fails here if the query is not set or reports an error.
bool CMainUIGateway::CreateBinaryMsgWithHeader(uint64_t payloadLength, eDllMsg id,
                                               std::vector<char>& frame, eDllReturn& code)
{
    unsigned version = 0;
    std::string pluginVersion;
    code = m_pfVersionQuery ? m_pfVersionQuery(version, pluginVersion) : ZARIM_NOT_INTIALISED;
    if (code != ZARIM_OK)
        return false;
    // Checked before the allocation and before the length is narrowed to int32_t for the header.
    if (payloadLength > kMaxPayloadLength) {
        code = ZARIM_STRING_TOO_LONG;
        return false;
    }
    try {
        frame.assign(CZarimFrame::kHeaderSize + payloadLength, 0);
    } catch (const std::bad_alloc&) {
        code = ZARIM_OUTOFMEMORY;
        return false;
    }
    CZarimFrame::WriteHeader(frame.data(), static_cast<int32_t>(version), id,
                             static_cast<int32_t>(payloadLength));
    return true;
}

// Sends one frame and waits for its reply, which starts with a 32-bit total that counts itself.
// The payload handed back excludes that total: a total of 12 yields 8 bytes. An expectedSize of 0
// accepts any length, otherwise the payload must match it exactly. On false the payload is empty
// and errorText says why.
bool CMainUIGateway::SendMessageToZARIM(const std::vector<char>& frame,
                                        std::vector<char>& payload, unsigned expectedSize,
                                        std::string& errorText)
{
    // Held from before the send until the reply has been copied and acknowledged, so another
    // thread cannot start a request in between. The mutex is recursive, so a thread already
    // holding it can enter again.
    const std::lock_guard<std::recursive_mutex> exchange(m_exchangeLock);
    payload.clear();
    // Failures go to the log, never into the host's own output.
    if (!m_pSender) {
        errorText = "Sending SMM not initialised";
        LogChannelError(errorText, false);
        return false;
    }
    char* received = nullptr;
    unsigned receivedSize = 0;
    if (!m_pSender->SendData(const_cast<char*>(frame.data()), static_cast<unsigned>(frame.size()),
                             &received, receivedSize)) {
        errorText = "Failed to send all data.";
        LogChannelError(errorText);
        return false;
    }
    // The reply arrives as an array this method must free; the owner releases it on the error
    // returns too.
    const std::unique_ptr<char[]> reply(received);
    // Once SendData has succeeded, ResponseReceived is called on each way out, here for bad
    // replies and at the end for good ones. A new early return below must do the same.
    const auto failed = [&](const std::string& text) {
        errorText = text;
        LogChannelError(text);
        m_pSender->ResponseReceived();
        return false;
    };
    if (receivedSize < 4)
        return failed("Failed to receive payload size. Expected [4] bytes but only [" +
                      std::to_string(receivedSize) + "] bytes were received.\nErr[].");
    uint32_t total = 0;
    std::memcpy(&total, reply.get(), 4);
    const uint64_t available = receivedSize - 4u;
    // A total below 4 cannot even cover itself. It is taken as 0 here so the subtraction does not
    // wrap, and is refused by the length check further down.
    const uint64_t payloadSize = total >= 4 ? total - 4u : 0;
    if (expectedSize != 0 && total >= 4 && payloadSize != expectedSize)
        return failed("Reported payload size [" + std::to_string(payloadSize) +
                      "] does not match what was expected [" + std::to_string(expectedSize) +
                      "].\n");
    // The total comes from the other side, so it is held against the bytes that really arrived
    // before copying. With 12 bytes received, a total of 20 claims 16 payload bytes where only 8
    // exist, and is refused. Bytes beyond the total are ignored.
    if (total < 4 || payloadSize > available)
        return failed("Failed to receive enough data. Expected [" + std::to_string(payloadSize) +
                      "] bytes but only [" + std::to_string(available) +
                      "] bytes were received.\nErr[].");
    payload.assign(reply.get() + 4, reply.get() + 4 + payloadSize);
    m_pSender->ResponseReceived();
    return true;
}

// Not being initialised takes precedence over not being connected when both apply. With log set, a
// failure is written to the caller's section, so callers can return the code without logging it
// again.
eDllReturn CMainUIGateway::DoInitialisedChecks(const CLogSection& section, bool log) const
{
    eDllReturn code = ZARIM_OK;
    if (!m_bInitialised)
        code = ZARIM_NOT_INTIALISED;
    else if (!m_bConnected)
        code = ZARIM_PROCESS_NOT_RUNNING;
    if (code != ZARIM_OK && log)
        section.Log(std::string("   RetVal: ") + GetDllReturnCodeString(code));
    return code;
}

// Fills version for callers that depend on it and logs only failures. A missing query counts as
// not initialised.
eDllReturn CMainUIGateway::VersionCheck(const CLogSection& section, unsigned& version)
{
    std::string pluginVersion;
    const eDllReturn code =
        m_pfVersionQuery ? m_pfVersionQuery(version, pluginVersion) : ZARIM_NOT_INTIALISED;
    if (code != ZARIM_OK)
        section.Log(std::string("   RetVal: ") + GetDllReturnCodeString(code));
    return code;
}

eDllReturn CMainUIGateway::ReadyChecks(const CLogSection& section, unsigned& version)
{
    // The flags come first, so the version query is not made while the gateway is uninitialised or
    // disconnected.
    const eDllReturn code = DoInitialisedChecks(section, true);
    return code != ZARIM_OK ? code : VersionCheck(section, version);
}

// Logs the result and passes it through, so a request can end in a single return. The prefix
// matches the indentation of the parameter lines, which some requests write with tabs.
eDllReturn CMainUIGateway::Finish(const CLogSection& section, eDllReturn code,
                                  const char* prefix)
{
    section.Log(std::string(prefix) + "RetVal: " + GetDllReturnCodeString(code));
    return code;
}

// Makes one complete request and returns the plugin's own code, or a local one if the request
// could not be built or answered. The code stays in the reply, so a caller's data begins at offset
// 4, and expectedSize must include those 4 bytes: 8 for one value, 12 for two.
eDllReturn CMainUIGateway::Exchange(eDllMsg id, const std::vector<char>& payload,
                                    unsigned expectedSize, std::vector<char>& reply)
{
    std::vector<char> frame;
    eDllReturn code = ZARIM_OK;
    if (!CreateBinaryMsgWithHeader(payload.size(), id, frame, code))
        return code;
    // An empty vector may have a null data pointer, which must not be passed to memcpy.
    if (!payload.empty())
        std::memcpy(frame.data() + CZarimFrame::kHeaderSize, payload.data(), payload.size());
    std::string error;
    // A reply too short to hold the code is treated like a failed transfer. After this test the
    // read at offset 0 is within bounds.
    if (!SendMessageToZARIM(frame, reply, expectedSize, error) || reply.size() < 4)
        return ZARIM_COMMS_ERROR;
    return static_cast<eDllReturn>(ReadU32(reply, 0));
}

eDllReturn CMainUIGateway::SendBasicMessage(eDllMsg id, bool force)
{
    // With force set the request goes out whatever the two flags say; the version query and the
    // sender must still be there.
    if (!force && !(m_bInitialised && m_bConnected))
        return ZARIM_NOT_INTIALISED;
    std::vector<char> reply;
    // The answer must be exactly 4 bytes, the return code alone.
    return Exchange(id, {}, 4, reply);
}

eDllReturn CMainUIGateway::SendUnsignedIntMessage(eDllMsg id, unsigned value)
{
    if (!m_bInitialised)
        return ZARIM_NOT_INTIALISED;
    std::vector<char> payload, reply;
    AppendU32(payload, value);
    return Exchange(id, payload, 4, reply);
}

eDllReturn CMainUIGateway::SendFloatPairMessage(eDllMsg id, float first, float second)
{
    if (!m_bInitialised)
        return ZARIM_NOT_INTIALISED;
    std::vector<char> payload, reply;
    AppendFloat(payload, first);
    AppendFloat(payload, second);
    return Exchange(id, payload, 4, reply);
}

eDllReturn CMainUIGateway::SendUnsignedFloatMessage(eDllMsg id, unsigned first, float second)
{
    if (!m_bInitialised)
        return ZARIM_NOT_INTIALISED;
    std::vector<char> payload, reply;
    AppendU32(payload, first);
    AppendFloat(payload, second);
    return Exchange(id, payload, 4, reply);
}

eDllReturn CMainUIGateway::SendStringMessage(eDllMsg id, const std::string& text)
{
    if (!m_bInitialised)
        return ZARIM_NOT_INTIALISED;
    // The payload is a 4-byte count, the text and a NUL, so size + 5 must not exceed the limit.
    // The longest accepted text is therefore kMaxPayloadLength - 5 bytes.
    if (text.size() >= kMaxPayloadLength - 4)
        return ZARIM_STRING_TOO_LONG;
    std::vector<char> payload, reply;
    // This count includes the NUL, unlike the ones in RendererNames, MsgNewProject and
    // MsgLoadScene. "abc" is sent as 4, the three letters and a NUL, 8 bytes in all.
    AppendU32(payload, static_cast<uint32_t>(text.size() + 1));
    AppendText(payload, text);
    payload.push_back(0);
    return Exchange(id, payload, 4, reply);
}

// Common path of the requests that answer with text. The text has no fixed length, so the exchange
// accepts any size. If no usable reply arrives, the caller's string keeps its old value.
eDllReturn CMainUIGateway::SendTextReplyMessage(const char* sectionName, eDllMsg id,
                                                std::string& text)
{
    const CLogSection section(gpLog, sectionName);
    unsigned version = 0;
    eDllReturn code = ReadyChecks(section, version);
    if (code != ZARIM_OK)
        return code;
    std::vector<char> reply;
    code = Exchange(id, {}, 0, reply);
    // The text is taken whenever a reply came, even if its code reports an error. It ends at the
    // first NUL or, without one, at the end of the reply; a reply holding only the code gives an
    // empty string.
    if (reply.size() >= 4) {
        const char* begin = reply.data() + 4;
        const void* end = std::memchr(begin, 0, reply.size() - 4);
        text.assign(begin, end ? static_cast<const char*>(end) : reply.data() + reply.size());
    }
    return Finish(section, code);
}

// Common path of the yes/no queries. The reply is the code followed by a 32-bit value, and any
// nonzero value counts as true.
eDllReturn CMainUIGateway::SendFlagMessage(const char* sectionName, eDllMsg id, bool& flag)
{
    const CLogSection section(gpLog, sectionName);
    unsigned version = 0;
    eDllReturn code = ReadyChecks(section, version);
    if (code != ZARIM_OK)
        return code;
    std::vector<char> reply;
    code = Exchange(id, {}, 8, reply);
    // The exchange yields either exactly 8 bytes or nothing, so the flag is left alone when the
    // transfer fails but is updated even if the code reports an error.
    if (reply.size() == 8)
        flag = ReadU32(reply, 4) != 0;
    return Finish(section, code);
}

eDllReturn CMainUIGateway::MsgIsRunning(bool& running)
{
    return SendFlagMessage("[H->JVX] MsgIsRunning", ZARIM_MSG_ISRUNNING, running);
}

eDllReturn CMainUIGateway::MsgIsVisible(bool& visible)
{
    return SendFlagMessage("[H->JVX] MsgIsVisible", ZARIM_MSG_IS_VISIBLE, visible);
}

// Defines a request without parameters. Operation serves as both the method name and the text in
// the log, so renaming a method also changes its log line.
#define ZARIM_BASIC_REQUEST(Operation, Id)                                                      \
    eDllReturn CMainUIGateway::Operation()                                                      \
    {                                                                                           \
        const CLogSection section(gpLog, "[H->JVX] " #Operation);                              \
        return CheckedSend(section, [this] { return SendBasicMessage(Id, false); });            \
    }

ZARIM_BASIC_REQUEST(MsgShow, ZARIM_MSG_SHOW)
ZARIM_BASIC_REQUEST(MsgHide, ZARIM_MSG_HIDE)
ZARIM_BASIC_REQUEST(MsgEnable, ZARIM_MSG_ENABLE)
ZARIM_BASIC_REQUEST(MsgDisable, ZARIM_MSG_DISABLE)
ZARIM_BASIC_REQUEST(MsgForceRender, ZARIM_MSG_FORCE_RENDER)
#undef ZARIM_BASIC_REQUEST

eDllReturn CMainUIGateway::MsgLoadProject(const std::string& project)
{
    const CLogSection section(gpLog, "[H->JVX] MsgLoadProject");
    return CheckedSend(section, [&] { return SendStringMessage(ZARIM_MSG_LOAD_PROJECT, project); });
}

eDllReturn CMainUIGateway::MsgSetSettings(const std::string& settingsXml)
{
    const CLogSection section(gpLog, "[H->JVX] MsgSetSettings");
    return CheckedSend(section,
                       [&] { return SendStringMessage(ZARIM_MSG_SET_SETTINGS, settingsXml); });
}

eDllReturn CMainUIGateway::MsgUpdateBackground(const std::string& imagePath)
{
    const CLogSection section(gpLog, "[H->JVX] MsgUpdateBackground");
    section.Log("   Param1: " + LogExcerpt(imagePath));
    return CheckedSend(section,
                       [&] { return SendStringMessage(ZARIM_MSG_UPDATE_BACKGROUND, imagePath); });
}

eDllReturn CMainUIGateway::MsgSelectSceneFileCamera(const std::string& camera)
{
    const CLogSection section(gpLog, "[H->JVX] MsgSelectSceneFileCamera");
    section.Log("   Param1: " + LogExcerpt(camera));
    return CheckedSend(
        section, [&] { return SendStringMessage(ZARIM_MSG_SELECT_SCENE_FILE_CAMERA, camera); });
}

// The coordinates go out as two consecutive floats, u before v, and are not range-checked here.
eDllReturn CMainUIGateway::MsgPositionLight(float u, float v)
{
    const CLogSection section(gpLog, "[H->JVX] MsgPositionLight");
    std::ostringstream first;
    std::ostringstream second;
    first << "   Param1: " << u;
    second << "   Param2: " << v;
    section.Log(first.str());
    section.Log(second.str());
    return CheckedSend(section,
                       [&] { return SendFloatPairMessage(ZARIM_MSG_POSITION_NODE, u, v); });
}

eDllReturn CMainUIGateway::MsgSelectLight(float u, float v)
{
    const CLogSection section(gpLog, "[H->JVX] MsgSelectLight");
    std::ostringstream first;
    std::ostringstream second;
    first << "   Param1: " << u;
    second << "   Param2: " << v;
    section.Log(first.str());
    section.Log(second.str());
    return CheckedSend(section, [&] { return SendFloatPairMessage(ZARIM_MSG_SELECT_NODE, u, v); });
}

eDllReturn CMainUIGateway::MsgToggleLightPaintMode(bool on)
{
    const CLogSection section(gpLog, "[H->JVX] MsgToggleLightPaintMode");
    section.Log(std::string("   Param1: ") + TrueFalse(on));
    // Booleans travel as a 32-bit 1 or 0, not as a single byte.
    return CheckedSend(
        section, [&] { return SendUnsignedIntMessage(ZARIM_MSG_TOGGLE_LIGHTPAINT, on ? 1 : 0); });
}

eDllReturn CMainUIGateway::MsgSetSceneFileZUp(bool zUp)
{
    const CLogSection section(gpLog, "[H->JVX] MsgSetSceneFileZUp");
    section.Log(std::string("   Param1: ") + TrueFalse(zUp));
    return CheckedSend(
        section, [&] { return SendUnsignedIntMessage(ZARIM_MSG_SET_SCENE_FILE_ZUP, zUp ? 1 : 0); });
}

eDllReturn CMainUIGateway::MsgSetHostRendererTransform(bool flipLongitude, float degrees)
{
    const CLogSection section(gpLog, "[H->JVX] MsgSetHostRendererTransform");
    std::ostringstream second;
    second << "   Param2: " << degrees;
    section.Log(std::string("   Param1: ") + TrueFalse(flipLongitude));
    section.Log(second.str());
    return CheckedSend(section, [&] {
        // The payload is 8 bytes, the flag as a 32-bit integer and then the angle as a float.
        return SendUnsignedFloatMessage(ZARIM_MSG_SET_HOSTRENDERER_TRANSFORM, flipLongitude ? 1 : 0,
                                        degrees);
    });
}

eDllReturn CMainUIGateway::MsgSetProxyFormat(eProxyFormat format)
{
    const CLogSection section(gpLog, "[H->JVX] MsgSetProxyFormat");
    section.Log("   Param1: " + std::to_string(format));
    const eDllReturn check = DoInitialisedChecks(section, true);
    if (check != ZARIM_OK)
        return check;
    // Only values below 4 are sent. The state checks come first, so a bad format on a disconnected
    // gateway reports the connection problem instead.
    if (format >= 4)
        return ZARIM_PARAM_ERROR;
    return Finish(section, SendUnsignedIntMessage(ZARIM_MSG_SET_PROXY_FORMAT, format));
}

eDllReturn CMainUIGateway::MsgSaveProject(std::string& project)
{
    return SendTextReplyMessage("[H->JVX] MsgSaveProject", ZARIM_MSG_SAVE_PROJECT, project);
}

eDllReturn CMainUIGateway::MsgGetHostRenderers(std::string& list)
{
    return SendTextReplyMessage("[H->JVX] MsgGetHostRenderers", ZARIM_MSG_GET_HOSTRENDERERS, list);
}

eDllReturn CMainUIGateway::MsgShowRenderDlg(std::string& fileName)
{
    return SendTextReplyMessage("[H->JVX] MsgShowRenderDlg", ZARIM_MSG_SHOW_RENDER_DIALOG,
                                fileName);
}

eDllReturn CMainUIGateway::MsgGetCurrentNodePosition(float& u, float& v)
{
    const CLogSection section(gpLog, "[H->JVX] MsgGetCurrentNodePosition");
    unsigned version = 0;
    eDllReturn code = ReadyChecks(section, version);
    if (code != ZARIM_OK)
        return code;
    std::vector<char> reply;
    code = Exchange(ZARIM_MSG_GET_CURRENT_NODE_POSITION, {}, 12, reply);
    // ZARIM_OK can only come out of a reply of exactly 12 bytes, so both reads are in range. On
    // any other code u and v keep their old values.
    if (code == ZARIM_OK) {
        u = ReadFloat(reply, 4);
        v = ReadFloat(reply, 8);
    }
    return Finish(section, code);
}

eDllReturn CMainUIGateway::MsgGetHostRendererSettings(const std::string& host,
                                                      const std::string& renderer,
                                                      bool& flipLongitude, float& degrees)
{
    const CLogSection section(gpLog, "[H->JVX] MsgGetHostRendererSettings");
    section.Log("   Param1: " + LogExcerpt(host));
    section.Log("   Param2: " + LogExcerpt(renderer));
    unsigned version = 0;
    eDllReturn code = ReadyChecks(section, version);
    if (code != ZARIM_OK)
        return code;
    // The limit applies to each name separately and counts bytes: 32 pass, 33 are refused before
    // anything is sent.
    if (host.size() > kMaxRendererNameLength || renderer.size() > kMaxRendererNameLength)
        return ZARIM_PARAM_ERROR;
    std::vector<char> reply;
    code = Exchange(ZARIM_MSG_GET_HOSTRENDERER_SETTINGS, RendererNames(host, renderer), 12, reply);
    if (code == ZARIM_OK) {
        // Only the value 1 means flipped here, whereas SendFlagMessage takes any nonzero value as
        // true. Both outputs stay unchanged unless the code is ZARIM_OK.
        flipLongitude = ReadU32(reply, 4) == 1;
        degrees = ReadFloat(reply, 8);
    }
    return Finish(section, code);
}

eDllReturn CMainUIGateway::MsgSetHostRenderer(const std::string& host, const std::string& renderer)
{
    const CLogSection section(gpLog, "[H->JVX] MsgSetHostRenderer");
    section.Log("   Param1: " + LogExcerpt(host));
    section.Log("   Param2: " + LogExcerpt(renderer));
    unsigned version = 0;
    eDllReturn code = ReadyChecks(section, version);
    if (code != ZARIM_OK)
        return code;
    std::vector<char> reply;
    // The expected size is 0, so the plugin may append data to its code; only the code is used.
    return Finish(section, Exchange(ZARIM_MSG_SET_HOSTRENDERER, RendererNames(host, renderer), 0,
                                    reply));
}

eDllReturn CMainUIGateway::MsgNewProject(eNewProjectOptions option, const std::string& imagePath)
{
    const CLogSection section(gpLog, "[h->JVX] MsgNewProject");
    section.Log("   Param1: " + std::to_string(option));
    section.Log("   Param2: " + LogExcerpt(imagePath));
    eDllReturn code = DoInitialisedChecks(section, true);
    if (code != ZARIM_OK)
        return code;
    // Tested between the state check and the version query, so an option of 3 or more is refused
    // without asking for the version.
    if (option >= 3)
        return ZARIM_PARAM_ERROR;
    unsigned version = 0;
    if ((code = VersionCheck(section, version)) != ZARIM_OK)
        return code;
    std::vector<char> payload, reply;
    AppendU32(payload, option);
    // The count leaves out the closing NUL. An empty path is valid and gives a count of 0 followed
    // by the NUL, 9 payload bytes in all.
    AppendU32(payload, static_cast<uint32_t>(imagePath.size()));
    AppendText(payload, imagePath);
    payload.push_back(0);
    return Finish(section, Exchange(ZARIM_MSG_NEW_PROJECT, payload, 0, reply));
}

eDllReturn CMainUIGateway::MsgLoadScene(const std::string& path, bool temporary)
{
    const CLogSection section(gpLog, "[H->JVX] MsgLoadScene");
    section.Log("   Param1: " + LogExcerpt(path));
    section.Log(std::string("   Param2: ") + TrueFalse(temporary));
    unsigned version = 0;
    eDllReturn code = ReadyChecks(section, version);
    if (code != ZARIM_OK)
        return code;
    // The version comes from ReadyChecks. Version 8 is turned away without sending anything,
    // version 9 is the first to get the request.
    if (version < kMinSceneFileVersion)
        return Finish(section, ZARIM_UNSUPPORTED_VERSION);
    std::vector<char> payload, reply;
    // Both integers precede the text, and the count excludes the NUL. The path "a.b" with
    // temporary set becomes 3, 1, the three characters and a NUL, 12 bytes.
    AppendU32(payload, static_cast<uint32_t>(path.size()));
    AppendU32(payload, temporary ? 1 : 0);
    AppendText(payload, path);
    payload.push_back(0);
    return Finish(section, Exchange(ZARIM_MSG_LOAD_SCENE_FILE, payload, 0, reply));
}

eDllReturn CMainUIGateway::MsgLightPaint(const CZARIMLightPaint& paint)
{
    const CLogSection section(gpLog, "[H->JVX] MsgLightPaint");
    std::ostringstream params;
    params << "\tParam1: " << paint.op << "\tParam2: (" << paint.fU << ", " << paint.fV << ")"
           << "\tParam3: (" << paint.Vector1.x << ", " << paint.Vector1.y << ", "
           << paint.Vector1.z << ")"
           << "\tParam4: (" << paint.Vector2.x << ", " << paint.Vector2.y << ", "
           << paint.Vector2.z << ")";
    section.Log(params.str());
    unsigned version = 0;
    eDllReturn code = ReadyChecks(section, version);
    if (code != ZARIM_OK)
        return code;
    // The structure is sent as it lies in memory, so its field order, sizes and padding are part
    // of the message format. Changing CZARIMLightPaint changes what the plugin receives.
    const char* bytes = reinterpret_cast<const char*>(&paint);
    std::vector<char> reply;
    return Finish(section,
                  Exchange(ZARIM_MSG_LIGHTPAINT, {bytes, bytes + sizeof paint}, 0, reply),
                  "\t");
}

// Sends the buffer's description followed directly by its pixels in one payload. The pixels are
// copied before the exchange starts, and the caller's structure is not modified.
eDllReturn CMainUIGateway::MsgFrameBufferAvailable(const CZARIMFrameBuffer& buffer)
{
    const CLogSection section(gpLog, "[H->JVX] MsgFrameBufferAvailable");
    std::ostringstream params;
    params << "\tParam1: " << buffer.Width << "\tParam2: " << buffer.Height
           << "\tParam3: " << ZarimGetText(buffer.Text) << "\tParam4: " << buffer.Value
           << "\tParam5: " << buffer.PixelFormat;
    section.Log(params.str());
    unsigned version = 0;
    eDllReturn code = ReadyChecks(section, version);
    if (code != ZARIM_OK)
        return code;
    uint64_t pixelBytes = 0;
    // Subtracting the record size from the limit avoids an overflow that adding it to pixelBytes
    // could cause. A null pixel pointer is accepted only when there are no pixel bytes to copy.
    if (!ZarimFrameBufferPixelBytes(buffer, pixelBytes) ||
        pixelBytes > kMaxPayloadLength - sizeof buffer || (pixelBytes > 0 && !buffer.pPixels))
        return Finish(section, ZARIM_PARAM_ERROR, "\t");
    std::vector<char> payload;
    // Large images can exhaust memory, so this allocation failure becomes a return code instead of
    // an exception reaching the host. Exchange then builds a frame of its own, so two copies of
    // the pixels exist during the send.
    try {
        payload.resize(sizeof buffer + pixelBytes);
    } catch (const std::bad_alloc&) {
        return Finish(section, ZARIM_OUTOFMEMORY, "\t");
    }
    // The host's text may fill its field: it goes out ended inside it.
    CZARIMFrameBuffer record = buffer;
    ZarimTerminateText(record.Text);
    std::memcpy(payload.data(), &record, sizeof record);
    if (pixelBytes > 0)
        std::memcpy(payload.data() + sizeof buffer, buffer.pPixels, pixelBytes);
    std::vector<char> reply;
    return Finish(section, Exchange(ZARIM_MSG_FRAMEBUFFER_AVAILABLE, payload, 0, reply),
                  "\t");
}

// Works without a connection, as it only releases memory in this process. The buffer must have
// been allocated with new char[], because it is freed with the matching delete[]. Null is reported
// as a parameter error.
eDllReturn CMainUIGateway::MsgFreeMemory(void* buffer)
{
    const CLogSection section(gpLog, "[H->JVX] MsgFreeMemory");
    if (!buffer)
        return Finish(section, ZARIM_PARAM_ERROR);
    delete[] static_cast<char*>(buffer);
    return Finish(section, ZARIM_OK);
}

// Slot names both the method suffix and the member of m_callbacks, so the two must stay spelled
// alike. Registering again replaces the previous callback, and null is stored like any other
// value. There is no state check, so callbacks can be set before the gateway is initialised.
#define ZARIM_CALLBACK_REGISTRATION(Slot, Type)                                                 \
    void CMainUIGateway::MsgSetCb##Slot(Type callback)                                          \
    {                                                                                           \
        const CLogSection section(gpLog, "[H->JVX] MsgSetCb" #Slot);                           \
        m_callbacks.Slot = callback;                                                            \
    }

ZARIM_CALLBACK_REGISTRATION(RawFormat, PfnRawFormat)
ZARIM_CALLBACK_REGISTRATION(LiveUpdateRaw, PfnLiveUpdateRaw)
ZARIM_CALLBACK_REGISTRATION(LiveUpdateFile, PfnPath)
ZARIM_CALLBACK_REGISTRATION(EnvmapUpdate, PfnPath)
ZARIM_CALLBACK_REGISTRATION(HideClose, PfnNoArgs)
ZARIM_CALLBACK_REGISTRATION(LightCreated, PfnLightCreated)
ZARIM_CALLBACK_REGISTRATION(LightDeleted, PfnLightDeleted)
ZARIM_CALLBACK_REGISTRATION(LightTransformed, PfnLightTransformed)
ZARIM_CALLBACK_REGISTRATION(LightProperties, PfnLightProperties)
ZARIM_CALLBACK_REGISTRATION(LightLiveUpdateRaw, PfnLightLiveUpdateRaw)
ZARIM_CALLBACK_REGISTRATION(LightLiveUpdateFile, PfnLightUpdateFiles)
ZARIM_CALLBACK_REGISTRATION(LightProductionRenderUpdate, PfnLightUpdateFiles)
ZARIM_CALLBACK_REGISTRATION(LoadComplete, PfnNoArgs)
ZARIM_CALLBACK_REGISTRATION(Thumbnail, PfnThumbnail)
ZARIM_CALLBACK_REGISTRATION(LightPaintRequest, PfnLightPaintRequest)
#undef ZARIM_CALLBACK_REGISTRATION

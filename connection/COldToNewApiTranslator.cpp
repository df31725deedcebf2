/*
 * Bridges a host that talks through one function taking an id and two 64-bit values and a gateway
 * with typed methods and callbacks. Calls from the host enter at ZARIM_DLLFunc, which unpacks the
 * two values and calls the gateway. Notifications go the other way: the gateway's callbacks pack
 * their arguments and pass them to the host function kept in m_pfHostInterface. ZARIM_MSG_INIT
 * stores that function and registers the callbacks, so it has to come before the messages that
 * need an initialised host.
 */
#include "COldToNewApiTranslator.h"

#include "CLoggingFile.h"
#include "CMainUIGateway.h"
#include "Lumerin5Connection.h"
#include "core/Utf8Text.h"

#include <algorithm>
#include <cstring>
#include <vector>

// May be null; both MsgInitialise and ZARIM_DLLFunc answer ZARIM_NOT_INTIALISED in that case.
extern CMainUIGateway* g_pMainApplication;

// Null until MsgInitialise stores the host's function. It is atomic, and its users load it once
// into a local so that the null test and the call see the same pointer.
std::atomic<COldToNewApiTranslator::PfnHostInterface> COldToNewApiTranslator::m_pfHostInterface{
    nullptr};

namespace {

constexpr unsigned kPluginVersionBytes = 32;
// Room for 256 characters of 4 bytes. Reading at most 255 of them ends at byte 1020, inside the
// buffer even if the host writes no terminator.
constexpr unsigned kHostNameBytes = 1024;
constexpr unsigned kMaxHostNameCharacters = 255;
// 20 MiB (20,971,520 bytes); a project of exactly this length is still accepted.
constexpr unsigned long long kMaxProjectLength = 0x1400000;
constexpr size_t kNameFieldBytes = 32;
constexpr size_t kRenderFileBytes = 260;

unsigned long long Pointer(const void* pointer)
{
    return reinterpret_cast<unsigned long long>(pointer);
}

// With High, splits a value that carries two 32-bit arguments. From 0x3F8000003F000000, Low takes
// 0x3F000000 and High takes 0x3F800000.
uint32_t Low(unsigned long long value)
{
    return static_cast<uint32_t>(value & 0xFFFFFFFFu);
}

uint32_t High(unsigned long long value)
{
    return static_cast<uint32_t>(value >> 32);
}

// Reinterprets the bits rather than converting the number: 0x3F000000 becomes 0.5, not about a
// billion. Hosts send floats in this form inside the integer arguments.
float FloatBits(uint32_t bits)
{
    float value = 0;
    std::memcpy(&value, &bits, 4);
    return value;
}

// A path as a zero-terminated text of 32-bit characters, each byte sign-extended.
eDllReturn SendWidePath(eDllMsg id, const std::string& path)
{
    std::vector<int32_t> wide;
    wide.reserve(path.size() + 1);
    // The cast through signed char fixes the result on platforms where plain char is unsigned:
    // byte 0xC3 becomes 0xFFFFFFC3.
    for (char c : path)
        wide.push_back(static_cast<int32_t>(static_cast<signed char>(c)));
    wide.push_back(0);
    // The length is in bytes and includes the terminator, so a five-character path is sent as 24.
    // The buffer is released when this call returns, so the host has to copy the text if it keeps
    // it.
    return COldToNewApiTranslator::SendNotification(id, Pointer(wide.data()),
                                                    wide.size() * sizeof(int32_t));
}

// Hands a text to the host as a new zero-filled byte array; the host frees it with 0x400.
void HandOut(const std::string& text, unsigned long long bufferOut, unsigned long long lengthOut)
{
    // The trailing parentheses zero the array, which supplies the terminator, since the copy below
    // leaves the last byte alone. The length handed out counts that byte: "abc" gives 4.
    char* buffer = new char[text.size() + 1]();
    std::memcpy(buffer, text.data(), text.size());
    *reinterpret_cast<char**>(bufferOut) = buffer;
    *reinterpret_cast<unsigned*>(lengthOut) = static_cast<unsigned>(text.size() + 1);
}

// Stops at the first zero or after maxBytes, so the text needs no terminator when it fills its
// whole field.
std::string BoundedText(const char* text, size_t maxBytes)
{
    return std::string(text, strnlen(text, maxBytes));
}

// The text of a host's fixed field of fieldBytes, cut at a whole character to leave room for
// its terminating zero.
std::string FieldText(const char* field, size_t fieldBytes)
{
    // A 32-byte field filled to the end has no zero; at most 31 of its bytes are kept.
    return Utf8Prefix(BoundedText(field, fieldBytes), fieldBytes - 1);
}

} // namespace

// The way out for all notifications. What a and b mean depends on the id, and pointers in them
// refer to memory that stays with the caller.
eDllReturn COldToNewApiTranslator::SendNotification(eDllMsg id, unsigned long long a,
                                                    unsigned long long b)
{
    const PfnHostInterface host = m_pfHostInterface;
    return host ? host(id, a, b) : ZARIM_NO_INTERFACE;
}

// Accepts ASCII letters and digits and nothing else: "Host5" passes, while "Host 5" and an empty
// name fail. Comparing ranges directly keeps the result independent of the locale.
bool COldToNewApiTranslator::IsValidHostName(const std::string& host)
{
    if (host.empty())
        return false;
    for (char c : host) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9'))
            return false;
    }
    return true;
}

// Asks the host for its interface number and plugin version text. The two outputs are written
// after the host has answered ZARIM_OK; on any other code they keep their old values.
eDllReturn COldToNewApiTranslator::internal_slotZARIM_REQ_INFO_VERSION(unsigned& version,
                                                                       std::string& pluginVersion)
{
    const PfnHostInterface host = m_pfHostInterface;
    if (!host)
        return ZARIM_NO_INTERFACE;
    uint32_t answer = 0;
    char text[kPluginVersionBytes] = {};
    const eDllReturn code = host(ZARIM_REQ_INFO_VERSION, Pointer(&answer), Pointer(text));
    if (code != ZARIM_OK)
        return code;
    version = answer;
    // Bounded because the host may fill all 32 bytes and leave no room for a zero.
    pluginVersion = BoundedText(text, kPluginVersionBytes);
    return ZARIM_OK;
}

// The host writes its name as 32-bit characters, which are narrowed to bytes here. An empty name,
// or one with anything but ASCII letters and digits, gives ZARIM_PARAM_ERROR and leaves hostName
// unchanged.
eDllReturn COldToNewApiTranslator::internal_slotZARIM_REQ_INFO_HOST(std::string& hostName)
{
    const PfnHostInterface host = m_pfHostInterface;
    if (!host)
        return ZARIM_NO_INTERFACE;
    std::vector<char> buffer(kHostNameBytes, 0);
    const eDllReturn code = host(ZARIM_REQ_INFO_HOST, Pointer(buffer.data()), kHostNameBytes);
    if (code != ZARIM_OK)
        return code;
    std::string name;
    for (unsigned i = 0; i < kMaxHostNameCharacters; ++i) {
        uint32_t c = 0;
        // The buffer is an array of char, so each character is copied out instead of being read
        // through a cast pointer.
        std::memcpy(&c, buffer.data() + i * 4, 4);
        if (c == 0)
            break;
        // Cut to a byte, a character beyond ASCII could pass for a letter.
        if (c > 0x7F)
            return ZARIM_PARAM_ERROR;
        name.push_back(static_cast<char>(c));
    }
    if (!IsValidHostName(name))
        return ZARIM_PARAM_ERROR;
    hostName = name;
    return ZARIM_OK;
}

eDllReturn COldToNewApiTranslator::internal_slotZARIM_NOTIF_INIT_RAW_FORMAT(unsigned width,
                                                                           unsigned height,
                                                                           eRawFormat format)
{
    // Width goes in the upper 16 bits and height in the lower: 1920 x 1080 becomes 0x07800438.
    // Each has 16 bits, so sizes up to 65535 arrive intact.
    const uint32_t packed = (width << 16) + (height & 0xFFFFu);
    return SendNotification(ZARIM_NOTIF_INIT_RAW_FORMAT, packed, format);
}

eDllReturn COldToNewApiTranslator::internal_slotZARIM_NOTIF_LIVEUPDATE_RAW(const float* pixels,
                                                                          unsigned width,
                                                                          unsigned height)
{
    if (!pixels)
        return ZARIM_PARAM_ERROR;
    // The cast comes first so that the product is formed in 64 bits. At 16 bytes a pixel, 20000 x
    // 20000 needs 6,400,000,000 bytes, more than 32 bits can hold. The host receives this size,
    // not the width and height.
    const unsigned long long bytes = static_cast<unsigned long long>(width) * height * 16u;
    return SendNotification(ZARIM_NOTIF_LIVEUPDATE_RAW, Pointer(pixels), bytes);
}

eDllReturn COldToNewApiTranslator::internal_slotZARIM_NOTIF_LIVEUPDATE_FILE(const std::string& path)
{
    return SendWidePath(ZARIM_NOTIF_LIVEUPDATE_FILE, path);
}

eDllReturn COldToNewApiTranslator::internal_slotZARIM_NOTIF_ENVMAP_UPDATE(const std::string& path)
{
    return SendWidePath(ZARIM_NOTIF_ENVMAP_UPDATE, path);
}

eDllReturn COldToNewApiTranslator::internal_slotZARIM_NOTIF_HIDE_CLOSE()
{
    return SendNotification(ZARIM_NOTIF_HIDE_CLOSE, 0, 0);
}

// Like the other record notifications below, passes the address of the caller's record and takes
// no copy, so the address is good only while the caller keeps the record alive.
eDllReturn COldToNewApiTranslator::internal_slotZARIM_NOTIF_LIGHT_CREATED(
    const CZARIMLightCreated& record)
{
    return SendNotification(ZARIM_NOTIF_LIGHT_CREATED, Pointer(&record), 0);
}

eDllReturn COldToNewApiTranslator::internal_slotZARIM_NOTIF_LIGHT_DELETED(
    const CZARIMLightDeleted& record)
{
    return SendNotification(ZARIM_NOTIF_LIGHT_DELETED, Pointer(&record), 0);
}

eDllReturn COldToNewApiTranslator::internal_slotZARIM_NOTIF_LIGHT_TRANSFORMED(
    const CZARIMLightTransformed& record)
{
    return SendNotification(ZARIM_NOTIF_LIGHT_TRANSFORMED, Pointer(&record), 0);
}

eDllReturn COldToNewApiTranslator::internal_slotZARIM_NOTIF_LIGHT_PROPERTIES(
    const CZARIMLightProperties& record)
{
    return SendNotification(ZARIM_NOTIF_LIGHT_PROPERTIES, Pointer(&record), 0);
}

// Two levels of borrowing: the record is passed by address, and the pixel pointer inside it goes
// along unchanged.
eDllReturn COldToNewApiTranslator::internal_slotZARIM_NOTIF_LIGHT_LIVEUPDATE_RAW(
    const CZARIMLightLiveUpdateRaw& record)
{
    return SendNotification(ZARIM_NOTIF_LIGHT_LIVEUPDATE_RAW, Pointer(&record), 0);
}

eDllReturn COldToNewApiTranslator::internal_slotZARIM_NOTIF_LIGHT_LIVEUPDATE_FILE(
    const CZARIMLightUpdateFiles& record)
{
    return SendNotification(ZARIM_NOTIF_LIGHT_LIVEUPDATE_FILE, Pointer(&record), 0);
}

eDllReturn COldToNewApiTranslator::internal_slotZARIM_NOTIF_LIGHT_PRODUCTION_RENDER_UPDATE(
    const CZARIMLightUpdateFiles& record)
{
    return SendNotification(ZARIM_NOTIF_LIGHT_PRODUCTION_RENDER_UPDATE, Pointer(&record), 0);
}

eDllReturn COldToNewApiTranslator::internal_slotZARIM_NOTIF_LOAD_COMPLETE()
{
    return SendNotification(ZARIM_NOTIF_LOAD_COMPLETE, 0, 0);
}

eDllReturn COldToNewApiTranslator::internal_slotZARIM_NOTIF_THUMBNAIL(
    const CZARIMThumbnail& record)
{
    return SendNotification(ZARIM_NOTIF_THUMBNAIL, Pointer(&record), 0);
}

eDllReturn COldToNewApiTranslator::internal_slotZARIM_NOTIF_LIGHTPAINT_REQUEST(
    float u, float v, eZARIMLightPaintOperation op)
{
    // The two coordinates travel as an array because b is taken by the operation. The array is a
    // local, so the host must read it before returning.
    const float uv[2] = {u, v};
    return SendNotification(ZARIM_NOTIF_LIGHTPAINT_REQUEST, Pointer(uv), op);
}

// Connects the host to the gateway. A null callback is stored like any other and leaves the host
// counted as not initialised in ZARIM_DLLFunc.
eDllReturn COldToNewApiTranslator::MsgInitialise(unsigned, PfnHostInterface callback)
{
    // Must come before MsgInit: the two query functions passed to it find the host through this
    // pointer and would answer ZARIM_NO_INTERFACE without it.
    m_pfHostInterface = callback;
    CMainUIGateway* gateway = g_pMainApplication;
    if (!gateway)
        return ZARIM_NOT_INTIALISED;
    const eDllReturn code = gateway->MsgInit(&internal_slotZARIM_REQ_INFO_VERSION,
                                             &internal_slotZARIM_REQ_INFO_HOST);
    // Shuts the gateway down again but returns the code of the failed start, not that of MsgExit.
    if (code != ZARIM_OK) {
        gateway->MsgExit();
        return code;
    }
    // The notification callbacks are registered after a successful start, so a failed one leaves
    // them untouched.
    gateway->MsgSetCbRawFormat(&internal_slotZARIM_NOTIF_INIT_RAW_FORMAT);
    gateway->MsgSetCbLiveUpdateRaw(&internal_slotZARIM_NOTIF_LIVEUPDATE_RAW);
    gateway->MsgSetCbLiveUpdateFile(&internal_slotZARIM_NOTIF_LIVEUPDATE_FILE);
    gateway->MsgSetCbEnvmapUpdate(&internal_slotZARIM_NOTIF_ENVMAP_UPDATE);
    gateway->MsgSetCbHideClose(&internal_slotZARIM_NOTIF_HIDE_CLOSE);
    gateway->MsgSetCbLightCreated(&internal_slotZARIM_NOTIF_LIGHT_CREATED);
    gateway->MsgSetCbLightTransformed(&internal_slotZARIM_NOTIF_LIGHT_TRANSFORMED);
    gateway->MsgSetCbLightDeleted(&internal_slotZARIM_NOTIF_LIGHT_DELETED);
    gateway->MsgSetCbLightProperties(&internal_slotZARIM_NOTIF_LIGHT_PROPERTIES);
    gateway->MsgSetCbLightLiveUpdateRaw(&internal_slotZARIM_NOTIF_LIGHT_LIVEUPDATE_RAW);
    gateway->MsgSetCbLightLiveUpdateFile(&internal_slotZARIM_NOTIF_LIGHT_LIVEUPDATE_FILE);
    gateway->MsgSetCbLoadComplete(&internal_slotZARIM_NOTIF_LOAD_COMPLETE);
    gateway->MsgSetCbLightProductionRenderUpdate(
        &internal_slotZARIM_NOTIF_LIGHT_PRODUCTION_RENDER_UPDATE);
    gateway->MsgSetCbThumbnail(&internal_slotZARIM_NOTIF_THUMBNAIL);
    gateway->MsgSetCbLightPaintRequest(&internal_slotZARIM_NOTIF_LIGHTPAINT_REQUEST);
    return ZARIM_OK;
}

// The host's single entry point. The first switch decides whether a message is known and allowed
// in the current state, the second unpacks a and b and calls the gateway. A new message has to be
// added to both: missing from either one, it is answered with ZARIM_UNKNOWN_MESSAGE.
extern "C" eDllReturn ZARIM_DLLFunc(eDllMsg id, unsigned long long a, unsigned long long b)
{
    const CLogSection section(gpLog, std::string("[H->D]") + GetDllMessage(id));
    CMainUIGateway* gateway = g_pMainApplication;
    const bool initialised = COldToNewApiTranslator::GetHostInterface() != nullptr;
    // Logs the code in readable form and returns it unchanged, so a case can end with it in one
    // step.
    const auto done = [&](eDllReturn code) {
        section.Log(std::string("   RetVal: ") + GetDllReturnCodeString(code));
        return code;
    };
    switch (id) {
    // These need a gateway but no stored host function. ZARIM_MSG_INIT has to be among them, since
    // it is the message that stores it.
    case ZARIM_MSG_INIT:
    case ZARIM_MSG_SET_SETTINGS:
    case ZARIM_MSG_EXIT:
    case ZARIM_MSG_FORCE_RENDER:
    case ZARIM_MSG_UPDATE_BACKGROUND:
    case ZARIM_MSG_POSITION_NODE:
    case ZARIM_MSG_SELECT_NODE:
    case ZARIM_MSG_SET_HOSTRENDERER:
    case ZARIM_MSG_SET_HOSTRENDERER_TRANSFORM:
    case ZARIM_MSG_TOGGLE_LIGHTPAINT:
    case ZARIM_MSG_FREE_ZARIM_ALLOCATED_MEMORY:
    case ZARIM_MSG_LOAD_SCENE_FILE:
    case ZARIM_MSG_SHOW_RENDER_DIALOG:
        break;
    case ZARIM_MSG_ISRUNNING:
    case ZARIM_MSG_SHOW:
    case ZARIM_MSG_HIDE:
    case ZARIM_MSG_LOAD_PROJECT:
    case ZARIM_MSG_SAVE_PROJECT:
    case ZARIM_MSG_ENABLE:
    case ZARIM_MSG_DISABLE:
    case ZARIM_MSG_GET_HOSTRENDERERS:
    case ZARIM_MSG_IS_VISIBLE:
    case ZARIM_MSG_GET_CURRENT_NODE_POSITION:
    case ZARIM_MSG_GET_HOSTRENDERER_SETTINGS:
    case ZARIM_MSG_SELECT_SCENE_FILE_CAMERA:
    case ZARIM_MSG_SET_SCENE_FILE_ZUP:
    case ZARIM_MSG_SET_PROXY_FORMAT:
    case ZARIM_MSG_NEW_PROJECT:
    case ZARIM_MSG_LIGHTPAINT:
    case ZARIM_MSG_FRAMEBUFFER_AVAILABLE:
        // Checked ahead of the gateway, so without a host function the outcome is the same whether
        // or not a gateway exists.
        if (!initialised)
            return ZARIM_NOT_INTIALISED;
        break;
    default:
        return done(ZARIM_UNKNOWN_MESSAGE);
    }
    if (!gateway)
        return done(ZARIM_NOT_INTIALISED);

    switch (id) {
    case ZARIM_MSG_INIT:
        // Low halves are used for 32-bit arguments, so whatever the host leaves in the upper half
        // has no effect.
        section.Log("   Param1: " + std::to_string(Low(a)));
        return done(COldToNewApiTranslator::MsgInitialise(
            Low(a), reinterpret_cast<COldToNewApiTranslator::PfnHostInterface>(b)));
    case ZARIM_MSG_SET_SETTINGS: {
        const auto* wide = reinterpret_cast<const uint32_t*>(a);
        // The settings arrive as 32-bit characters and reach the gateway as UTF-8; a missing text
        // or a zero length is refused before the conversion.
        if (!wide || Low(b) == 0)
            return done(ZARIM_PARAM_ERROR);
        return done(gateway->MsgSetSettings(Utf32ToUtf8(wide, Low(b))));
    }
    case ZARIM_MSG_ISRUNNING:
    case ZARIM_MSG_IS_VISIBLE: {
        bool* flag = reinterpret_cast<bool*>(a);
        if (!flag)
            return done(ZARIM_PARAM_ERROR);
        return done(id == ZARIM_MSG_ISRUNNING ? gateway->MsgIsRunning(*flag)
                                              : gateway->MsgIsVisible(*flag));
    }
    case ZARIM_MSG_SHOW: return done(gateway->MsgShow());
    case ZARIM_MSG_HIDE: return done(gateway->MsgHide());
    case ZARIM_MSG_ENABLE: return done(gateway->MsgEnable());
    case ZARIM_MSG_DISABLE: return done(gateway->MsgDisable());
    case ZARIM_MSG_EXIT: return done(gateway->MsgExit());
    case ZARIM_MSG_FORCE_RENDER: return done(gateway->MsgForceRender());
    case ZARIM_MSG_LOAD_PROJECT: {
        const uint32_t length = Low(b);
        if (length > kMaxProjectLength)
            return done(ZARIM_PARAM_ERROR);
        // One zero byte more than the length, so the text is terminated even if the host's is not.
        // With a null pointer nothing is copied and the gateway gets an empty project.
        std::vector<char> copy(static_cast<size_t>(length) + 1, 0);
        if (a)
            std::memcpy(copy.data(), reinterpret_cast<const char*>(a), length);
        return done(gateway->MsgLoadProject(copy.data()));
    }
    case ZARIM_MSG_SAVE_PROJECT:
    case ZARIM_MSG_GET_HOSTRENDERERS: {
        // Here a and b are both addresses to write to: one receives the new buffer, the other its
        // length.
        if (!a || !b)
            return done(ZARIM_PARAM_ERROR);
        std::string text;
        const eDllReturn code = id == ZARIM_MSG_SAVE_PROJECT ? gateway->MsgSaveProject(text)
                                                             : gateway->MsgGetHostRenderers(text);
        // The buffer is allocated on success alone, so after an error the host's two variables are
        // unchanged and there is nothing to free.
        if (code == ZARIM_OK)
            HandOut(text, a, b);
        return done(code);
    }
    case ZARIM_MSG_UPDATE_BACKGROUND: {
        if (!a || Low(b) == 0)
            return done(ZARIM_PARAM_ERROR);
        // Low(b) limits how far the host's text is read; an earlier zero ends it sooner.
        return done(gateway->MsgUpdateBackground(
            BoundedText(reinterpret_cast<const char*>(a), Low(b))));
    }
    case ZARIM_MSG_POSITION_NODE:
        // One value carries both coordinates, the first in the low half: 0x3F8000003F000000 gives
        // 0.5 and 1.0.
        return done(gateway->MsgPositionLight(FloatBits(Low(a)), FloatBits(High(a))));
    case ZARIM_MSG_SELECT_NODE:
        return done(gateway->MsgSelectLight(FloatBits(Low(a)), FloatBits(High(a))));
    case ZARIM_MSG_SET_HOSTRENDERER: {
        if (!a || !b)
            return ZARIM_PARAM_ERROR;
        const std::string host = FieldText(reinterpret_cast<const char*>(a), kNameFieldBytes);
        const std::string renderer = FieldText(reinterpret_cast<const char*>(b), kNameFieldBytes);
        // Tested after the fields are cut, so the gateway never gets an empty host or renderer
        // name.
        if (host.empty() || renderer.empty())
            return ZARIM_PARAM_ERROR;
        return done(gateway->MsgSetHostRenderer(host, renderer));
    }
    case ZARIM_MSG_SET_HOSTRENDERER_TRANSFORM:
        // The number in b is a float's bit pattern: 0x42B40000 arrives as 90.0.
        return done(gateway->MsgSetHostRendererTransform(a != 0, FloatBits(Low(b))));
    case ZARIM_MSG_TOGGLE_LIGHTPAINT:
        return done(gateway->MsgToggleLightPaintMode(Low(a) != 0));
    case ZARIM_MSG_FREE_ZARIM_ALLOCATED_MEMORY:
        return done(gateway->MsgFreeMemory(reinterpret_cast<void*>(a)));
    case ZARIM_MSG_LOAD_SCENE_FILE: {
        if (!a || Low(b) == 0)
            return done(ZARIM_PARAM_ERROR);
        // b holds two arguments, the text length in its low half and a flag in its high half:
        // 0x0000000100000040 means at most 64 bytes with the flag set.
        return done(gateway->MsgLoadScene(BoundedText(reinterpret_cast<const char*>(a), Low(b)),
                                          High(b) != 0));
    }
    case ZARIM_MSG_SHOW_RENDER_DIALOG: {
        std::string fileName;
        const eDllReturn code = gateway->MsgShowRenderDlg(fileName);
        // A null buffer is allowed; the host then gets just the return code.
        if (char* buffer = reinterpret_cast<char*>(a)) {
            // The host's buffer holds 260 bytes: a longer name is cut at a whole character and
            // terminated.
            const std::string kept = Utf8Prefix(fileName, kRenderFileBytes - 1);
            // Clears all 260 bytes, so the host must provide that many whatever the length of the
            // name. The copied text is at most 259 bytes, which leaves a zero behind it.
            std::memset(buffer, 0, kRenderFileBytes);
            std::memcpy(buffer, kept.data(), kept.size());
        }
        return done(code);
    }
    case ZARIM_MSG_GET_CURRENT_NODE_POSITION: {
        float* u = reinterpret_cast<float*>(a);
        float* v = reinterpret_cast<float*>(b);
        if (!u || !v)
            return done(ZARIM_PARAM_ERROR);
        // The gateway writes to locals, so the host's two floats change together and only on
        // ZARIM_OK.
        float nodeU = 0, nodeV = 0;
        const eDllReturn code = gateway->MsgGetCurrentNodePosition(nodeU, nodeV);
        if (code == ZARIM_OK) {
            *u = nodeU;
            *v = nodeV;
        }
        return done(code);
    }
    case ZARIM_MSG_GET_HOSTRENDERER_SETTINGS: {
        const char* text = reinterpret_cast<const char*>(a);
        char* record = reinterpret_cast<char*>(b);
        // The request is one text with host and renderer separated by the first comma: "A,B,C"
        // asks for host "A" and renderer "B,C". Without a comma it is refused.
        const char* comma = text ? std::strchr(text, ',') : nullptr;
        if (!comma || !record)
            return ZARIM_PARAM_ERROR;
        bool flip = false;
        float degrees = 0;
        const eDllReturn code = gateway->MsgGetHostRendererSettings(
            std::string(text, comma - text), std::string(comma + 1), flip, degrees);
        if (code == ZARIM_OK) {
            const uint8_t flipByte = flip ? 1 : 0;
            // The record takes 8 bytes: the flag in byte 0 and the float in bytes 4 to 7. Bytes 1
            // to 3 are not written.
            std::memcpy(record, &flipByte, 1);
            std::memcpy(record + 4, &degrees, 4);
        }
        return done(code);
    }
    case ZARIM_MSG_SELECT_SCENE_FILE_CAMERA: {
        const char* camera = reinterpret_cast<const char*>(a);
        if (!camera)
            return done(ZARIM_PARAM_ERROR);
        return done(gateway->MsgSelectSceneFileCamera(camera));
    }
    case ZARIM_MSG_SET_SCENE_FILE_ZUP:
        // Only exactly 1 turns this on; 2 counts as off, unlike the flags above that accept any
        // nonzero value.
        return done(gateway->MsgSetSceneFileZUp(a == 1));
    case ZARIM_MSG_SET_PROXY_FORMAT:
        return done(gateway->MsgSetProxyFormat(static_cast<eProxyFormat>(Low(a))));
    case ZARIM_MSG_NEW_PROJECT: {
        const char* path = reinterpret_cast<const char*>(b);
        // A missing path is allowed and becomes an empty text, so no null reaches the gateway.
        return done(gateway->MsgNewProject(static_cast<eNewProjectOptions>(Low(a)),
                                           path ? path : ""));
    }
    case ZARIM_MSG_LIGHTPAINT: {
        const auto* paint = reinterpret_cast<const CZARIMLightPaint*>(a);
        if (!paint)
            return done(ZARIM_PARAM_ERROR);
        // The gateway works on the host's own structure, which must stay valid until this call
        // returns.
        return done(gateway->MsgLightPaint(*paint));
    }
    case ZARIM_MSG_FRAMEBUFFER_AVAILABLE: {
        const auto* buffer = reinterpret_cast<const CZARIMFrameBuffer*>(a);
        if (!buffer)
            return done(ZARIM_PARAM_ERROR);
        return done(gateway->MsgFrameBufferAvailable(*buffer));
    }
    default:
        return done(ZARIM_UNKNOWN_MESSAGE);
    }
}

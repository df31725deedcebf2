/*
 * Keeps one constant table that describes the messages of both directions of the host link, with
 * helpers that work on the link's raw bytes. Find returns a row of that table, and PayloadSizeText
 * turns such a row and a received size into the sentence of a refusal. WriteHeader and ReadU32
 * work on bytes the caller owns, while the Append functions grow a vector at its end. Numbers are
 * copied in the machine's own byte order, without swapping. Nothing here changes shared state, so
 * lookups need no lock.
 */
#include "core/CZarimFrame.h"

#include "core/ZarimApiRecords.h"

#include <cstring>

namespace {

using Info = CZarimFrame::MessageInfo;
using Size = CZarimFrame::eSizeText;
// The direction is half of a row's key, because one id may travel both ways.
constexpr auto kRequest = CZarimFrame::eDirection::Request;
constexpr auto kNotification = CZarimFrame::eDirection::Notification;

// Rows are filled by position, so a change in the order of MessageInfo's fields must be made in
// each row too. The number before the size text is the limit, and the one after it is only quoted
// in the refusal. They may differ: ZARIM_MSG_INIT needs 9 bytes but names 4. Tags are spelled out
// because they can't be derived from the name: ZARIM_MSG_IS_VISIBLE is logged as ISVISIBLE, and
// ZARIM_MSG_INIT_EX has a prefix of its own.
constexpr Info kMessages[] = {
    // Requests: id, name, listed by name, decoder log tag, least payload and its refusal.
    {ZARIM_MSG_INIT, kRequest, "ZARIM_MSG_INIT", true, "[AD]ZARIM_MSG_INIT", 9, Size::AtLeast, 4},
    {ZARIM_MSG_SET_SETTINGS, kRequest, "ZARIM_MSG_SET_SETTINGS", true,
     "[AD]ZARIM_MSG_SET_SETTINGS", 9, Size::TooSmall, 1},
    {ZARIM_MSG_ISRUNNING, kRequest, "ZARIM_MSG_ISRUNNING", true, "[AD]ZARIM_MSG_ISRUNNING", 0,
     Size::None, 0},
    {ZARIM_MSG_SHOW, kRequest, "ZARIM_MSG_SHOW", true, "[AD]ZARIM_MSG_SHOW", 0, Size::None, 0},
    {ZARIM_MSG_HIDE, kRequest, "ZARIM_MSG_HIDE", true, "[AD]ZARIM_MSG_HIDE", 0, Size::None, 0},
    {ZARIM_MSG_LOAD_PROJECT, kRequest, "ZARIM_MSG_LOAD_PROJECT", true,
     "[AD]ZARIM_MSG_LOAD_PROJECT", 2, Size::TooSmall, 1},
    {ZARIM_MSG_SAVE_PROJECT, kRequest, "ZARIM_MSG_SAVE_PROJECT", true,
     "[AD]ZARIM_MSG_SAVE_PROJECT", 0, Size::None, 0},
    {ZARIM_MSG_ENABLE, kRequest, "ZARIM_MSG_ENABLE", true, "[AD]ZARIM_MSG_ENABLE", 0, Size::None,
     0},
    {ZARIM_MSG_DISABLE, kRequest, "ZARIM_MSG_DISABLE", true, "[AD]ZARIM_MSG_DISABLE", 0,
     Size::None, 0},
    {ZARIM_MSG_EXIT, kRequest, "ZARIM_MSG_EXIT", true, "[AD]ZARIM_MSG_EXIT", 0, Size::None, 0},
    {ZARIM_MSG_FORCE_RENDER, kRequest, "ZARIM_MSG_FORCE_RENDER", true,
     "[AD]ZARIM_MSG_FORCE_RENDER", 0, Size::None, 0},
    {ZARIM_MSG_UPDATE_BACKGROUND, kRequest, "ZARIM_MSG_UPDATE_BACKGROUND", true,
     "[AD]ZARIM_MSG_UPDATE_BACKGROUND", 2, Size::TooSmall, 1},
    {ZARIM_MSG_POSITION_NODE, kRequest, "ZARIM_MSG_POSITION_NODE", true,
     "[AD]ZARIM_MSG_POSITION_NODE", 8, Size::Exact, 8},
    {ZARIM_MSG_SELECT_NODE, kRequest, "ZARIM_MSG_SELECT_NODE", true, "[AD]ZARIM_MSG_SELECT_NODE",
     8, Size::Exact, 8},
    {ZARIM_MSG_SET_HOSTRENDERER, kRequest, "ZARIM_MSG_SET_HOSTRENDERER", true,
     "[AD]ZARIM_MSG_SET_HOSTRENDERER", 8, Size::AtLeastJoined, 8},
    {ZARIM_MSG_GET_HOSTRENDERERS, kRequest, "ZARIM_MSG_GET_HOSTRENDERERS", true,
     "[AD]ZARIM_MSG_GET_HOSTRENDERERS", 0, Size::None, 0},
    {ZARIM_MSG_SET_HOSTRENDERER_TRANSFORM, kRequest, "ZARIM_MSG_SET_HOSTRENDERER_TRANSFORM", true,
     "[AD]ZARIM_MSG_SET_HOSTRENDERER_TRANSFORM", 8, Size::Exact, 8},
    {ZARIM_MSG_IS_VISIBLE, kRequest, "ZARIM_MSG_IS_VISIBLE", true, "[AD]ZARIM_MSG_ISVISIBLE", 0,
     Size::None, 0},
    {ZARIM_MSG_TOGGLE_LIGHTPAINT, kRequest, "ZARIM_MSG_TOGGLE_LIGHTPAINT", true,
     "[AD]ZARIM_MSG_TOGGLE_LIGHTPAINT", 4, Size::Exact, 4},
    // A message number of the single-entry interface only; the decoder does not take it.
    {ZARIM_MSG_FREE_ZARIM_ALLOCATED_MEMORY, kRequest, "ZARIM_MSG_FREE_ZARIM_ALLOCATED_MEMORY",
     true, nullptr, 0, Size::None, 0},
    {ZARIM_MSG_LOAD_SCENE_FILE, kRequest, "ZARIM_MSG_LOAD_SCENE_FILE", true,
     "[AD]ZARIM_MSG_LOAD_SCENE_FILE", 8, Size::AtLeastJoined, 8},
    {ZARIM_MSG_SHOW_RENDER_DIALOG, kRequest, "ZARIM_MSG_SHOW_RENDER_DIALOG", true,
     "[AD]ZARIM_MSG_SHOW_RENDER_DIALOG", 0, Size::None, 0},
    {ZARIM_MSG_GET_CURRENT_NODE_POSITION, kRequest, "ZARIM_MSG_GET_CURRENT_NODE_POSITION", true,
     "[AD]ZARIM_MSG_GET_CURRENT_NODE_POSITION", 0, Size::None, 0},
    {ZARIM_MSG_GET_HOSTRENDERER_SETTINGS, kRequest, "ZARIM_MSG_GET_HOSTRENDERER_SETTINGS", true,
     "[AD]ZARIM_MSG_GET_HOSTRENDERER_SETTINGS", 16, Size::ReceivedJoined, 8},
    {ZARIM_MSG_SELECT_SCENE_FILE_CAMERA, kRequest, "ZARIM_MSG_SELECT_SCENE_FILE_CAMERA", true,
     "[AD]ZARIM_MSG_SELECT_SCENE_FILE_CAMERA", 2, Size::TooSmall, 1},
    {ZARIM_MSG_SET_SCENE_FILE_ZUP, kRequest, "ZARIM_MSG_SET_SCENE_FILE_ZUP", true,
     "[AD]ZARIM_MSG_SET_SCENE_FILE_ZUP", 4, Size::Exact, 4},
    {ZARIM_MSG_SET_PROXY_FORMAT, kRequest, "ZARIM_MSG_SET_PROXY_FORMAT", true,
     "[AD]ZARIM_MSG_SET_PROXY_FORMAT", 4, Size::ExactJoined, 4},
    {ZARIM_MSG_NEW_PROJECT, kRequest, "ZARIM_MSG_NEW_PROJECT", true, "[AD]ZARIM_MSG_NEW_PROJECT",
     8, Size::AtLeastAllJoined, 8},
    {ZARIM_MSG_LIGHTPAINT, kRequest, "ZARIM_MSG_LIGHTPAINT", true, "[AD]ZARIM_MSG_LIGHTPAINT",
     sizeof(CZARIMLightPaint), Size::Exact, sizeof(CZARIMLightPaint)},
    {ZARIM_MSG_INIT_EX, kRequest, "ZARIM_MSG_INIT_EX", false, "[>A>D]ZARIM_MSG_INIT_EX", 9,
     Size::AtLeast, 4},
    {ZARIM_MSG_FRAMEBUFFER_AVAILABLE, kRequest, "ZARIM_MSG_FRAMEBUFFER_AVAILABLE", false,
     "[AD]ZARIM_MSG_FRAMEBUFFER_AVAILABLE", sizeof(CZARIMFrameBuffer), Size::Exact,
     sizeof(CZARIMFrameBuffer)},
    {ZARIM_MSG_INIT_EX2, kRequest, "ZARIM_MSG_INIT_EX2", false, "[>A>D]ZARIM_MSG_INIT_EX2", 9,
     Size::AtLeast, 4},
    {ZARIM_MSG_PING, kRequest, "0xffff", false, "[>A--]0xffff", 0, Size::None, 0},

    // Notifications: id, name, library log section and the payload's fixed part.
    {ZARIM_REQ_INFO_VERSION, kNotification, "ZARIM_REQ_INFO_VERSION", false,
     " [D->H]ZARIM_REQ_INFO_VERSION", 0, Size::None, 0},
    {ZARIM_REQ_INFO_HOST, kNotification, "ZARIM_REQ_INFO_HOST", false,
     " [D->H]ZARIM_REQ_INFO_HOST", 0, Size::None, 0},
    {ZARIM_NOTIF_INIT_RAW_FORMAT, kNotification, "ZARIM_NOTIF_INIT_RAW_FORMAT", false,
     " [D->H]ZARIM_NOTIF_INIT_RAW_FORMAT", 12, Size::None, 0},
    {ZARIM_NOTIF_LIVEUPDATE_RAW, kNotification, "ZARIM_NOTIF_LIVEUPDATE_RAW", false,
     " [D->H]ZARIM_NOTIF_LIVEUPDATE_RAW", 8, Size::None, 0},
    {ZARIM_NOTIF_LIVEUPDATE_FILE, kNotification, "ZARIM_NOTIF_LIVEUPDATE_FILE", false,
     " [D->H]ZARIM_NOTIF_LIVEUPDATE_FILE", 4, Size::None, 0},
    {ZARIM_NOTIF_ENVMAP_UPDATE, kNotification, "ZARIM_NOTIF_ENVMAP_UPDATE", false,
     " [D->H]ZARIM_NOTIF_ENVMAP_UPDATE", 4, Size::None, 0},
    {ZARIM_NOTIF_HIDE_CLOSE, kNotification, "ZARIM_NOTIF_HIDE_CLOSE", false,
     " [D->H]ZARIM_NOTIF_HIDE_CLOSE", 0, Size::None, 0},
    {ZARIM_NOTIF_LIGHT_CREATED, kNotification, "ZARIM_NOTIF_LIGHT_CREATED", false,
     " [D->H]ZARIM_NOTIF_LIGHT_CREATED", sizeof(CZARIMLightCreated), Size::None, 0},
    {ZARIM_NOTIF_LIGHT_DELETED, kNotification, "ZARIM_NOTIF_LIGHT_DELETED", false,
     " [D->H]ZARIM_NOTIF_LIGHT_DELETED", sizeof(CZARIMLightDeleted), Size::None, 0},
    {ZARIM_NOTIF_LIGHT_TRANSFORMED, kNotification, "ZARIM_NOTIF_LIGHT_TRANSFORMED", false,
     " [D->H]ZARIM_NOTIF_LIGHT_TRANSFORMED", sizeof(CZARIMLightTransformed), Size::None, 0},
    {ZARIM_NOTIF_LIGHT_PROPERTIES, kNotification, "ZARIM_NOTIF_LIGHT_PROPERTIES", false,
     " [D->H]ZARIM_NOTIF_LIGHT_PROPERTIES", sizeof(CZARIMLightProperties), Size::None, 0},
    {ZARIM_NOTIF_LIGHT_LIVEUPDATE_RAW, kNotification, "ZARIM_NOTIF_LIGHT_LIVEUPDATE_RAW", false,
     " [D->H]ZARIM_NOTIF_LIGHT_LIVEUPDATE_RAW", sizeof(CZARIMLightLiveUpdateRaw), Size::None, 0},
    {ZARIM_NOTIF_LIGHT_LIVEUPDATE_FILE, kNotification, "ZARIM_NOTIF_LIGHT_LIVEUPDATE_FILE", false,
     " [D->H]ZARIM_NOTIF_LIGHT_LIVEUPDATE_FILE", sizeof(CZARIMLightUpdateFiles), Size::None, 0},
    {ZARIM_NOTIF_LIGHT_PRODUCTION_RENDER_UPDATE, kNotification,
     "ZARIM_NOTIF_LIGHT_PRODUCTION_RENDER_UPDATE", false,
     " [D->H]ZARIM_NOTIF_LIGHT_PRODUCTION_RENDER_UPDATE", sizeof(CZARIMLightUpdateFiles),
     Size::None, 0},
    {ZARIM_NOTIF_LOAD_COMPLETE, kNotification, "ZARIM_NOTIF_LOAD_COMPLETE", false,
     " [D->H]ZARIM_NOTIF_LOAD_COMPLETE", 0, Size::None, 0},
    {ZARIM_NOTIF_THUMBNAIL, kNotification, "ZARIM_NOTIF_THUMBNAIL", false,
     " [D->H]ZARIM_NOTIF_THUMBNAIL", sizeof(CZARIMThumbnail), Size::None, 0},
    {ZARIM_NOTIF_LIGHTPAINT_REQUEST, kNotification, "ZARIM_NOTIF_LIGHTPAINT_REQUEST", false,
     " [D->H]ZARIM_NOTIF_LIGHTPAINT_REQUEST", 12, Size::None, 0},
    {ZARIM_MSG_PING, kNotification, "0xffff", false, " [D->H]0xffff", 0, Size::None, 0},
};

} // namespace

// Scans the table from the top, so the first match wins and a second row with the same id and
// direction would never be found. The pointer refers to static data: it stays valid while the
// program runs and must not be freed.
const CZarimFrame::MessageInfo* CZarimFrame::Find(eDllMsg id, eDirection direction)
{
    // Both fields must match. ZARIM_MSG_PING has a row in each direction, and a search by id alone
    // would give a notification the request's log tag.
    for (const MessageInfo& info : kMessages)
        if (info.id == id && info.direction == direction)
            return &info;
    // Also reached by a known id asked for in the wrong direction, such as ZARIM_MSG_SHOW as a
    // notification, so callers must test the result before using it.
    return nullptr;
}

// Only builds the text and doesn't compare received with leastPayload, so the caller must already
// have decided to refuse. For ZARIM_MSG_INIT and 5 received bytes it ends "Expected at least 4
// bytes, received [5] bytes": the size named can be below the size received.
std::string CZarimFrame::PayloadSizeText(const MessageInfo& info, uint64_t received)
{
    const std::string name = info.name;
    // Taken from namedSize, not from leastPayload, which is the limit itself.
    const std::string k = std::to_string(info.namedSize);
    const std::string n = std::to_string(received);
    switch (info.sizeText) {
    case eSizeText::Exact:
        return name + " payload size incorrect. Expected " + k + " bytes, received [" + n +
               "] bytes";
    case eSizeText::AtLeast:
        return name + " payload size incorrect. Expected at least " + k + " bytes, received [" +
               n + "] bytes";
    // ZARIM_MSG_LOAD_PROJECT needs 2 bytes and names 1, so a payload of one byte reads "Expected
    // at least [1] bytes, received [1] bytes".
    case eSizeText::TooSmall:
        return name + " payload too small. Expected at least [" + k + "] bytes, received [" + n +
               "] bytes";
    // The missing blank belongs to the text: 3 bytes for ZARIM_MSG_SET_HOSTRENDERER give "at
    // least8 bytes, received [3] bytes".
    case eSizeText::AtLeastJoined:
        return name + " payload size incorrect. Expected at least" + k + " bytes, received [" +
               n + "] bytes";
    case eSizeText::ReceivedJoined:
        return name + " payload size incorrect. Expected at least " + k + " bytes, received[" +
               n + "] bytes";
    case eSizeText::ExactJoined:
        return name + " payload size incorrect. Expected " + k + "bytes, received[" + n +
               "] bytes";
    // Both leave the switch for the return below it, so the function has a result for each value.
    // A new enumerator without a case of its own would get that last wording too.
    case eSizeText::None:
    case eSizeText::AtLeastAllJoined:
        break;
    }
    return name + " payload size incorrect. Expected at least " + k + "bytes, received[" + n +
           "] bytes";
}

// The caller must provide at least kHeaderSize writable bytes, as nothing is checked here. The
// payload is not touched, and length is stored as given.
void CZarimFrame::WriteHeader(char* frame, int32_t version, eDllMsg id, int32_t length)
{
    // Copies the nine letters without the string's closing zero, since the version starts right at
    // offset 9.
    std::memcpy(frame, kTag, kTagSize);
    // Offsets 9, 13 and 17 are not multiples of four, so the fields are copied bytewise instead of
    // being written through an int pointer.
    std::memcpy(frame + kVersionOffset, &version, 4);
    // Copies four bytes straight from the enum, which relies on eDllMsg being four bytes wide.
    std::memcpy(frame + kIdOffset, &id, 4);
    std::memcpy(frame + kLengthOffset, &length, 4);
}

// On false, value keeps what it held before.
bool CZarimFrame::ReadU32(const char* bytes, uint64_t size, uint64_t offset, uint32_t& value)
{
    // Testing offset > size first keeps the unsigned subtraction from wrapping, and offset + 4 is
    // avoided because it could overflow. With size 21, offset 17 leaves 4 bytes and is read, while
    // offset 18 leaves 3 and is refused.
    if (!bytes || offset > size || size - offset < 4)
        return false;
    std::memcpy(&value, bytes + offset, 4);
    return true;
}

void AppendU32(std::vector<char>& bytes, uint32_t value)
{
    // An index rather than a pointer, because the resize may move the vector's storage. With 8
    // bytes present, the value goes to bytes 8 to 11.
    const size_t at = bytes.size();
    bytes.resize(at + 4);
    std::memcpy(bytes.data() + at, &value, 4);
}

void AppendFloat(std::vector<char>& bytes, float value)
{
    uint32_t bits = 0;
    // Copies the bit pattern; a plain conversion to uint32_t would turn 1.5 into 1.
    std::memcpy(&bits, &value, 4);
    AppendU32(bytes, bits);
}

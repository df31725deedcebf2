/*
 * Turns one received notification into a call to the host's callback and a reply for the sender.
 * Dispatch reads the header and hands the rest to DispatchMessage, which picks the payload layout
 * from the id; the two file-path notifications go on to Path. They share one Reader whose offset
 * moves on with each read, so fields must be read in the order they arrive. The host's version
 * changes what it is given: version 7 gets an internal error instead of raw environment images and
 * paths, and versions below 15 get converted records for created and transformed lights.
 */
#include "CNotificationDispatcher.h"

#include "CLoggingFile.h"
#include "core/CApiLegacyConvertor.h"
#include "core/CZarimFrame.h"

#include <cstring>
#include <sstream>

namespace {

constexpr unsigned kLegacyVersionLimit = 15; // below it, hosts read pre-5.4 records
constexpr unsigned kNoRawVersion = 7;        // hosts of this version take no environment images

std::string Vec3(const CZARIMVec3f& v)
{
    std::ostringstream text;
    text << v.x << ", " << v.y << ", " << v.z;
    return text.str();
}

// Builds the log text for a light's placement. Rotation appears from version 15 on, the same
// boundary as kLegacyVersionLimit: a version 14 host logs " Pos:1, 2, 3 Size:4, 5" with no Rot
// part.
std::string TransformDetail(const CZARIMLightTransform& t, unsigned apiVersion)
{
    std::ostringstream text;
    text << " Pos:" << Vec3(t.Position);
    if (apiVersion > 14)
        text << " Rot:" << Vec3(t.Rotation);
    text << " Size:" << t.Size.x << ", " << t.Size.y;
    return text.str();
}

} // namespace

// A cursor over the received bytes. It owns nothing, so the buffer must outlive it. A failed read
// leaves offset where it was, and a successful one never moves it beyond size.
struct CNotificationDispatcher::Reader
{
    const char* data;
    uint64_t size;
    uint64_t offset;

    // Comparing with the remaining bytes avoids the sum offset + bytes, which could wrap for a
    // huge length taken from the message. With size 12 and offset 8, Has(4) is true and Has(5) is
    // false.
    bool Has(uint64_t bytes) const { return offset <= size && size - offset >= bytes; }
    bool Read(void* out, uint64_t bytes)
    {
        if (!Has(bytes))
            return false;
        std::memcpy(out, data + offset, bytes);
        offset += bytes;
        return true;
    }
    // Fills the object byte by byte, so T must be a plain type laid out as the sender writes it.
    // The copy also works where the payload is not aligned for T.
    template <typename T>
    bool Read(T& out)
    {
        return Read(&out, sizeof out);
    }
    // Neither checks nor moves the offset. The caller must test the length with Has first, or pass
    // on how many bytes remain.
    const char* Here() const { return data + offset; }
};

// The leading 4 is the byte length of the code behind it, the same length-first shape that the
// version and host name replies use.
std::vector<char> CNotificationDispatcher::CodeReply(eDllReturn code)
{
    std::vector<char> reply;
    AppendU32(reply, 4);
    AppendU32(reply, code);
    return reply;
}

CNotificationDispatcher::Result CNotificationDispatcher::Dispatch(const char* data,
                                                                  uint64_t size,
                                                                  unsigned apiVersion,
                                                                  PfnHostQuery hostQuery) const
{
    // A null buffer counts as empty, so the first read fails and the answer is ZARIM_COMMS_ERROR.
    Reader in{data, data ? size : 0, 0};
    uint32_t senderVersion = 0;
    eDllMsg id = 0;
    if (!in.Read(senderVersion) || !in.Read(id)) {
        Result result;
        result.code = ZARIM_COMMS_ERROR;
        result.reply = CodeReply(result.code);
        return result;
    }
    Result result = DispatchMessage(id, in, apiVersion, hostQuery);
    // Ping, version and host name answers fill the reply themselves and must not be replaced.
    // Failures leave it empty, which is how their code reaches the sender.
    if (result.reply.empty())
        result.reply = CodeReply(result.code);
    return result;
}

// Handles a payload made of a u32 byte count and that many bytes of text. Both are checked before
// the callback runs, and each failed check returns its own error text with ZARIM_COMMS_ERROR.
CNotificationDispatcher::Result
CNotificationDispatcher::Path(eDllMsg id, const char* name, Reader& in, unsigned apiVersion,
                              PfnPath callback, const CLogSection& section) const
{
    // The step-by-step log lines are written for the environment map alone; a live update file
    // goes through the same steps without them.
    const bool logSteps = id == ZARIM_NOTIF_ENVMAP_UPDATE;
    Result result;
    uint32_t n = 0;
    const bool read1 = in.Read(n);
    if (logSteps)
        section.Log(read1 ? "    --> Read 1 Passed" : "    --> Read 1 Failed");
    if (!read1) {
        result.code = ZARIM_COMMS_ERROR;
        result.error = std::string("Failed to read ") + name + " payload";
        return result;
    }
    // The bytes are checked before anything is copied; the text ends at its first NUL.
    const bool read2 = in.Has(n);
    if (logSteps) {
        section.Log("    --> Alloc 1 Passed");
        section.Log(read2 ? "    --> Read 2 Passed" : "    --> Read 2 Failed");
    }
    if (!read2) {
        result.code = ZARIM_COMMS_ERROR;
        result.error = std::string("Failed to read payload for ") + name + ".";
        return result;
    }
    // The search stays within the n counted bytes. A count of 6 with "a.hdr" and a NUL gives
    // "a.hdr"; with no NUL all n bytes are taken, and a count of 0 gives an empty path.
    const void* end = std::memchr(in.Here(), 0, n);
    const std::string path(in.Here(), end ? static_cast<const char*>(end) - in.Here() : n);
    if (logSteps)
        section.Log("    --> Alloc 2 Passed");
    // The payload is decoded at this point, so the message counts as delivered even when no
    // callback is set or the code below is an error.
    result.delivered = true;
    if (!callback) {
        section.Log(" No callback registered");
    } else {
        // Tested after the callback itself, so a version 7 host that registered nothing still
        // answers ZARIM_OK.
        const bool noRaw = apiVersion == kNoRawVersion;
        if (logSteps)
            section.Log(noRaw ? "    --> Start v3 Marshall" : "    --> Start v4 Marshall");
        // Version 7 hosts are never handed a path.
        result.code = noRaw ? ZARIM_CRITICAL_INTERNAL_ERR : callback(path);
        if (logSteps)
            section.Log("    --> End Marshall");
    }
    section.Log("       File:" + path);
    return result;
}

// Each case follows the same order: read the whole payload, call the callback, then describe the
// message in detail. Returning before the callback on a bad read keeps half-filled values away
// from the host.
CNotificationDispatcher::Result
CNotificationDispatcher::DispatchMessage(eDllMsg id, Reader& in, unsigned apiVersion,
                                         PfnHostQuery hostQuery) const
{
    // An id that is not found still goes through the switch; the lookup supplies just the name and
    // tag for logs and error texts.
    const CZarimFrame::MessageInfo* info =
        CZarimFrame::Find(id, CZarimFrame::eDirection::Notification);
    const char* name = info ? info->name : "<unknown>";
    const CLogSection section(m_pLog, info ? info->logTag : " [D->H]<unknown>");
    Result result;
    // Resets delivered as well, so a case can return this at any point. The reply is left alone
    // and must still be empty here for Dispatch to put the code into it.
    const auto fail = [&](eDllReturn code, const std::string& error) {
        result.delivered = false;
        result.code = code;
        result.error = error;
        return result;
    };
    const auto readFailed = [&]() {
        return fail(ZARIM_COMMS_ERROR, std::string("Failed to read ") + name + " payload");
    };
    // Calls a callback when one is registered; an empty slot answers ZARIM_OK.
    const auto deliver = [&](auto callback, auto&&... args) {
        // Set before the call because it reports that the message was decoded, not that the host
        // accepted it. An error returned by the callback goes into code and leaves delivered true.
        result.delivered = true;
        if (!callback) {
            section.Log(" No callback registered");
            result.code = ZARIM_OK;
        } else {
            result.code = callback(args...);
        }
    };
    // Filled by the cases and logged after the switch, so the description follows the callback,
    // and a case that fails drops it.
    std::ostringstream detail;

    switch (id) {
    case ZARIM_NOTIF_INIT_RAW_FORMAT: {
        uint32_t width = 0, height = 0, format = 0;
        if (!in.Read(width) || !in.Read(height) || !in.Read(format))
            return readFailed();
        // The slot is read once into a local, so the null test and the call use the same pointer
        // even if the slot is changed in between.
        const PfnRawFormat callback = m_slots.RawFormat;
        if (callback && apiVersion == kNoRawVersion) {
            result.delivered = true;
            result.code = ZARIM_CRITICAL_INTERNAL_ERR;
        } else {
            deliver(callback, width, height, static_cast<eRawFormat>(format));
        }
        detail << "       Width: " << width << " Height: " << height << " Format: " << format;
        break;
    }
    case ZARIM_NOTIF_LIVEUPDATE_RAW: {
        uint32_t width = 0, height = 0;
        if (!in.Read(width) || !in.Read(height))
            return readFailed();
        // The size follows from the width and height in the message. It must be computable and
        // fully present before the pixels are handed on, or the host could read beyond the buffer.
        uint64_t bytes = 0;
        if (!ZarimLiveUpdateRawPixelBytes(width, height, bytes) || !in.Has(bytes))
            return fail(ZARIM_COMMS_ERROR, std::string("Failed to read image data for ") + name);
        // The message buffer is this library's own copy, aligned by its allocation; the
        // callback sees it in place for the duration of the call.
        const float* pixels = reinterpret_cast<const float*>(in.Here());
        const PfnLiveUpdateRaw callback = m_slots.LiveUpdateRaw;
        if (callback && apiVersion == kNoRawVersion) {
            result.delivered = true;
            result.code = ZARIM_CRITICAL_INTERNAL_ERR;
        } else {
            deliver(callback, pixels, width, height);
        }
        break;
    }
    case ZARIM_NOTIF_LIVEUPDATE_FILE:
        return Path(id, name, in, apiVersion, m_slots.LiveUpdateFile, section);
    case ZARIM_NOTIF_ENVMAP_UPDATE:
        return Path(id, name, in, apiVersion, m_slots.EnvmapUpdate, section);
    case ZARIM_NOTIF_HIDE_CLOSE:
        deliver(m_slots.HideClose.load());
        break;
    case ZARIM_NOTIF_LIGHT_CREATED: {
        CZARIMLightCreated record;
        if (!in.Read(record))
            return readFailed();
        // Runs before the record is passed on, because the callback, the conversion and the log
        // line all use Name after this point.
        ZarimTerminateText(record.Name);
        const PfnLightCreated callback = m_slots.LightCreated;
        if (callback && apiVersion < kLegacyVersionLimit) {
            // The conversion works on a copy, so the log line below still shows the record as it
            // was received.
            CZARIMLightCreated copy = record;
            CApiObject legacy;
            // The size must match because the converted bytes are cast back to CZARIMLightCreated
            // for the callback. The object holding them is a local that lives until the callback
            // has returned.
            if (!CApiLegacyConvertor::ConvertFromCZARIMLightCreatedToLegacy(copy, legacy,
                                                                            apiVersion) ||
                legacy.GetDataSize() != sizeof(CZARIMLightCreated))
                return fail(ZARIM_CRITICAL_INTERNAL_ERR,
                            std::string("Failed to convert message ") + name +
                                " to legacy payload");
            deliver(callback, *static_cast<const CZARIMLightCreated*>(legacy.GetData()));
        } else {
            deliver(callback, record);
        }
        detail << "       Name:" << record.Name << " ID:" << record.ID
               << TransformDetail(record.Transform, apiVersion)
               << " eLightType:" << record.eLightType << " Active:" << int(record.Active)
               << " VisibleToCamera:" << int(record.VisibleToCamera)
               << " eLightFalloff:" << record.eLightFalloff;
        break;
    }
    case ZARIM_NOTIF_LIGHT_DELETED: {
        CZARIMLightDeleted record;
        if (!in.Read(record))
            return readFailed();
        deliver(m_slots.LightDeleted.load(), record);
        detail << "       ID:" << record.ID;
        break;
    }
    case ZARIM_NOTIF_LIGHT_TRANSFORMED: {
        CZARIMLightTransformed record;
        if (!in.Read(record))
            return readFailed();
        const PfnLightTransformed callback = m_slots.LightTransformed;
        // Follows the same path as a created light. Without a callback the conversion is skipped,
        // so it cannot turn the plain ZARIM_OK answer into an error.
        if (callback && apiVersion < kLegacyVersionLimit) {
            CZARIMLightTransformed copy = record;
            CApiObject legacy;
            if (!CApiLegacyConvertor::ConvertFromCZARIMLightTransformedToLegacy(copy, legacy,
                                                                                apiVersion) ||
                legacy.GetDataSize() != sizeof(CZARIMLightTransformed))
                return fail(ZARIM_CRITICAL_INTERNAL_ERR,
                            std::string("Failed to convert message ") + name +
                                " to legacy payload");
            deliver(callback, *static_cast<const CZARIMLightTransformed*>(legacy.GetData()));
        } else {
            deliver(callback, record);
        }
        detail << "       ID:" << record.ID << TransformDetail(record.Transform, apiVersion);
        break;
    }
    case ZARIM_NOTIF_LIGHT_PROPERTIES: {
        CZARIMLightProperties record;
        if (!in.Read(record))
            return readFailed();
        ZarimTerminateText(record.Name);
        deliver(m_slots.LightProperties.load(), record);
        detail << "       Name:" << record.Name << " ID:" << record.ID
               << " eLightType:" << record.eLightType << " Active:" << int(record.Active)
               << " VisibleToCamera:" << int(record.VisibleToCamera)
               << " eLightFalloff:" << record.eLightFalloff;
        break;
    }
    case ZARIM_NOTIF_LIGHT_LIVEUPDATE_RAW: {
        CZARIMLightLiveUpdateRaw record;
        const void* pixels = nullptr;
        // Gets exactly the bytes that remain behind the header, and gives back the record and the
        // position of its pixels.
        if (!ZarimReadLiveUpdateRaw(in.Here(), in.size - in.offset, record, &pixels))
            return fail(ZARIM_COMMS_ERROR,
                        std::string("Failed to read ") + name + " raw data. ");
        // The pointer received from the sender's process would mean nothing here, so the field is
        // set to the pixels found in this message. They are lent to the callback for the length of
        // the call.
        record.pPixels = const_cast<float*>(static_cast<const float*>(pixels));
        deliver(m_slots.LightLiveUpdateRaw.load(), record);
        break;
    }
    case ZARIM_NOTIF_LIGHT_LIVEUPDATE_FILE:
    case ZARIM_NOTIF_LIGHT_PRODUCTION_RENDER_UPDATE: {
        CZARIMLightUpdateFiles record;
        if (!in.Read(record))
            return readFailed();
        ZarimTerminateText(record.File1);
        ZarimTerminateText(record.File2);
        // Both notifications carry the same record, so the id decides nothing but the slot.
        deliver(id == ZARIM_NOTIF_LIGHT_LIVEUPDATE_FILE ? m_slots.LightLiveUpdateFile.load()
                                                        : m_slots.LightProductionRenderUpdate.load(),
                record);
        detail << "       ID:" << record.ID << " eDataForamt:" << record.eDataFormat
               << " File1:" << record.File1 << " File2:" << record.File2;
        break;
    }
    case ZARIM_NOTIF_LOAD_COMPLETE:
        deliver(m_slots.LoadComplete.load());
        break;
    case ZARIM_NOTIF_THUMBNAIL: {
        CZARIMThumbnail record;
        if (!in.Read(record))
            return readFailed();
        ZarimTerminateText(record.File);
        deliver(m_slots.Thumbnail.load(), record);
        detail << "       eThumbnailType:" << record.eThumbnailType
               << " uLightID:" << record.uLightID << " File:" << record.File;
        break;
    }
    case ZARIM_NOTIF_LIGHTPAINT_REQUEST: {
        float u = 0, v = 0;
        uint32_t op = 0;
        // All three values must be present before the request is passed on; the operation number
        // is cast without a range check, so the callback may see a value outside the enum.
        if (!in.Read(u) || !in.Read(v) || !in.Read(op))
            return readFailed();
        deliver(m_slots.LightPaintRequest.load(), u, v, static_cast<eZARIMLightPaintOperation>(op));
        detail << "       fU:" << u << " fV:" << v << " op:" << op;
        break;
    }
    case ZARIM_MSG_PING:
        result.delivered = true;
        // A length of zero with nothing behind it. Leaving the reply empty instead would make
        // Dispatch send a {4, code} answer.
        AppendU32(result.reply, 0);
        break;
    case ZARIM_REQ_INFO_VERSION:
        result.delivered = true;
        AppendU32(result.reply, 4);
        AppendU32(result.reply, ZARIM_LIBRARY_INTERFACE_VERSION);
        break;
    case ZARIM_REQ_INFO_HOST: {
        std::string host;
        // With no query function the host name cannot be known, and ZARIM_NO_INTERFACE goes back
        // to the sender.
        const eDllReturn code = hostQuery ? hostQuery(host) : ZARIM_NO_INTERFACE;
        if (code != ZARIM_OK)
            return fail(code, "Failed to get host name from host in ZARIM_REQ_INFO_HOST.");
        result.delivered = true;
        // The length counts the closing zero: "Host" is sent as 5, the four letters and a zero
        // byte.
        AppendU32(result.reply, static_cast<uint32_t>(host.size() + 1));
        result.reply.insert(result.reply.end(), host.begin(), host.end());
        result.reply.push_back(0);
        detail << "       Host: " << host;
        break;
    }
    default:
        // An unknown id is treated as delivered, and the sender learns from ZARIM_NO_INTERFACE
        // that nothing handled it.
        result.delivered = true;
        result.code = ZARIM_NO_INTERFACE;
        break;
    }
    // Messages without a description, such as a ping, add no line of their own.
    if (result.delivered && !detail.str().empty())
        section.Log(detail.str());
    return result;
}

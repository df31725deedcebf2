/*
 * Builds the messages that tell the Live client about images and lights, and turns them into
 * bytes. Constructors gather what is sent, as a zeroed record, a pixel copy or a path, so
 * WritePayload can run later without the caller's data; some also take a checksum there.
 * MatchesLastUsedCRC compares that sum with the class's table, and CommitCRC stores it after
 * sending. When the client refuses raw pixels, ProcessResponse turns raw updates off and queues
 * the same image as a file message, unless a newer whole image has already gone out. Light created
 * and transformed records are converted for older interface versions.
 */
#include "hostlink/CCommsNotifications.h"

#include "hostlink/IApiOutboundControllerCallback.h"
#include "scene/project/CAreaLightHelpers.h"
#include "scene/project/IApiOutboundCommsCallbacks.h"
#include "scene/project/IOutputFileConversion.h"
#include "scene/shading/IGlobalDataController.h"
#include "core/CApiLegacyConvertor.h"
#include "core/CRC.h"
#include "core/CZarimFrame.h"

#include <QDebug>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <sstream>
#include <utility>

namespace {

// The first version that takes records as they are: 15 is sent unconverted, 14 is converted.
constexpr unsigned kLegacyVersionLimit = 15;
// Texture options of the EXR writer: a lat-long environment texture.
constexpr unsigned kLatLongTexture = 2;

// The previous argument is the sum so far, which lets fields be chained: in a nested call the
// innermost one is summed first, starting from 0.
uint32_t Crc(const void* data, size_t size, uint32_t previous)
{
    return CRC::crc32_fast(data, size, previous);
}

PixelCopy CopyPixels(const CCacheColour* pixels, unsigned width, unsigned height)
{
    if (!pixels)
        return {};
    // Widening before the multiplication keeps the count right for large images: 70000 x 70000 is
    // 4,900,000,000, more than 32 bits hold.
    return PixelCopy(pixels, pixels + size_t(width) * height);
}

uint32_t PixelCrc(const CCacheColour* pixels, unsigned width, unsigned height)
{
    return pixels ? Crc(pixels, size_t(width) * height * sizeof(CCacheColour), 0) : 0;
}

void AppendString(std::vector<char>& payload, const std::string& text)
{
    // The length counts the closing zero byte: "abc" goes out as 4, a, b, c, 0, and an empty text
    // as 1 and a zero byte.
    AppendU32(payload, static_cast<uint32_t>(text.size() + 1));
    payload.insert(payload.end(), text.begin(), text.end());
    payload.push_back(0);
}

CZARIMLightTransform Transform(const Imath::V3f& position, const Imath::V3f& rotation,
                               const Imath::V2f& size)
{
    // The values follow the structure's field order, position, size, rotation, and not the
    // parameter order.
    return {{position.x, position.y, position.z}, {size.x, size.y},
            {rotation.x, rotation.y, rotation.z}};
}

// The record as the connection library reads it: pre-5.4 below interface version 15.
template <typename Record, typename Convert>
bool LegacyPayload(const Record& record, unsigned version, Convert convert,
                   std::vector<char>& payload)
{
    if (version >= kLegacyVersionLimit) {
        AppendRecord(payload, record);
        return true;
    }
    // The converter gets a copy, so the stored record stays as built and can be written again for
    // another version.
    Record copy = record;
    CApiObject legacy;
    // On failure nothing has been added to the payload; the caller sets the code and the error
    // text.
    if (!convert(copy, legacy, version) || !legacy.GetData())
        return false;
    const char* data = static_cast<const char*>(legacy.GetData());
    payload.insert(payload.end(), data, data + legacy.GetDataSize());
    return true;
}

} // namespace

// The label carries the light id: light 7 gives "ZARIM_NOTIF_LIGHT_DELETED Light [7]".
CCommsNotifLight::CCommsNotifLight(IApiOutboundCommsCallbacks& callbacks, unsigned int lightId,
                                   unsigned int messageId, const std::string& name)
    : COutboundComms(callbacks, messageId, name + " Light [" + std::to_string(lightId) + "]"),
      m_nLightId(lightId)
{
}

bool CCommsNotifLight::MatchForRemoval(const COutboundComms& other) const
{
    // The cast gives null for messages that are not light messages. Message kind and light id both
    // have to agree: a transform of light 7 matches another transform of light 7, but neither its
    // properties nor a transform of light 8.
    const auto* light = dynamic_cast<const CCommsNotifLight*>(&other);
    return light && light->GetMessageId() == m_nMessageId && light->m_nLightId == m_nLightId;
}

CCommsNotifRawFormat::CCommsNotifRawFormat(IApiOutboundCommsCallbacks& callbacks,
                                           unsigned int width, unsigned int height,
                                           eRawFormat format)
    : COutboundComms(callbacks, ZARIM_NOTIF_INIT_RAW_FORMAT, "ZARIM_NOTIF_INIT_RAW_FORMAT"),
      m_nWidth(width), m_nHeight(height), m_eFormat(format)
{
    // Sums width, height and format in that order. Each counts 4 bytes, so the format enum must
    // not become narrower than that.
    m_nCRC = Crc(&m_eFormat, 4, Crc(&m_nHeight, 4, Crc(&m_nWidth, 4, 0)));
}

bool CCommsNotifRawFormat::MatchesLastUsedCRC() const
{
    return CCommsCRCManager::Matches(sm_mapCRCs, 0, m_nCRC);
}

void CCommsNotifRawFormat::CommitCRC() const
{
    CCommsCRCManager::Commit(sm_mapCRCs, 0, m_nCRC);
}

bool CCommsNotifRawFormat::WritePayload(std::vector<char>& payload, eDllReturn&,
                                        std::string&) const
{
    AppendU32(payload, m_nWidth);
    AppendU32(payload, m_nHeight);
    AppendU32(payload, static_cast<uint32_t>(m_eFormat));
    return true;
}

CCommsNotifRawUpdate::CCommsNotifRawUpdate(IApiOutboundCommsCallbacks& callbacks,
                                           IApiOutboundControllerCallback& queue,
                                           IOutputFileConversion& conversion, unsigned int width,
                                           unsigned int height, const CCacheColour* pixels)
    : COutboundComms(callbacks, ZARIM_NOTIF_LIVEUPDATE_RAW, "ZARIM_NOTIF_LIVEUPDATE_RAW"),
      m_rConversion(conversion), m_rQueue(queue), m_nWidth(width), m_nHeight(height)
{
    // The pixels are read here and the pointer is not kept, so the caller's buffer is free once
    // the constructor returns. A frame that could not be built still takes a number; the error
    // comes out when the message is sent.
    BuildFrame(pixels);
    TakeCounter();
}

// Shares a frame made elsewhere instead of copying pixels. Members are initialised in the order
// the class declares them, so width and height have to be declared before m_pFrame, which empties
// the parameter by the move, and m_nCRC after it. A null frame counts as 0 x 0 with sum 0 and
// fails when sent.
CCommsNotifRawUpdate::CCommsNotifRawUpdate(IApiOutboundCommsCallbacks& callbacks,
                                           IApiOutboundControllerCallback& queue,
                                           IOutputFileConversion& conversion,
                                           std::shared_ptr<const CRawFrame> frame)
    : COutboundComms(callbacks, ZARIM_NOTIF_LIVEUPDATE_RAW, "ZARIM_NOTIF_LIVEUPDATE_RAW"),
      m_rConversion(conversion), m_rQueue(queue), m_nWidth(frame ? frame->Width() : 0),
      m_nHeight(frame ? frame->Height() : 0), m_pFrame(std::move(frame)),
      m_nCRC(m_pFrame ? m_pFrame->GetCRC() : 0)
{
    TakeCounter();
}

void CCommsNotifRawUpdate::TakeCounter()
{
    // The number places this update among the live updates; ProcessResponse compares it with the
    // last one sent.
    m_nCounter = m_rCallbacks.GetNewLiveUpdateCounter();
    qWarning().noquote() << "CCommsNotifRawUpdate New Counter [" + QString::number(m_nCounter) +
                                "]";
}

void CCommsNotifRawUpdate::BuildFrame(const CCacheColour* pixels)
{
    if (!pixels) {
        m_pFrame = CRawFrame::Make(m_nWidth, m_nHeight, false);
        return;
    }
    // The messages of this class share sm_Copies, so one at a time may fill it; the lock is held
    // until m_pFrame has its frame.
    const std::lock_guard<std::mutex> lock(sm_CopiesMutex);
    // Leaves m_pFrame null when no buffer of this size can be had; both send methods report that
    // as ZARIM_OUTOFMEMORY.
    if (!sm_Copies.Writable(m_nWidth, m_nHeight))
        return;
    sm_Copies.CopyAndSumRows(pixels);
    sm_Copies.Seal();
    // m_pFrame takes hold of the frame before sm_Copies lets go of it, so the frame has an owner
    // throughout, and the sum is read from it afterwards.
    m_pFrame = sm_Copies.Lend();
    sm_Copies.LetGoOfCurrent();
    m_nCRC = m_pFrame->GetCRC();
}

std::string CCommsNotifRawUpdate::FrameFailureText() const
{
    return "Cannot build " + m_strName + " of " + std::to_string(m_nWidth) + "x" +
           std::to_string(m_nHeight) + " pixels: out of memory or too large for the channel";
}

const CCacheColour* CCommsNotifRawUpdate::Pixels() const
{
    // Null here makes the file message built in ProcessResponse skip its write and keep an empty
    // path.
    return m_pFrame ? m_pFrame->Pixels() : nullptr;
}

bool CCommsNotifRawUpdate::MatchesLastUsedCRC() const
{
    return CCommsCRCManager::Matches(sm_mapCRCs, 0, m_nCRC);
}

void CCommsNotifRawUpdate::CommitCRC() const
{
    CCommsCRCManager::Commit(sm_mapCRCs, 0, m_nCRC);
}

bool CCommsNotifRawUpdate::WritePayload(std::vector<char>& payload, eDllReturn& code,
                                        std::string& error) const
{
    if (!m_pFrame) {
        code = ZARIM_OUTOFMEMORY;
        error = FrameFailureText();
        return false;
    }
    try {
        // The frame's first 8 bytes are room for the header that WritePayloadToSocket fills in;
        // the payload is what follows, so a frame of 1008 bytes adds 1000.
        const unsigned char* bytes = m_pFrame->Bytes();
        payload.insert(payload.end(), bytes + 8, bytes + m_pFrame->Size());
    } catch (const std::bad_alloc&) {
        code = ZARIM_OUTOFMEMORY;
        error = "Out of memory building " + m_strName;
        return false;
    }
    return true;
}

eDllReturn CCommsNotifRawUpdate::WritePayloadToSocket(bool binary,
                                                      CZarimSharedMemorySender* sender,
                                                      char** reply, unsigned int& replySize,
                                                      std::string& error, std::vector<char>&)
{
    if (!m_pFrame) {
        error = FrameFailureText();
        return ZARIM_OUTOFMEMORY;
    }
    // Header and pixels lie in one buffer, so the header is written into the frame's first bytes
    // and no separate payload is built. The size passed on includes the header.
    unsigned char* frame = m_pFrame->Bytes();
    const auto size = static_cast<unsigned>(m_pFrame->Size());
    WriteOutboundApiHeader(binary, frame, size);
    return SendStandardPayload(sender, reply, replySize, frame, size, error);
}

eDllReturn CCommsNotifRawUpdate::ProcessResponse(bool, eDllReturn code, const unsigned char*,
                                                 unsigned int, std::string& error,
                                                 IGlobalDataController& data)
{
    if (code == ZARIM_OK)
        return ZARIM_OK;
    const unsigned int last = m_rCallbacks.GetLastLiveUpdateCounter();
    // Say this update is number 5 and number 8 was already sent: its image is out of date, so no
    // file is made for it. The refusal still switches raw updates off, and the answer is ZARIM_OK.
    if (m_nCounter < last) {
        qDebug().noquote() << "CCommsNotifRawUpdate::ProcessResponse Skipping update as newer "
                              "updates have already been sent onwards! [" +
                                  QString::number(m_nCounter) + " vs last sent " +
                                  QString::number(last) + "]";
        m_rCallbacks.SetLiveDoesNotSupportRawUpdates();
        return ZARIM_OK;
    }
    qDebug().noquote()
        << "Raw updates not supported by this Live client - reverting to raw file support.";
    // Set before the file is tried, so a failed write leaves raw updates off as well.
    m_rCallbacks.SetLiveDoesNotSupportRawUpdates();
    eExportFileTypes type = eEFT_RadianceHDR;
    data.QueryProxyImageFormat(type);
    std::string path;
    m_rCallbacks.GetNewRawFilename(path, type, false);
    // The constructor writes the file at once and takes a counter of its own. Until release hands
    // the message to the queue, the unique_ptr owns it, so the early return below deletes it.
    auto file = std::make_unique<CCommsNotifRawFile>(m_rCallbacks, m_rConversion, Pixels(),
                                                     m_nWidth, m_nHeight, type, path);
    // An empty path is the message's sign that the write failed; the local path still has the
    // intended name for the error text.
    if (file->GetPath().empty()) {
        error = CCommsNotifRawFile::WriteFailureText(path);
        qDebug().noquote() << QString::fromStdString("CCommsNotifRawUpdate::ProcessResponse - " +
                                                     error);
        return ZARIM_FAILED;
    }
    qWarning().noquote() << "CCommsNotifRawUpdate::ProcessResponse Adding message [" +
                                QString::number(m_nCounter) + "]";
    m_rQueue.AddMessage(file.release(), true);
    return ZARIM_OK;
}

// Writes the image while the message is built and keeps the path only when that worked; sending it
// later needs no pixels.
CCommsNotifRawFile::CCommsNotifRawFile(IApiOutboundCommsCallbacks& callbacks,
                                       IOutputFileConversion& conversion,
                                       const CCacheColour* pixels, unsigned int width,
                                       unsigned int height, eExportFileTypes type,
                                       const std::string& path)
    : COutboundComms(callbacks, ZARIM_NOTIF_LIVEUPDATE_FILE, "ZARIM_NOTIF_LIVEUPDATE_FILE"),
      m_nCRC(PixelCrc(pixels, width, height))
{
    // The writers take int sizes.
    const bool writable = pixels && !path.empty() && width <= unsigned(INT_MAX) &&
                          height <= unsigned(INT_MAX);
    // Types other than Radiance HDR are written as EXR. The HDR export is given premultiplied RGB
    // as its layout, the EXR export RGBA.
    if (type == eEFT_RadianceHDR) {
        if (writable && conversion.ExportRawDataToHdr(int(width), int(height), pixels, path,
                                                      LFS_PREMULT_RGB))
            m_strPath = path;
        else
            qDebug().noquote() << "CCommsNotifRawFile: Failed to generate HDR file from raw data!";
    } else {
        if (writable &&
            conversion.ExportRawDataToExr(int(width), int(height), pixels, path, LFS_RGBA,
                                          conversion.ExrTextureOptions(kLatLongTexture)))
            m_strPath = path;
        else
            qDebug().noquote()
                << "CCommsNotifRawFile: Failed to generateEXR  file from raw data!";
    }
    m_nCounter = m_rCallbacks.GetNewLiveUpdateCounter();
    qWarning().noquote() << "CCommsNotifRawFile New Counter [" + QString::number(m_nCounter) +
                                "]";
}

std::string CCommsNotifRawFile::WriteFailureText(const std::string& path)
{
    // The path comes in as an argument, since a message whose write failed has none of its own.
    return "Failed to write proxy image to file:\n [" + path +
           "]\n\nIf you have overridden the proxy image directory, please ensure this path "
           "exists and is writable.";
}

// The sum covers the pixels and not the path, so the same image under a new file name counts as
// already sent.
bool CCommsNotifRawFile::MatchesLastUsedCRC() const
{
    return CCommsCRCManager::Matches(sm_mapCRCs, 0, m_nCRC);
}

void CCommsNotifRawFile::CommitCRC() const
{
    CCommsCRCManager::Commit(sm_mapCRCs, 0, m_nCRC);
}

bool CCommsNotifRawFile::WritePayload(std::vector<char>& payload, eDllReturn&,
                                      std::string&) const
{
    AppendString(payload, m_strPath);
    return true;
}

CCommsNotifEnvMap::CCommsNotifEnvMap(IApiOutboundCommsCallbacks& callbacks,
                                     const std::string& path)
    : COutboundComms(callbacks, ZARIM_NOTIF_ENVMAP_UPDATE, "ZARIM_NOTIF_ENVMAP_UPDATE"),
      m_strPath(path)
{
}

// The path goes out as given; whether the file exists is not checked here.
bool CCommsNotifEnvMap::WritePayload(std::vector<char>& payload, eDllReturn&,
                                     std::string&) const
{
    AppendString(payload, m_strPath);
    return true;
}

CCommsNotifLightCreated::CCommsNotifLightCreated(
    IApiOutboundCommsCallbacks& callbacks, unsigned int lightId, eZARIMLightType type,
    const Imath::V3f& position, const Imath::V3f& rotation, const Imath::V2f& size, bool active,
    bool visibleToCamera, eZARIMLightFalloff falloff, const std::string& name)
    : CCommsNotifLight(callbacks, lightId, ZARIM_NOTIF_LIGHT_CREATED, "ZARIM_NOTIF_LIGHT_CREATED")
{
    // The record goes out byte for byte, so clearing it first keeps stray memory out of padding
    // and of the unused ends of text fields.
    std::memset(&m_record, 0, sizeof m_record);
    m_record.ID = lightId;
    m_record.Transform = Transform(position, rotation, size);
    m_record.eLightType = type;
    m_record.Active = active ? 1 : 0;
    m_record.VisibleToCamera = visibleToCamera ? 1 : 0;
    m_record.eLightFalloff = falloff;
    ZarimSetText(m_record.Name, name);
}

bool CCommsNotifLightCreated::WritePayload(std::vector<char>& payload, eDllReturn& code,
                                           std::string& error) const
{
    // The version is asked for when the message is written, not when it is built, so the record is
    // kept in the current layout and converted for the version in force by then.
    if (LegacyPayload(m_record, m_rCallbacks.GetDLLApiVersion(),
                      &CApiLegacyConvertor::ConvertFromCZARIMLightCreatedToLegacy, payload))
        return true;
    qDebug().noquote() << "Failed to convert CZARIMLightCreated for API Legacy";
    error = "Failed to convert CZARIMLightCreated for API Legacy";
    code = ZARIM_CRITICAL_INTERNAL_ERR;
    return false;
}

CCommsNotifLightDeleted::CCommsNotifLightDeleted(IApiOutboundCommsCallbacks& callbacks,
                                                 unsigned int lightId)
    : CCommsNotifLight(callbacks, lightId, ZARIM_NOTIF_LIGHT_DELETED, "ZARIM_NOTIF_LIGHT_DELETED")
{
}

bool CCommsNotifLightDeleted::WritePayload(std::vector<char>& payload, eDllReturn&,
                                           std::string&) const
{
    AppendU32(payload, static_cast<uint32_t>(m_nLightId));
    return true;
}

CCommsNotifLightTransformed::CCommsNotifLightTransformed(IApiOutboundCommsCallbacks& callbacks,
                                                         unsigned int lightId,
                                                         const Imath::V3f& position,
                                                         const Imath::V3f& rotation,
                                                         const Imath::V2f& size)
    : CCommsNotifLight(callbacks, lightId, ZARIM_NOTIF_LIGHT_TRANSFORMED,
                       "ZARIM_NOTIF_LIGHT_TRANSFORMED")
{
    std::memset(&m_record, 0, sizeof m_record);
    m_record.ID = lightId;
    m_record.Transform = Transform(position, rotation, size);
    const CZARIMLightTransform& t = m_record.Transform;
    // Sums position (3 floats, 12 bytes), then size (2 floats, 8 bytes), then rotation. The light
    // id is left out because the table is keyed by it.
    m_nCRC = Crc(&t.Rotation, 12, Crc(&t.Size, 8, Crc(&t.Position, 12, 0)));
    std::ostringstream text;
    // Position 1, 2, 3, size 4, 5 and rotation 0, 90, 0 read " Pos:1, 2, 3 Size:4, 5 Rot:0, 90,
    // 0"; this text is not part of the payload.
    text << " Pos:" << position.x << ", " << position.y << ", " << position.z
         << " Size:" << size.x << ", " << size.y << " Rot:" << rotation.x << ", " << rotation.y
         << ", " << rotation.z;
    m_strDetails = text.str();
}

// Looked up under the light's id, so sending light 3 does not affect light 7. The table keeps just
// the last sum, so a light moved away and back again is sent both times.
bool CCommsNotifLightTransformed::MatchesLastUsedCRC() const
{
    return CCommsCRCManager::Matches(sm_mapCRCs, m_nLightId, m_nCRC);
}

void CCommsNotifLightTransformed::CommitCRC() const
{
    CCommsCRCManager::Commit(sm_mapCRCs, m_nLightId, m_nCRC);
}

bool CCommsNotifLightTransformed::WritePayload(std::vector<char>& payload, eDllReturn& code,
                                               std::string& error) const
{
    if (LegacyPayload(m_record, m_rCallbacks.GetDLLApiVersion(),
                      &CApiLegacyConvertor::ConvertFromCZARIMLightTransformedToLegacy, payload))
        return true;
    qDebug().noquote() << "Failed to convert CZARIMLightTransformed for API Legacy";
    error = "Failed to convert CZARIMLightTransformed for API Legacy";
    code = ZARIM_CRITICAL_INTERNAL_ERR;
    return false;
}

CCommsNotifLightProperties::CCommsNotifLightProperties(IApiOutboundCommsCallbacks& callbacks,
                                                       unsigned int lightId,
                                                       eZARIMLightType type, bool active,
                                                       bool visibleToCamera,
                                                       eZARIMLightFalloff falloff,
                                                       const std::string& name)
    : CCommsNotifLight(callbacks, lightId, ZARIM_NOTIF_LIGHT_PROPERTIES,
                       "ZARIM_NOTIF_LIGHT_PROPERTIES")
{
    // Carries the full set of properties rather than the one that changed, and no transform, which
    // has its own message.
    std::memset(&m_record, 0, sizeof m_record);
    m_record.ID = lightId;
    m_record.eLightType = type;
    m_record.Active = active ? 1 : 0;
    m_record.VisibleToCamera = visibleToCamera ? 1 : 0;
    m_record.eLightFalloff = falloff;
    ZarimSetText(m_record.Name, name);
}

bool CCommsNotifLightProperties::WritePayload(std::vector<char>& payload, eDllReturn&,
                                              std::string&) const
{
    // Goes out in the current layout whatever the interface version; LegacyPayload serves just the
    // created and transformed records.
    AppendRecord(payload, m_record);
    return true;
}

// Copies the pixels, as the message can be sent, or turned into a file message by ProcessResponse,
// after the caller's buffer is gone.
CCommsNotifLightLiveUpdateRaw::CCommsNotifLightLiveUpdateRaw(
    IApiOutboundCommsCallbacks& callbacks, IApiOutboundControllerCallback& queue,
    IOutputFileConversion& conversion, unsigned int lightId, const CCacheColour* pixels,
    unsigned int width, unsigned int height)
    : CCommsNotifLight(callbacks, lightId, ZARIM_NOTIF_LIGHT_LIVEUPDATE_RAW,
                       "ZARIM_NOTIF_LIGHT_LIVEUPDATE_RAW"),
      m_rQueue(queue), m_rConversion(conversion), m_nWidth(width), m_nHeight(height),
      m_pixels(CopyPixels(pixels, width, height))
{
    // Width and height go in first, so that 4 x 2 and 2 x 4 images with the same pixels do not
    // pass for the same content.
    m_nCRC = Crc(m_pixels.data(), m_pixels.size() * sizeof(CCacheColour),
                 Crc(&m_nHeight, 4, Crc(&m_nWidth, 4, 0)));
}

bool CCommsNotifLightLiveUpdateRaw::MatchesLastUsedCRC() const
{
    return CCommsCRCManager::Matches(sm_mapCRCs, m_nLightId, m_nCRC);
}

void CCommsNotifLightLiveUpdateRaw::CommitCRC() const
{
    CCommsCRCManager::Commit(sm_mapCRCs, m_nLightId, m_nCRC);
}

bool CCommsNotifLightLiveUpdateRaw::WritePayload(std::vector<char>& payload, eDllReturn& code,
                                                 std::string& error) const
{
    CZARIMLightLiveUpdateRaw record;
    std::memset(&record, 0, sizeof record);
    record.ID = m_nLightId;
    record.Width = m_nWidth;
    record.Height = m_nHeight;
    const size_t bytes = m_pixels.size() * sizeof(CCacheColour);
    try {
        // Reserving everything up front puts the big allocation inside the try; the two appends
        // below then fit without growing the payload. A failure leaves the payload's content as it
        // was.
        payload.reserve(payload.size() + sizeof record + bytes);
    } catch (const std::bad_alloc&) {
        code = ZARIM_OUTOFMEMORY;
        error = "Out of memory building " + m_strName;
        return false;
    }
    AppendRecord(payload, record);
    const char* data = reinterpret_cast<const char*>(m_pixels.data());
    payload.insert(payload.end(), data, data + bytes);
    return true;
}

eDllReturn CCommsNotifLightLiveUpdateRaw::ProcessResponse(bool, eDllReturn code,
                                                          const unsigned char*, unsigned int,
                                                          std::string&, IGlobalDataController&)
{
    // Codes other than ZARIM_OK are taken as no support for raw updates. Unlike the whole-image
    // message, this one makes no counter check before it queues the file.
    if (code == ZARIM_OK)
        return ZARIM_OK;
    qDebug().noquote()
        << "Raw updates not supported by this Live client - reverting to raw file support.";
    // The file is written inside this constructor, from the pixels kept here, so the queued
    // message does not depend on this one's copy. An empty copy is passed as null, which the
    // constructor tests for.
    m_rQueue.AddMessage(new CCommsNotifLightLiveUpdateFile(
                            m_rCallbacks, m_rConversion, m_nLightId,
                            m_pixels.empty() ? nullptr : m_pixels.data(), m_nWidth, m_nHeight),
                        true);
    m_rCallbacks.SetLiveDoesNotSupportRawUpdates();
    return ZARIM_OK;
}

CCommsNotifLightLiveUpdateFile::CCommsNotifLightLiveUpdateFile(
    IApiOutboundCommsCallbacks& callbacks, IOutputFileConversion& conversion,
    unsigned int lightId, const CCacheColour* pixels, unsigned int width, unsigned int height)
    : CCommsNotifLight(callbacks, lightId, ZARIM_NOTIF_LIGHT_LIVEUPDATE_FILE,
                       "ZARIM_NOTIF_LIGHT_LIVEUPDATE_FILE"),
      m_nCRC(PixelCrc(pixels, width, height))
{
    std::memset(&m_record, 0, sizeof m_record);
    m_record.ID = lightId;
    std::string first;
    std::string second;
    eZARIMLightImageDataFormat layout = ZARIM_LIDF_PREMULT_RGB;
    // The exporter takes int sizes, so larger ones are refused before the casts. A refused or
    // failed export leaves both file names empty, as the memset made them.
    if (pixels && width <= unsigned(INT_MAX) && height <= unsigned(INT_MAX) &&
        CAreaLightHelpers::ExportRawDataToFile(callbacks, conversion, int(width), int(height),
                                               pixels, &first, &second, &layout)) {
        m_record.eDataFormat = layout;
        ZarimSetText(m_record.File1, first);
        ZarimSetText(m_record.File2, second);
    } else {
        qDebug().noquote()
            << "CCommsNotifLightLiveUpdateFile: Failed to generate live file from raw data!";
    }
}

// As in CCommsNotifRawFile, the sum is of the pixels and not of the file names; here each light
// has its own entry.
bool CCommsNotifLightLiveUpdateFile::MatchesLastUsedCRC() const
{
    return CCommsCRCManager::Matches(sm_mapCRCs, m_nLightId, m_nCRC);
}

void CCommsNotifLightLiveUpdateFile::CommitCRC() const
{
    CCommsCRCManager::Commit(sm_mapCRCs, m_nLightId, m_nCRC);
}

bool CCommsNotifLightLiveUpdateFile::WritePayload(std::vector<char>& payload, eDllReturn&,
                                                  std::string&) const
{
    AppendRecord(payload, m_record);
    return true;
}

CCommsNotifLightProductionRenderUpdate::CCommsNotifLightProductionRenderUpdate(
    IApiOutboundCommsCallbacks& callbacks, unsigned int lightId, const std::string& firstFile,
    const std::string& secondFile, eZARIMLightImageDataFormat dataFormat)
    : CCommsNotifLight(callbacks, lightId, ZARIM_NOTIF_LIGHT_PRODUCTION_RENDER_UPDATE,
                       "ZARIM_NOTIF_LIGHT_PRODUCTION_RENDER_UPDATE")
{
    // Unlike the live file message this one exports nothing: file names and data layout come from
    // the caller.
    std::memset(&m_record, 0, sizeof m_record);
    m_record.ID = lightId;
    m_record.eDataFormat = dataFormat;
    ZarimSetText(m_record.File1, firstFile);
    ZarimSetText(m_record.File2, secondFile);
}

bool CCommsNotifLightProductionRenderUpdate::WritePayload(std::vector<char>& payload,
                                                          eDllReturn&, std::string&) const
{
    AppendRecord(payload, m_record);
    return true;
}

// Holds a light id but is not a CCommsNotifLight, so the MatchForRemoval of light messages passes
// it over.
CCommsNotifThumbnail::CCommsNotifThumbnail(IApiOutboundCommsCallbacks& callbacks,
                                           unsigned int lightId, eZARIMThumbnailType type,
                                           const std::string& path)
    : COutboundComms(callbacks, ZARIM_NOTIF_THUMBNAIL, "ZARIM_NOTIF_THUMBNAIL")
{
    std::memset(&m_record, 0, sizeof m_record);
    m_record.eThumbnailType = type;
    m_record.uLightID = lightId;
    ZarimSetText(m_record.File, path);
}

bool CCommsNotifThumbnail::WritePayload(std::vector<char>& payload, eDllReturn&,
                                        std::string&) const
{
    AppendRecord(payload, m_record);
    return true;
}

CCommsNotifLightPaintRequest::CCommsNotifLightPaintRequest(IApiOutboundCommsCallbacks& callbacks,
                                                           float u, float v,
                                                           eZARIMLightPaintOperation op)
    : COutboundComms(callbacks, ZARIM_NOTIF_LIGHTPAINT_REQUEST, "ZARIM_NOTIF_LIGHTPAINT_REQUEST"),
      m_fU(u), m_fV(v), m_eOp(op)
{
}

bool CCommsNotifLightPaintRequest::WritePayload(std::vector<char>& payload, eDllReturn&,
                                                std::string&) const
{
    // The order is fixed: u and v as floats, then the operation as a 32-bit value.
    AppendFloat(payload, m_fU);
    AppendFloat(payload, m_fV);
    AppendU32(payload, m_eOp);
    return true;
}

#pragma once

// The notification messages: one class per notification, each writing its payload. Light
// messages carry the light id in their name and are replaced only by a message of the same
// light; those with a CCommsWithCRC base are skipped when their content was sent unchanged.

#include "hostlink/CCommsCRCManager.h"
#include "hostlink/COutboundComms.h"
#include "hostlink/CRawFrame.h"
#include "hostlink/CRawFrameBuffers.h"
#include "scene/project/eZARIMLightImageDataFormat.h"
#include "scene/shading/eExportFileTypes.h"
#include "core/CCacheColour.h"
#include "core/CHugePageAllocator.h"
#include "core/ZarimApiRecords.h"

#include <Imath/ImathVec.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class IApiOutboundControllerCallback;
class IOutputFileConversion;

// A message's own copy of a picture.
using PixelCopy = std::vector<CCacheColour, CHugePageAllocator<CCacheColour>>;

class CCommsNotifLight : public COutboundComms
{
public:
    CCommsNotifLight(IApiOutboundCommsCallbacks& callbacks, unsigned int lightId,
                     unsigned int messageId, const std::string& name);
    bool MatchForRemoval(const COutboundComms& other) const override;
    unsigned int GetLightId() const { return m_nLightId; }

protected:
    unsigned int m_nLightId;
};

class CCommsNotifRawFormat : public COutboundComms, public CCommsWithCRC<CCommsNotifRawFormat>
{
public:
    CCommsNotifRawFormat(IApiOutboundCommsCallbacks& callbacks, unsigned int width,
                         unsigned int height, eRawFormat format);
    bool MatchesLastUsedCRC() const override;
    void CommitCRC() const override;

    bool WritePayload(std::vector<char>& payload, eDllReturn& code,
                      std::string& error) const override;

private:
    uint32_t m_nWidth, m_nHeight, m_eFormat, m_nCRC;
};

class CCommsNotifRawUpdate : public COutboundComms, public CCommsWithCRC<CCommsNotifRawUpdate>
{
public:
    // Copies the pixels into the frame it is sent in, taking their CRC on the way. A refused
    // update is written to a file of the proxy image format and that file's notification
    // injected at the head of the queue.
    CCommsNotifRawUpdate(IApiOutboundCommsCallbacks& callbacks,
                         IApiOutboundControllerCallback& queue,
                         IOutputFileConversion& conversion, unsigned int width,
                         unsigned int height, const CCacheColour* pixels);
    // Sends a frame already written and summed, held until the message is gone.
    CCommsNotifRawUpdate(IApiOutboundCommsCallbacks& callbacks,
                         IApiOutboundControllerCallback& queue,
                         IOutputFileConversion& conversion, std::shared_ptr<const CRawFrame> frame);
    bool MatchesLastUsedCRC() const override;
    void CommitCRC() const override;
    // Sends the message's frame; frame is left alone.
    eDllReturn WritePayloadToSocket(bool binary, CZarimSharedMemorySender* sender, char** reply,
                                    unsigned int& replySize, std::string& error,
                                    std::vector<char>& frame) override;
    eDllReturn ProcessResponse(bool binary, eDllReturn code, const unsigned char* extra,
                               unsigned int extraSize, std::string& error,
                               IGlobalDataController& data) override;

    bool WritePayload(std::vector<char>& payload, eDllReturn& code,
                      std::string& error) const override;

private:
    // Copies the pixels into a frame and takes their CRC; no frame when it cannot be had.
    void BuildFrame(const CCacheColour* pixels);
    void TakeCounter();
    std::string FrameFailureText() const;
    // The pixels in the frame, or null for an update without them.
    const CCacheColour* Pixels() const;

    IOutputFileConversion& m_rConversion;
    IApiOutboundControllerCallback& m_rQueue;
    uint32_t m_nWidth, m_nHeight;
    std::shared_ptr<const CRawFrame> m_pFrame;
    uint32_t m_nCRC = 0;
    unsigned int m_nCounter = 0;
    // The frames pixels are copied into, so that a stream of copied updates allocates nothing.
    // Only frames of up to this many bytes in all are kept; a larger copy is freed with the last
    // message that holds it.
    static constexpr size_t kKeptCopyBytes = size_t(64) << 20;
    static inline CRawFrameBuffers sm_Copies{kKeptCopyBytes};
    static inline std::mutex sm_CopiesMutex;
};

// A live update as a file: the file is written when the message is built.
class CCommsNotifRawFile : public COutboundComms, public CCommsWithCRC<CCommsNotifRawFile>
{
public:
    CCommsNotifRawFile(IApiOutboundCommsCallbacks& callbacks, IOutputFileConversion& conversion,
                       const CCacheColour* pixels, unsigned int width, unsigned int height,
                       eExportFileTypes type, const std::string& path);
    bool MatchesLastUsedCRC() const override;
    void CommitCRC() const override;
    // Empty when the file could not be written.
    const std::string& GetPath() const { return m_strPath; }
    // The error shown when a live-update file cannot be written to path.
    static std::string WriteFailureText(const std::string& path);

    bool WritePayload(std::vector<char>& payload, eDllReturn& code,
                      std::string& error) const override;

private:
    std::string m_strPath;
    uint32_t m_nCRC;
    unsigned int m_nCounter;
};

class CCommsNotifEnvMap : public COutboundComms
{
public:
    CCommsNotifEnvMap(IApiOutboundCommsCallbacks& callbacks, const std::string& path);

    bool WritePayload(std::vector<char>& payload, eDllReturn& code,
                      std::string& error) const override;

private:
    std::string m_strPath;
};

// A notification without payload (hide/close, load complete).
class CCommsNotifEmpty : public COutboundComms
{
public:
    CCommsNotifEmpty(IApiOutboundCommsCallbacks& callbacks, eDllMsg id, const char* name)
        : COutboundComms(callbacks, id, name)
    {
    }

    bool WritePayload(std::vector<char>&, eDllReturn&, std::string&) const override
    {
        return true;
    }
};

class CCommsNotifHideClose : public CCommsNotifEmpty
{
public:
    explicit CCommsNotifHideClose(IApiOutboundCommsCallbacks& callbacks)
        : CCommsNotifEmpty(callbacks, ZARIM_NOTIF_HIDE_CLOSE, "ZARIM_NOTIF_HIDE_CLOSE")
    {
    }
};

class CCommsNotifLoadComplete : public CCommsNotifEmpty
{
public:
    explicit CCommsNotifLoadComplete(IApiOutboundCommsCallbacks& callbacks)
        : CCommsNotifEmpty(callbacks, ZARIM_NOTIF_LOAD_COMPLETE, "ZARIM_NOTIF_LOAD_COMPLETE")
    {
    }
};

class CCommsNotifLightCreated : public CCommsNotifLight
{
public:
    CCommsNotifLightCreated(IApiOutboundCommsCallbacks& callbacks, unsigned int lightId,
                            eZARIMLightType type, const Imath::V3f& position,
                            const Imath::V3f& rotation, const Imath::V2f& size, bool active,
                            bool visibleToCamera, eZARIMLightFalloff falloff,
                            const std::string& name);
    bool MatchForRemoval(const COutboundComms&) const override { return false; }

    bool WritePayload(std::vector<char>& payload, eDllReturn& code,
                      std::string& error) const override;

private:
    CZARIMLightCreated m_record;
};

class CCommsNotifLightDeleted : public CCommsNotifLight
{
public:
    CCommsNotifLightDeleted(IApiOutboundCommsCallbacks& callbacks, unsigned int lightId);
    bool MatchForRemoval(const COutboundComms&) const override { return false; }

    bool WritePayload(std::vector<char>& payload, eDllReturn& code,
                      std::string& error) const override;

private:
};

class CCommsNotifLightTransformed : public CCommsNotifLight,
                                    public CCommsWithCRC<CCommsNotifLightTransformed>
{
public:
    CCommsNotifLightTransformed(IApiOutboundCommsCallbacks& callbacks, unsigned int lightId,
                                const Imath::V3f& position, const Imath::V3f& rotation,
                                const Imath::V2f& size);
    bool MatchesLastUsedCRC() const override;
    void CommitCRC() const override;

    bool WritePayload(std::vector<char>& payload, eDllReturn& code,
                      std::string& error) const override;

private:
    CZARIMLightTransformed m_record;
    uint32_t m_nCRC;
};

class CCommsNotifLightProperties : public CCommsNotifLight
{
public:
    CCommsNotifLightProperties(IApiOutboundCommsCallbacks& callbacks, unsigned int lightId,
                               eZARIMLightType type, bool active, bool visibleToCamera,
                               eZARIMLightFalloff falloff, const std::string& name);

    bool WritePayload(std::vector<char>& payload, eDllReturn& code,
                      std::string& error) const override;

private:
    CZARIMLightProperties m_record;
};

class CCommsNotifLightLiveUpdateRaw : public CCommsNotifLight,
                                      public CCommsWithCRC<CCommsNotifLightLiveUpdateRaw>
{
public:
    // Copies the pixels. A refused card is written to files and their notification injected
    // at the head of the queue.
    CCommsNotifLightLiveUpdateRaw(IApiOutboundCommsCallbacks& callbacks,
                                  IApiOutboundControllerCallback& queue,
                                  IOutputFileConversion& conversion, unsigned int lightId,
                                  const CCacheColour* pixels, unsigned int width,
                                  unsigned int height);
    bool MatchesLastUsedCRC() const override;
    void CommitCRC() const override;
    eDllReturn ProcessResponse(bool binary, eDllReturn code, const unsigned char* extra,
                               unsigned int extraSize, std::string& error,
                               IGlobalDataController& data) override;

    bool WritePayload(std::vector<char>& payload, eDllReturn& code,
                      std::string& error) const override;

private:
    IApiOutboundControllerCallback& m_rQueue;
    IOutputFileConversion& m_rConversion;
    uint32_t m_nWidth, m_nHeight;
    PixelCopy m_pixels;
    uint32_t m_nCRC;
};

// An area light's card as files, written when the message is built in the type and layout the
// host asked for; a card that could not be written goes out with empty paths.
class CCommsNotifLightLiveUpdateFile : public CCommsNotifLight,
                                       public CCommsWithCRC<CCommsNotifLightLiveUpdateFile>
{
public:
    CCommsNotifLightLiveUpdateFile(IApiOutboundCommsCallbacks& callbacks,
                                   IOutputFileConversion& conversion, unsigned int lightId,
                                   const CCacheColour* pixels, unsigned int width,
                                   unsigned int height);
    bool MatchesLastUsedCRC() const override;
    void CommitCRC() const override;

    bool WritePayload(std::vector<char>& payload, eDllReturn& code,
                      std::string& error) const override;

private:
    CZARIMLightUpdateFiles m_record;
    uint32_t m_nCRC;
};

class CCommsNotifLightProductionRenderUpdate : public CCommsNotifLight
{
public:
    CCommsNotifLightProductionRenderUpdate(IApiOutboundCommsCallbacks& callbacks,
                                           unsigned int lightId, const std::string& firstFile,
                                           const std::string& secondFile,
                                           eZARIMLightImageDataFormat dataFormat);

    bool WritePayload(std::vector<char>& payload, eDllReturn& code,
                      std::string& error) const override;

private:
    CZARIMLightUpdateFiles m_record;
};

class CCommsNotifThumbnail : public COutboundComms
{
public:
    CCommsNotifThumbnail(IApiOutboundCommsCallbacks& callbacks, unsigned int lightId,
                         eZARIMThumbnailType type, const std::string& path);
    bool MatchForRemoval(const COutboundComms&) const override { return false; }

    bool WritePayload(std::vector<char>& payload, eDllReturn& code,
                      std::string& error) const override;

private:
    CZARIMThumbnail m_record;
};

class CCommsNotifLightPaintRequest : public COutboundComms
{
public:
    CCommsNotifLightPaintRequest(IApiOutboundCommsCallbacks& callbacks, float u, float v,
                                 eZARIMLightPaintOperation op);

    bool WritePayload(std::vector<char>& payload, eDllReturn& code,
                      std::string& error) const override;

private:
    float m_fU, m_fV;
    uint32_t m_eOp;
};

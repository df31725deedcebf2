#pragma once

#include "ZarimCallbacks.h"

#include <atomic>
#include <string>

// The older single-entry interface: ZARIM_DLLFunc unpacks each message onto the gateway, and
// the forwarding callbacks pack every notification into a call of the host's single callback.
class COldToNewApiTranslator
{
public:
    using PfnHostInterface = eDllReturn (*)(eDllMsg id, unsigned long long a,
                                            unsigned long long b);

    virtual ~COldToNewApiTranslator() = default;

    static PfnHostInterface GetHostInterface() { return m_pfHostInterface; }
    static eDllReturn SendNotification(eDllMsg id, unsigned long long a, unsigned long long b);
    static eDllReturn MsgInitialise(unsigned version, PfnHostInterface callback);

    // The queries the handshake asks through the host's callback.
    static eDllReturn internal_slotZARIM_REQ_INFO_VERSION(unsigned& version,
                                                         std::string& pluginVersion);
    static eDllReturn internal_slotZARIM_REQ_INFO_HOST(std::string& host);

    // Forwarding callbacks, one per notification slot.
    static eDllReturn internal_slotZARIM_NOTIF_INIT_RAW_FORMAT(unsigned width, unsigned height,
                                                              eRawFormat format);
    static eDllReturn internal_slotZARIM_NOTIF_LIVEUPDATE_RAW(const float* pixels,
                                                             unsigned width, unsigned height);
    static eDllReturn internal_slotZARIM_NOTIF_LIVEUPDATE_FILE(const std::string& path);
    static eDllReturn internal_slotZARIM_NOTIF_ENVMAP_UPDATE(const std::string& path);
    static eDllReturn internal_slotZARIM_NOTIF_HIDE_CLOSE();
    static eDllReturn internal_slotZARIM_NOTIF_LIGHT_CREATED(const CZARIMLightCreated& record);
    static eDllReturn internal_slotZARIM_NOTIF_LIGHT_DELETED(const CZARIMLightDeleted& record);
    static eDllReturn internal_slotZARIM_NOTIF_LIGHT_TRANSFORMED(
        const CZARIMLightTransformed& record);
    static eDllReturn internal_slotZARIM_NOTIF_LIGHT_PROPERTIES(
        const CZARIMLightProperties& record);
    static eDllReturn internal_slotZARIM_NOTIF_LIGHT_LIVEUPDATE_RAW(
        const CZARIMLightLiveUpdateRaw& record);
    static eDllReturn internal_slotZARIM_NOTIF_LIGHT_LIVEUPDATE_FILE(
        const CZARIMLightUpdateFiles& record);
    static eDllReturn internal_slotZARIM_NOTIF_LIGHT_PRODUCTION_RENDER_UPDATE(
        const CZARIMLightUpdateFiles& record);
    static eDllReturn internal_slotZARIM_NOTIF_LOAD_COMPLETE();
    static eDllReturn internal_slotZARIM_NOTIF_THUMBNAIL(const CZARIMThumbnail& record);
    static eDllReturn internal_slotZARIM_NOTIF_LIGHTPAINT_REQUEST(float u, float v,
                                                                 eZARIMLightPaintOperation op);

    // Host name rule of the single-entry interface: ASCII letters and digits, not empty.
    static bool IsValidHostName(const std::string& host);

private:
    static std::atomic<PfnHostInterface> m_pfHostInterface;
};

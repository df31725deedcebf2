/*
 * Gives the function types of the host's callbacks and a table with one atomic pointer for each
 * notification. A registration stores a pointer in its slot, the listening thread loads it when
 * the notification arrives, and Clear empties the whole table. The two query types have no slot
 * here, since they serve the handshake and not a notification.
 */
#pragma once

#include "core/ZarimDllTypes.h"
#include "core/ZarimApiRecords.h"

#include <atomic>
#include <string>

// Host callbacks of the notifications and the host's two queries.
using PfnRawFormat = eDllReturn (*)(unsigned width, unsigned height, eRawFormat format);
using PfnLiveUpdateRaw = eDllReturn (*)(const float* pixels, unsigned width, unsigned height);
using PfnPath = eDllReturn (*)(const std::string& path);
using PfnNoArgs = eDllReturn (*)();
using PfnLightCreated = eDllReturn (*)(const CZARIMLightCreated&);
using PfnLightDeleted = eDllReturn (*)(const CZARIMLightDeleted&);
using PfnLightTransformed = eDllReturn (*)(const CZARIMLightTransformed&);
using PfnLightProperties = eDllReturn (*)(const CZARIMLightProperties&);
using PfnLightLiveUpdateRaw = eDllReturn (*)(const CZARIMLightLiveUpdateRaw&);
using PfnLightUpdateFiles = eDllReturn (*)(const CZARIMLightUpdateFiles&);
using PfnThumbnail = eDllReturn (*)(const CZARIMThumbnail&);
using PfnLightPaintRequest = eDllReturn (*)(float u, float v, eZARIMLightPaintOperation op);

using PfnVersionQuery = eDllReturn (*)(unsigned& version, std::string& pluginVersion);
using PfnHostQuery = eDllReturn (*)(std::string& host);

// The fifteen notification slots. Host threads write them while the listening thread reads
// them, so every slot is atomic. Records and legacy forms handed to callbacks are copies valid
// during the call only.
struct CZarimCallbackSlots
{
    // Null means that no callback is registered. A reader has to load a slot once into a local
    // variable, then test and call that copy, because the slot may change between two loads.
    std::atomic<PfnRawFormat> RawFormat{nullptr};
    std::atomic<PfnLiveUpdateRaw> LiveUpdateRaw{nullptr};
    // This slot and EnvmapUpdate share one type, as do some later pairs, so the compiler does not
    // notice when they are swapped.
    std::atomic<PfnPath> LiveUpdateFile{nullptr};
    std::atomic<PfnPath> EnvmapUpdate{nullptr};
    std::atomic<PfnNoArgs> HideClose{nullptr};
    std::atomic<PfnLightCreated> LightCreated{nullptr};
    std::atomic<PfnLightDeleted> LightDeleted{nullptr};
    std::atomic<PfnLightTransformed> LightTransformed{nullptr};
    std::atomic<PfnLightProperties> LightProperties{nullptr};
    std::atomic<PfnLightLiveUpdateRaw> LightLiveUpdateRaw{nullptr};
    std::atomic<PfnLightUpdateFiles> LightLiveUpdateFile{nullptr};
    std::atomic<PfnLightUpdateFiles> LightProductionRenderUpdate{nullptr};
    std::atomic<PfnNoArgs> LoadComplete{nullptr};
    std::atomic<PfnThumbnail> Thumbnail{nullptr};
    std::atomic<PfnLightPaintRequest> LightPaintRequest{nullptr};

    // Each store is atomic but the set is not: a reader may find some slots emptied and others
    // still filled. A callback loaded just before can still run afterwards. A new slot needs its
    // line here too, or it keeps its callback.
    void Clear()
    {
        RawFormat = nullptr;
        LiveUpdateRaw = nullptr;
        LiveUpdateFile = nullptr;
        EnvmapUpdate = nullptr;
        HideClose = nullptr;
        LightCreated = nullptr;
        LightDeleted = nullptr;
        LightTransformed = nullptr;
        LightProperties = nullptr;
        LightLiveUpdateRaw = nullptr;
        LightLiveUpdateFile = nullptr;
        LightProductionRenderUpdate = nullptr;
        LoadComplete = nullptr;
        Thumbnail = nullptr;
        LightPaintRequest = nullptr;
    }
};

/*
 * Declares what a host plug-in can call: Initialise or InitialiseEx opens the link, the functions
 * after them drive the program, the SetCb functions register callbacks for its notifications, and
 * Exit closes the link. Most functions report an eDllReturn code and hand further results back
 * through reference arguments. ZARIM_DLLFunc offers the same kind of access through one numbered
 * entry.
 */
#pragma once

// The interface of libLumerin5Connection.so.1, the library a 3D host's plug-in loads to drive
// the studio program. Every function runs on the calling host thread and returns when the
// exchange with the program is over; callbacks run on the library's listening thread. Host and
// library must be built against the same C++ standard library (texts are std::string).

#include "core/ZarimDllTypes.h"
#include "core/ZarimApiRecords.h"

#include <string>

// Keeps a name visible to the host even when the library is built with hidden visibility as the
// default.
#define ZARIM_EXPORT __attribute__((visibility("default")))

extern "C" {

// C linkage exports the plain name, which a host can look up with dlsym. The name carries no
// argument types, so a changed signature is not noticed at load time, and overloads are
// impossible.
ZARIM_EXPORT eDllReturn Initialise(unsigned apiVersion, const std::string& host);
// Stores pluginVersion for the version query and then does the same as Initialise.
ZARIM_EXPORT eDllReturn InitialiseEx(unsigned apiVersion, const std::string& host,
                                     const std::string& pluginVersion);
ZARIM_EXPORT bool IsInitialised();
// This query and the next return what the host passed to Initialise or InitialiseEx; they always
// answer ZARIM_OK.
ZARIM_EXPORT eDllReturn internal_ApiReqInfoVersion(unsigned& version, std::string& pluginVersion);
ZARIM_EXPORT eDllReturn internal_ApiReqInfoHost(std::string& host);
ZARIM_EXPORT eDllReturn Exit();

// From here to FreeMemory, a call made while no gateway exists returns ZARIM_NOT_INTIALISED and
// leaves its reference arguments as they were.
ZARIM_EXPORT eDllReturn IsRunning(bool& running);
ZARIM_EXPORT eDllReturn IsVisible(bool& visible);
ZARIM_EXPORT eDllReturn ShowMainInterface();
ZARIM_EXPORT eDllReturn HideMainInterface();
ZARIM_EXPORT eDllReturn EnableMainInterface();
ZARIM_EXPORT eDllReturn DisableMainInterface();
ZARIM_EXPORT eDllReturn ForceRender();
ZARIM_EXPORT eDllReturn LoadProject(const std::string& project);
// Unlike in LoadProject, the text is a non-const reference: the call can change it, and the host
// must pass a variable.
ZARIM_EXPORT eDllReturn SaveProject(std::string& project);
ZARIM_EXPORT eDllReturn NewProject(eNewProjectOptions option, const std::string& imagePath);
ZARIM_EXPORT eDllReturn SetSettings(const std::string& settingsXml);
ZARIM_EXPORT eDllReturn UpdateBackgroundHdrImage(const std::string& imagePath);
ZARIM_EXPORT eDllReturn PositionCurrentlySelectedNode(float u, float v);
ZARIM_EXPORT eDllReturn SelectNodeViaEnvMapUV(float u, float v);
ZARIM_EXPORT eDllReturn GetCurrentNodePosition(float& u, float& v);
ZARIM_EXPORT eDllReturn SetHostRenderer(const std::string& host, const std::string& renderer);
ZARIM_EXPORT eDllReturn GetHostRenderers(std::string& list);
ZARIM_EXPORT eDllReturn SetHostRendererTransform(bool flipLongitude, float degrees);
ZARIM_EXPORT eDllReturn GetHostRendererSettings(const std::string& host,
                                                const std::string& renderer,
                                                bool& flipLongitude, float& degrees);
ZARIM_EXPORT eDllReturn ToggleLightPaintMode(bool on);
ZARIM_EXPORT eDllReturn LightPaint(const CZARIMLightPaint& paint);
ZARIM_EXPORT eDllReturn LoadScene(const std::string& path, bool temporary);
ZARIM_EXPORT eDllReturn SelectSceneFileCamera(const std::string& camera);
ZARIM_EXPORT eDllReturn SetSceneFileZUp(bool zUp);
ZARIM_EXPORT eDllReturn ShowRenderDialog(std::string& fileName);
ZARIM_EXPORT eDllReturn SetProxyFormat(eProxyFormat format);
ZARIM_EXPORT eDllReturn FrameBufferAvailable(const CZARIMFrameBuffer& buffer);
ZARIM_EXPORT eDllReturn FreeMemory(void* buffer);

// The setters return nothing, so a callback registered while no gateway exists is dropped without
// notice. Callbacks get no user data argument, so a host has to reach its own state another way.
ZARIM_EXPORT void SetCbRawFormat(eDllReturn (*callback)(unsigned, unsigned, eRawFormat));
ZARIM_EXPORT void SetCbLiveUpdateRaw(eDllReturn (*callback)(const float*, unsigned, unsigned));
ZARIM_EXPORT void SetCbLiveUpdateFile(eDllReturn (*callback)(const std::string&));
ZARIM_EXPORT void SetCbEnvmapUpdate(eDllReturn (*callback)(const std::string&));
ZARIM_EXPORT void SetCbHideClose(eDllReturn (*callback)());
ZARIM_EXPORT void SetCbLightCreated(eDllReturn (*callback)(const CZARIMLightCreated&));
ZARIM_EXPORT void SetCbLightDeleted(eDllReturn (*callback)(const CZARIMLightDeleted&));
ZARIM_EXPORT void SetCbLightTransformed(eDllReturn (*callback)(const CZARIMLightTransformed&));
ZARIM_EXPORT void SetCbLightProperties(eDllReturn (*callback)(const CZARIMLightProperties&));
ZARIM_EXPORT void SetCbLightLiveUpdateRaw(
    eDllReturn (*callback)(const CZARIMLightLiveUpdateRaw&));
ZARIM_EXPORT void SetCbLightLiveUpdateFile(eDllReturn (*callback)(const CZARIMLightUpdateFiles&));
ZARIM_EXPORT void SetCbLightProductionRenderUpdate(
    eDllReturn (*callback)(const CZARIMLightUpdateFiles&));
ZARIM_EXPORT void SetCbLoadComplete(eDllReturn (*callback)());
ZARIM_EXPORT void SetCbThumbnail(eDllReturn (*callback)(const CZARIMThumbnail&));
ZARIM_EXPORT void SetCbLightPaintRequest(
    eDllReturn (*callback)(float, float, eZARIMLightPaintOperation));
// Accepted and ignored.
ZARIM_EXPORT void SetCbCurrentNodeMoved(void* callback);

// The older single-entry interface: a message number and two 64-bit arguments.
ZARIM_EXPORT eDllReturn ZARIM_DLLFunc(eDllMsg id, unsigned long long a, unsigned long long b);

} // extern "C"

// Life cycle (the load and unload steps call them).
ZARIM_EXPORT void StartUpLive();
// Deletes the gateway; calls then answer ZARIM_NOT_INTIALISED until StartUpLive or Startup creates
// a new one.
ZARIM_EXPORT void ShutDownLive();
// Starts logging as well as the gateway, whereas StartUpLive starts the gateway alone.
ZARIM_EXPORT void Startup();
ZARIM_EXPORT void Shutdown();

#pragma once

#include "scene/project/IApiOutboundCommsCallbacks.h"
#include "hostlink/ZarimHostLinkTypes.h"
#include "kit/IApplicationTopmost.h"
#include "kit/IGlobalData.h"
#include "kit/IZarimSettings.h"
#include "render/CRenderManager.h"
#include "scene/lightnode/ILightNotifier.h"
#include "scene/project/CLightCore.h"
#include "scene/project/IApplicationDataInterface.h"
#include "scene/project/IOutputFileConversion.h"
#include "scene/shading/IGlobalDataController.h"
#include "scene/project/eExportFileTypes.h"
#include "scene/project/eStartUpMode.h"
#include "core/ILiveSettingsCallbacks.h"

#include <QMainWindow>
#include <QObject>
#include <QPixmap>
#include <QTemporaryDir>

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CGlowvexController;
class CInternetUpdater;
class CLightPaintController;
class CLiveRenderData;
class CLiveRenderSettingsAreaLight;
class CRenditionController;
class ICanvasLiveView;
class CLNSuperLight;
class CStatsBase;
class CZarimApiInterface;
class CZarimMainWindow;
class QDockWidget;
class RUZOrAvaruziVazoridu;
class QSettings;
class QSplashScreen;
class QWidget;

// The application controller. It owns the native settings store and answers every settings
// query: an environment variable wins over a stored value, which wins over the built-in default,
// and every answer is an IGlobalData::eSettingType saying which one was given.
class CMainUI : public QObject,
                public IApplicationDataInterface,
                public IGlobalData,
                public IGlobalDataController,
                public IZarimSettings,
                public IApiOutboundCommsCallbacks,
                public ILightNotifier,
                public IOutputFileConversion,
                public IApplicationTopmost,
                public ILiveSettingsCallbacks
{
    Q_OBJECT

public:
    // The host-link interface version of this program, shown by About.
    static constexpr unsigned kMainAppApiVersion = 15;

    explicit CMainUI(QObject* parent = nullptr);
    ~CMainUI() override;
    CMainUI(const CMainUI&) = delete;
    CMainUI& operator=(const CMainUI&) = delete;

    // Start-up and shut-down (CMainUI_Startup.cpp). Startup builds the window hidden and starts
    // the host link; false stops the program. StartupGui shows the window.
    bool Startup(eStartUpMode mode);
    bool StartupGui();
    // Removes temporary files and the main window.
    void Cleanup();
    // The project to open when the GUI starts; ignored once it has started.
    void SetStartupProject(std::string path);
    bool IsGuiStarted() const { return m_bGuiStarted; }
    eStartUpMode GetStartUpMode() const { return m_eStartUpMode; }
    QWidget* GetMainWindow() const;
    QDockWidget* GetDock(const char* title) const;
    bool StartupApi(bool connect);
    CZarimApiInterface* GetApiInterface() const { return m_pApiInterface; }

    // Main window state (CMainUI_Window.cpp).
    void ShowWindow(bool show);
    void EnableGUI(bool enable);
    void RefreshGui();
    void UpdateTitleText();
    std::string GetHostTitleText();
    std::string GetGlowvexTitleText();
    std::string GetCurrentQmbTitleText(std::string& fullPath) const;
    // The file the open project was loaded from or saved to; empty for an unsaved project.
    void SetCurrentProjectFile(const std::string& path) { m_strProjectFile = path; }
    // The five texts of the About dialog.
    void GetAboutTexts(std::vector<std::string>& texts);
    bool SetApplicationTopmost(bool topmost) override;
    bool SetMacApplicationTopmost(bool topmost) { return SetApplicationTopmost(topmost); }
    bool IsAlwaysOnTop() const { return m_bAlwaysOnTop; }
    bool IsGuiEnabled() const { return m_bGuiEnabled; }

    // IGlobalData: the application-wide keys arrive with the menus.
    bool CanEditBoxProcessGlobalKeyEvent(unsigned modifiers, unsigned key) override;
    void GlobalKeyEvent(unsigned modifiers, unsigned key) override;
    void SetCurrentProjectAsDirty() override;

    // IApplicationDataInterface
    std::string GetApplicationName() override;
    std::string GetVersion(bool longForm) override;
    IGlobalDataController& GetGlobalDataController() override { return *this; }

    // IApiOutboundCommsCallbacks
    void SetLiveDoesNotSupportRawUpdates() override;
    unsigned int GetNewLiveUpdateCounter() override;
    unsigned int GetLastLiveUpdateCounter() override;
    bool DoesLiveSupportRawUpdates() override;
    bool ShouldThisRawUpdateMemoryBeDeleted(const CCacheColour* pixels) override;
    bool IsInLiveMode() override;
    // Temporary live-update files: the proxy image directory + "ZarimBuckets", named
    // "ZarimTempRawFile" or "ZarimTempRawCardFile" with a random number (CMainUI_LiveFiles.cpp).
    void GetNewRawFilename(std::string& path, eExportFileTypes type, bool card) override;
    void GetNewRawFilenames(std::string& first, std::string& second, eExportFileTypes type,
                            bool card) override;
    unsigned int GetDLLApiVersion() const override { return m_uDllApiVersion; }

    // ILightNotifier: the host hears of area lights once the light commands land.
    void NotifyAreaLightCreated(CLightNodeBase& node, eZARIMLightType type, bool quiet) override;
    void NotifyAreaLightDeleted(CLightNodeBase& node) override;
    void CheckForAreaLightNotifyLightTransformed(CLightNodeBase& node) override;
    void CheckForAreaLightNotifyLightPropertyChanged(CLightNodeBase& node) override;
    void UpdateAreaLightVisibility() override;

    // IOutputFileConversion
    bool ExportRawDataToHdr(int width, int height, const CCacheColour* pixels,
                            const std::string& path, eRawFileFormatFlags layout) override;
    bool ExportRawDataToExr(int width, int height, const CCacheColour* pixels,
                            const std::string& path, eRawFileFormatFlags layout,
                            unsigned int options) override;
    bool ExportRawDataToTiff(int width, int height, const CCacheColour* pixels,
                             const std::string& path, eRawFileFormatFlags layout,
                             unsigned int options) override;

    // The folder of the executable, with a trailing separator.
    void GetApplicationDirectory(std::string& folder) const;

    // IZarimSettings
    bool GetSetting(const std::string& key, unsigned int& value) const override;
    bool SetSetting(const std::string& key, unsigned int value) override;
    bool GetSetting(const std::string& key, float& value) const override;
    bool SetSetting(const std::string& key, float value) override;
    bool GetSetting(const std::string& key, std::string& value) const override;
    bool SetSetting(const std::string& key, const std::string& value) override;
    bool GetSetting(const std::string& key, char** data, int& size) const override;
    bool SetSetting(const std::string& key, const char* data, int size) override;
    void RemoveSetting(const std::string& key) override;
    bool RemoveAllSettings(bool keepUserSettings) override;

    // IGlobalData
    IZarimSettings& GetSettingsInterface() override;
    eSettingType QueryAttribute(eSettingName name, std::string& value) const override;
    eSettingType QueryAttribute(eSettingName name, unsigned& value) const override;
    eSettingType QueryAttribute(eSettingName name, float& value) const override;
    eSettingType GetDefaultAttribute(eSettingName name, std::string& value) const override;
    eSettingType GetDefaultAttribute(eSettingName name, unsigned& value) const override;
    eSettingType GetDefaultAttribute(eSettingName name, float& value) const override;

    // IGlobalDataController: each answers an eSettingType.
    int QueryPresetsDirectory(std::string& path) const override;
    int QueryOIIOImageCacheSize(unsigned& megabytes) const override;
    int QueryOCIOConfig(std::string& path) const override;
    int QuerySmartDollyScale(float& scale) const override;
    int QueryOCIOViewSpace(std::string& view) const override;

    int QueryUserDirectory(std::string& path) const;
    int QueryLogDirectory(std::string& path) const;
    int QueryProxyImageDirectory(std::string& path) const;
    int QueryProxyImageResolution(unsigned& resolution) const;
    int QueryBaseProxyImageResolution(unsigned& resolution) const;
    int QueryProxyCardResolution(unsigned& resolution) const;
    int QueryBaseProxyCardResolution(unsigned& resolution) const;
    int QueryProxyImageFormat(eExportFileTypes& format) const;
    int QueryLogLevel(std::string& level) const;
    int QueryForceLiveFiles(unsigned& force) const;
    int QueryUserPreset(eSettingName preset, std::string& name, std::string& geometry,
                        std::string& state) const;
    int QueryUserPreset1(std::string& name, std::string& geometry, std::string& state) const;
    int QueryUserPreset2(std::string& name, std::string& geometry, std::string& state) const;
    int QueryUserPreset3(std::string& name, std::string& geometry, std::string& state) const;
    int QueryUserPreset4(std::string& name, std::string& geometry, std::string& state) const;
    // Reads the three keys in order; answers eST_Stored when all three are stored.
    int QueryUserPreset(const std::string& nameKey, std::string& name,
                        const std::string& geometryKey, std::string& geometry,
                        const std::string& stateKey, std::string& state) const;

    int GetDefaultUserDirectory(std::string& path) const;
    int GetDefaultPresetsDirectory(std::string& path) const;
    int GetDefaultOIIOImageCacheSize(unsigned& megabytes) const;
    int GetDefaultProxyImageDirectory(std::string& path) const;
    int GetDefaultProxyImageResolution(unsigned& resolution) const;
    int GetDefaultProxyCardResolution(unsigned& resolution) const;
    int GetDefaultProxyImageFormat(eExportFileTypes& format) const;
    int GetDefaultOCIOConfig(std::string& path) const;
    int GetDefaultSmartDollyScale(float& scale) const;
    // Appends (folder name, its config.ocio) for every folder of the shipped configurations.
    void GetAllDefaultOCIOConfigs(std::vector<std::pair<std::string, std::string>>& configs) const;

    // Start-up check of the colour configuration: logs its path and tells the user when no file
    // is there. The program goes on either way.
    void CheckOCIOValid() const;

    bool SaveUserPreset(eSettingName preset, const std::string& name, const std::string& geometry,
                        const std::string& state);
    bool SaveUserPreset1(const std::string& name, const std::string& geometry,
                         const std::string& state);
    bool SaveUserPreset2(const std::string& name, const std::string& geometry,
                         const std::string& state);
    bool SaveUserPreset3(const std::string& name, const std::string& geometry,
                         const std::string& state);
    bool SaveUserPreset4(const std::string& name, const std::string& geometry,
                         const std::string& state);

    // Online update check (CMainUI_OnlineUpdate.cpp).
    // What a version reply asks of the user: the message and the "Don't show this message
    // again" keys to store when the box is ticked (empty when that part is not announced).
    struct CProductUpdate
    {
        std::string m_strMessage;
        std::string m_strMainKey;
        std::string m_strPluginKey;
    };

    void InitialiseOnlineUpdater();
    void DoOnlineUpdateCheck();
    bool DoOnlineFeatureRecord(const std::string& feature, const std::string& data);
    static std::string ConvertPluginInternalNameToFriendlyName(const std::string& name);
    // Reads a version reply against the running builds and the remembered choices, logging what
    // it finds; true when there is a message to show.
    static bool ReadProductUpdate(const std::string& text, const std::string& pluginName,
                                  const std::string& pluginVersion,
                                  const std::string& downloadsAddress,
                                  const IZarimSettings& settings, CProductUpdate& update);
    CInternetUpdater& GetInternetUpdater() { return *m_pInternetUpdater; }

    // Usage records (CMainUI_UsageRecords.cpp), sent only while the update check holds a token.
    void SendStatsFinalRenderUsage();
    void SendStatsLightNodeUsage();
    void SendStatsPresetStatus();
    // The number of "*.xml" entries of the presets folder.
    static bool PresetFilesCount(unsigned& count, const IGlobalDataController& data);
    // Whether the channel's override, or the master, is an image shader whose file lies in the
    // presets folder.
    static bool OverrideShaderUsesPresetTexture(const CLNSuperLight& node, unsigned channel,
                                                const IGlobalDataController& data);
    static bool MasterShaderUsesPresetTexture(const CLNSuperLight& node,
                                              const IGlobalDataController& data);

public slots:
    void slotProductUpdateRecieved(const std::string& text);
    void slotMinimiseMainWindow();
    void slotRestoreMainWindow();
    void slotMenuHelpAbout();
    void slotMenuProjectToggleAlwaysOnTop();
    void slotMenuProjectExit();

    // Host requests of the start-up and window family (CMainUI_HostRequests.cpp).
    void slotListeningError(const std::string& text);
    void slotBroadcastError(const std::string& text);
    void slotZARIM_MSG_INIT(RETVAL_PTR result, const unsigned int version, std::string host);
    void slotZARIM_MSG_INIT_EX(RETVAL_PTR result, const unsigned int hostApiVersion,
                               const unsigned int dllApiVersion, std::string host,
                               std::string pluginVersion);
    void slotZARIM_MSG_ISRUNNING(RETVAL_PTR result, BOOL_PTR running);
    void slotZARIM_MSG_SHOW(RETVAL_PTR result);
    void slotZARIM_MSG_HIDE(RETVAL_PTR result);
    void slotZARIM_MSG_ISVISIBLE(RETVAL_PTR result, BOOL_PTR visible);
    void slotZARIM_MSG_ENABLE(RETVAL_PTR result);
    void slotZARIM_MSG_DISABLE(RETVAL_PTR result);
    void slotZARIM_MSG_EXIT(RETVAL_PTR result);

signals:
    eDllReturn signalZARIM_Pingback();

private:
    void InitialiseRenderManagers();
    void ShutdownRenderManagers();
    void InitialiseTextureSystem();
    void ShutdownTextureSystem();
    void DumpTextureSystemState();
    void ShowSplash();
    void UpdateSplash(QPixmap& picture);
    void CloseSplash();
    bool InitToolBar();
    bool InitMainMenu();
    bool InitialiseDockingPresets();
    bool InitialiseGlowvex();
    bool InitialiseDockingLightList();
    bool InitialiseDockingLightProperties();
    bool InitialiseDockingCanvas();
    bool InitialiseDockingLightControls();
    bool InitialiseDockingNodePreview();
    // A dock holding a placeholder until the panel of its subsystem lands.
    QDockWidget* DockifyStandin(const char* title, Qt::DockWidgetArea area, const QSize& size,
                                QDockWidget* tabifyWith);

    int QueryFolder(const char* variable, const char* key, std::string& path) const;
    // A stored unsigned or float within the range the setting allows; a value that does not
    // convert or lies outside is logged and reads as absent.
    bool GetCheckedSetting(const char* key, unsigned minimum, unsigned maximum,
                           unsigned& value) const;
    bool GetCheckedSetting(const char* key, float& value) const;
    void ApplyProxyPowerOfTwo(unsigned& resolution) const;
    void SendStats(CStatsBase& record);

    QSettings* m_pSettings;

    // The web server of the update check and the usage records: the setting "UpdateServer",
    // else the maker's server.
    std::string m_strUpdateServer;
    CInternetUpdater* m_pInternetUpdater;
    bool m_bCheckForUpdates;
    eStartUpMode m_eStartUpMode;
    // The host plug-in's name and version text as the host sent them; empty without a host.
    std::string m_strPluginName;
    std::string m_strPluginVersion;
    // Parent of the controller's messages; null until the main window exists.
    QWidget* m_pMainWindow;

    unsigned m_uHostApiVersion = 0;
    unsigned m_uDllApiVersion = 0;
    CLightCore m_core;
    std::string m_strStartupProject;
    std::string m_strParkedProjectFile;
    // The open project's file; empty for an unsaved project.
    std::string m_strProjectFile;
    bool m_bGuiStarted = false;
    CZarimApiInterface* m_pApiInterface = nullptr;
    bool m_bRawUpdatesSupported = true;
    unsigned m_uLiveUpdateCounter = 1;
    CRenderManager m_mainRenderManager;
    CRenderManager m_canvasRenderManager;
    CRenderManager m_liveRenderManager;
    bool m_bRenderManagersStarted = false;
    CZarimMainWindow* m_pZarimMainWindow = nullptr;
    QAction* m_pActionAlwaysOnTop = nullptr;
    bool m_bAlwaysOnTop = false;
    std::vector<QDockWidget*> m_vecDocks;
    QSplashScreen* m_pSplash = nullptr;
    bool m_bGuiEnabled = true;

    // Menus, toolbars, docks and window layouts.

    // Project commands and the render-view hooks.

    // Render requests and the production render.

    // Light-node commands, undo, light paint and the current node.

    // Host requests, host settings, live updates and area lights.
public:
    // The canvas view's render data, plugged in by the canvas; null until it exists.
    void SetCanvasLiveView(ICanvasLiveView* view) { m_pCanvasLiveView = view; }
    CLightPaintController* GetLightPaintController() const { return m_pLightPaintController; }
    // The folder of the temporary live-update files; empty without a proxy image directory.
    std::string GetRawFileFolder() const;
    const std::string& GetParkedProjectFile() const { return m_strParkedProjectFile; }

    // Host settings and host renderer presets (CMainUI_HostSettings.cpp).
    bool ParseSettings(std::string text);
    void LiveSettingChanged(const std::string& key, const std::string& value) override;
    void LoadHostRendererPresetData();
    bool LoadHostRendererPresetDataFromStream(const char* text);

    // Live updates (CMainUI_LiveUpdates.cpp).
    eDllReturn UpdateLiveData(const CLiveRenderData& rendererData,
                              const CLiveRenderData& hostData);
    void LiveUpdateComplete();
    void SyncCanvasData();
    void SaveRawCanvasDataToFile(const CLiveRenderData& data, eExportFileTypes type);
    void PurgeRawTempFiles();

    // Area lights (CMainUI_AreaLights.cpp).
    void NotifyAreaLightLiveUpdate(CLiveRenderSettingsAreaLight& card);
    void LiveCardUpdateComplete(CLiveRenderSettingsAreaLight& card);
    void NotifyLightTransformed(CLNSuperLight& light, bool duringGesture);
    void NotifyLightPropertiesChanged(CLightNodeBase& node);
    void UpdateAreaLightIlluminationParams();
    void NotifyPossibleLightVisibility();
    void CreateAllAreaLights();
    void CheckAreaLightSupport();
    unsigned AreaLightCount();

public slots:
    // Host requests (CMainUI_HostProject.cpp, CMainUI_HostPlacement.cpp,
    // CMainUI_HostSettings.cpp).
    void slotZARIM_MSG_SET_SETTINGS(RETVAL_PTR result, STDSTR_PTR settings);
    void slotZARIM_MSG_LOAD_PROJECT(RETVAL_PTR result, STDSTR_PTR projectData);
    void slotZARIM_MSG_SAVE_PROJECT(RETVAL_PTR result, STDSTR_PTR projectData);
    void slotZARIM_MSG_NEW_PROJECT(RETVAL_PTR result, eNewProjectOptions option, STDSTR_PTR path);
    void slotZARIM_MSG_UPDATE_BACKGROUND(RETVAL_PTR result, STDSTR_PTR backgroundFile);
    void slotZARIM_MSG_POSITION_LIGHT(RETVAL_PTR result, float u, float v);
    void slotZARIM_MSG_SELECT_LIGHT(RETVAL_PTR result, float u, float v);
    void slotZARIM_MSG_SET_HOSTANDRENDERER(RETVAL_PTR result, STDSTR_PTR host,
                                           STDSTR_PTR renderer);
    void slotZARIM_MSG_GET_HOSTRENDERERS(RETVAL_PTR result, STDSTR_PTR hostRenderers);
    void slotZARIM_MSG_SET_HOSTRENDERER_TRANSFORM(RETVAL_PTR result, bool flip, float rotation);
    void slotZARIM_MSG_GET_HOSTRENDERER_SETTINGS(RETVAL_PTR result, STDSTR_PTR host,
                                                 STDSTR_PTR renderer, BOOL_PTR flip,
                                                 FLOAT_PTR rotation);
    void slotZARIM_MSG_TOGGLE_LIGHTPAINT(RETVAL_PTR result, bool state);
    void slotZARIM_MSG_GET_CURRENT_NODE_POSITION(RETVAL_PTR result, FLOAT_PTR u, FLOAT_PTR v);
    void slotZARIM_MSG_SELECT_SCENE_FILE_CAMERA(RETVAL_PTR result, STDSTR_PTR cameraName);
    void slotZARIM_MSG_SET_SCENE_FILE_ZUP(RETVAL_PTR result, bool zUp);
    void slotZARIM_MSG_SET_PROXY_FORMAT(RETVAL_PTR result, eProxyFormat format);
    void slotZARIM_MSG_LIGHTPAINT(RETVAL_PTR result, const CZARIMLightPaint* lightPaint);
    void slotZARIM_MSG_FRAMEBUFFER_AVAILABLE(RETVAL_PTR result,
                                             const CZARIMFrameBuffer* frameBuffer);
    void slotZARIM_RawUpdateFailed();

signals:
    eDllReturn signalZARIM_NOTIF_LIVEUPDATE(const CCacheColour* pixels, unsigned int width,
                                            unsigned int height, bool sendAsRawData,
                                            eExportFileTypes fileType, eRawFormat format,
                                            const std::string& path);
    eDllReturn signalZARIM_NOTIF_LOAD_COMPLETE();
    eDllReturn signalZARIM_NOTIF_LIGHT_CREATED(unsigned int lightId, eZARIMLightType type,
                                               const Imath::V3f& position,
                                               const Imath::V3f& rotation,
                                               const Imath::V2f& size, bool active,
                                               bool visibleToCamera,
                                               eZARIMLightFalloff falloff,
                                               const std::string& name);
    eDllReturn signalZARIM_NOTIF_LIGHT_DELETED(unsigned int lightId);
    eDllReturn signalZARIM_NOTIF_LIGHT_TRANSFORMED(unsigned int lightId,
                                                   const Imath::V3f& position,
                                                   const Imath::V3f& rotation,
                                                   const Imath::V2f& size);
    eDllReturn signalZARIM_NOTIF_LIGHT_PROPERTIES(unsigned int lightId, eZARIMLightType type,
                                                  bool active, bool visibleToCamera,
                                                  eZARIMLightFalloff falloff,
                                                  const std::string& name);
    eDllReturn signalZARIM_NOTIF_LIGHT_LIVEUPDATE_RAW(unsigned int lightId,
                                                      const CCacheColour* pixels,
                                                      unsigned int width, unsigned int height);
    eDllReturn signalZARIM_NOTIF_LIGHT_LIVEUPDATE_FILE(unsigned int lightId,
                                                       const CCacheColour* pixels,
                                                       unsigned int width,
                                                       unsigned int height);

private:
    bool ConnectHostRequests(CZarimApiInterface& api);
    // u and v from the host in canvas angles, through the host transform for the one host that
    // sends host-space positions.
    void HostUVToThetaPhi(float u, float v, float& theta, float& phi);
    // The proxy image resolution to the canvas, as a proxy format of 2 asks.
    void ApplyTextureProxyFormat();
    // Writes the text and its terminating zero to a new private file; false when any of it
    // could not be written.
    bool ParkHostProject(const std::string& text);
    void LoadParkedProject();
    bool IsLightPaintGestureUnderWay() const;
    // The renderer's transform of an area light: the world matrix in host space.
    void GetAreaLightHostMatrix(CLNSuperLight& light, Imath::M44f& hostMatrix, Imath::V3f& position,
                                Imath::V2f& size, Imath::M44f& rotationWorld);
    void ApplyAreaLightProperties(CLightNodeBase& node);

    ICanvasLiveView* m_pCanvasLiveView = nullptr;
    // Every temporary live-update file named so far; the outbound thread names files too.
    std::set<std::string> m_setRawFiles;
    std::mutex m_rawFilesMutex;
    // The private folder of the parked host project, made on first use.
    std::unique_ptr<QTemporaryDir> m_pParkingFolder;

    // pending: project
    void LoadProject(std::string path);
    // pending: project
    bool LoadProjectFromStream(const char** cursor, unsigned int size, const std::string& folder);
    // pending: project
    void DoPostLoad(const std::string& path);
    // pending: project
    bool SaveProjectToStream(char** text, unsigned int& size);
    // pending: project
    void ResetProject(bool keepCamera, bool reinitialiseRenderView, bool overlayFlag);
    // pending: project
    void CreateInitialGradientBackground();
    // pending: project
    void CreateInitialImageBackground(const std::string& imagePath);
    // pending: project
    bool EnableInterface(bool enable);
    // pending: project (made by InitialiseGlowvex)
    void CreateLightPaintController();
    // pending: project
    CRenditionController* m_pRenditionController = nullptr;
    // pending: project
    CGlowvexController* m_pGlowvexController = nullptr;
    // pending: project
    CLightPaintController* m_pLightPaintController = nullptr;
    // pending: project
    std::unique_ptr<CRenditionController> m_pOwnedRenditionController;
    // pending: project
    std::unique_ptr<CLightPaintController> m_pOwnedLightPaintController;
    // pending: nodes
    void DeleteNode(const char* name);
    // pending: nodes
    bool SelectCanvasLightUsingLightPaint(float longitude, float latitude);
    // pending: nodes
    void PositionLightUsingLightPaint(CLightNodeBase& node, float longitude, float latitude,
                                      eLightPaintMode mode, bool oneUndoStep,
                                      const Imath::V3f& first, const Imath::V3f& second);
    // pending: nodes
    void PositionLightUsingLightPaint(CLightNodeBase& node, float longitude, float latitude,
                                      bool oneUndoStep);
    // pending: nodes
    void UpdateCanvas(bool updateProperties, bool updatePreviews);
public:
    // pending: nodes
    void UpdateCurrentlySelectedNode(CLightNodeBase* node);
    // pending: nodes
    CLightNodeBase* GetCurrentlySelectedNode() const { return m_pCurrentNode; }
private:
    // pending: nodes
    CLightNodeBase* m_pCurrentNode = nullptr;
};

// The first controller created, and the core's project settings.
extern CMainUI* gpMainApplication;
extern RUZOrAvaruziVazoridu* g_pProjectSettings;

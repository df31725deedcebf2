#pragma once

#include "app/CNodeViews.h"
#include "app/CPictureWaitCursor.h"
#include "app/CProjectLoadErrors.h"
#include "app/INodeDialogs.h"
#include "core/ILiveSettingsCallbacks.h"
#include "hostlink/CRawFrame.h"
#include "hostlink/IHostRequestCanceller.h"
#include "hostlink/ZarimHostLinkTypes.h"
#include "interfaces/ICanvasHandler.h"
#include "interfaces/IColourCache.h"
#include "interfaces/IColourGradientPicker.h"
#include "interfaces/IColourPicker.h"
#include "interfaces/ICustomFalloffPicker.h"
#include "interfaces/IDidoInfo.h"
#include "interfaces/IDisplayValueScaler.h"
#include "interfaces/ILuminosityPicker.h"
#include "interfaces/IMainInterface.h"
#include "interfaces/IMainWindow.h"
#include "interfaces/INodeGeometryChange.h"
#include "interfaces/IPresetHandler.h"
#include "interfaces/IProjectNodeAccessor.h"
#include "interfaces/IUndoContainer.h"
#include "kit/IApplicationTopmost.h"
#include "kit/IDynamicListHandler.h"
#include "kit/IGlobalData.h"
#include "kit/INodeHighlight.h"
#include "kit/ISliderSetHandler.h"
#include "kit/IZarimSettings.h"
#include "render/IFunctionalGlowvex.h"
#include "render/IGuiGlowvex.h"
#include "render/IProjectAssets.h"
#include "render/IRenderRequester.h"
#include "scene/lightnode/CLightPaintController.h"
#include "scene/lightnode/CNodeCreationParams.h"
#include "scene/lightnode/ILightNotifier.h"
#include "scene/lightnode/IProgressCallback.h"
#include "scene/lightnode/IRenderManager.h"
#include "scene/project/CLightCore.h"
#include "scene/project/IApiOutboundCommsCallbacks.h"
#include "scene/project/IApplicationDataInterface.h"
#include "scene/project/IGuiHistory.h"
#include "scene/project/IGuiLoadProject.h"
#include "scene/project/IGuiRefreshTimer.h"
#include "scene/project/IOutputFileConversion.h"
#include "scene/project/eStartUpMode.h"
#include "scene/project/eZARIMLightImageDataFormat.h"
#include "scene/shading/IGlobalDataController.h"
#include "scene/shading/eExportFileTypes.h"

#include <QMainWindow>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// The live update's frame as a signal argument.
Q_DECLARE_METATYPE(std::shared_ptr<const CRawFrame>)

class CColourGradientDlg;
class CColourPickerDlg;
class CCustomGradientDlg;
class CDynamicListBoxItem;
class CGlowvexController;
class CHdrImageSource;
class CInternetUpdater;
class CLNSuperLight;
class CLightNodeListItem;
class CLightPaintController;
class CLiveRenderData;
class CLiveRenderSettingsAreaLight;
class CLuminosityPickerDlg;
class CRenderJob;
class CRenderManager;
class CRenderSettingsView;
class CRenderView;
class CRenditionController;
class CStatsBase;
class CSuperLightNodeGuiHandler;
class CZarimApiInterface;
class CZarimDockingWidget;
class CZarimMainWindow;
class CZarimToolbar;
class ICurrentNodeColourChange;
class IGlowvex;
class IGlowvexHost;
class IGlowvexInternalComms;
class QAction;
class QDockWidget;
class QKeySequence;
class QMenu;
class QMenuBar;
class QProgressDialog;
class QSettings;
class QSplashScreen;
class QTimer;
class QWidget;
class RUZOrAvaruziVazoridu;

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
                public IGuiRefreshTimer,
                public IGuiLoadProject,
                public IProjectAssets,
                public IGuiGlowvex,
                public IFunctionalGlowvex,
                public IGuiHistory,
                public ISliderSetHandler,
                public INodeHighlight,
                public IDynamicListHandler,
                public IRenderManager,
                public IRenderRequester,
                public IProgressCallback,
                public ILiveSettingsCallbacks,
                public ICanvasHandler,
                public IColourPicker,
                public ILuminosityPicker,
                public IColourGradientPicker,
                public ICustomFalloffPicker,
                public IColourCache,
                public IDisplayValueScaler,
                public IDidoInfo,
                public IMainInterface,
                public IMainWindow,
                public INodeGeometryChange,
                public IPresetHandler,
                public IProjectNodeAccessor,
                public IUndoContainer,
                public IHostRequestCanceller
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
    void UpdateTitleText() override;
    std::string GetHostTitleText();
    std::string GetGlowvexTitleText();
    std::string GetCurrentQmbTitleText(std::string& fullPath) const;
    // The file the open project was loaded from or saved to; empty for an unsaved project.
    void SetCurrentProjectFile(const std::string& path) { m_strProjectFile = path; }
    // The five texts of the About dialog.
    void GetAboutTexts(std::vector<std::string>& texts);
    // After the preferences' OK: the new cache size, colour configuration and proxy size take
    // effect with the render managers paused (CMainUI_AboutAndPreferences.cpp).
    void ApplyPreferences();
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
    unsigned int ExrTextureOptions(unsigned int options) override;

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
    bool GetApplicationName(char* buffer, int length) override;
    bool GetApplicationName(std::string& name) override;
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
    int QueryBaseProxyImageResolution(unsigned& resolution) const override;
    int QueryProxyCardResolution(unsigned& resolution) const;
    int QueryBaseProxyCardResolution(unsigned& resolution) const override;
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
    int GetDefaultOIIOImageCacheSize(unsigned& megabytes) const override;
    int GetDefaultProxyImageDirectory(std::string& path) const;
    int GetDefaultProxyImageResolution(unsigned& resolution) const override;
    int GetDefaultProxyCardResolution(unsigned& resolution) const;
    int GetDefaultProxyImageFormat(eExportFileTypes& format) const;
    int GetDefaultOCIOConfig(std::string& path) const;
    int GetDefaultSmartDollyScale(float& scale) const;
    // Appends (folder name, its config.ocio) for every folder of the shipped configurations.
    void GetAllDefaultOCIOConfigs(
        std::vector<std::pair<std::string, std::string>>& configs) const override;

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
    // No host holds the link any more (looked at again now): a live program whose window is
    // hidden serves no one and quits as the close request does when the host has gone; a slave
    // program shows its hidden window again.
    void slotZARIM_HostGone();

signals:
    eDllReturn signalZARIM_Pingback();

private:
    // The close request's end when the host has gone: the dialogs hide, the program quits and
    // nothing asks to save.
    void QuitWithoutHost();
    void InitialiseRenderManagers();
    void ShutdownRenderManagers();
    void InitialiseTextureSystem();
    void ShutdownTextureSystem();
    void DumpTextureSystemState();
    void ShowSplash();
    void UpdateSplash(QPixmap& picture);
    void CloseSplash();
    bool InitialiseDockingPresets();
    bool InitialiseGlowvex();
    bool InitialiseDockingLightList();
    // Creates the node GUI handler with its "Light Properties" dock (CMainUI_NodeGuiHandler.cpp).
    bool InitialiseDockingLightProperties();
    void ResetNodeGuiHandlerToProject();
    bool InitialiseDockingCanvas();
    bool InitialiseDockingLightControls();
    bool InitialiseDockingNodePreview();

    int QueryFolder(const char* variable, const char* key, std::string& path) const;
    // A stored unsigned or float within the range the setting allows; a value that does not
    // convert or lies outside is logged and reads as absent.
    bool GetCheckedSetting(const char* key, unsigned minimum, unsigned maximum,
                           unsigned& value) const;
    bool GetCheckedSetting(const char* key, float& value) const;
    void ApplyProxyPowerOfTwo(unsigned& resolution) const;
    // Hands the picture decoder's memory and time limits, stored or default, to the door. A
    // stored number outside its range is clamped to it, and the user told once the window is
    // there.
    void ApplyPictureDecodeLimits() const;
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
    // Read by the outbound thread for every message's header while a new host's handshake
    // sets it.
    std::atomic<unsigned> m_uDllApiVersion{0};
    CLightCore m_core;
    std::string m_strStartupProject;
    std::string m_strParkedProjectFile;
    // The open project's file; empty for an unsaved project.
    std::string m_strProjectFile;
    bool m_bGuiStarted = false;
    CZarimApiInterface* m_pApiInterface = nullptr;
    // Read and written by the outbound thread and the GUI thread.
    std::atomic<bool> m_bRawUpdatesSupported{true};
    std::atomic<unsigned> m_uLiveUpdateCounter{1};
    // Host link errors since the open error box appeared; 0 while none is open.
    unsigned m_uHostLinkErrorsWhileShown = 0;
    // The errors of the project load under way, shown as one message at its end.
    CProjectLoadErrors m_projectLoadErrors;
    // Held through pointers so this header stays free of the image libraries' headers.
    std::unique_ptr<CRenderManager> m_pMainRenderManager;
    std::unique_ptr<CRenderManager> m_pCanvasRenderManager;
    std::unique_ptr<CRenderManager> m_pLiveRenderManager;
    CRenderManager& m_mainRenderManager = *m_pMainRenderManager;
    CRenderManager& m_canvasRenderManager = *m_pCanvasRenderManager;
    CRenderManager& m_liveRenderManager = *m_pLiveRenderManager;
    bool m_bRenderManagersStarted = false;
    CZarimMainWindow* m_pZarimMainWindow = nullptr;
    QAction* m_pActionAlwaysOnTop = nullptr;
    bool m_bAlwaysOnTop = false;
    std::vector<QDockWidget*> m_vecDocks;
    QSplashScreen* m_pSplash = nullptr;
    bool m_bGuiEnabled = true;
    // Set once destruction has begun: the light notifications stop.
    bool m_bClosing = false;

    // Menus, toolbars, docks and window layouts.
public:
    // Menus, toolbars and shortcuts (CMainUI_Menus.cpp, CMainUI_Toolbars.cpp).
    bool InitMainMenu();
    bool InitToolBar();
    bool InitNonMenuAppicationShortcuts();
    // Adds an existing action with its tooltip; false when an argument is null.
    bool CreateMenuItem(QMenu* menu, QAction* action, const char* tooltip);
    // Adds an action connected to one of the controller's slots (a SLOT() signature).
    bool CreateMenuItem(QMenu* menu, const char* slot, const char* text, const char* tooltip,
                        QAction** action = nullptr);
    bool CreateMenuItem(QMenu* menu, const char* slot, const char* text, const char* tooltip,
                        const QKeySequence& keys, QAction** action = nullptr);
    // The light list's context menu, run at the mouse position; the argument is not used.
    void CreateLightListContextMenu(unsigned unused);
    QMenuBar* GetMenuBar() const { return m_pMenuBar; }
    const std::vector<CZarimToolbar*>& GetToolbars() const { return m_vecToolbars; }

    // Docks (CMainUI_Docks.cpp).
    QDockWidget* DockifyWidget(const char* title, QWidget* widget, Qt::DockWidgetArea area,
                               QDockWidget* tabifyWith, bool resizable);
    QDockWidget* CreateDockableWindow(const char* title, CZarimDockingWidget* widget,
                                      Qt::DockWidgetArea area, QDockWidget* tabifyWith) override;

    // The four floating pickers (CMainUI_Pickers.cpp). At most one of the colour, luminosity
    // and custom falloff pickers is open; the colour gradient picker opens beside them.
    bool InitColourPicker();
    bool InitLuminosityPicker();
    bool InitColourGradientPicker();
    bool InitCustomFalloffPicker();
    void ShowColourPicker(const QObject* source, ICurrentNodeColourChange* change) override;
    void UpdateColourPicker(const QObject* source, ICurrentNodeColourChange* change) override;
    void HideColourPicker() override;
    bool IsColourPickerShown() const override;
    void UpdateColourPickerState();
    void ShowLuminosityPicker(const QObject* source, ICurrentNodeColourChange* change) override;
    void UpdateLuminosityPicker(const QObject* source, ICurrentNodeColourChange* change) override;
    void HideLuminosityPicker() override;
    bool IsLuminosityPickerShown() const override;
    void ShowColourGradientPicker(const QObject* source) override;
    void UpdateColourGradientPicker(const QObject* source) override;
    void HideColourGradientPicker() override;
    bool IsColourGradientPickerShown() const override;
    unsigned long GetLastUsedGradientPegColour() const override;
    void ShowCustomFalloffPicker(const QObject* source) override;
    void UpdateCustomFalloffPicker(const QObject* source) override;
    void HideCustomFalloffPicker() override;
    bool IsCustomFalloffPickerShown() const override;
    QWidget* GetLuminosityPicker() const;
    CColourPickerDlg* GetColourPicker() const;
    // The source a colour tool works on: the one given, else the node GUI handler (or none).
    ICurrentNodeColourChange* PickerColourSource(ICurrentNodeColourChange* given) const;
    // Points the shown colour picker at that source, the handler's, or the last one it read.
    void RefreshColourPicker(ICurrentNodeColourChange* source);
    // Records the custom falloff editor's opener as the handler's falloff and value instigator.
    void RecordFalloffOpener(const QObject* opener);

    // Window layouts (CMainUI_WindowLayouts.cpp): user layouts 11 to 14 and built-in 1 to 6.
    bool LoadUserPreset(eSettingName preset);
    bool SaveUserPreset(eSettingName preset);
    void LoadDefaultPreset(int layout);
    static constexpr int kDefaultLayoutCount = 6;
    static constexpr size_t kLongestPresetName = 31;

public slots:
    void slotMenuProjectAboutToShow();
    void slotMenuEditAboutToShow();
    void slotMenuWindowPresetsAboutToShow();
    void slotMenuContextLightAboutToShow();
    void slotMenuToggleCanvasGuides();
    void slotMenuToggleCanvasSelection();
    void slotMasterEvent(int event, Qt::KeyboardModifiers modifiers);
    void slotMasterEvent(int event);
    void slotApp_undo();
    void slotApp_redo();
    void slotNodelist_duplicate_node();
    void slotNodelist_delete_node();
    void slotMenuHelpUserGuide();
    void slotMenuHelpLicHelp();
    void slotMenuHelpHelp();
    void slotMenuProjectPreferences();
    void slotMenuPresetLoadDefaultPreset1();
    void slotMenuPresetLoadDefaultPreset2();
    void slotMenuPresetLoadDefaultPreset3();
    void slotMenuPresetLoadDefaultPreset4();
    void slotMenuPresetLoadDefaultPreset5();
    void slotMenuPresetLoadDefaultPreset6();
    void slotMenuPresetLoadUserPreset1();
    void slotMenuPresetLoadUserPreset2();
    void slotMenuPresetLoadUserPreset3();
    void slotMenuPresetLoadUserPreset4();
    void slotMenuPresetSaveUserPreset1();
    void slotMenuPresetSaveUserPreset2();
    void slotMenuPresetSaveUserPreset3();
    void slotMenuPresetSaveUserPreset4();


public:

private:
    // Forgets the menus, toolbars, docks and pickers that go with the main window.
    void ForgetMainWindowChildren();
    bool CreateToolbarButton(CZarimToolbar* toolbar, const char* icon, const char* text,
                             const char* slot);
    // A master event's new light node of the given type.
    void CreateMasterEventNode(eLightNodeTypes type);

    QMenuBar* m_pMenuBar = nullptr;
    std::vector<CZarimToolbar*> m_vecToolbars;
    QAction* m_pActionReRender = nullptr;
    QAction* m_pActionDuplicate = nullptr;
    QAction* m_pActionDelete = nullptr;
    QAction* m_pActionLightOn = nullptr;
    QAction* m_pActionLightOff = nullptr;
    QAction* m_pActionSolo = nullptr;
    QAction* m_pActionUnsolo = nullptr;
    QAction* m_pActionSetPickable = nullptr;
    QAction* m_pActionSetNotPickable = nullptr;
    QAction* m_pActionLock = nullptr;
    QAction* m_pActionUnlock = nullptr;
    QAction* m_pActionDeselect = nullptr;
    QAction* m_pActionRename = nullptr;
    QAction* m_pActionConvertToUberLight = nullptr;
    QAction* m_pActionCanvasGuides = nullptr;
    QAction* m_pActionCanvasSelection = nullptr;
    QAction* m_pActionLoadUserPreset[4] = {};
    QAction* m_pActionSaveUserPreset[4] = {};
    // Exist only while the context menu is open.
    QAction* m_pContextActionRename = nullptr;
    QAction* m_pContextActionConvertToUberLight = nullptr;
    CColourPickerDlg* m_pColourPicker = nullptr;
    CLuminosityPickerDlg* m_pLuminosityPicker = nullptr;
    CColourGradientDlg* m_pColourGradientPicker = nullptr;
    CCustomGradientDlg* m_pCustomFalloffPicker = nullptr;

    // Project commands and the render-view hooks.
public:
    // The save prompt: true when the caller may go on (nothing to save, saved, or not wanted).
    bool CheckAndSaveForModifiedProject();
    void LoadProject(std::string path);
    // Loads project text; folder resolves relative asset paths (empty for host text).
    bool LoadProjectFromStream(const char** cursor, unsigned int size, const std::string& folder);
    void DoPostLoad(const std::string& path);
    bool SaveProject();
    // Writes through a temporary file that replaces the old one only once complete.
    bool SaveProject(const std::string& path);
    bool SaveProjectAs();
    // The whole project as one zero-terminated array-new buffer; size counts the terminator.
    bool SaveProjectToStream(char** text, unsigned int& size);
    void ResetProject(bool keepCamera, bool reinitialiseRenderView, bool overlayFlag);
    void CreateInitialGradientBackground();
    void CreateInitialImageBackground(const std::string& imagePath);
    // An emptied project with the default gradient background and no undo step, rendered once
    // made: no map of the empty project reaches the host on the way.
    void NewGradientProject();
    // Hands every "*.xml" file under the presets folder to the project, after filling a missing
    // default presets folder with the presets shipped beside the program.
    void LoadPresets();
    void SeedPresetsFolder();
    bool EnableInterface(bool enable);
    unsigned GetCurrentlyLoadedProjectVersion() override;
    bool IsProjectModified() const { return m_core.IsProjectModified(); }
    const std::string& GetCurrentProjectFile() const { return m_strProjectFile; }
    CLightCore& GetCore() { return m_core; }
    // The error dialog over the main window.
    void ShowError(const char* text);

    // IGuiLoadProject
    void InternalProjectLoadError(const char* text) override;
    void InternalProjectNodeLoaded(CLightNodeBase& node) override;
    void InternalProjectRefreshNodeStates() override;

    // IProjectAssets
    void UpdateGlowvexBackplate(const char* file) override;
    void Update3DModel(const char* file) override;
    void UpdateReferencedImages(int nodeId, unsigned assetIndex, const char* path) override;
    const char* GetCurrentGlowvexBackplate() override;
    const char* GetCurrent3DModel() override;
    void GetDefaultModel(std::string& path) override;
    void GetReferencedImages(std::vector<CProjectAsset>& assets) override;

    // IGuiGlowvex: each call reaches the render view or its settings view when it exists.
    void SyncCameraView() override;
    void LockUpVector(bool lock) override;
    void RefreshView() override;
    void RequestGlowvexImageRefresh() override;
    void SyncGlowvexImageView() override;
    void SyncGuiToCurrentProjectSettings(bool flag) override;
    void NotifySceneChange() override;
    // Only logs the text.
    void ShowError(const std::string& text) override;
    // The error box, once the controller's call has returned.
    void ShowBackplateFailure(const std::string& file, const std::string& reason) override;
    // The error box, once the renderer's callback has returned.
    void ShowModelLoadFailure(const std::string& file, const std::string& reason) override;
    bool GetWindowSize(int& width, int& height) override;
    void InitialiseUpVector(eUpVector up) override;
    bool UpdateRenderView(eRenderViewStyle style, unsigned width, unsigned height) override;
    void BroadcastUnPaused() override;
    void SyncPauseButtonState() override;
    void SyncToCurrentAnimationFrame() override;
    void SetToPotentialInvalidViewState() override;

    // IFunctionalGlowvex
    void Get3DModelFilter(std::string& filter) override;
    void ModelLoaded() override;

    bool StartupGlowvex();
    // Opens the start-up project and then the project the host parked, when there are any.
    void LoadStartupProjects();
    void InitialiseGlowvexFromProject(bool loadModel, bool flag);
    void ShowGlowvexDlg(bool show);
    CGlowvexController* GetGlowvexController() const { return m_pGlowvexController.get(); }
    CRenditionController* GetRenditionController() const { return m_pRenditionController.get(); }


public slots:
    void slotMenuProjectNew();
    void slotMenuProjectClear();
    void slotMenuProjectLoad();
    void slotMenuProjectSave();
    void slotMenuProjectSaveAs();
    void slotMenuProjectSaveRenderView();
    void slotMenuProjectLoad3DModel();
    void slotMenuProjectAssets();
    void slotRenderViewVisibilityChanged(bool visible);

signals:
    void signalZARIM_NOTIF_HIDE_CLOSE();
    // Connected to the host link; nothing raises it.
    void signalZARIM_NOTIF_LIGHTPAINT_REQUEST(const float u, const float v,
                                              const eZARIMLightPaintOperation op);

private:
    // Runs work, a command that changes the project, as one piece: when it runs out of memory
    // part-way, the project, its file name, its modified mark, the current light and the undo
    // history return to what they were before it, and the answer is false (the caller tells
    // why). Nested, the outermost command returns as a whole.
    template <class TWork> bool RunWhole(TWork&& work)
    {
        return RunWholeCommand(
            [](void* run) { (*static_cast<std::remove_reference_t<TWork>*>(run))(); }, &work);
    }
    bool RunWholeCommand(void (*run)(void*), void* work);
    struct CCommandStart;
    void ReturnToCommandStart(CCommandStart& start) noexcept;
    // The list, the panels and the render view taken afresh from the project.
    void RefreshAfterReturn();
    // Once more, when a return to a command's start found no memory to refresh them.
    void RefreshViewsBehind();
    bool m_bViewsBehind = false;
    // The render view reads the project's model again then: the way back changed it.
    bool m_bModelBehind = false;
    // Of no parent: the controller's own timers are its children.
    std::unique_ptr<QTimer> m_pViewsBehindTimer;
    // The person is told that a command found no memory and changed nothing (in the node
    // dialogs, or in a box), the log that a request did; nothing when not even that finds
    // memory.
    void TellNoMemory(const char* command) noexcept;
    void ShowNoMemoryError(const char* text) noexcept;
    static void LogNoMemory(const char* text) noexcept;
    // The person's open and the host's load, run whole.
    void LoadProjectFile(const std::string& path);
    eDllReturn LoadHostProject(const std::string& text);
    // Reads project text; the collected errors (with the count of lights not loaded) in errors.
    bool LoadProjectText(const char** cursor, unsigned int size, const std::string& folder,
                         std::string& errors);
    int m_nWholeCommands = 0;

    // Writes the buffer, terminator included, to path through a temporary file.
    static bool WriteProjectFile(const std::string& path, const char* text, unsigned int size);
    // The render view's free camera into the project (CGlowvexController::StoreFreeCamInProject).
    void ReadRenderViewCamera();

    std::unique_ptr<CRenditionController> m_pRenditionController;
    std::unique_ptr<CGlowvexController> m_pGlowvexController;
    // The "Render View" dock and its page, which shows the renderer's picture.
    QPointer<QDockWidget> m_pRenderViewDock;
    QPointer<CRenderView> m_pRenderView;
    // The "Render Settings" dock's logic; its controls live on the dock.
    std::unique_ptr<CRenderSettingsView> m_pRenderSettingsView;

    // Render requests and the production render.
public:
    // IRenderManager (CMainUI_RenderRequests.cpp): builds each job and queues it on its
    // manager; a job the manager refuses is answered as null.
    CRenderJob* RequestCanvasRender(IRenderRequester& requester, eJobType type,
                                    CLiveRenderSettings& target, bool forRenderer,
                                    bool forceAllNodes) override;
    CRenderJob* RequestSpecificSizeCanvasRender(IRenderRequester& requester, eJobType type,
                                                CLiveRenderSettings& target, bool forRenderer,
                                                unsigned height, bool forceAllNodes) override;
    CRenderJob* RequestCanvasSliceRender(IRenderRequester& requester, eJobType type,
                                         CLiveRenderSettings& target, bool forRenderer,
                                         CLightNodeBase* node) override;
    CRenderJob* RequestCanvasAreaLightRender(IRenderRequester& requester, CLightNodeBase* node,
                                             bool force) override;
    bool RequestCanvasAreaLightRenders(IRenderRequester& requester, bool force) override;
    CRenderJob* RequestProductionRender(IRenderRequester& requester, eJobType type,
                                        CProductionRenderParameters& parameters) override;
    CRenderJob* RequestProductionAreaLightRender(IRenderRequester& requester,
                                                 CLightNodeBase* node,
                                                 CProductionRenderParameters& parameters) override;
    // The cards of the lights that render to one, each waited for in a nested event loop;
    // stops at the first card that fails.
    bool RequestProductionAreaLightRenders(IRenderRequester& requester,
                                           CProductionRenderParameters& parameters) override;
    CRenderJob* RequestLightNodeRender(IRenderRequester& requester, unsigned duplicateKind,
                                       eJobType type, unsigned width, unsigned height,
                                       CLightNodeBase& node, const std::string& colourSpace,
                                       const std::string& view, const std::string& display,
                                       float exposure, const int* channelMask, eChannels channel,
                                       bool displayImage) override;
    CRenderJob* RequestCanvasResize(IRenderRequester& requester, unsigned height, bool,
                                    CLiveRenderSettings& target) override;
    CRenderJob* RequestProxyResize(IRenderRequester& requester, unsigned height,
                                   CLiveRenderSettings& target, bool forRenderer) override;
    void AbortRenderJob(const CLightNodeBase& node) override;

    // IRenderRequester: the controller's own production jobs. A skipped one counts as failed.
    void RenderComplete(CRenderJob* job) override;
    void RenderFailed(CRenderJob* job) override;
    void RenderSkipped(CRenderJob* job) override;

    // The machine's ideal thread count, less 2 from 4 threads on.
    int GetRenderThreadCount() const override;
    CRenderManager& GetMainRenderManager() { return m_mainRenderManager; }
    CRenderManager& GetCanvasRenderManager() { return m_canvasRenderManager; }
    CRenderManager& GetLiveRenderManager() { return m_liveRenderManager; }

    // Production render flow (CMainUI_ProductionRender.cpp). True when the map and its cards
    // were written; a render does not start while another runs.
    bool Render(bool repeat, std::string& renderedFile);
    bool Render(bool repeat);
    bool PerformProductionRenderEnvironmentMap(CProductionRenderParameters& parameters);
    // False, with the reason, when the file is one of the images the project uses.
    bool CheckRenderOutputDoesNotOverrideAssets(const std::string& file, std::string& reason);
    bool IsProductionRenderRunning() const { return m_bProductionRenderRunning; }
    QProgressDialog* GetProductionProgressDialog() const { return m_pProgressDialog; }

    // IProgressCallback: the progress dialog of the running production render. Bands add
    // their steps on their own threads; the GUI thread takes them in while the dialog is open.
    void SetProgressBarTitle(const char* text) override;
    void SetProgressBarText(const char* text) override;
    void UpdateProgressBar(float delta) override;
    void HideProgressBar() override;
    void CloseProgressBar() override;

    // IHostRequestCanceller, on the host link's polling thread: the running host render's jobs
    // stop at their bands' next rows, whatever the GUI thread is doing.
    void CancelHostRequest() override;
    // A host's exit: a production render under way, whoever started it, ends as cancelled (no
    // error shown, nothing under the final name), so the program's end waits for no job.
    void CancelProductionRenderForExit();

public slots:
    void slotMenuProjectRender();
    void slotMenuProjectReRender();
    // Host requests of the production render (CMainUI_RenderHostRequests.cpp).
    void slotZARIM_MSG_SHOW_RENDER_DIALOG(RETVAL_PTR result, STDSTR_PTR renderedFile);
    void slotZARIM_MSG_FORCE_RENDER(RETVAL_PTR result);
    void slotZARIM_MSG_LOAD_SCENE_FILE(RETVAL_PTR result, const STDSTR_PTR sceneFile,
                                       const bool tempFile);
    // The host whose request is being answered has gone: a render it started is cancelled
    // (its job stops, nothing is written under the final name), the dialogs and boxes it
    // opened close as cancelled, and the request ends.
    void slotZARIM_RequesterGone();
    void slotUpdateProductionRenderProgressBar(float delta);
    void slotUpdateProductionRenderProgressBarText(QString text);
    // Emits the steps the bands added since the last poll as one progress step.
    void slotPollProductionRenderProgress();

signals:
    void itemUpdateProductionRenderProgressBar(float delta);
    void itemUpdateProductionRenderProgressBarText(QString text);
    void itemProductionRenderComplete();
    void signalZARIM_NOTIF_ENVMAP_UPDATE(const std::string& path);
    void signalZARIM_NOTIF_LIGHT_PRODUCTION_RENDER_UPDATE(const std::string& firstFile,
                                                          const std::string& secondFile,
                                                          const eZARIMLightImageDataFormat format,
                                                          const unsigned int lightId);

private:
    void InitialiseProductionRender();
    bool ConnectProductionRenderRequests(CZarimApiInterface& api);
    // Hands the job to the manager: the job, or null when the manager refused (and freed) it.
    static CRenderJob* QueueRenderJob(CRenderManager& manager, CRenderJob* job);
    // The job's raw temporary folder under the proxy image folder, created when missing.
    bool SetupRawTempFolder(CRenderJob& job);
    // The production jobs, built with their own copy of the settings but not yet queued; null
    // when the job cannot be set up.
    CRenderJob* MakeProductionRenderJob(IRenderRequester& requester, eJobType type,
                                        const CProductionRenderParameters& parameters);
    CRenderJob* MakeProductionAreaLightRenderJob(IRenderRequester& requester,
                                                 CLightNodeBase* node,
                                                 const CProductionRenderParameters& parameters);
    // Queues the controller's own production job and waits for that job's report; whether it
    // rendered. False for a null job.
    bool AwaitProductionJob(CRenderManager& manager, CRenderJob* job);
    // Runs a nested event loop until the awaited production job has reported, unless it has
    // already; the production-success flag.
    bool WaitForProductionOutcome();
    // A host-started render under the force-render counter: ZARIM_OK when it rendered,
    // ZARIM_FAILED when it failed or was cancelled.
    eDllReturn RunHostRender(bool repeat, std::string& renderedFile);
    // The running render was cancelled by a host (the one that asked for it has gone, or a
    // host's exit came): nothing more is queued for it, and its failure is shown to no one.
    bool HostRenderCancelled() const;
    // The running production render ends with no result: its job stops at its bands' next rows
    // and writes nothing under the final name, the flow stops waiting and queues nothing more.
    void CancelProductionRender();
    // Closes, as cancelled and innermost first, the modal windows opened since the host render
    // began; one that will not close (the progress dialog) stops it.
    void CloseHostRenderDialogs();
    bool SettleProductionRenderWidth(bool repeat, unsigned& width);
    // "sizeID" of the export sizes, or "customwidth" for 5; false when it indexes no size.
    bool StoredProductionRenderWidth(unsigned& width);
    bool RunProductionRenderDialog(unsigned& width);
    bool SettleProductionRenderOutput(std::string& output);
    bool FillProductionRenderParameters(CProductionRenderParameters& parameters, unsigned width,
                                        std::string output);
    void OpenProductionProgressDialog();
    void CloseProductionProgressDialog();
    void WriteProductionExtras(const std::string& output);
    void ShowProductionRenderFailure(const std::string& output);

    QProgressDialog* m_pProgressDialog = nullptr;
    float m_fProductionProgress = 0.0f;
    bool m_bProductionRenderSuccess = false;
    // Why the last failed production job could not write its files; empty when unknown.
    std::string m_strProductionFailure;
    // The unique id of the production job the flow waits for, 0 while it waits for none. Only
    // that job's report ends the wait: a cancelled job reports to no one.
    unsigned m_nAwaitedProductionJob = 0;
    bool m_bProductionRenderRunning = false;
    // A host request's render runs, and the modal window that was active when it began.
    bool m_bHostRenderRunning = false;
    QPointer<QWidget> m_pHostRenderOuterModal;
    // The progress steps the bands added since the GUI thread last took them, and the timer
    // that takes them while the progress dialog is open.
    std::mutex m_ProgressMutex;
    float m_fPendingProgress = 0.0f;
    QTimer* m_pProgressPoll = nullptr;
    bool m_bProductionCancelled = false;
    // Set by the host link's polling thread when the host of the running host render has
    // gone; every job of that render reads it. Null while no host render runs.
    std::shared_ptr<std::atomic<bool>> m_pHostRenderCancel;
    std::mutex m_HostRenderCancelMutex;

    // Light-node commands, undo, light paint and the current node.
public:
    friend class CNodeModifierLock;

    // The views the node commands keep in line; each may be null until its panel exists.
    void SetNodeViews(const CNodeViews& views) { m_NodeViews = views; }
    // The controller's own node GUI handler; null until the GUI has started.
    CNodeGuiHandlerBase* GetNodeGuiHandler() const;
    // The dialogs of the node commands; null restores the standard dialogs.
    void SetNodeDialogs(INodeDialogs* dialogs);
    // The render controller the light cam reads and moves and the renderer bridge light paint
    // traces through; creates the light-paint controller.
    void AttachRenderView(IGlowvex& renderer, IGlowvexHost& host, IGlowvexInternalComms& bridge);
    int GetNodeModifierCount() const { return m_nNodeModifierCount; }
    CLightCore& GetLightCore() { return m_core; }
    CLightNodeBase* GetCurrentNode() const { return m_pCurrentNode; }

    // Creation (CMainUI_NodeCreation.cpp).
    bool LoadLightNodeFromFile(const char* path, CLightNodeBase** node);
    bool LoadLightNodeFromRawData(const std::string& text, const std::string& folder,
                                  CLightNodeBase** node, const CNodeCreationParams& params,
                                  unsigned int* version);
    void CreateNodeFromPreset(const std::string& id) override;
    void CreateNodeFromPreset(const std::string& id, float first, float second) override;
    void CreateNodeFromPreset(const std::string& id, const CNodeCreationParams& params);
    void CreateNodeFromPreset(const QString& id, const CNodeCreationParams& params);
    // Shows a node the project has just taken: its row, made current.
    void AddNode(CLightNodeBase* node);

    // Node commands (CMainUI_LightNodes.cpp).
    void CloneNode();
    void DeleteNode(CLightNodeBase* row);
    void DeleteNode(const char* name);
    void RenameLightNode(CLightNodeBase* node);
    bool MoveCurrentListItemUp();
    bool MoveCurrentListItemDown();
    // One place up or down the light list, as one undo step.
    bool MoveCurrentListItem(bool up);
    void MoveCurrentlySelectedItem(IDynamicListHandler::eDirection direction) override;
    void SetLockState(bool locked, unsigned int row);
    void ToggleLock(unsigned int row);
    void SetPickableState(bool pickable, unsigned int row);
    void ToggleLightPickable(unsigned int row);
    void SetLockStateAll(bool locked);
    void SetLightPickableStateAll(bool pickable);
    void CanvasLightNodeSelected(int id) override;

    // Nudges, geometry steps and conversion (CMainUI_NodeGeometry.cpp).
    enum eKeyboardNodeNudges
    {
        eKNN_Left = 0,
        eKNN_Right = 1,
        eKNN_Up = 2,
        eKNN_Down = 3
    };
    void NudgeItem(eKeyboardNodeNudges direction);
    void ConvertLightToUberLight(CLightNodeBase* node);
    void ScaleAspectLockedStep(int steps) override;
    void ScaleWidthStep(int steps) override;
    void ScaleHeightStep(int steps) override;
    void RotateStep(eRotations axis, int steps) override;
    void RotateDelta(eRotations axis, float delta) override;
    void ResetRotations() override;
    void LuminosityStep(int steps) override;
    void SmartDollyStep(int steps) override;
    void ChangesComplete() override;

    // Read access of the panels to the node list.
    int GetNodeCount() override;
    bool GetNodeId(int index, int& id) override;
    bool GetNodeName(int id, std::string& name) override;
    bool GetNodeColour(int index, unsigned long& colour);
    CLightNodeBase* GetNode(int id) override;

    // Undo (CMainUI_Undo.cpp).
    void InitialiseNewStateToUndo(eUndoType type, const CLightNodeBase* node);
    bool FinaliseNewStateToUndo(eUndoType type, const CLightNodeBase* node);
    void InitialiseNewStateToUndoCurrentNode(eUndoType type) override;
    bool FinaliseNewStateToUndoCurrentNode(eUndoType type) override;
    bool RunWholeEdit(const std::function<void()>& edit) override;
    void StartRefreshTimer(unsigned int ms);
    void StopRefreshWait();
    // Closes the open streamed step and tells the canvas and the host of the node's change.
    void CloseStreamedStep();
    // Undo (back) or redo, refused while a node modification is in progress.
    void StepThroughHistory(bool back);
    void FlushUndoBuffer() override;
    void ResetUndoHistory();
    bool DraggingMouse() const override;
    void SetDraggingNodeOnCanvas(bool dragging) override { m_bDraggingNode = dragging; }
    void SliderPropertyChanged(ePropChangeOriginator originator, bool flag) override;
    void SliderInitialiseUndo(eUndoType type) override;
    void StartRefresh() override;
    void StopRefresh() override;
    void UpdateSiblingControl(unsigned int id, int value) override;
    void FocusLost() override;
    void CanvasPropertyChanged(ePropChangeOriginator originator, bool flag) override;
    void CanvasInitialiseUndo(eUndoType type) override;
    void CanvasFinaliseUndo(eUndoType type) override;
    void CanvasUpdateComplete() override {}

    // IGuiHistory
    void RolledBackNodeChange(int id, bool areaLightCreated, bool areaLightChanged) override;
    void RolledBackNodeAdd(CLightNodeBase* node, CLightNodeBase* newCurrent) override;
    void RolledBackNodeDelete(CLightNodeBase* node) override;
    void RolledBackNodeSwap(int first, int second) override;
    void RollBackError(const char* text) override;
    void RolledForwardNodeChange(int id, bool areaLightCreated, bool areaLightChanged) override;
    void RolledForwardNodeAdd(CLightNodeBase* node) override;
    void RolledForwardNodeDelete(CLightNodeBase* node) override;
    void RolledForwardNodeSwap(int first, int second) override;
    void RollForwardError(const char* text) override;
    void RefreshHistoryChangeComplete() override;

    // Light paint and node positioning (CMainUI_LightPaint.cpp).
    bool SelectNodeUsingLightPaint(float longitude, float latitude);
    bool PositionCurrentNodeUsingLightCam();
    void LightPaintOperation(const CLightPaintMouseEvent& event);
    const std::vector<CLightPaintMouseEvent>& GetLightPaintEventArray() const;
    bool SelectCanvasLightUsingLightPaint(float longitude, float latitude);
    // The light the canvas draws on top at the point made current, with no dialog: a host's
    // request never waits for a person. False when no light is there.
    bool SelectTopCanvasLight(float longitude, float latitude);
    // The lights that can be picked at the point, topmost first.
    std::vector<CLightNodeBase*> CanvasLightsAt(float longitude, float latitude);
    void PositionLightUsingLightPaint(CLightNodeBase& node, float longitude, float latitude,
                                      eLightPaintMode mode, bool oneUndoStep,
                                      const Imath::V3f& paintPos, const Imath::V3f& cameraPos);
    void PositionLightUsingLightPaint(CLightNodeBase& node, float longitude, float latitude,
                                      bool oneUndoStep);
    void PositionNodeViaLightCam(CLightNodeBase& node);
    void UpdateLightCam(CLightNodeBase* node) override;

    // The current node and the views (CMainUI_CurrentNode.cpp).
    void UpdateNodePreview(CLightNodeBase* node, bool repaintOnly) override;
    void UpdateLightListNodeThumbnail(CLightNodeBase* node) override;
    void UpdateCurrentlySelectedNode(CLightNodeBase* node) override;
    void ForcePreviewRefresh(CLightNodeBase* node) override;
    void EnableNodePreview(bool show);
    void UpdateLightList() override;
    void UpdateCanvas(bool updateProperties, bool updatePreviews) override;
    void RefreshCanvas() override;
    void UpdateLightPanelControlState();
    void BrightnessChanged() { UpdateLightList(); }
    void StartHighlightNode(void* node) override;
    void StopHighlightNode(void* node) override;
    void HighlightSingleNode(void* node) override;
    void StopAllHighlighting() override;
    void SetCachedColour(unsigned int slot, const Imath::V3f& colour) override;
    const Imath::V3f* GetCachedColour(unsigned int slot) override;
    CHdrImageSource* GetDidoData() override;
    int GetDidoWidth() override;
    int GetDidoHeight() override;
    const char* GetDidoFilename() override;
    int GetDidoDataUniqueId() override;
    float GetDisplayValueScalar() override;
    IGlobalData& GetGlobalData() { return *this; }


public slots:
    void slotMenuCreateNewSuperLight();
    void slotMenuCreateNewRoundLight();
    void slotMenuCreateNewRectLight();
    void slotMenuCreateNewHexLight();
    void slotMenuCreateNewPatchGradientLight();
    void slotMenuCreateNew3DPictureLight();
    void slotMenuCreateNewDarkLight();
    void slotMenuCreateNewSunShadeLight();
    void slotMenuCreateNew3DGradientLight();
    void slotMenuCreateNewPatchImageLight();
    void slotMenuCreateNewSkyLight();
    void slotMenuCreateNewUberLight();
    void slotMenuEditDuplicate();
    void slotMenuEditDelete();
    void slotMenuEditDeleteAll();
    void slotMenuEditDeleteOffLights();
    void slotMenuEditRename();
    void slotMenuEditArrangeTop();
    void slotMenuEditArrangeUp();
    void slotMenuEditArrangeDown();
    void slotMenuEditArrangeBottom();
    void slotNodelist_shift_node_up();
    void slotNodelist_shift_node_down();
    void slotMenuEditLightOn();
    void slotMenuEditLightOff();
    void slotMenuEditLightOnAll();
    void slotMenuEditLightOffAll();
    void slotMenuEditSolo();
    void slotMenuEditUnsolo();
    void slotMenuEditSoloAll();
    void slotMenuEditUnsoloAll();
    void slotMenuEditSetLightPickable();
    void slotMenuEditSetLightNotPickable();
    void slotMenuEditSetAllLightsPickable();
    void slotMenuEditSetAllLightsUnPickable();
    void slotMenuEditLock();
    void slotMenuEditUnlock();
    void slotMenuEditLockAll();
    void slotMenuEditUnlockAll();
    void slotMenuEditDeselect();
    void slotMenuEditConvertToUberLight();
    void slotCanvas_move_node_left();
    void slotCanvas_move_node_right();
    void slotCanvas_move_node_up();
    void slotCanvas_move_node_down();
    void slotNodelist_select_next();
    void slotNodelist_select_previous();
    void slotListBoxEventRaised(int event, int parameter);
    void slotMenuEditUndo();
    void slotMenuEditRedo();
    void slotRefreshTimer();
    void slotRenderView_set_lightpaint_mode_reflection();
    void slotRenderView_set_lightpaint_mode_illumination();
    void slotRenderView_set_lightpaint_mode_rim();
    void slotNodePropertyChanged();

private:
    // The node of the light list's current row, or the current node while there is no list;
    // null (logged with the command's name) when that node is no longer in the project.
    CLightNodeBase* CurrentRowNode(const char* command);
    bool IsNodeInProject(const CLightNodeBase* node);
    // Whether the canvas's render managers run or hold a job.
    bool CanvasRendersPending() const;
    // The node preview and thumbnail re-renders asked for while the canvas rendered, once its
    // render managers are empty: an edit's slices and host update never share the cores with
    // them.
    void RefreshHeldPreviews();
    // Frees the nodes of earlier projects that no queued or running render job can reach.
    void FreeUnreachableNodes();
    // The node when it is still in the project; otherwise null, logged with the command's name.
    CLightNodeBase* LiveNode(CLightNodeBase* node, const char* command);
    // Makes the node's row current and the node the current node.
    void SelectNodeRow(CLightNodeBase* node);
    // After a project load: the light of the list's top row (the project's last) is made
    // current, so Light Preview and Light Properties show it without a click.
    void SelectLightAfterLoad();
    // Adds the row of a node in the project where the node stands in the project's list.
    void AddListRow(CLightNodeBase& node, bool makeCurrent = true);
    void RemoveListRow(const CLightNodeBase& node);
    void CanvasUpdateOverlay(bool first, bool second, bool third);
    void CanvasUpdateControls();
    // false holds the canvas's renders (requests are dropped), true lets one hold go.
    void CanvasEnableUpdates(bool enable);
    // A canvas hold for as long as it lives, let go on every way out.
    class CCanvasHold
    {
    public:
        explicit CCanvasHold(CMainUI& controller)
            : m_rController(controller)
        {
            m_rController.CanvasEnableUpdates(false);
        }
        ~CCanvasHold() { m_rController.CanvasEnableUpdates(true); }
        CCanvasHold(const CCanvasHold&) = delete;
        CCanvasHold& operator=(const CCanvasHold&) = delete;

    private:
        CMainUI& m_rController;
    };
    // Held while the open project gives way to another (a load, New, Show, a command's return
    // to the project before it): a canvas hold, and the host is sent no map until the new
    // project is whole. Let go last, it has the canvas render every light of a project that
    // changed under it.
    class CProjectChangeHold
    {
    public:
        explicit CProjectChangeHold(CMainUI& controller);
        ~CProjectChangeHold();
        CProjectChangeHold(const CProjectChangeHold&) = delete;
        CProjectChangeHold& operator=(const CProjectChangeHold&) = delete;

    private:
        CMainUI& m_rController;
        const int m_nUnwinding;
    };
    // The canvas after a project load or reset, and the canvas menu's check marks from the
    // project (CMainUI_Canvas.cpp).
    void RefreshCanvasAfterLoad();
    void ResetCanvasView(bool overlayFlag);
    void SyncCanvasMenuChecks();
    // Frees the canvas page made by InitialiseDockingCanvas once its dock is gone.
    void ForgetCanvasView();
    void RepaintMainWindow();
    INodeDialogs& NodeDialogs();
    // With a numeric box holding the keyboard focus, steps its value by sign single steps and
    // answers true.
    bool StepFocusedEditBox(double sign);
    void UpdateNodeProperties();
    void CreateNodeFromPresetResource(const char* resource);
    void DeleteOffLights();
    // Shows why and answers false for a name of 32 characters or more, or one that a project
    // cannot store.
    bool CheckNodeName(const std::string& name);
    void SetCurrentNodeFlag(unsigned kind, bool value);
    void SetAllNodesFlag(unsigned kind, bool value);
    // Opens a node-change step on the current node, applies the step and leaves the step open
    // for the refresh timer (unless flush).
    template <class TApply> void GeometryStep(bool startTimer, bool flush, TApply apply);
    // Closes the open node-change step with the node it was opened for.
    bool ClosePendingUndoStep();

    CNodeViews m_NodeViews;
    std::unique_ptr<CSuperLightNodeGuiHandler> m_pSuperLightNodeGuiHandler;
    // The canvas page this controller made (the node views may be given another).
    CCanvasView* m_pCanvasPage = nullptr;
    INodeDialogs* m_pNodeDialogs = nullptr;
    std::unique_ptr<INodeDialogs> m_pStandardNodeDialogs;
    IGlowvex* m_pLightCamRenderer = nullptr;
    IGlowvexHost* m_pLightCamHost = nullptr;
    std::unique_ptr<CLightPaintController> m_pLightPaintController;
    CLightNodeBase* m_pCurrentNode = nullptr;
    // The node the open node-change step was opened for.
    const CLightNodeBase* m_pUndoStepNode = nullptr;
    int m_nNodeModifierCount = 0;
    int m_nCanvasHolds = 0;
    std::recursive_mutex m_mutexUndo;
    QTimer* m_pRefreshTimer = nullptr;
    bool m_bSliderRefresh = false;
    bool m_bPendingUndo = false;
    bool m_bDraggingNode = false;
    // Canvas renders of the current node on both maps asked so far, and their count at the
    // last slider change that asked for none: a release's close of its step renders only when
    // no render followed that change.
    unsigned m_nNodeRenders = 0;
    unsigned m_nNodeRendersAtSliderChange = 0;
    bool m_bCloseWithoutRender = false;
    bool m_bSelectStepGuard = false;
    // Re-renders held back until the canvas's renders are done: the newest node preview (its
    // node may be null) and the light list thumbnails, in the order asked.
    bool m_bPreviewHeld = false;
    CLightNodeBase* m_pHeldPreviewNode = nullptr;
    std::vector<CLightNodeBase*> m_vecHeldThumbnails;


    // Host requests, host settings, live updates and area lights.
public:
    // The canvas dock's page, which owns the canvas's three maps; null until it exists.
    CCanvasView* GetCanvasView() const { return m_NodeViews.m_pCanvas; }
    CLightPaintController* GetLightPaintController() const
    {
        return m_pLightPaintController.get();
    }
    // The folder of the temporary live-update files; empty without a proxy image directory.
    std::string GetRawFileFolder() const;
    const std::string& GetParkedProjectFile() const { return m_strParkedProjectFile; }

    // Host settings and host renderer presets (CMainUI_HostSettings.cpp).
    bool ParseSettings(const std::string& text);
    void LiveSettingChanged(const std::string& key, const std::string& value) override;
    void LoadHostRendererPresetData();
    bool LoadHostRendererPresetDataFromStream(const char* text);

    // Live updates (CMainUI_LiveUpdates.cpp).
    eDllReturn UpdateLiveData(const CLiveRenderData& rendererData,
                              const CLiveRenderData& hostData) override;
    void LiveUpdateComplete() override;
    void WholeMapUpdateComplete() override;
    void SyncCanvasData();
    // Raw pixels to the host in live mode, else a file when the environment forces files.
    void SendLiveDataToHost(const CLiveRenderData& hostData);
    // The data's pixels to the host (raw, or a new file of the type), lent for the signal's call.
    void EmitLiveUpdate(const CLiveRenderData& data, bool raw, eExportFileTypes type,
                        std::shared_ptr<const CRawFrame> frame);
    void SaveRawCanvasDataToFile(const CLiveRenderData& data, eExportFileTypes type);
    void PurgeRawTempFiles();

    // Area lights (CMainUI_AreaLights.cpp).
    void NotifyAreaLightLiveUpdate(CLiveRenderSettingsAreaLight& card);
    void LiveCardUpdateComplete(CLiveRenderSettingsAreaLight& card) override;
    void NotifyLightTransformed(CLNSuperLight& light, bool duringGesture);
    void NotifyLightPropertiesChanged(CLightNodeBase& node);
    void UpdateAreaLightIlluminationParams();
    void NotifyPossibleLightVisibility();
    void CreateAllAreaLights();
    void CheckAreaLightSupport() override;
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
    // pixels: lent for the call only, never handed over; frame: the pixels as a frame ready to
    // send without a copy, shared with the messages that send it, or null.
    eDllReturn signalZARIM_NOTIF_LIVEUPDATE(const CCacheColour* pixels, unsigned int width,
                                            unsigned int height, bool sendAsRawData,
                                            eExportFileTypes fileType, eRawFormat format,
                                            const std::string& path,
                                            std::shared_ptr<const CRawFrame> frame);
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
    bool ConnectHostNotifications(CZarimApiInterface& api);
    // One error box at a time for the host link; later errors are logged while it is open.
    void ShowHostLinkError(const std::string& message);
    // u and v from the host in canvas angles, through the host transform for the one host that
    // sends host-space positions.
    void HostUVToThetaPhi(float u, float v, float& theta, float& phi);
    // The proxy image resolution to the canvas, as a proxy format of 2 asks.
    void ApplyTextureProxyFormat();
    // Writes the text and its terminating zero to a new private file; false when any of it
    // could not be written.
    bool ParkHostProject(const std::string& text);
    void LoadParkedProject();
    // The parked project's text as it will be once loaded; false when it cannot be read.
    bool SaveParkedProject(std::string& text);
    bool IsLightPaintGestureUnderWay() const;
    // The renderer's transform of an area light: the world matrix in host space.
    void GetAreaLightHostMatrix(CLNSuperLight& light, Imath::M44f& hostMatrix, Imath::V3f& position,
                                Imath::V2f& size, Imath::M44f& rotationWorld);
    void ApplyAreaLightProperties(CLightNodeBase& node);

    // Every temporary live-update file named so far; the outbound thread names files too.
    std::set<std::string> m_setRawFiles;
    std::mutex m_rawFilesMutex;
    // The private folder of the parked host project, made on first use.
    std::unique_ptr<QTemporaryDir> m_pParkingFolder;
    // The busy cursor while the GUI thread waits for a picture.
    CPictureWaitCursor m_PictureWait;
    // A project is being read: its pictures are waited for whatever becomes of the request that
    // asked for it, so that no project is left with some of its pictures.
    bool m_bReadingProject = false;

};

// The first controller created, and the core's project settings.
extern CMainUI* gpMainApplication;
extern RUZOrAvaruziVazoridu* g_pProjectSettings;

/*
 * Lets a test run one panel, dialog or tool against a single object that plays the whole set of
 * controller interfaces. Code under test receives that object through whichever interface it
 * needs, so calls made through different interfaces land in one log, in the order they happen. A
 * test first sets the public answer fields, then drives the code, then reads the log with Count or
 * CallsOf and checks the undo counters. The short inline getters read those fields directly and
 * add no log entry. Canvas, current-node and slider edits share one undo depth, so a step left
 * open by one of them shows up whichever interface opened it.
 */
#pragma once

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
#include "kit/IDynamicListHandler.h"
#include "kit/IGlobalData.h"
#include "kit/INodeHighlight.h"
#include "kit/ISliderSetHandler.h"
#include "kit/IZarimSettings.h"
#include "render/IProjectAssets.h"
#include "scene/lightnode/ILightNotifier.h"
#include "scene/lightnode/IRenderManager.h"
#include "scene/project/CHdrImageSource.h"
#include "scene/shading/IGlobalDataController.h"

#include <Imath/ImathVec.h>

#include <QPointer>

#include <map>
#include <memory>
#include <string>
#include <vector>

// Only pointers to these two classes appear here, so forward declarations are enough. A source
// that calls into either one must include its Qt header itself.
class QDockWidget;
class QMainWindow;

// One fake of every controller interface, for testing a panel, view, colour tool or dialog alone.
// Every call is written to the log as its name followed by its plain arguments in parentheses
// (bools and numbers; a node as its id or "null"; an object pointer as "obj" or "null"), e.g.
// "UpdateCanvas(0,1)", "UpdateLightCam(3)", "ShowColourPicker(obj,null)". The undo operations keep
// a depth (opened minus closed) and a count of closed steps; queries give settable answers.
// Picker operations keep the shown state and the last opener and source.
class CFakeController : public ICanvasHandler,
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
                        public IGlobalData,
                        public IGlobalDataController,
                        public IZarimSettings,
                        public ISliderSetHandler,
                        public INodeHighlight,
                        public IDynamicListHandler,
                        public IRenderManager,
                        public IProjectAssets,
                        public ILightNotifier
{
public:
    CFakeController();
    // Docks made without a host window belong to the fake, so a test must not keep a plain pointer
    // to one beyond this point. Qt widgets also need the fake to be gone before the QApplication
    // is.
    ~CFakeController() override;
    // Code under test keeps calling the object it was given. A copy would have its own log,
    // counters and settings, and checks made on the copy would miss those calls.
    CFakeController(const CFakeController&) = delete;
    CFakeController& operator=(const CFakeController&) = delete;

    // --- The log ---
    std::vector<std::string> m_vecCalls;
    // Empties the log alone. The undo counters, picker flags and last opener keep their values, so
    // a fresh start between set-up and the action under test needs ResetUndo as well.
    void ClearLog() { m_vecCalls.clear(); }
    // How many logged calls start with the text (a name, or a name with its arguments).
    int Count(const std::string& prefix) const;
    // The log entries whose names are in the list, in order (drops everything else).
    std::vector<std::string> CallsOf(const std::vector<std::string>& names) const;

    // --- Undo: InitialiseNewStateToUndoCurrentNode and CanvasInitialiseUndo open a step,
    // the two finalisers close one. ---
    int m_nUndoDepth = 0;
    // Tells a finished edit from no edit at all: both leave the depth at 0, but one opened and
    // closed step makes this 1.
    int m_nUndoStepsClosed = 0;
    // The deepest the depth has been since construction or the last ResetUndo.
    int m_nMaxUndoDepth = 0;
    // Starts the undo measurement again, including the peak. The peak shows what the final depth
    // hides: two steps opened one after the other peak at 1, two nested ones at 2, and both end at
    // depth 0.
    void ResetUndo();

    // --- Settable state and answers ---
    CLightNodeBase* m_pCurrentNode = nullptr;
    // Plain pointers that the node lookups go through, so a node must be taken out of this list
    // before it is deleted.
    std::vector<CLightNodeBase*> m_vecNodes;
    // The four shown flags can also be set directly, which puts a picker in the shown state
    // without a Show entry in the log.
    bool m_bColourPickerShown = false;
    bool m_bLuminosityPickerShown = false;
    bool m_bColourGradientPickerShown = false;
    bool m_bCustomFalloffPickerShown = false;
    // One opener and one source serve the four pickers together, so showing a second picker
    // replaces what the first one left. These are plain pointers: compare them with the expected
    // object, but don't follow them once that object may be gone.
    const QObject* m_pLastOpener = nullptr;
    ICurrentNodeColourChange* m_pLastSource = nullptr;
    unsigned long m_ulLastUsedGradientPegColour = 0;
    // Slots run from 0 to kSlotCount - 1. Imath's default V3f constructor sets no values, so this
    // array, unlike the numbers around it, gets no starting value from its declaration.
    Imath::V3f m_aCachedColours[IColourCache::kSlotCount];
    float m_fDisplayValueScalar = 1.0f;
    // Held by value, so GetDidoData never returns null, whatever the image holds. Width and height
    // are read from this image, but the file name and unique id are separate fields; a test that
    // swaps the image must change those itself.
    CHdrImageSource m_Dido;
    std::string m_strDidoFilename;
    int m_nDidoUniqueId = 0;
    bool m_bDraggingMouse = false;
    int m_nRenderThreadCount = 2;
    unsigned m_uProjectVersion = 0;
    std::string m_strApplicationName = "Lumerin 5.4";
    // The trailing slash lets a file name be appended directly: adding "a.txt" gives
    // "/opt/lumerin/a.txt".
    std::string m_strApplicationDirectory = "/opt/lumerin/";
    // The typed setting overloads share this one map, so a key has a single value whichever type
    // wrote it. A test can fill it beforehand without leaving log entries.
    std::map<std::string, std::string> m_mapSettings;
    std::string m_strPresetsDirectory;
    std::string m_strBackplate;
    std::string m_str3DModel;
    // When set, CreateDockableWindow docks into this window; otherwise it makes a free dock
    // that the fake owns.
    QMainWindow* m_pDockHost = nullptr;
    // A QPointer turns null when its dock is destroyed, so docks deleted by their host window
    // leave null entries rather than dangling ones. Check an entry before using it, and don't take
    // the size as the number of living docks.
    std::vector<QPointer<QDockWidget>> m_vecDocks;

    // ICanvasHandler
    void CanvasPropertyChanged(ePropChangeOriginator originator, bool flag) override;
    // Counts on the same depth as InitialiseNewStateToUndoCurrentNode, so a canvas step opened
    // inside a node step brings the depth to 2.
    void CanvasInitialiseUndo(eUndoType type) override;
    void CanvasFinaliseUndo(eUndoType type) override;
    void CanvasUpdateComplete() override;
    void LiveCardUpdateComplete(CLiveRenderSettingsAreaLight& card) override;
    void LiveUpdateComplete() override;
    void CanvasLightNodeSelected(int nodeId) override;
    // The log keeps the parameter order, with bools as 0 or 1: "UpdateCanvas(0,1)" means previews
    // were refreshed but properties were not.
    void UpdateCanvas(bool refreshProperties, bool refreshPreviews) override;
    void RefreshCanvas() override;

    // IColourPicker
    void ShowColourPicker(const QObject* opener, ICurrentNodeColourChange* source) override;
    void UpdateColourPicker(const QObject* opener, ICurrentNodeColourChange* source) override;
    void HideColourPicker() override;
    bool IsColourPickerShown() const override { return m_bColourPickerShown; }

    // ILuminosityPicker
    void ShowLuminosityPicker(const QObject* opener, ICurrentNodeColourChange* source) override;
    void UpdateLuminosityPicker(const QObject* opener, ICurrentNodeColourChange* source) override;
    void HideLuminosityPicker() override;
    bool IsLuminosityPickerShown() const override { return m_bLuminosityPickerShown; }

    // IColourGradientPicker
    void ShowColourGradientPicker(const QObject* opener) override;
    void UpdateColourGradientPicker(const QObject* opener) override;
    void HideColourGradientPicker() override;
    bool IsColourGradientPickerShown() const override { return m_bColourGradientPickerShown; }
    unsigned long GetLastUsedGradientPegColour() const override
    {
        return m_ulLastUsedGradientPegColour;
    }

    // ICustomFalloffPicker
    void ShowCustomFalloffPicker(const QObject* opener) override;
    void UpdateCustomFalloffPicker(const QObject* opener) override;
    void HideCustomFalloffPicker() override;
    bool IsCustomFalloffPickerShown() const override { return m_bCustomFalloffPickerShown; }

    // IColourCache
    const Imath::V3f* GetCachedColour(unsigned slot) override;
    void SetCachedColour(unsigned slot, const Imath::V3f& hsv) override;

    // IDisplayValueScaler
    float GetDisplayValueScalar() override { return m_fDisplayValueScalar; }

    // IDidoInfo
    CHdrImageSource* GetDidoData() override { return &m_Dido; }
    int GetDidoWidth() override { return m_Dido.GetWidth(); }
    int GetDidoHeight() override { return m_Dido.GetHeight(); }
    // The pointer stays good only until m_strDidoFilename changes, so a caller that needs the name
    // longer must copy it. With no name set it points to an empty text, not to null.
    const char* GetDidoFilename() override { return m_strDidoFilename.c_str(); }
    int GetDidoDataUniqueId() override { return m_nDidoUniqueId; }

    // IMainInterface
    QDockWidget* CreateDockableWindow(const char* title, CZarimDockingWidget* content,
                                      Qt::DockWidgetArea area, QDockWidget* tabifyWith) override;
    // The entry holds the node's id as text, so the node must be alive during the call but may be
    // deleted before the log is read. A null node gives "UpdateLightCam(null)".
    void UpdateLightCam(CLightNodeBase* node) override;
    void UpdateNodePreview(CLightNodeBase* node, bool repaintOnly) override;
    // This name begins with UpdateLightList, so Count("UpdateLightList") takes in these entries
    // too. Count("UpdateLightList(") keeps to the calls for the list itself.
    void UpdateLightListNodeThumbnail(CLightNodeBase* node) override;
    void UpdateCurrentlySelectedNode(CLightNodeBase* node) override;
    void ForcePreviewRefresh(CLightNodeBase* node) override;
    void UpdateLightList() override;

    // IMainWindow
    void UpdateTitleText() override;

    // INodeGeometryChange
    void ScaleAspectLockedStep(int steps) override;
    void ScaleWidthStep(int steps) override;
    void ScaleHeightStep(int steps) override;
    void RotateStep(eRotations axis, int steps) override;
    // Takes an angle, where RotateStep takes a number of steps: a quarter turn is about 1.5708
    // here.
    void RotateDelta(eRotations axis, float radians) override;
    void ResetRotations() override;
    void LuminosityStep(int steps) override;
    void SmartDollyStep(int steps) override;
    // To check that this arrives after the last change, ask CallsOf for both names, such as
    // "RotateStep" and "ChangesComplete". Count gives totals and can't show the order.
    void ChangesComplete() override;

    // IPresetHandler
    void CreateNodeFromPreset(const std::string& presetKey) override;
    void CreateNodeFromPreset(const std::string& presetKey, float latitude,
                              float longitude) override;

    // IProjectNodeAccessor: answers from m_vecNodes.
    int GetNodeCount() override;
    // Index and id are different things: the index is a position in the list, the id belongs to
    // the node. With nodes of ids 7 and 9, index 1 gives id 9, and GetNode must then be asked for
    // 9.
    bool GetNodeId(int index, int& id) override;
    bool GetNodeName(int id, std::string& name) override;
    CLightNodeBase* GetNode(int id) override;

    // IUndoContainer
    void InitialiseNewStateToUndoCurrentNode(eUndoType type) override;
    // Must pair with one opening call. A missing one leaves m_nUndoDepth above 0 after the edit,
    // which is how a test notices it.
    bool FinaliseNewStateToUndoCurrentNode(eUndoType type) override;
    // Runs the edit once, before returning, and reports success. It opens no undo step and logs
    // nothing itself, so the counters show only what the edit does through the fake. An exception
    // from the edit passes to the caller, and an empty function throws std::bad_function_call.
    bool RunWholeEdit(const std::function<void()>& edit) override
    {
        edit();
        return true;
    }

    // IGlobalData
    int GetRenderThreadCount() const override { return m_nRenderThreadCount; }
    void GetApplicationDirectory(std::string& path) const override;
    bool DraggingMouse() const override { return m_bDraggingMouse; }
    void SetDraggingNodeOnCanvas(bool dragging) override;
    unsigned GetCurrentlyLoadedProjectVersion() override { return m_uProjectVersion; }
    eDllReturn UpdateLiveData(const CLiveRenderData& rendererData,
                              const CLiveRenderData& hostData) override;
    bool GetApplicationName(char* buffer, int length) override;
    bool GetApplicationName(std::string& name) override;
    bool CanEditBoxProcessGlobalKeyEvent(unsigned modifiers, unsigned key) override;
    void GlobalKeyEvent(unsigned modifiers, unsigned key) override;
    void SetCurrentProjectAsDirty() override;
    // The class is its own settings store, so settings reached through IGlobalData and through
    // IZarimSettings are the same map.
    IZarimSettings& GetSettingsInterface() override { return *this; }
    // The attribute answers: eST_NotSet and the value untouched.
    eSettingType QueryAttribute(eSettingName name, std::string& value) const override;
    eSettingType QueryAttribute(eSettingName name, unsigned& value) const override;
    eSettingType QueryAttribute(eSettingName name, float& value) const override;
    // Since nothing is written to the value, the caller must give it a sensible start: a variable
    // that holds 5 before the call still holds 5 after it.
    eSettingType GetDefaultAttribute(eSettingName name, std::string& value) const override;
    eSettingType GetDefaultAttribute(eSettingName name, unsigned& value) const override;
    eSettingType GetDefaultAttribute(eSettingName name, float& value) const override;

    // IGlobalDataController
    int QueryPresetsDirectory(std::string& path) const override;
    int QueryOIIOImageCacheSize(unsigned& megabytes) const override;
    int QueryOCIOConfig(std::string& path) const override;
    int QuerySmartDollyScale(float& scale) const override;
    int QueryOCIOViewSpace(std::string& view) const override;

    // IZarimSettings: a map of texts.
    bool GetSetting(const std::string& key, unsigned int& value) const override;
    // Through this class a plain int or double argument is ambiguous between the unsigned and
    // float overloads and won't compile. Write 5u or 5.0f to choose one.
    bool SetSetting(const std::string& key, unsigned int value) override;
    bool GetSetting(const std::string& key, float& value) const override;
    bool SetSetting(const std::string& key, float value) override;
    bool GetSetting(const std::string& key, std::string& value) const override;
    bool SetSetting(const std::string& key, const std::string& value) override;
    bool GetSetting(const std::string& key, char** data, int& size) const override;
    // The size travels with the pointer because raw data may contain zero bytes and need not end
    // in one.
    bool SetSetting(const std::string& key, const char* data, int size) override;
    void RemoveSetting(const std::string& key) override;
    bool RemoveAllSettings(bool keepUserSettings) override;

    // ISliderSetHandler: as the controller, SliderInitialiseUndo opens an undo step (one while
    // a slider step is open) and StopRefresh closes it.
    void SliderPropertyChanged(ePropChangeOriginator originator, bool flag) override;
    // A drag may call this many times. Three calls followed by one StopRefresh give a peak depth
    // of 1 and one closed step, not three.
    void SliderInitialiseUndo(eUndoType type) override;
    void StartRefresh() override;
    void StopRefresh() override;
    void UpdateSiblingControl(unsigned id, int value) override;
    void FocusLost() override;

    // INodeHighlight
    void StartHighlightNode(void* node) override;
    void StopHighlightNode(void* node) override;
    void HighlightSingleNode(void* node) override;
    void StopAllHighlighting() override;

    // IDynamicListHandler
    void MoveCurrentlySelectedItem(eDirection direction) override;

    // IRenderManager: every request is logged and answered null (no job); the last requester
    // is kept.
    IRenderRequester* m_pLastRequester = nullptr;
    // The requester is kept by address in one field for the different kinds of request, so a later
    // request replaces an earlier one. The pointer is good only while that requester lives.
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
    // Differs from the single-light request by its final "s", so
    // Count("RequestCanvasAreaLightRender") counts both. Add the opening parenthesis to count the
    // single one alone.
    bool RequestCanvasAreaLightRenders(IRenderRequester& requester, bool force) override;
    CRenderJob* RequestProductionRender(IRenderRequester& requester, eJobType type,
                                        CProductionRenderParameters& parameters) override;
    CRenderJob* RequestProductionAreaLightRender(IRenderRequester& requester,
                                                 CLightNodeBase* node,
                                                 CProductionRenderParameters& parameters) override;
    bool RequestProductionAreaLightRenders(IRenderRequester& requester,
                                           CProductionRenderParameters& parameters) override;
    CRenderJob* RequestLightNodeRender(IRenderRequester& requester, unsigned duplicateKind,
                                       eJobType type, unsigned width, unsigned height,
                                       CLightNodeBase& node, const std::string& colourSpace,
                                       const std::string& view, const std::string& display,
                                       float exposure, const int* channelMask, eChannels channel,
                                       bool displayImage) override;
    CRenderJob* RequestCanvasResize(IRenderRequester& requester, unsigned height, bool flag,
                                    CLiveRenderSettings& target) override;
    CRenderJob* RequestProxyResize(IRenderRequester& requester, unsigned height,
                                   CLiveRenderSettings& target, bool forRenderer) override;
    // Names the job by its node and not by a job pointer, so it can be called even though the
    // requests were answered with null.
    void AbortRenderJob(const CLightNodeBase& node) override;

    // IProjectAssets
    void UpdateGlowvexBackplate(const char* file) override;
    void Update3DModel(const char* file) override;
    void UpdateReferencedImages(int nodeId, unsigned assetIndex, const char* path) override;
    // Like the file name above, this points into a member string: it is empty rather than null
    // when nothing is set, and a change to m_strBackplate ends its use.
    const char* GetCurrentGlowvexBackplate() override { return m_strBackplate.c_str(); }
    const char* GetCurrent3DModel() override { return m_str3DModel.c_str(); }
    void GetDefaultModel(std::string& path) override;
    void GetReferencedImages(std::vector<CProjectAsset>& assets) override;

    // ILightNotifier
    void NotifyAreaLightCreated(CLightNodeBase& node, eZARIMLightType type, bool quiet) override;
    // The node's id goes into the log, so the notice must come while the node still exists, before
    // its memory is released.
    void NotifyAreaLightDeleted(CLightNodeBase& node) override;
    void CheckForAreaLightNotifyLightTransformed(CLightNodeBase& node) override;
    void CheckForAreaLightNotifyLightPropertyChanged(CLightNodeBase& node) override;
    void UpdateAreaLightVisibility() override;

private:
    // Entries are appended, never sorted or merged, so repeated calls stay separate and the order
    // of the log is the order of the calls.
    void Log(const std::string& entry) { m_vecCalls.push_back(entry); }
    // Remembers that the open step is the slider's own. The depth alone can't tell, because it
    // also counts steps opened by canvas and node edits.
    bool m_bSliderStepOpen = false;
    // Depth and peak have to move together here, or the peak could fall below the current depth.
    void OpenUndo();
    // Closing the only open step takes the depth from 1 to 0 and the closed count from 0 to 1.
    bool CloseUndo();
    // The flag comes by reference, so one helper can serve several pickers, each with its own flag
    // and log name. The gradient and falloff pickers have no source in their Show methods, which
    // leaves none to pass on from them.
    void ShowPicker(bool& shown, const char* name, const QObject* opener,
                    ICurrentNodeColourChange* source);

public:
    // ILightNotifier: the host-support check of a new area light.
    void CheckAreaLightSupport() override;
};

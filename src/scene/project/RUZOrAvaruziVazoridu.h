#pragma once

#include "core/CCacheColour.h"
#include "core/eUpVector.h"
#include "scene/project/CHdrImageSource.h"
#include "scene/project/CHostPresetData.h"
#include "scene/project/CProjectCamera.h"
#include "scene/project/CProjectSettingsState.h"
#include "scene/project/ILightNodeImporter.h"
#include "scene/lightnode/ILightNodeProjectSettings.h"
#include "scene/lightnode/LightNodeTypes.h"
#include "scene/project/eStartUpMode.h"
#include "scene/shading/eExportFileTypes.h"

#include <Imath/ImathMatrix.h>
#include <Imath/ImathVec.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CLightNodeBase;
class CLNSuperLight;
class CNodeCreationParams;
class CPreset;
struct CProjectWayBack;
class IGlobalDataController;
class IGuiLoadProject;
class ILightNotifier;

// The open project: the settings the project file carries besides the light nodes, the light
// nodes in list order under one recursive lock, the host presets, the backplate images and the
// names of the temporary live-update files. Exactly one exists for the program's life.
class RUZOrAvaruziVazoridu : public CProjectSettingsState,
                             public ILightNodeImporter,
                             public ILightNodeProjectSettings
{
public:
    enum eResetFlags : uint32_t
    {
        eRF_All = 0,
        // Keeps the render-view group: every "glowvex..." and "renderview..." setting, the
        // camera and the light-cam position.
        eRF_KeepRenderView = 1,
        // Resets the camera only.
        eRF_CameraOnly = 2,
    };

    enum eLoadProjectResult : int32_t
    {
        eLPR_Success = 0,
        eLPR_Failure = -1,
    };

    static const char* const sm_szMagic;
    static const uint32_t sm_eBuild;
    static const uint32_t sm_nCurrentVersion;
    static const uint32_t sm_nOldestVersion;
    static const float sm_fDefaultDAScaler;
    static const char* const sm_strRawFilePrepend;
    static const char* const sm_strRawFileCardPrepend;
    static const char* const sm_strBucketDirPrepend;

    static uint32_t sm_nUniqueLightCount;
    static int sm_nLastServedRawFileId;
    static std::map<uint32_t, uint32_t> sm_mapAreaLightTextureCRCs;
    static std::map<uint32_t, uint32_t> sm_mapAreaLightTransformCRCs;

    RUZOrAvaruziVazoridu(ILightNotifier& notifier, IGlobalDataController& globalDataController);
    ~RUZOrAvaruziVazoridu() override;
    RUZOrAvaruziVazoridu(const RUZOrAvaruziVazoridu&) = delete;
    RUZOrAvaruziVazoridu& operator=(const RUZOrAvaruziVazoridu&) = delete;

    void Reset(eResetFlags flags);
    // Mode 1 (started by a host) also resets the settings.
    void SetLiveMode(eStartUpMode mode);

    // The process-wide project, set by the application controller when it creates the core.
    static RUZOrAvaruziVazoridu* GetCurrentProject();
    static void SetCurrentProject(RUZOrAvaruziVazoridu* project);

    // The host's proxy choices: the proxy image format and the proxy format.
    eExportFileTypes GetProxyImageFormat() const { return m_eProxyImageFormat; }
    eProxyFormat GetProxyFormat() const { return m_eProxyFormat; }
    void SetProxyFormat(eProxyFormat format) { m_eProxyFormat = format; }

    float GetDefaultDAScaler() const override { return m_fDefaultDAScaler; }
    eLightPaintMode GetLightPaintMode() const override { return m_eGlowvexLightPaintMode; }

    // Node list; each operation holds the node-list lock. The list owns its nodes: one given to
    // it is freed when it cannot be listed (no memory), and one already listed stays as it is.
    void AddNode(std::unique_ptr<CLightNodeBase> node);
    // Inserts directly behind the entry with the id of after; appends when after is not in the
    // list.
    void AddNode(std::unique_ptr<CLightNodeBase> node, const CLightNodeBase& after);
    // Inserts at that place in the list; appends when position is negative or past the end.
    void InsertNode(std::unique_ptr<CLightNodeBase> node, int position);
    // Moves the node to the deleted list; when there is no room for it there, throws and leaves
    // it listed.
    void DeleteNode(CLightNodeBase& node);
    // Every node, or none when there is no room for them in the deleted list.
    void DeleteAllLightNodes();
    void PurgeDeletedNodesList();
    // Once no undo step can bring them back, the deleted nodes wait only for the render jobs
    // that may still point at them: those numbered below firstLaterJob. FreeRetiredNodes frees
    // every batch whose jobs have all ended, oldestJob being the lowest number still queued
    // or running (any number above every job when none is).
    void RetireDeletedNodes(unsigned firstLaterJob);
    void FreeRetiredNodes(unsigned oldestJob);
    size_t GetRetiredNodeCount() const;
    // A command's way back. MarkWayBack, before the command changes anything, copies the list
    // and the settings. While the mark stands, room is made for every node the command adds or
    // changes, a node about to change in place is copied first (KeepNodeBeforeChange; nothing
    // for a node the command made), and the deleted nodes stay (the retirement waits for
    // ForgetMark). ReturnToMark puts the list, the settings and the copies back, allocating
    // nothing; the nodes the command made or changed go to the deleted list. True when the
    // render view's model differs from the one the command left.
    void MarkWayBack();
    bool IsWayBackMarked() const { return m_pWayBack != nullptr; }
    void KeepNodeBeforeChange(const CLightNodeBase& node);
    bool ReturnToMark() noexcept;
    // Keeps what the command did; the retirement it asked for runs now (false when that found no
    // memory: the deleted nodes then wait for the next one).
    bool ForgetMark(unsigned firstLaterJob) noexcept;
    CLightNodeBase* GetNode(int id);
    // Exchanges the entries at two list positions; false, changing nothing, when either is not a
    // position of the list.
    bool SwapNodes(int a, int b);
    bool CanLightBeRendered(const CLightNodeBase* node) override;
    unsigned GetRenderableLightNodeCount();
    bool AreAnyLightsInSoloMode();
    void StopAllNodeHighlighting();
    std::recursive_mutex& GetNodeListMutex() const { return m_mutexNodeList; }
    // Read under the node-list lock.
    const std::vector<CLightNodeBase*>& GetLightNodes() const { return m_vecLightNodes; }
    const std::vector<CLightNodeBase*>& GetDeletedNodes() const { return m_vecDeletedNodes; }
    unsigned GetNodeCount() const { return m_nNodeCount; }
    // The "nodecount" of the last file read, and whether its load skipped any node record.
    unsigned GetFileNodeCount() const { return m_nFileNodeCount; }
    bool HasDroppedNodes() const { return m_nDroppedNodeCount != 0; }

    // A new node id and the name "Node " followed by it.
    static unsigned GetNewNodeName(std::string& name);

    // Host space.
    void SetCustomHostRendererTransform(bool flip, float rotation);
    bool SyncCurrentHostRendererSettings(int host, int renderer);
    bool HasHostSpaceTransform() const;
    void TransformToHostSpace(float longitude, float latitude, float& u, float& v) const;
    void TransformFromHostSpace(float u, float v, float& longitude, float& latitude) const;
    CHostPresetData* LocateHostPresetData(int id);
    CHostPresetData* LocateHostPresetData(const std::string& name);
    CRendererPresetData* LocateRendererPresetData(int host, int renderer);
    CRendererPresetData* LocateRendererPresetData(int host, const std::string& name);
    std::string GetCurrentHost() const;
    std::string GetCurrentHostAndRenderer() const;
    void GetHostRenderers(std::string& text) const;

    // Temporary raw files of live updates.
    static std::string GetRawLiveTempDir(const std::string& base);
    bool GetNewRawLiveTempFile(const std::string& base, const std::string& name,
                               std::string& folder, std::string& file, eExportFileTypes type,
                               bool card);
    static void ClearAreaLightCRCs(unsigned id);

    // Backplate images; ownership of both arrays passes to the project.
    void UpdateBackplateDidoData(CCacheColour* a, int widthA, int heightA, CCacheColour* b,
                                 int widthB, int heightB);
    void ClearBackplateDidoData();

    // Reads presets from the files in order; a preset that does not load is skipped. False when
    // any did not load.
    bool PopulatePresets(std::vector<std::string>& paths);
    // A new node, not in the project, read from a preset file or resource (":/..."); null on
    // failure.
    std::unique_ptr<CLightNodeBase> CreateHoldingNodeFromPreset(const char* path);

    // Loaded presets (owned, in load order; the controller destroys them with DeletePresets).
    CPreset* LocatePreset(const std::string& key);
    std::vector<std::string> GetPresetTags(const std::string& key);
    // Keys of the presets with a tag that matches any blank-separated word as a wildcard pattern
    // ("*", "?"), without regard to case; the word "All" gives every preset.
    std::vector<std::string> SearchForPresetsWithTag(const std::string& text);
    // Keys of the presets that carry the tag as a whole, without regard to case; "All" gives
    // every preset. For an entry of the tag list, which may hold blanks, "*" or "?".
    std::vector<std::string> GetPresetsWithTag(const std::string& tag);
    // "All" and every distinct tag (distinct with regard to case), sorted without regard to case.
    std::vector<std::string> GetUniquePresetsTagList();
    void DeletePresets();
    std::vector<CPreset*> m_vecPresets;

    // The settings part of the project text.
    bool SaveProjectToStream(std::string& text) const;
    // The whole project document: its start, the settings part and every node record; false
    // when a part would not read back whole.
    bool WriteProjectText(std::string& text) const;
    // Reads a whole document: the settings and the node records, which are added to the list.
    // Failed node records are reported and skipped; -1 when the settings or the document's
    // structure are refused (the settings read so far and the nodes added stay).
    eLoadProjectResult LoadProjectFromStream(const char** cursor, IGuiLoadProject& load,
                                             IGlobalDataController& data,
                                             const std::string& folder);
    // Whether the text would load (LoadProjectFromStream would not refuse it), read into a
    // scratch project: no node is kept, nobody is told, the shared counters stay as they were.
    // complete, when given, tells that no node record was skipped; asLoaded, when given,
    // receives the whole document the scratch project writes (as the loaded project saves);
    // refused, when given, receives the reader's errors of a text that would not load (the first
    // few, one a line; empty when the reader named none).
    static bool IsLoadableProjectText(const char* text, IGlobalDataController& data,
                                      bool* complete = nullptr, std::string* asLoaded = nullptr,
                                      const std::string& folder = std::string(),
                                      std::string* refused = nullptr);
    eLoadProjectResult LoadNodesFromStream(const char** cursor, IGuiLoadProject& load,
                                           IGlobalDataController& data,
                                           const std::string& folder);
    // Reads one current-kind node record (type 6) into a new node that is not added.
    bool ImportNewNodeFromStream(const char** cursor, CLightNodeBase** node,
                                 const std::string& folder, unsigned* version) override;
    // Reads one node record without an id, gives it a new id, places it and adds it; null (and
    // id -1) when the record does not load or carries an id.
    CLightNodeBase* CreateNewNodeFromStream(const char** cursor, IGuiLoadProject& load,
                                            unsigned& id, const std::string& folder,
                                            const CNodeCreationParams& place, unsigned* version);

    // Projects of versions 8 to 20: one old node record into a new node (not added), 0 or -1.
    int ImportPrev5NewNodeFromStream(const char** cursor, IGuiLoadProject& load,
                                     IGlobalDataController& data, CLightNodeBase** node);
    // The repairs after an old project has loaded; nothing for version 21 and later.
    void FixupProjectUpgradeIssues(IGuiLoadProject& load, bool soloing);
    void UpgradeBunkspeedProject();


    // Held state that the project text does not carry (the rest is CProjectSettingsState's).
    std::vector<CHostPresetData> m_vecHostPresets;
    eStartUpMode m_eStartUpMode;
    CHdrImageSource m_BackplateImage;
    CHdrImageSource m_BackplateImage2;

private:
    void ResetCamera();
    void ResetRenderView();
    bool LoadSettingsPart(const char** cursor, IGuiLoadProject& load);
    std::unique_ptr<CLNSuperLight> CreateHoldingSuperLight(const char* path);
    // The old background settings and "soloinglights" of versions 8 to 20, with the background
    // node they describe.
    bool LoadPrev5Background(const char** cursor, IGuiLoadProject& load);
    // Id of a loaded node: refuses ids that are absent, negative or already listed and keeps
    // the id counter above the ids read.
    bool AcceptLoadedNodeId(CLightNodeBase& node);

    // "soloinglights" of the last old project read.
    bool m_bLoadedSoloingLights = false;

    std::vector<CLightNodeBase*> m_vecLightNodes;
    std::vector<CLightNodeBase*> m_vecDeletedNodes;
    struct RetiredNodes
    {
        unsigned m_nFirstLaterJob;
        std::vector<std::unique_ptr<CLightNodeBase>> m_vecNodes;
    };
    std::vector<RetiredNodes> m_vecRetiredNodes;
    std::unique_ptr<CProjectWayBack> m_pWayBack;
    // Room the way back may need for the nodes a command leaves behind.
    void MakeRoomForLeftBehind();
    mutable std::recursive_mutex m_mutexNodeList;
    unsigned m_nNodeCount;
    ILightNotifier& m_rLightNotifier;
    IGlobalDataController& m_rGlobalDataController;
};

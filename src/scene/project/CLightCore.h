#pragma once

#include "scene/lightnode/CUndoEntry.h"
#include "scene/lightnode/LightNodeTypes.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"
#include "scene/shading/CSharedTextureSystem.h"

#include <memory>
#include <string>
#include <vector>

class CLightNodeBase;
class IApplicationDataInterface;
class IGlobalDataController;
class IGuiHistory;
class IGuiLoadProject;
class IGuiRefreshTimer;
class ILightNotifier;

// Application core of the scene model: owns the open project, the undo history, the process's
// one shared texture system (through which every image lookup of the light shaders goes) and the
// current colour configuration. Runs on the GUI thread; reports through the controller
// interfaces it is given.
class CLightCore : public CSharedTextureSystem
{
public:
    CLightCore(IApplicationDataInterface& applicationData, ILightNotifier& notifier,
               IGlobalDataController& globalDataController);
    // Also destroys the undo history.
    virtual ~CLightCore();
    CLightCore(const CLightCore&) = delete;
    CLightCore& operator=(const CLightCore&) = delete;

    // False when no shared texture system exists; otherwise sets its start-up attributes and
    // loads the colour configuration.
    bool Startup();
    // Makes the configuration the controller names current; on failure the error goes to the
    // standard error stream and the previous configuration stays. A path that is not a
    // readable regular file is never opened; when it came from OCIO, the raw configuration
    // becomes current so that nothing reads OCIO's file later.
    void UpdateOCIOConfig();
    void GetBasicAppTitleText(std::string& text, bool longForm);
    void GetApplicationName(std::string& text);
    // Nesting count of forced rendering: true adds one, false takes one away; the new count.
    int SetForceRenderState(bool on);

    // Reads a whole document into the project (reset by the caller first); 0 or -1.
    int LoadProject(const char* text, IGuiLoadProject& load, const std::string& folder);
    // The whole document as a new zero-terminated buffer (array-new, freed by the caller);
    // size counts the terminator.
    bool SaveProject(char** out, unsigned& size);

    // Light nodes; each edit records an undo step.
    CLightNodeBase* CreateNode(eLightNodeTypes type, IGuiRefreshTimer& timer);
    // A copy of a super light with a new id, placed right behind it, renamed when name has 1 to
    // 30 characters.
    CLightNodeBase* CloneNode(CLightNodeBase& node, IGuiRefreshTimer& timer,
                              const std::wstring& name);
    // The node moves to the project's deleted list, alive for undo.
    void DeleteNode(CLightNodeBase& node, IGuiRefreshTimer& timer);
    CLightNodeBase* LocateNodeFromID(unsigned id);
    // The node's position in the list; 0 when it is not in the list.
    int GetLightIndexInList(const CLightNodeBase* node);
    // Exchanges the list entries at two positions; false (nothing changes) when either is not a
    // position of the list.
    bool SwapLightNodeItemsOrder(int a, int b);

    // Undo history (CLightCore_Undo.cpp). A step is opened before an edit and closed after it;
    // node-change openings fold into an open node-change step.
    void InitialiseNewStateToUndo(eUndoType kind, const CLightNodeBase* node,
                                  IGuiRefreshTimer& timer);
    bool FinaliseNewStateToUndo(eUndoType kind, const CLightNodeBase* node);
    // When the last step created the node, takes its state again as that step's result, so that
    // set-up done right after the creation comes back with a redo.
    void RecordCreatedState(const CLightNodeBase& node);
    // False when there is nothing to undo or redo, or when the step names a node or position
    // the project no longer has (reported through the history's error call); nothing changes
    // then.
    bool RollBackUndo(IGuiHistory& history);
    bool RollForwardUndo(IGuiHistory& history);
    void DeleteUndoHistory();

    // A command run whole. BeginWholeCommand, before the command changes anything, marks the
    // way back: the project's lists and settings, the modified mark and where the history
    // stands (std::bad_alloc when there is no room for it; nothing changed then). While the
    // command runs, a node about to change in place is copied first and history steps it would
    // drop are kept aside. CommitWholeCommand keeps what the command did; RollBackWholeCommand
    // returns to the mark without allocating and is true when the render view's model differs
    // from the one the command left. Render jobs numbered below firstLaterJob may still point at
    // the nodes a kept command retires.
    void BeginWholeCommand();
    bool IsInWholeCommand() const { return m_bWholeCommand; }
    void CommitWholeCommand(unsigned firstLaterJob) noexcept;
    bool RollBackWholeCommand() noexcept;
    // For a change in place that opens no undo step.
    void KeepNodeBeforeChange(const CLightNodeBase& node);

    RUZOrAvaruziVazoridu& GetProjectSettings() { return m_ProjectSettings; }
    // The node the panels edit; null when nothing is selected. Set by the controller.
    CLightNodeBase* GetCurrentLightNode() const { return m_pCurrentLightNode; }
    void SetCurrentLightNode(CLightNodeBase* node) { m_pCurrentLightNode = node; }
    // The entry undo would reverse next (the oldest, flagged as undone, when all are undone).
    const CUndoEntry* GetCurrentUndoNode() const { return m_pCurrentUndoNode; }
    const CUndoEntry* GetUndoHistory() const { return m_pUndoHistory; }
    bool IsProjectModified() const { return m_bProjectModified; }
    void SetProjectModified(bool modified) { m_bProjectModified = modified; }

private:
    // Puts a new entry behind the current one, dropping the redo tail first.
    void AppendUndoEntry(CUndoEntry* entry);
    // Unlinks and destroys the entry and every newer one.
    void DeleteEntriesFrom(CUndoEntry* entry);
    std::unique_ptr<CLightNodeBase> CreateRestoredNode(const CBaseUndoEntryDataBlock& state);
    // Frees the entry and every newer one; they are unlinked already.
    static void FreeEntries(CUndoEntry* entry) noexcept;
    void ReturnUndoHistoryToMark() noexcept;

    IApplicationDataInterface& m_rApplicationData;
    ILightNotifier& m_rLightNotifier;
    IGlobalDataController& m_rGlobalDataController;
    RUZOrAvaruziVazoridu m_ProjectSettings;
    bool m_bProjectModified = false;
    CUndoEntry* m_pUndoHistory = nullptr;
    CUndoEntry* m_pCurrentUndoNode = nullptr;
    uint64_t m_nNextUndoSerial = 1;
    int m_nForceRenderCount = 0;
    CLightNodeBase* m_pCurrentLightNode = nullptr;
    // The whole command's mark: where the history stood, and the runs of steps before it that
    // the command dropped, each still pointing at the step it followed.
    bool m_bWholeCommand = false;
    bool m_bModifiedAtMark = false;
    uint64_t m_nNextSerialAtMark = 1;
    uint64_t m_nCurrentSerialAtMark = 0;
    bool m_bUndonePastStartAtMark = false;
    std::vector<CUndoEntry*> m_vecDroppedSteps;
};

/*
 * Runs a real CLightCore on fake surroundings and makes its undo and redo callbacks checkable as
 * text. CTestCore builds the notifier, the controller and the application data first and then the
 * core on top of them. The history fake turns each callback into a string, in call order, while
 * the timer fake calls back into the core when a flush is requested. CTestCore creates neither of
 * these two, so a test has to connect them itself.
 */
#pragma once

#include "ProjectFakes.h"

#include "scene/project/CLightCore.h"
#include "scene/project/IApplicationDataInterface.h"
#include "scene/project/IGuiHistory.h"
#include "scene/project/IGuiRefreshTimer.h"

#include <string>
#include <vector>

class CFakeApplicationData : public IApplicationDataInterface
{
public:
    explicit CFakeApplicationData(IGlobalDataController& controller) : m_rController(controller) {}
    std::string GetApplicationName() override { return "Lumerin5"; }
    std::string GetVersion(bool longForm) override { return longForm ? "5.0 build 12" : "5.0"; }
    IGlobalDataController& GetGlobalDataController() override { return m_rController; }

private:
    // Not owned: the controller must outlive this object.
    IGlobalDataController& m_rController;
};

// Writes each call as one line of text.
class CFakeGuiHistory : public IGuiHistory
{
public:
    void RolledBackNodeChange(int id, bool removed, bool added) override
    {
        Log("back change " + std::to_string(id) + Flags(removed, added));
    }
    void RolledBackNodeAdd(CLightNodeBase* created, CLightNodeBase* other) override
    {
        Log("back add " + Id(created) + " " + Id(other));
    }
    void RolledBackNodeDelete(CLightNodeBase* restored) override { Log("back delete " + Id(restored)); }
    void RolledBackNodeSwap(int a, int b) override
    {
        Log("back swap " + std::to_string(a) + " " + std::to_string(b));
    }
    void RollBackError(const char* text) override { Log(std::string("back error ") + text); }
    void RolledForwardNodeChange(int id, bool removed, bool added) override
    {
        Log("forward change " + std::to_string(id) + Flags(removed, added));
    }
    void RolledForwardNodeAdd(CLightNodeBase* restored) override { Log("forward add " + Id(restored)); }
    void RolledForwardNodeDelete(CLightNodeBase* removed) override
    {
        Log("forward delete " + Id(removed));
    }
    void RolledForwardNodeSwap(int a, int b) override
    {
        Log("forward swap " + std::to_string(a) + " " + std::to_string(b));
    }
    void RollForwardError(const char* text) override { Log(std::string("forward error ") + text); }
    void RefreshHistoryChangeComplete() override { Log("complete"); }

    // Oldest call first; nothing here empties it, so a test that checks one step clears it
    // beforehand.
    std::vector<std::string> m_vecCalls;

private:
    void Log(const std::string& line) { m_vecCalls.push_back(line); }
    // The id is copied into the text at once, so a logged line stays valid after its node is
    // deleted.
    static std::string Id(const CLightNodeBase* node)
    {
        return node ? std::to_string(node->m_nNodeId) : "null";
    }
    // Each flag brings its own leading space: id 7 with only removed set logs "back change 7
    // removed", and with neither set "back change 7".
    static std::string Flags(bool removed, bool added)
    {
        return std::string(removed ? " removed" : "") + (added ? " added" : "");
    }
};

// Closes the pending node change of m_pPending, as the controller does, when asked.
class CFakeRefreshTimer : public IGuiRefreshTimer
{
public:
    void FlushUndoBuffer() override
    {
        // Counted before the check, so a flush with nothing pending still shows.
        ++m_nFlushes;
        if (m_pCore && m_pPending)
            m_pCore->FinaliseNewStateToUndo(UT_NODE_CHANGE, m_pPending);
    }

    CLightCore* m_pCore = nullptr;
    // Stays set after a flush; reset it to null to keep the next flush from finalising the same
    // node again.
    const CLightNodeBase* m_pPending = nullptr;
    int m_nFlushes = 0;
};

// A core with fake controller interfaces; its project is the current project while it lives.
class CTestCore
{
public:
    CTestCore()
        : m_ApplicationData(m_Controller)
        , m_Core(m_ApplicationData, m_Notifier, m_Controller)
    {
        RUZOrAvaruziVazoridu::SetCurrentProject(&m_Core.GetProjectSettings());
    }

    // Members are constructed in this order, so the core comes last and is destroyed first, while
    // the fakes it was given still exist.
    CFakeLightNotifier m_Notifier;
    CFakeProjectDataController m_Controller;
    CFakeApplicationData m_ApplicationData;
    CLightCore m_Core;
};

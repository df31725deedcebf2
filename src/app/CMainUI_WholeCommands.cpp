// Commands that change the project run as one piece: out of memory part-way, the project comes
// back as it was before the command, with its file name, modified mark, current light and undo
// history.
#include "app/CMainUI.h"

#include "scene/lightnode/CLightNodeBase.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>

#include <new>

struct CMainUI::CProjectBefore
{
    std::string m_strText;
    std::string m_strFile;
    std::string m_strFolder;
    bool m_bModified = false;
    CLightCore::CUndoMark m_undo;
    unsigned m_nCurrentNodeId = 0;
    bool m_bHasCurrentNode = false;
};

bool CMainUI::RunWholeCommand(void (*run)(void*), void* work)
{
    if (m_nWholeCommands > 0) {
        run(work);
        return true;
    }
    CProjectBefore before;
    try {
        // A project that would not read back whole cannot be returned to: its command runs as
        // it always did.
        if (!m_core.GetProjectSettings().WriteProjectText(before.m_strText)) {
            run(work);
            return true;
        }
        before.m_strFile = m_strProjectFile;
        if (!m_strProjectFile.empty())
            before.m_strFolder =
                QFileInfo(QFile::decodeName(m_strProjectFile.c_str())).absolutePath().toStdString();
    } catch (const std::bad_alloc&) {
        qCritical("No memory to begin a command: nothing changed");
        return false;
    }
    before.m_bModified = m_core.IsProjectModified();
    before.m_undo = m_core.MarkUndoHistory();
    before.m_bHasCurrentNode = m_pCurrentNode != nullptr;
    if (m_pCurrentNode != nullptr)
        before.m_nCurrentNodeId = m_pCurrentNode->m_nNodeId;
    try {
        const QScopedValueRollback<int> whole(m_nWholeCommands, m_nWholeCommands + 1);
        run(work);
    } catch (const std::bad_alloc&) {
        ReturnToProjectBefore(before);
        return false;
    }
    m_bHistoryParked = false;
    m_parkedHistory = CDetachedUndoHistory();
    return true;
}

void CMainUI::ReturnToProjectBefore(const CProjectBefore& before)
{
    qCritical("No memory to finish a command: the project returns to what it was");
    CDetachedUndoHistory history =
        m_bHistoryParked ? std::move(m_parkedHistory) : m_core.DetachUndoHistory();
    m_bHistoryParked = false;
    try {
        ResetProject(false, false, false);
        const char* cursor = before.m_strText.c_str();
        std::string errors;
        if (LoadProjectText(&cursor, static_cast<unsigned>(before.m_strText.size()),
                            before.m_strFolder, errors)) {
            DoPostLoad(before.m_strFile);
            m_core.AttachUndoHistory(std::move(history));
            m_core.ReturnUndoHistoryTo(before.m_undo);
            if (before.m_bHasCurrentNode)
                if (CLightNodeBase* node = m_core.LocateNodeFromID(before.m_nCurrentNodeId))
                    SelectNodeRow(node);
            m_core.SetProjectModified(before.m_bModified);
            return;
        }
    } catch (const std::bad_alloc&) {
    }
    // Not even the old project could be made again: an empty one rather than part of one.
    qCritical("No memory to return to the project: it is emptied");
    ResetProject(false, true, false);
}

void CMainUI::TellNoMemory(const char* command)
{
    const std::string text =
        std::string("Not enough memory to ") + command + ": the project is as it was.";
    qCritical("%s", text.c_str());
    NodeDialogs().ShowError(text);
}

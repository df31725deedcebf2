#include "kit/CZarimDlg.h"

#include <QCloseEvent>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace {

// A dialog of the list, guarded: showing or hiding one delivers events at once, and a dialog
// created or deleted from such an event changes the list.
struct ListedDialog
{
    QPointer<QObject> m_guard;
    CZarimDlg* m_pDlg;
};

std::vector<ListedDialog> SnapshotOfDialogs()
{
    std::vector<ListedDialog> dialogs;
    for (const auto& state : CZarimDlg::m_vecDlgStates)
        dialogs.push_back({state->m_pDlg, state->m_pDlg});
    return dialogs;
}

// The list entry of a dialog that is still alive (a dialog leaves the list as its destruction
// starts), or null.
CZarimDlg::CZARIMWindowState* LiveState(const ListedDialog& dialog)
{
    if (!dialog.m_guard)
        return nullptr;
    for (const auto& state : CZarimDlg::m_vecDlgStates) {
        if (state->m_pDlg == dialog.m_pDlg)
            return state.get();
    }
    return nullptr;
}

// A shown modal dialog waits for the person: hiding it would end its run unanswered.
bool WaitsForThePerson(const CZarimDlg& dlg)
{
    return dlg.isVisible() && dlg.isModal();
}

} // namespace

std::vector<std::unique_ptr<CZarimDlg::CZARIMWindowState>> CZarimDlg::m_vecDlgStates;

CZarimDlg::CZarimDlg(QWidget* parent, Qt::WindowFlags flags, std::string windowName,
                     IZarimSettings& settings)
    : QDialog(parent, flags)
    , CZarimGui(settings, std::move(windowName))
{
    m_vecDlgStates.push_back(std::make_unique<CZARIMWindowState>(CZARIMWindowState{this, false}));
    MoveToSavedPosition();
}

CZarimDlg::~CZarimDlg()
{
    auto it = std::find_if(m_vecDlgStates.begin(), m_vecDlgStates.end(),
                           [this](const auto& state) { return state->m_pDlg == this; });
    if (it != m_vecDlgStates.end())
        m_vecDlgStates.erase(it);
    WriteSettings(pos());
}

void CZarimDlg::MoveToSavedPosition()
{
    QPoint position(0, 0);
    if (ReadSettings(position))
        move(position);
}

void CZarimDlg::done(int result)
{
    WriteSettings(pos());
    if (isVisible())
        hide();
    QDialog::done(result);
}

void CZarimDlg::closeEvent(QCloseEvent*)
{
    // The close goes ahead without rejecting: a modal run ends with the last result set.
    WriteSettings(pos());
}

void CZarimDlg::HideAll()
{
    for (const ListedDialog& dialog : SnapshotOfDialogs()) {
        CZARIMWindowState* state = LiveState(dialog);
        if (!state)
            continue;
        CZarimDlg* dlg = dialog.m_pDlg;
        state->m_bVisible = dlg->isVisible();
        dlg->WriteSettings(dlg->pos());
        if (state->m_bVisible && !WaitsForThePerson(*dlg))
            dlg->hide();
    }
}

void CZarimDlg::RestoreAll()
{
    for (const ListedDialog& dialog : SnapshotOfDialogs()) {
        const CZARIMWindowState* state = LiveState(dialog);
        if (!state || !state->m_bVisible)
            continue;
        CZarimDlg* dlg = dialog.m_pDlg;
        dlg->MoveToSavedPosition();
        if (!dlg->isVisible())
            dlg->show();
        if (LiveState(dialog))
            dlg->raise();
    }
}

void CZarimDlg::SetAllTopmost(bool topmost)
{
    for (const ListedDialog& dialog : SnapshotOfDialogs()) {
        CZarimDlg* dlg = dialog.m_pDlg;
        // Changing a window's flags hides it: a dialog that waits for the person keeps its own.
        if (!LiveState(dialog) ||
            dlg->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == topmost ||
            WaitsForThePerson(*dlg))
            continue;
        Qt::WindowFlags flags = dlg->windowFlags();
        flags.setFlag(Qt::WindowStaysOnTopHint, topmost);
        // Changing the flags hides a window: a shown dialog is shown again where it was.
        if (!dlg->isVisible()) {
            dlg->setWindowFlags(flags);
            continue;
        }
        const QPoint where = dlg->pos();
        dlg->WriteSettings(where);
        dlg->hide();
        if (!LiveState(dialog))
            continue;
        dlg->setWindowFlags(flags);
        if (!LiveState(dialog))
            continue;
        dlg->move(where);
        dlg->MoveToSavedPosition();
        dlg->show();
        if (LiveState(dialog))
            dlg->raise();
    }
}

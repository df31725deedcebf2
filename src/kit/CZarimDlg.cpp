#include "kit/CZarimDlg.h"

#include <QCloseEvent>

#include <algorithm>
#include <utility>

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
    for (const auto& state : m_vecDlgStates) {
        CZarimDlg* dlg = state->m_pDlg;
        state->m_bVisible = dlg->isVisible();
        dlg->WriteSettings(dlg->pos());
        if (state->m_bVisible)
            dlg->hide();
    }
}

void CZarimDlg::RestoreAll()
{
    for (const auto& state : m_vecDlgStates) {
        if (!state->m_bVisible)
            continue;
        CZarimDlg* dlg = state->m_pDlg;
        dlg->MoveToSavedPosition();
        if (!dlg->isVisible())
            dlg->show();
        dlg->raise();
    }
}

void CZarimDlg::SetAllTopmost(bool topmost)
{
    for (const auto& state : m_vecDlgStates) {
        CZarimDlg* dlg = state->m_pDlg;
        if (!dlg || dlg->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == topmost)
            continue;
        Qt::WindowFlags flags = dlg->windowFlags();
        flags.setFlag(Qt::WindowStaysOnTopHint, topmost);
        // Changing the flags hides a window: a shown dialog is shown again where it was.
        if (dlg->isVisible()) {
            const QPoint where = dlg->pos();
            dlg->WriteSettings(where);
            dlg->hide();
            dlg->setWindowFlags(flags);
            dlg->move(where);
            dlg->MoveToSavedPosition();
            dlg->show();
            dlg->raise();
        } else {
            dlg->setWindowFlags(flags);
        }
    }
}

// Master events (numbered commands) and the keys that edit boxes pass on.
#include "app/CMainUI.h"

#include "panels/CLightNodeListBox.h"

#include <QMessageBox>

namespace
{
// These are unsigned copies of the Qt flags, so they can be masked against the plain unsigned
// modifiers that the two key functions receive.
const unsigned kQtControl = Qt::ControlModifier;
const unsigned kQtShift = Qt::ShiftModifier;
} // namespace

// Returns true when the box may handle the key itself. Shift is not tested, so Control+Shift+Z
// (redo) is refused just like Control+Z.
bool CMainUI::CanEditBoxProcessGlobalKeyEvent(unsigned modifiers, unsigned key)
{
    // Undo and redo belong to the application, not to the edit box.
    return !((modifiers & kQtControl) && key == Qt::Key_Z);
}

void CMainUI::GlobalKeyEvent(unsigned modifiers, unsigned key)
{
    const bool control = (modifiers & kQtControl) != 0;
    const bool shift = (modifiers & kQtShift) != 0;
    // Each case of the switch returns, default included, so the arrow handling further down runs
    // only without Control.
    if (control)
    {
        switch (key)
        {
        case Qt::Key_Z:
            // Control+Z sends 256 (undo), and with Shift held 257 (redo).
            slotMasterEvent(shift ? 257 : 256);
            return;
        case Qt::Key_Left:
            NudgeItem(eKNN_Left);
            return;
        case Qt::Key_Right:
            NudgeItem(eKNN_Right);
            return;
        case Qt::Key_Up:
            NudgeItem(eKNN_Up);
            return;
        case Qt::Key_Down:
            NudgeItem(eKNN_Down);
            return;
        case Qt::Key_X:
            slotMasterEvent(259);
            return;
        case Qt::Key_D:
            slotMasterEvent(258);
            return;
        default:
            return;
        }
    }
    if (key == Qt::Key_Up)
    {
        // Without Shift the arrow picks the neighbouring row, or steps a focused number box. With
        // Shift it moves the light itself, provided there is a current node.
        if (!shift)
            slotNodelist_select_previous();
        else if (GetCurrentNode())
            MoveCurrentListItemUp();
    }
    else if (key == Qt::Key_Down)
    {
        if (!shift)
            slotNodelist_select_next();
        else if (GetCurrentNode())
            MoveCurrentListItemDown();
    }
}

void CMainUI::CreateMasterEventNode(eLightNodeTypes type)
{
    // Creating and adding run as one RunWhole piece, and a false result is reported to the user.
    if (!RunWhole([this, type] { AddNode(m_core.CreateNode(type, *this)); }))
        TellNoMemory("create the light");
}

void CMainUI::slotMasterEvent(int event)
{
    slotMasterEvent(event, Qt::NoModifier);
}

void CMainUI::slotMasterEvent(int event, Qt::KeyboardModifiers modifiers)
{
    switch (event)
    {
    case 1:
        CreateMasterEventNode(eLNT_Rectangle);
        break;
    case 2:
        CreateMasterEventNode(eLNT_Ellipse);
        break;
    case 3:
        CreateMasterEventNode(eLNT_Hexagon);
        break;
    case 4:
        CreateMasterEventNode(eLNT_Photo);
        break;
    case 5:
        ShowGlowvexDlg(true);
        break;
    case 6:
        // This compares for equality instead of masking, so Control+Shift passes false. The
        // one-argument overload sends NoModifier and so passes false too.
        Render(modifiers == Qt::ControlModifier);
        break;
    case 7:
        CreateMasterEventNode(eLNT_SunShade);
        break;
    case 8:
        CreateMasterEventNode(eLNT_SuperLight);
        break;
    case 256:
        slotMenuEditUndo();
        break;
    case 257:
        slotMenuEditRedo();
        break;
    case 258:
        CloneNode();
        break;
    case 259:
        // The tests run left to right, so the message appears only after a delete was tried and
        // RunWhole returned false. A modifier count above zero, a missing list or no current row
        // ends quietly.
        if (m_nNodeModifierCount == 0 && m_NodeViews.m_pLightList &&
            m_NodeViews.m_pLightList->GetCurrentItemNode() &&
            !RunWhole([this] { DeleteNode(m_NodeViews.m_pLightList->GetCurrentItemNode()); }))
            TellNoMemory("delete the light");
        break;
    default:
        QMessageBox::information(m_pMainWindow, QString(), "Unhandled Master Event Received!");
        break;
    }
}

void CMainUI::slotApp_undo()
{
    slotMasterEvent(256);
}

void CMainUI::slotApp_redo()
{
    slotMasterEvent(257);
}

void CMainUI::slotNodelist_duplicate_node()
{
    slotMasterEvent(258);
}

void CMainUI::slotNodelist_delete_node()
{
    slotMasterEvent(259);
}

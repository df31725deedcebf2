// The project menu's "Project Assets" dialog, run modally over the main window.
#include "app/CMainUI.h"

#include "dialogs/CProjectAssetsDlg.h"
#include "kit/CZarimMainWindow.h"

void CMainUI::slotMenuProjectAssets()
{
    CProjectAssetsDlg dialog("MW", m_pZarimMainWindow, *this, *this, *this);
    if (!dialog.Startup())
        qCritical("The project assets dialog could not be fully built");
    dialog.exec();
}

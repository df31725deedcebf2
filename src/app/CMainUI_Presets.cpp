// The "Presets" dock: the presets panel over the loaded presets; its thumbnails come from the
// main render manager and its double clicks create nodes here.
#include "app/CMainUI.h"

#include "dialogs/CPresetPanel.h"

bool CMainUI::InitialiseDockingPresets()
{
    auto* panel = new CPresetPanel(nullptr, m_core.GetProjectSettings(), *this, *this, *this,
                                   *this);
    panel->setObjectName("PresetPanel");
    if (!panel->Startup() ||
        !DockifyWidget("Presets", panel, Qt::RightDockWidgetArea, nullptr, true))
    {
        delete panel;
        return false;
    }
    return true;
}

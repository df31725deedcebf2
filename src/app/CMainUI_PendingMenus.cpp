// Temporary bodies of commands other parts of the controller build; they do the least the
// menus need until those land.
#include "app/CMainUI.h"

void CMainUI::slotMenuProjectAssets() {}

// Stand-ins for controller operations that other command families supply.

#include "app/CMainUI.h"

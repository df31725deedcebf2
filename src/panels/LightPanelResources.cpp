#include "panels/LightPanelResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE may not stand inside a namespace.
static void InitLightPanelResources()
{
    Q_INIT_RESOURCE(lightpanels);
}

void RegisterLightPanelResources()
{
    static const bool registered = [] {
        InitLightPanelResources();
        return true;
    }();
    (void)registered;
}

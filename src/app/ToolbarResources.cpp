#include "app/ToolbarResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE may not stand inside a namespace.
static void InitToolbarResources()
{
    Q_INIT_RESOURCE(toolbars);
}

void RegisterToolbarResources()
{
    static const bool registered = [] {
        InitToolbarResources();
        return true;
    }();
    (void)registered;
}

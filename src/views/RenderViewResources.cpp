#include "views/RenderViewResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE may not stand inside a namespace.
static void InitRenderViewResources()
{
    Q_INIT_RESOURCE(renderview);
}

void RegisterRenderViewResources()
{
    static const bool registered = [] {
        InitRenderViewResources();
        return true;
    }();
    (void)registered;
}

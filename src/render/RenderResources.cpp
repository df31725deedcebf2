#include "render/RenderResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE may not stand inside a namespace.
static void InitRenderResources()
{
    Q_INIT_RESOURCE(render);
}

void RegisterRenderResources()
{
    static const bool registered = [] {
        InitRenderResources();
        return true;
    }();
    (void)registered;
}

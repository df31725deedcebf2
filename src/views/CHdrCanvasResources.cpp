#include "views/CHdrCanvasResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE may not stand inside a namespace.
static void InitHdrCanvasResources()
{
    Q_INIT_RESOURCE(hdrcanvas);
}

void RegisterHdrCanvasResources()
{
    static const bool registered = [] {
        InitHdrCanvasResources();
        return true;
    }();
    (void)registered;
}

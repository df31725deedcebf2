#include "colour/CCustomGradientDlgResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE may not stand inside a namespace.
static void InitFalloffResources()
{
    Q_INIT_RESOURCE(falloff);
}

void RegisterCustomGradientDlgResources()
{
    static const bool registered = [] {
        InitFalloffResources();
        return true;
    }();
    (void)registered;
}

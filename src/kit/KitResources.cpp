#include "kit/KitResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE may not stand inside a namespace.
static void InitKitResources()
{
    Q_INIT_RESOURCE(kit);
}

void RegisterKitResources()
{
    static const bool registered = [] {
        InitKitResources();
        return true;
    }();
    (void)registered;
}

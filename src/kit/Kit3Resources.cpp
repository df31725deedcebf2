#include "kit/Kit3Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE may not stand inside a namespace.
static void InitKit3Resources()
{
    Q_INIT_RESOURCE(kit3);
}

void RegisterKit3Resources()
{
    static const bool registered = [] {
        InitKit3Resources();
        return true;
    }();
    (void)registered;
}

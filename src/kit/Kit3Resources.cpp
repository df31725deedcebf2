#include "kit/Kit3Resources.h"

#include <QtGlobal>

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

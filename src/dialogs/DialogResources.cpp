#include "dialogs/DialogResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE may not stand inside a namespace.
static void InitDialogResources()
{
    Q_INIT_RESOURCE(dialogs);
}

void RegisterDialogResources()
{
    static const bool registered = (InitDialogResources(), true);
    (void)registered;
}

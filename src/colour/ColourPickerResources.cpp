#include "colour/ColourPickerResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE may not stand inside a namespace.
static void InitColourPickerResources()
{
    Q_INIT_RESOURCE(colourpicker);
}

void RegisterColourPickerResources()
{
    static const bool registered = [] {
        InitColourPickerResources();
        return true;
    }();
    (void)registered;
}

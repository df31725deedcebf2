#pragma once

// Registers the compiled-in images of the list box, the combo box and the drag button
// (":/res/..."); the kit is a static library, so its resources are not registered on their own.
// Safe to call any number of times.
void RegisterKit3Resources();

#pragma once

// Registers the kit's compiled-in artwork (":/res/..."); the kit is a static library, so its
// resources are not registered on their own. Safe to call any number of times.
void RegisterKitResources();

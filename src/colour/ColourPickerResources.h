#pragma once

// Registers the colour picker's compiled-in artwork (":/res/..."); the colour tools are a static
// library, so its resources are not registered on their own. Safe to call any number of times.
void RegisterColourPickerResources();

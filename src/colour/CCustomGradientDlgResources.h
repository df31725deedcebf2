#pragma once

// Registers the compiled-in sprite sheets of the custom falloff editor (":/res/..."); the colour
// tools are a static library, so their resources are not registered on their own. Safe to call
// any number of times.
void RegisterCustomGradientDlgResources();

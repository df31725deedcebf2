#pragma once

// Registers the compiled-in images of the light control panel and the node preview
// (":/res/LightControl/...", ":/res/Cursors/COMMove.png"). Safe to call any number of times.
void RegisterLightPanelResources();

#pragma once

// Registers the canvas page's compiled-in artwork (tool strip and cursors under ":/res/"); the
// views are a static library, so its resources are not registered on their own. Safe to call
// any number of times.
void RegisterHdrCanvasResources();

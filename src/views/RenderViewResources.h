#pragma once

// The render view's pictures (tool strip, pause button, cursors) are resources of a static
// library: registered explicitly before first use. Safe to call any number of times.
void RegisterRenderViewResources();

#pragma once

// Makes the toolbar artwork (":/res/toolbars/") available; safe to call more than once.
void RegisterToolbarResources();

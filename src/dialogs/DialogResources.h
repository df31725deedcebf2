#pragma once

// Makes the dialogs' pictures (":/res/AboutGfx.png") available; safe to call more than once.
void RegisterDialogResources();

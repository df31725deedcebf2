#pragma once

// The program's dark style sheet, applied to the whole application. Its images come from the
// kit's artwork (RegisterKitResources).
extern const char* const gpStyleSheet;

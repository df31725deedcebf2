#pragma once

#include "kit/CZarimDlg.h"

#include <string>

// A floating picker whose panel is not built yet: a placeholder of the picker's size that opens
// at the position it had when it was last hidden.
class CPickerStandinDlg : public CZarimDlg
{
    Q_OBJECT

public:
    CPickerStandinDlg(std::string windowName, QWidget* parent, IZarimSettings& settings);

    bool Startup();
    // Moves to the saved position when one is stored, shows and raises.
    void ShowAtSavedPosition();
    // Saves the position and hides, when visible.
    void SaveAndHide();
};

#pragma once

#include "kit/CZarimDlg.h"

#include <string>

// Base of the colour picker's matcher dialogs: shown at its saved position, hidden saving it.
class CColourMatcherBaseDlg : public CZarimDlg
{
    Q_OBJECT

public:
    CColourMatcherBaseDlg(std::string windowName, Qt::WindowFlags flags, QWidget* parent,
                          IZarimSettings& settings);

    // true: shows the dialog (at its saved position when it was hidden, else beside the picker)
    // and raises it; false: saves its position and hides it when it is shown.
    virtual void ShowDlg(bool show);
    // Re-reads what the matcher shows.
    virtual void Refresh() = 0;

    // Title bar, system menu and close button.
    static Qt::WindowFlags MatcherWindowFlags();

public slots:
    // The close path: tells the picker, which hides the matcher.
    virtual void slotDialogClosed() = 0;

protected:
    // Escape and the title bar's close take the close path.
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    static constexpr int scGap = 8;

    // Right of the picker, or left of it when the screen has no room there.
    void PlaceBesideParent();
};

#pragma once

#include "kit/CZarimDlg.h"

#include <string>

class CButtonsClose;
class CGrayScaleControl;
class ICurrentNodeColourChange;
class IDisplayValueScaler;
class ILuminosityPicker;

// The floating "Luminosity" window: one horizontal grey-value bar that sets an opaque grey on a
// colour source, once, when the mouse is released.
class CLuminosityPickerDlg : public CZarimDlg
{
    Q_OBJECT

public:
    CLuminosityPickerDlg(std::string windowName, QWidget* parent, IZarimSettings& settings,
                         IDisplayValueScaler& scaler, ILuminosityPicker& picker);

    // The source is only the bar's construction argument; the first refresh points it.
    bool Startup(ICurrentNodeColourChange& source);
    void RefreshFromSource(ICurrentNodeColourChange& source);
    // True: to the stored position, shown and raised; false: position stored and hidden.
    void ShowWindowAndChildren(bool show);
    CGrayScaleControl* GetGrayScaleControl() const { return m_pGrayScale; }

public slots:
    void slotCloseButtonPressed();

protected:
    // Escape and the title bar's close take the close button's path.
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    ILuminosityPicker& m_rPicker;
    IDisplayValueScaler& m_rScaler;
    CGrayScaleControl* m_pGrayScale;
    CButtonsClose* m_pClose;
};

#pragma once

#include "colour/CColourSpacePickerCtrl.h"
#include "colour/IColourMatcherController.h"
#include "kit/CZarimDlg.h"

#include <string>

class CColourMatcherBaseDlg;
class CColourMatcherImageDlg;
class CColourMatcherKelvinDlg;
class CColourMatcherNumericDlg;
class CColourMatcherToolStrip;
class IColourPicker;
class IDidoInfo;
class IProjectNodeAccessor;

// "Color Picker": the HSV gamut control and a strip that opens one of three matchers (image,
// numeric, colour temperature), at most one at a time. Picks travel to the colour source the
// gamut control is pointed at; the owner shows and hides the picker through IColourPicker.
class CColourPickerDlg : public CZarimDlg, public IColourMatcherController
{
    Q_OBJECT

public:
    CColourPickerDlg(std::string windowName, QWidget* parent, IZarimSettings& settings,
                     IColourCache& cache, IColourPicker& picker, IDidoInfo& dido,
                     CColourSpacePickerCtrl::eDlgButtons buttons, IProjectNodeAccessor& nodes);

    bool Startup();
    // Points the gamut control at the source, re-reads it and refreshes the open matcher.
    void RefreshFromSource(ICurrentNodeColourChange& source);
    void RefreshFromSource();
    // Shows (at the saved position) or hides the picker and the open matcher with it.
    void ShowWindowAndChildren(bool show);
    void RefreshCurrentMatcherTool();
    void CloseCurrentMatcherTool();
    void SetCurrentMatcherTool(CColourMatcherBaseDlg* matcher);

    void CloseCurrentColourMatcher() override;
    void ColourSelected(const Imath::V3f& hsv) override;
    void ColourSelected(unsigned long colour) override;
    void ColourUpdated(const Imath::V3f& hsv) override;
    void ColourUpdated(unsigned long colour) override;
    void LimitGamut(const CHSVUsage& usage, eGamutView view, float threshold) override;
    void UpdateGamut(float threshold) override;

    CColourSpacePickerCtrl* GetGamutCtrl() const { return m_pGamut; }
    CColourMatcherToolStrip* GetToolStrip() const { return m_pToolStrip; }
    CColourMatcherBaseDlg* GetCurrentMatcher() const { return m_pCurrentMatcher; }
    CColourMatcherKelvinDlg* GetKelvinMatcher() const { return m_pKelvin; }
    CColourMatcherNumericDlg* GetNumericMatcher() const { return m_pNumeric; }
    CColourMatcherImageDlg* GetImageMatcher() const { return m_pImage; }

public slots:
    void slotDialogClosed();
    void slotMatcherImageClicked();
    void slotMatcherNumericClicked();
    void slotMatcherKelvinClicked();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OpenMatcher(CColourMatcherBaseDlg* matcher);

    CColourMatcherToolStrip* m_pToolStrip;
    CColourSpacePickerCtrl* m_pGamut;
    IColourCache& m_rCache;
    IColourPicker& m_rPicker;
    IDidoInfo& m_rDido;
    CColourMatcherBaseDlg* m_pCurrentMatcher;
    CColourSpacePickerCtrl::eDlgButtons m_eButtons;
    IProjectNodeAccessor& m_rNodes;
    CColourMatcherKelvinDlg* m_pKelvin;
    CColourMatcherNumericDlg* m_pNumeric;
    CColourMatcherImageDlg* m_pImage;
};

#pragma once

#include "colour/CColourMatcherBaseDlg.h"
#include "colour/IColourMatcherImageContainer.h"

#include <Imath/ImathVec.h>

#include <cstdint>
#include <string>

class CButtonsClose;
class CColourDisplayCtrl;
class CColourMatcherImageCtrl;
class CHsvTextCtrl;
class CThresholdSlider;
class CVisuColourModeStrip;
class CVisuSelectionModeStrip;
class IColourMatcherController;
class IDidoInfo;

// The image colour matcher without the image's origin: an image view with display and sample
// modes, an exposure/threshold slider, the colour under the pointer, and picks sent to the
// picker as HSV together with the image's hue/saturation usage as the gamut limit.
class CColourMatcherImageBaseDlg : public CColourMatcherBaseDlg, public IColourMatcherImageContainer
{
    Q_OBJECT

public:
    // The exposure at which a linear 1.0 shows as 255: (T x 48 / 1000)^2 = 255.
    static const float BASE_EXPOSURE;

    CColourMatcherImageBaseDlg(std::string windowName, QWidget* parent, IZarimSettings& settings,
                               IColourMatcherController& controller, IDidoInfo& dido);

    // Hiding frees what the view built from the image.
    void ShowDlg(bool show) override;
    void Refresh() override;
    virtual bool Startup();
    virtual void UpdateGamut();
    virtual void GetTitlebarText(std::string& text) = 0;

    void ColourSelected(const Imath::V3f& hsv) override;
    void ValueSelected(const Imath::V3f& hsv) override;
    void ColourOver(const Imath::V3f& hsv) override;
    void ColourOverInvalid() override;

    // Analyses the image again when it changed, shows the view and sends the gamut limit.
    void InitialiseImage();

    float GetThreshold() const { return m_fThreshold; }
    uint32_t GetCurrentColour() const { return m_nCurrentColour; }
    const Imath::V3f& GetCurrentHsv() const { return m_vCurrentHsv; }
    CColourMatcherImageCtrl* GetImageView() const { return m_pImageView; }
    CColourDisplayCtrl* GetColourDisplay() const { return m_pColourDisplay; }
    CHsvTextCtrl* GetHsvText() const { return m_pHsvText; }
    CVisuColourModeStrip* GetColourModeStrip() const { return m_pColourModeStrip; }
    CVisuSelectionModeStrip* GetSelectionModeStrip() const { return m_pSelectionModeStrip; }
    CThresholdSlider* GetThresholdSlider() const { return m_pThresholdSlider; }
    CButtonsClose* GetCloseButton() const { return m_pClose; }

public slots:
    void slotDialogClosed() override;
    void slotExposureUpdated(int nExposure);
    void slotPointModeClicked();
    void slotRectangleModeClicked();
    void slotLassoModeClicked();
    void slotHsvModeClicked();
    void slotHsModeClicked();
    void slotDominanceModeClicked();
    void slotCoverageModeClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    virtual void RepositionLayout();
    void UpdateTitle();

    IDidoInfo& m_rDido;

private:
    // The colour of a display-mode button: view, strip, slider and gamut limit.
    void ChangeDisplayMode(int mode);

    CButtonsClose* m_pClose;
    CColourMatcherImageCtrl* m_pImageView;
    IColourMatcherController& m_rController;
    CColourDisplayCtrl* m_pColourDisplay;
    CHsvTextCtrl* m_pHsvText;
    uint32_t m_nCurrentColour;
    Imath::V3f m_vCurrentHsv;
    CVisuColourModeStrip* m_pColourModeStrip;
    CVisuSelectionModeStrip* m_pSelectionModeStrip;
    CThresholdSlider* m_pThresholdSlider;
    float m_fThreshold;
    int m_nLastImageId;
};

#pragma once

#include "colour/CColourMatcherBaseDlg.h"
#include "interfaces/ICurrentNodeColourChange.h"
#include "scene/shading/CGradient.h"

#include <Imath/ImathVec.h>

#include <array>

class CButtonsApply;
class CButtonsClose;
class CColourSwatch;
class CFloatingPointEditBox;
class CStaticImage;
class IColourMatcherController;

// "Numeric Color Input": a colour typed as RGB, HSV, CIE XYZ or CIE L*a*b*, the other forms
// following while typing, applied to the picker with Apply. The colour is linear RGB (Rec. 709
// primaries, D65 white); values outside a box's range are clamped into it and marked.
class CColourMatcherNumericDlg : public CColourMatcherBaseDlg, public ICurrentNodeColourChange
{
    Q_OBJECT

public:
    // Which group of boxes a change comes from.
    enum eColourSource
    {
        CS_HSV = 0,
        CS_XYZ = 1,
        CS_RGB = 2,
        CS_LAB = 3,
        CS_STORED = 4
    };

    // The twelve boxes in the order R, G, B, H, S, V, X, Y, Z, L*, a*, b*.
    enum eBox
    {
        BOX_R = 0,
        BOX_H = 3,
        BOX_X = 6,
        BOX_L = 9,
        BOX_COUNT = 12
    };

    CColourMatcherNumericDlg(std::string windowName, QWidget* parent, IZarimSettings& settings,
                             IColourMatcherController& controller);

    bool Startup();
    // Stores the colour and rewrites every box from it, without applying.
    void SetColour(const Imath::V3f& rgb);
    void Refresh() override;

    void UpdateColourValues(eColourSource source, CFloatingPointEditBox* changed, bool apply);
    void UpdateEditBoxes(const Imath::V3f& rgb, const Imath::V3f& hsv, const Imath::V3f& xyz,
                         const Imath::V3f& lab, CFloatingPointEditBox* changed);

    // The four forms of a colour given in one of them (the stored colour counts as RGB).
    static void Convert(eColourSource source, const Imath::V3f& given, Imath::V3f& rgb,
                        Imath::V3f& hsv, Imath::V3f& xyz, Imath::V3f& lab);
    // CIE XYZ of linear RGB: the exact inverse of CieColourSystem::XyzToRgb.
    static Imath::V3f RgbToXyz(const Imath::V3f& rgb);

    const Imath::V3f& GetStoredColour() const { return m_vColour; }
    CFloatingPointEditBox* GetBox(int index) const;
    bool IsMarkShown(int set, int index) const;
    bool IsRangeWarningShown() const;
    CButtonsApply* GetApplyButton() const { return m_pApply; }
    CButtonsClose* GetCloseButton() const { return m_pClose; }
    CColourSwatch* GetSwatch() const { return m_pSwatch; }

    int GetCurrentNodeColourMode() override;
    unsigned long GetCurrentNodeSolidColour() override;
    const CGradient& GetCurrentNodeGradient() override;
    unsigned long GetLastUsedGradientPegColour() override;
    CGradient& AccessCurrentNodeGradient() override;
    void CurrentNodeSolidColourChange(unsigned long colour, bool final) override;
    void CurrentNodeGradientColourChange(const CGradient& gradient, bool final) override;

public slots:
    void slotDialogClosed() override;
    void slotDialogApply();
    void slotEditChanged();

private:
    void UpdateRgb();
    void GetHsv(Imath::V3f& hsv);
    void GetXyz(Imath::V3f& xyz);
    void GetLab(Imath::V3f& lab);
    void ShowWarningState(int set, int index, bool show);
    void ShowRangeWarning(bool show);
    bool CreateEditBoxSet(int first, int x, const float* minimum, const float* maximum,
                          int decimals, float step);
    bool InitialiseEditBoxes();
    bool InitialiseExclamationButtons();

    IColourMatcherController& m_rController;
    CButtonsClose* m_pClose;
    CButtonsApply* m_pApply;
    std::array<CStaticImage*, BOX_COUNT> m_aMarks;
    CStaticImage* m_pRangeWarning;
    CStaticImage* m_pBanner;
    CStaticImage* m_pFooter;
    std::array<CStaticImage*, 4> m_aColumnLabels;
    CColourSwatch* m_pSwatch;
    Imath::V3f m_vColour;
    CGradient m_cGradient;
    std::array<CFloatingPointEditBox*, BOX_COUNT> m_aBoxes;
    bool m_bUpdating;
};

/*
 * Keeps one colour in step across four groups of number boxes: RGB, HSV, XYZ and LAB. An edit
 * reaches slotEditChanged, which names the edited group; UpdateColourValues reads that group,
 * converts it to the other three forms, rewrites the other boxes and sets the out-of-range marks.
 * The result is held as RGB in m_vColour, which may lie outside 0 to 1 even though the boxes are
 * clamped. The controller hears of a colour only on Apply.
 */
#include "colour/CColourMatcherNumericDlg.h"

#include "colour/CColourSwatch.h"
#include "colour/ColourPickerPacking.h"
#include "colour/ColourPickerResources.h"
#include "colour/IColourMatcherController.h"
#include "kit/CButtonsApply.h"
#include "kit/CButtonsClose.h"
#include "kit/CFloatingPointEditBox.h"
#include "kit/CStaticImage.h"
#include "kit/ZarimLook.h"
#include "scene/shading/CieColourSystem.h"

#include <OpenEXR/ImfChromaticities.h>

#include <algorithm>
#include <utility>

namespace {

// The rows start at 97, 125 and 153. The marks in InitialiseExclamationButtons repeat the spacing
// of 28 as a literal, so the two must change together.
constexpr int scBoxTop = 97;
constexpr int scBoxSpacing = 28;
constexpr int scBoxWidth = 42;

// The box's value that its group's colour component is scaled by.
constexpr float scBoxScale[CColourMatcherNumericDlg::BOX_COUNT] = {255, 255, 255, 360, 100, 100,
                                                                   1,   1,   1,   1,   1,   1};

// Written as a negated in-range test so that NaN, for which both comparisons are false, counts as
// out of range.
bool OutOfRange(float value, float low, float high)
{
    return !(value >= low && value <= high);
}

} // namespace

// The marks and boxes start as null pointers, which the update methods skip; SetColour can
// therefore store a colour before Startup has built the widgets.
CColourMatcherNumericDlg::CColourMatcherNumericDlg(std::string windowName, QWidget* parent,
                                                   IZarimSettings& settings,
                                                   IColourMatcherController& controller)
    : CColourMatcherBaseDlg(std::move(windowName), MatcherWindowFlags(), parent, settings)
    , m_rController(controller)
    , m_pClose(nullptr)
    , m_pApply(nullptr)
    , m_aMarks()
    , m_pRangeWarning(nullptr)
    , m_pBanner(nullptr)
    , m_pFooter(nullptr)
    , m_aColumnLabels()
    , m_pSwatch(nullptr)
    , m_vColour(0.0f)
    , m_aBoxes()
    , m_bUpdating(false)
{
}

bool CColourMatcherNumericDlg::Startup()
{
    // Has to come before the first ":/res/" path is used, since the images below are looked up
    // among the registered resources.
    RegisterColourPickerResources();
    m_pClose = new CButtonsClose(this);
    m_pApply = new CButtonsApply(this);
    // Return in a number box must not press a button of the dialog.
    m_pClose->setAutoDefault(false);
    m_pApply->setAutoDefault(false);
    m_pBanner = new CStaticImage(this, ":/res/NumericCM_Banner.bmp", QPoint(0, 70));
    const char* const labels[4] = {":/res/NumericCM_RGB.bmp", ":/res/NumericCM_HSV.bmp",
                                   ":/res/NumericCM_XYZ.bmp", ":/res/NumericCM_LAB.bmp"};
    for (int i = 0; i < 4; ++i)
        m_aColumnLabels[static_cast<size_t>(i)] = new CStaticImage(this, labels[i], QPoint(13 + 70 * i, 97));
    m_pRangeWarning = new CStaticImage(this, ":/res/NumericCM_RangeWarning.bmp", QPoint(0, 178));
    m_pFooter = new CStaticImage(this, ":/res/NumericCM_Footer.bmp", QPoint(0, 195));
    // A resource that cannot be loaded leaves a null pixmap, and Startup then fails instead of
    // showing a dialog with gaps.
    for (const CStaticImage* image : {m_pBanner, m_pRangeWarning, m_pFooter})
        if (image->m_pixmap.isNull())
            return false;
    for (const CStaticImage* image : m_aColumnLabels)
        if (image->m_pixmap.isNull())
            return false;
    const int footerWidth = m_pFooter->width();
    // Inclusive corners leave 10 pixels free on both sides: with a footer 300 wide the swatch runs
    // from 10 to 289.
    m_pSwatch = new CColourSwatch(this, QRect(QPoint(10, 10), QPoint(footerWidth - 11, 59)), *this);

    if (!InitialiseExclamationButtons() || !InitialiseEditBoxes())
        return false;
    if (!connect(m_pClose, &CButtonsClose::itemCloseButtonPressed, this,
                 &CColourMatcherNumericDlg::slotDialogClosed) ||
        !connect(m_pApply, &CButtonsApply::itemApplyButtonPressed, this,
                 &CColourMatcherNumericDlg::slotDialogApply))
        return false;

    // QRect::bottom() is the last row inside the rectangle, so adding 11 leaves a gap of 10 rows.
    const int buttonTop = m_pFooter->geometry().bottom() + 11;
    // With buttons of equal width the pair is 10 pixels apart: for a footer of 300 and buttons of
    // 70, Apply covers 85 to 154 and Close starts at 165.
    m_pApply->move(footerWidth / 2 - m_pClose->width() + 5, buttonTop);
    m_pClose->move(footerWidth / 2 + 15, buttonTop);
    ShowRangeWarning(false);

    // The range warning is included although it is hidden by now, so showing it later needs no
    // resize. The union starts at the swatch's top, 10; the 20 added to its height cover that
    // offset and a margin of 10 at the bottom.
    QRect bounds = m_pApply->geometry() | m_pClose->geometry() | m_pSwatch->geometry() |
                   m_pBanner->geometry() | m_pRangeWarning->geometry() | m_pFooter->geometry();
    setFixedSize(bounds.width(), bounds.height() + 20);
    QPalette background = palette();
    background.setColor(QPalette::Window, ZarimLook::WindowBackground());
    setPalette(background);
    setAutoFillBackground(true);
    setWindowTitle(QStringLiteral("Numeric Color Input"));

    // Needs the boxes and marks in place: it writes the stored colour into every box and gives
    // each mark its first proper state.
    UpdateColourValues(CS_STORED, nullptr, false);
    return true;
}

bool CColourMatcherNumericDlg::InitialiseExclamationButtons()
{
    for (int set = 0; set < 4; ++set) {
        for (int index = 0; index < 3; ++index) {
            // A mark starts where its box ends: the first box is at 30 and scBoxWidth wide, which
            // makes 72. Widening the boxes would cover the marks.
            auto* mark = new CStaticImage(this, ":/res/NumericCM_ExclamationMark.bmp",
                                          QPoint(72 + 70 * set, 101 + 28 * index));
            if (mark->m_pixmap.isNull())
                return false;
            mark->show();
            m_aMarks[static_cast<size_t>(set * 3 + index)] = mark;
        }
    }
    return true;
}

// Builds three boxes in a column and stores them from index first on. The slot is connected after
// the box's own Startup, so setting the initial zero cannot reach slotEditChanged.
bool CColourMatcherNumericDlg::CreateEditBoxSet(int first, int x, const float* minimum,
                                                const float* maximum, int decimals, float step)
{
    for (int i = 0; i < 3; ++i) {
        auto* box = new CFloatingPointEditBox(this, QPoint(x, scBoxTop + scBoxSpacing * i),
                                              minimum[i], maximum[i], decimals, step, "", false);
        if (!box->Startup(0.0f))
            return false;
        // Narrow enough to leave the out-of-range mark and the next column's labels in view.
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        box->setFixedWidth(scBoxWidth);
        QFont font = box->font();
        font.setPixelSize(ZarimLook::ControlFontPixelSize);
        box->setFont(font);
        box->show();
        if (!connect(box, &CFloatingPointEditBox::itemEditBoxUpdated, this,
                     &CColourMatcherNumericDlg::slotEditChanged))
            return false;
        m_aBoxes[static_cast<size_t>(first + i)] = box;
    }
    return true;
}

// The maxima of RGB and HSV equal the factors in scBoxScale, so a component of 1.0 lands exactly
// on the top of its box. Changing a range here means changing that table and the divisors in
// UpdateRgb and GetHsv.
bool CColourMatcherNumericDlg::InitialiseEditBoxes()
{
    const float zero[3] = {0, 0, 0};
    const float rgbMax[3] = {255, 255, 255};
    const float hsvMax[3] = {360, 100, 100};
    const float xyzMax[3] = {10, 10, 10};
    const float labMin[3] = {0, -1000, -1000};
    const float labMax[3] = {100, 1000, 1000};
    return CreateEditBoxSet(BOX_R, 30, zero, rgbMax, 0, 1.0f) &&
           CreateEditBoxSet(BOX_H, 100, zero, hsvMax, 0, 1.0f) &&
           CreateEditBoxSet(BOX_X, 170, zero, xyzMax, 3, 0.01f) &&
           CreateEditBoxSet(BOX_L, 240, labMin, labMax, 0, 1.0f);
}

// Shows the colour without telling the controller. Components beyond 0 to 1 are kept as given,
// while their boxes show the nearest limit and the marks appear.
void CColourMatcherNumericDlg::SetColour(const Imath::V3f& rgb)
{
    m_vColour = rgb;
    UpdateColourValues(CS_STORED, nullptr, false);
}

void CColourMatcherNumericDlg::Refresh()
{
}

void CColourMatcherNumericDlg::slotDialogClosed()
{
    m_rController.CloseCurrentColourMatcher();
}

void CColourMatcherNumericDlg::slotDialogApply()
{
    // Works from m_vColour and not from the boxes, so what is sent has not been through their
    // clamping. Passing no changed box also rewrites the one edited last.
    UpdateColourValues(CS_STORED, nullptr, true);
}

void CColourMatcherNumericDlg::slotEditChanged()
{
    // Boxes written by UpdateEditBoxes can raise this same signal; without the flag each write
    // would start another conversion from a half-updated set.
    if (m_bUpdating)
        return;
    const auto it = std::find(m_aBoxes.begin(), m_aBoxes.end(), sender());
    if (it == m_aBoxes.end())
        return;
    const int index = static_cast<int>(it - m_aBoxes.begin());
    // The order has to match that of the boxes, three to a group: box 7 gives 7 / 3 = 2, which is
    // CS_XYZ.
    const eColourSource groups[4] = {CS_RGB, CS_HSV, CS_XYZ, CS_LAB};
    UpdateColourValues(groups[index / 3], *it, false);
}

// Uses the Rec. 709 primaries with a D65 white, scaled so that RGB (1, 1, 1) has Y = 1, or about
// (0.950, 1, 1.089). Only the matrix is applied, so the components are taken as linear light. The
// statics are built on the first call.
Imath::V3f CColourMatcherNumericDlg::RgbToXyz(const Imath::V3f& rgb)
{
    static const Imf::Chromaticities rec709(Imath::V2f(0.64f, 0.33f), Imath::V2f(0.30f, 0.60f),
                                            Imath::V2f(0.15f, 0.06f), Imath::V2f(0.3127f, 0.3290f));
    static const Imath::M44f matrix = Imf::RGBtoXYZ(rec709, 1.0f);
    Imath::V3f xyz;
    matrix.multVecMatrix(rgb, xyz);
    return xyz;
}

// The given form is passed through untouched and the others are derived from it, so a typed value
// does not drift through a round trip. For example, HSV (0.5, 1, 1) gives RGB (0, 1, 1), and XYZ
// and LAB follow from that.
void CColourMatcherNumericDlg::Convert(eColourSource source, const Imath::V3f& given,
                                       Imath::V3f& rgb, Imath::V3f& hsv, Imath::V3f& xyz,
                                       Imath::V3f& lab)
{
    switch (source) {
    case CS_HSV:
        hsv = given;
        rgb = Imath::hsv2rgb(hsv);
        xyz = RgbToXyz(rgb);
        CieColourSystem::XyzToCieLab(xyz, lab);
        return;
    case CS_XYZ:
        xyz = given;
        CieColourSystem::XyzToRgb(xyz, rgb);
        hsv = Imath::rgb2hsv(rgb);
        CieColourSystem::XyzToCieLab(xyz, lab);
        return;
    case CS_LAB:
        lab = given;
        // LAB reaches RGB only by way of XYZ, so these steps cannot be reordered.
        CieColourSystem::CieLabToXyz(lab, xyz);
        CieColourSystem::XyzToRgb(xyz, rgb);
        hsv = Imath::rgb2hsv(rgb);
        return;
    case CS_RGB:
    case CS_STORED:
        rgb = given;
        hsv = Imath::rgb2hsv(rgb);
        xyz = RgbToXyz(rgb);
        CieColourSystem::XyzToCieLab(xyz, lab);
        return;
    }
}

// The common path for edits, SetColour and Apply. The source decides where the colour is read
// from; changed is the box being typed in, or null to rewrite them all. Any source but CS_STORED
// reads the boxes without a null check and needs a finished Startup.
void CColourMatcherNumericDlg::UpdateColourValues(eColourSource source,
                                                  CFloatingPointEditBox* changed, bool apply)
{
    m_bUpdating = true;
    Imath::V3f given = m_vColour;
    switch (source) {
    case CS_HSV:
        GetHsv(given);
        break;
    case CS_XYZ:
        GetXyz(given);
        break;
    case CS_RGB:
        UpdateRgb();
        given = m_vColour;
        break;
    case CS_LAB:
        GetLab(given);
        break;
    case CS_STORED:
        break;
    }
    Imath::V3f rgb, hsv, xyz, lab;
    Convert(source, given, rgb, hsv, xyz, lab);
    // Stored without clamping, so an XYZ or LAB entry that RGB cannot hold stays intact for the
    // marks and for a later Apply.
    m_vColour = rgb;
    UpdateEditBoxes(rgb, hsv, xyz, lab, changed);

    bool any = false;
    const auto mark = [&](int set, int index, bool show) {
        ShowWarningState(set, index, show);
        any = any || show;
    };
    for (int i = 0; i < 3; ++i) {
        // The tolerance stays just under half a step of the RGB boxes: 0.0019 x 255 is about 0.48,
        // so a value that still rounds to 0 or 255 raises no mark. The XYZ and LAB limits do the
        // same for steps of 0.001 and 1.
        mark(0, i, OutOfRange(rgb[i], -0.0019f, 1.0019f));
        mark(1, i, OutOfRange(hsv[i], -0.0019f, 1.0019f));
        mark(2, i, OutOfRange(xyz[i], -0.00049f, 10.00049f));
        // Only the first LAB component has a limit to break; the other two marks of this group are
        // always hidden.
        mark(3, i, i == 0 && OutOfRange(lab[0], -0.49f, 100.49f));
    }
    ShowRangeWarning(any);
    if (m_pSwatch)
        m_pSwatch->update();
    m_bUpdating = false;
    // Comes last, with the colour stored and the flag cleared, so a controller that calls back
    // into the dialog finds it in a consistent state.
    if (apply)
        m_rController.ColourSelected(GetCurrentNodeSolidColour());
}

void CColourMatcherNumericDlg::UpdateEditBoxes(const Imath::V3f& rgb, const Imath::V3f& hsv,
                                               const Imath::V3f& xyz, const Imath::V3f& lab,
                                               CFloatingPointEditBox* changed)
{
    const Imath::V3f* forms[4] = {&rgb, &hsv, &xyz, &lab};
    for (int i = 0; i < BOX_COUNT; ++i) {
        CFloatingPointEditBox* box = m_aBoxes[static_cast<size_t>(i)];
        // The box being edited is left alone, as rewriting it would disturb the user's typing.
        if (!box || box == changed)
            continue;
        // Box 4 is group 1, component 1: a saturation of 0.25 times 100 shows as 25.
        const float value = (*forms[i / 3])[i % 3] * scBoxScale[i];
        // NaN from a degenerate conversion shows as the range's low end.
        box->SetValueClamped(value == value ? value : static_cast<float>(box->minimum()));
    }
}

// Takes all three components from the boxes, not just the edited one. A stored red of 1.5, shown
// as 255, therefore becomes 1.0 as soon as green is edited.
void CColourMatcherNumericDlg::UpdateRgb()
{
    m_vColour = Imath::V3f(m_aBoxes[BOX_R]->GetValue(), m_aBoxes[BOX_R + 1]->GetValue(),
                           m_aBoxes[BOX_R + 2]->GetValue()) /
                255.0f;
}

// Undoes scBoxScale: a hue of 180 becomes 0.5 and a saturation of 25 becomes 0.25.
void CColourMatcherNumericDlg::GetHsv(Imath::V3f& hsv)
{
    hsv = Imath::V3f(m_aBoxes[BOX_H]->GetValue() / 360.0f, m_aBoxes[BOX_H + 1]->GetValue() / 100.0f,
                     m_aBoxes[BOX_H + 2]->GetValue() / 100.0f);
}

// XYZ and LAB boxes hold the components themselves, matching their factor of 1 in scBoxScale.
void CColourMatcherNumericDlg::GetXyz(Imath::V3f& xyz)
{
    xyz = Imath::V3f(m_aBoxes[BOX_X]->GetValue(), m_aBoxes[BOX_X + 1]->GetValue(),
                     m_aBoxes[BOX_X + 2]->GetValue());
}

void CColourMatcherNumericDlg::GetLab(Imath::V3f& lab)
{
    lab = Imath::V3f(m_aBoxes[BOX_L]->GetValue(), m_aBoxes[BOX_L + 1]->GetValue(),
                     m_aBoxes[BOX_L + 2]->GetValue());
}

void CColourMatcherNumericDlg::ShowWarningState(int set, int index, bool show)
{
    if (set < 0 || set > 3 || index < 0 || index > 2)
        return;
    // Marks use the same numbering as the boxes, set * 3 + index, so the mark of set 2, index 1
    // belongs to box 7.
    if (CStaticImage* mark = m_aMarks[static_cast<size_t>(set * 3 + index)])
        mark->setVisible(show);
}

void CColourMatcherNumericDlg::ShowRangeWarning(bool show)
{
    if (m_pRangeWarning)
        m_pRangeWarning->setVisible(show);
}

// Gives null for an index outside the boxes and also for a box that Startup has not built yet.
CFloatingPointEditBox* CColourMatcherNumericDlg::GetBox(int index) const
{
    return index >= 0 && index < BOX_COUNT ? m_aBoxes[static_cast<size_t>(index)] : nullptr;
}

bool CColourMatcherNumericDlg::IsMarkShown(int set, int index) const
{
    if (set < 0 || set > 3 || index < 0 || index > 2)
        return false;
    const CStaticImage* mark = m_aMarks[static_cast<size_t>(set * 3 + index)];
    // isHidden() reports the mark's own state; isVisible() would also be false whenever the dialog
    // itself is not on screen.
    return mark && !mark->isHidden();
}

bool CColourMatcherNumericDlg::IsRangeWarningShown() const
{
    return m_pRangeWarning && !m_pRangeWarning->isHidden();
}

int CColourMatcherNumericDlg::GetCurrentNodeColourMode()
{
    return 0;
}

unsigned long CColourMatcherNumericDlg::GetCurrentNodeSolidColour()
{
    // Packs the unclamped m_vColour, so how components outside 0 to 1 are treated is up to
    // ColourPickerPackRgb.
    return ColourPickerPackRgb(m_vColour.x, m_vColour.y, m_vColour.z);
}

const CGradient& CColourMatcherNumericDlg::GetCurrentNodeGradient()
{
    // The gradient takes no part in the conversions or in what Apply sends; it is there so that a
    // reference can be returned.
    return m_cGradient;
}

unsigned long CColourMatcherNumericDlg::GetLastUsedGradientPegColour()
{
    return 0;
}

CGradient& CColourMatcherNumericDlg::AccessCurrentNodeGradient()
{
    return m_cGradient;
}

// Ignored, as is the gradient change below: the colour here changes only through the boxes and
// SetColour.
void CColourMatcherNumericDlg::CurrentNodeSolidColourChange(unsigned long, bool)
{
}

void CColourMatcherNumericDlg::CurrentNodeGradientColourChange(const CGradient&, bool)
{
}

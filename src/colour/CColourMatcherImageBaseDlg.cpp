/*
 * Joins an image view, two mode strips, a threshold slider and a colour readout into one dialog,
 * and passes what the user picks to the controller. Startup() has to succeed first, as it builds
 * and connects the child controls; InitialiseImage() then has the view analyse the image, and is
 * skipped for an image id already seen. The view reports back through the container methods:
 * hovering updates the readout, picking goes on to the controller. The display mode and
 * m_fThreshold together decide which gamut limit the controller receives, so a change to either
 * one is sent to both the view and the controller.
 */
#include "colour/CColourMatcherImageBaseDlg.h"

#include "colour/CColourDisplayCtrl.h"
#include "colour/CColourMatcherImageCtrl.h"
#include "colour/CHsvTextCtrl.h"
#include "colour/CThresholdSlider.h"
#include "colour/CVisuColourModeStrip.h"
#include "colour/CVisuSelectionModeStrip.h"
#include "colour/ColourPickerPacking.h"
#include "colour/IColourMatcherController.h"
#include "interfaces/IDidoInfo.h"
#include "kit/CButtonsClose.h"
#include "kit/ZarimLook.h"
#include "kit/ZarimText.h"
#include "scene/project/CHdrImageSource.h"

#include <QCloseEvent>

#include <algorithm>

#include <utility>

const float CColourMatcherImageBaseDlg::BASE_EXPOSURE = 332.68164f;

// The child pointers stay null until Startup(). The image id starts at -1 so that the first
// InitialiseImage() with any other id runs the analysis.
CColourMatcherImageBaseDlg::CColourMatcherImageBaseDlg(std::string windowName, QWidget* parent,
                                                       IZarimSettings& settings,
                                                       IColourMatcherController& controller,
                                                       IDidoInfo& dido)
    : CColourMatcherBaseDlg(std::move(windowName), MatcherWindowFlags(), parent, settings)
    , m_rDido(dido)
    , m_pClose(nullptr)
    , m_pImageView(nullptr)
    , m_rController(controller)
    , m_pColourDisplay(nullptr)
    , m_pHsvText(nullptr)
    , m_nCurrentColour(0)
    , m_vCurrentHsv(0.0f)
    , m_pColourModeStrip(nullptr)
    , m_pSelectionModeStrip(nullptr)
    , m_pThresholdSlider(nullptr)
    , m_fThreshold(BASE_EXPOSURE)
    , m_nLastImageId(-1)
{
    resize(700, 500);
}

// Creates the controls, starts them, connects them and lays them out, giving up with false at the
// first failure. The positions passed here are placeholders, since RepositionLayout() sets the
// real ones at the end.
bool CColourMatcherImageBaseDlg::Startup()
{
    m_pClose = new CButtonsClose(this);
    m_pClose->setAutoDefault(false);
    m_pColourDisplay = new CColourDisplayCtrl(this, QRect(0, 0, 44, 44));
    m_pHsvText = new CHsvTextCtrl(this, QRect(0, 0, 44, 44));
    m_pColourModeStrip = new CVisuColourModeStrip(this, QPoint(0, 0));
    m_pSelectionModeStrip = new CVisuSelectionModeStrip(this, QPoint(0, 0));
    m_pThresholdSlider = new CThresholdSlider(this, QPoint(0, 0));
    // The view is created last because it needs the image. Without an image m_pImageView stays
    // null, which is the state that InitialiseImage(), UpdateGamut(), RepositionLayout() and the
    // hiding path test for.
    const CHdrImageSource* image = m_rDido.GetDidoData();
    if (!image)
        return false;
    m_pImageView = new CColourMatcherImageCtrl(this, QRect(), *this, *image);

    // The slider works in whole numbers, so it starts at 332 while m_fThreshold holds the exact
    // 332.68. Its signal is connected only further down, so nothing it emits while starting can
    // reach slotExposureUpdated().
    if (!m_pColourDisplay->Startup(m_nCurrentColour) || !m_pHsvText->Startup(m_vCurrentHsv) ||
        !m_pColourModeStrip->Startup() || !m_pSelectionModeStrip->Startup() ||
        !m_pThresholdSlider->Startup(332) || !m_pImageView->Startup())
        return false;

    if (!connect(m_pClose, &CButtonsClose::itemCloseButtonPressed, this,
                 &CColourMatcherImageBaseDlg::slotDialogClosed) ||
        !connect(m_pThresholdSlider, &CThresholdSlider::itemExposureUpdated, this,
                 &CColourMatcherImageBaseDlg::slotExposureUpdated) ||
        !connect(m_pColourModeStrip, &CVisuColourModeStrip::itemHsvModeClicked, this,
                 &CColourMatcherImageBaseDlg::slotHsvModeClicked) ||
        !connect(m_pColourModeStrip, &CVisuColourModeStrip::itemHsModeClicked, this,
                 &CColourMatcherImageBaseDlg::slotHsModeClicked) ||
        !connect(m_pColourModeStrip, &CVisuColourModeStrip::itemDominanceModeClicked, this,
                 &CColourMatcherImageBaseDlg::slotDominanceModeClicked) ||
        !connect(m_pColourModeStrip, &CVisuColourModeStrip::itemCoverageModeClicked, this,
                 &CColourMatcherImageBaseDlg::slotCoverageModeClicked) ||
        !connect(m_pSelectionModeStrip, &CVisuSelectionModeStrip::itemPointModeClicked, this,
                 &CColourMatcherImageBaseDlg::slotPointModeClicked) ||
        !connect(m_pSelectionModeStrip, &CVisuSelectionModeStrip::itemRectangleModeClicked, this,
                 &CColourMatcherImageBaseDlg::slotRectangleModeClicked) ||
        !connect(m_pSelectionModeStrip, &CVisuSelectionModeStrip::itemLassoModeClicked, this,
                 &CColourMatcherImageBaseDlg::slotLassoModeClicked))
        return false;

    setMinimumSize(685, 420);
    QPalette background = palette();
    background.setColor(QPalette::Window, ZarimLook::WindowBackground());
    setPalette(background);
    setAutoFillBackground(true);
    RepositionLayout();
    return true;
}

// The base call comes first, so the dialog is already shown or hidden when the gamut is sent or
// the image data is dropped.
void CColourMatcherImageBaseDlg::ShowDlg(bool show)
{
    CColourMatcherBaseDlg::ShowDlg(show);
    if (show) {
        UpdateGamut();
        return;
    }
    // A closed matcher holds nothing built from the image: the next showing analyses it again.
    if (m_pImageView)
        m_pImageView->ReleaseImageData();
    // Has to go with the release: if the old id were kept, InitialiseImage() would skip the
    // analysis for the same image and the view would stay empty.
    m_nLastImageId = -1;
}

void CColourMatcherImageBaseDlg::Refresh()
{
    RepositionLayout();
    UpdateTitle();
    update();
}

void CColourMatcherImageBaseDlg::UpdateTitle()
{
    std::string title;
    GetTitlebarText(title);
    setWindowTitle(ZarimPath(title));
}

void CColourMatcherImageBaseDlg::InitialiseImage()
{
    if (!m_pImageView)
        return;
    const int id = m_rDido.GetDidoDataUniqueId();
    // Analysis walks the whole image, so it runs only for a new id. The view must be analysed
    // before UpdateGamut() below, which sends the resulting usage to the controller.
    if (id != m_nLastImageId) {
        m_pImageView->Initialise(m_fThreshold);
        m_nLastImageId = id;
    }
    m_pImageView->show();
    UpdateGamut();
    UpdateTitle();
}

void CColourMatcherImageBaseDlg::UpdateGamut()
{
    if (!m_pImageView)
        return;
    // RM_HSV and RM_HS both keep GV_USED; only the two threshold modes narrow the gamut further.
    eGamutView view = GV_USED;
    if (m_pImageView->GetRenderMode() == CColourMatcherImageCtrl::RM_COVERAGE)
        view = GV_COVERAGE_THRESHOLD;
    else if (m_pImageView->GetRenderMode() == CColourMatcherImageCtrl::RM_DOMINANCE)
        view = GV_DOMINANCE_THRESHOLD;
    m_rController.LimitGamut(m_pImageView->GetHSVUsage(), view, m_fThreshold);
}

void CColourMatcherImageBaseDlg::ColourSelected(const Imath::V3f& hsv)
{
    m_nCurrentColour = static_cast<uint32_t>(ColourPickerPackHsv(hsv));
    m_vCurrentHsv = hsv;
    m_rController.ColourSelected(m_vCurrentHsv);
}

// Takes only the value and keeps the hue and saturation picked before: with (0.3, 0.5, 1.0)
// current, an hsv.z of 0.4 sends (0.3, 0.5, 0.4).
void CColourMatcherImageBaseDlg::ValueSelected(const Imath::V3f& hsv)
{
    m_vCurrentHsv.z = hsv.z;
    m_nCurrentColour = static_cast<uint32_t>(ColourPickerPackHsv(m_vCurrentHsv));
    m_rController.ColourSelected(m_vCurrentHsv);
}

// Hovering replaces m_nCurrentColour but leaves m_vCurrentHsv at the last pick, so ValueSelected()
// still builds on the picked hue and saturation.
void CColourMatcherImageBaseDlg::ColourOver(const Imath::V3f& hsv)
{
    m_nCurrentColour = static_cast<uint32_t>(ColourPickerPackHsv(hsv));
    m_pColourDisplay->UpdateColour(m_nCurrentColour);
    m_pColourDisplay->ShowEnabled(true);
    m_pHsvText->UpdateColour(hsv);
}

void CColourMatcherImageBaseDlg::ColourOverInvalid()
{
    m_pColourDisplay->ShowEnabled(false);
    m_pHsvText->UpdateColour(Imath::V3f(0.0f));
}

void CColourMatcherImageBaseDlg::slotDialogClosed()
{
    m_rController.CloseCurrentColourMatcher();
}

// Sends the controller the threshold alone, because the image's usage does not depend on it. The
// equality test avoids rendering again when the slider reports the value already in force.
void CColourMatcherImageBaseDlg::slotExposureUpdated(int nExposure)
{
    const float threshold = static_cast<float>(nExposure);
    if (threshold == m_fThreshold)
        return;
    m_fThreshold = threshold;
    m_pImageView->UpdateExposure(m_fThreshold);
    m_rController.UpdateGamut(m_fThreshold);
}

// The three sample mode slots set the strip and the view together so that the lit button matches
// what the next press does. No gamut is sent, since sampling does not alter it.
void CColourMatcherImageBaseDlg::slotPointModeClicked()
{
    m_pSelectionModeStrip->SetToPoint();
    m_pImageView->ChangeSampleMode(CColourMatcherImageCtrl::SM_POINT);
}

void CColourMatcherImageBaseDlg::slotRectangleModeClicked()
{
    m_pSelectionModeStrip->SetToRectangle();
    m_pImageView->ChangeSampleMode(CColourMatcherImageCtrl::SM_RECTANGLE);
}

void CColourMatcherImageBaseDlg::slotLassoModeClicked()
{
    m_pSelectionModeStrip->SetToLasso();
    m_pImageView->ChangeSampleMode(CColourMatcherImageCtrl::SM_LASSO);
}

// The header only forward-declares CColourMatcherImageCtrl, so its nested enum cannot be named
// there and the mode travels as an int. Callers must pass one of the eRenderMode values.
void CColourMatcherImageBaseDlg::ChangeDisplayMode(int mode)
{
    const auto renderMode = static_cast<CColourMatcherImageCtrl::eRenderMode>(mode);
    switch (renderMode) {
    case CColourMatcherImageCtrl::RM_HSV:
        m_pColourModeStrip->SetToHsv();
        break;
    case CColourMatcherImageCtrl::RM_HS:
        m_pColourModeStrip->SetToHs();
        break;
    case CColourMatcherImageCtrl::RM_DOMINANCE:
        m_pColourModeStrip->SetToDominance();
        break;
    case CColourMatcherImageCtrl::RM_COVERAGE:
        m_pColourModeStrip->SetToCoverage();
        break;
    }
    m_pImageView->ChangeRenderMode(renderMode);
    // RM_HS is the one mode whose rendering does not use the threshold, so the slider would have
    // no visible effect there.
    m_pThresholdSlider->setVisible(renderMode != CColourMatcherImageCtrl::RM_HS);
    if (renderMode == CColourMatcherImageCtrl::RM_DOMINANCE)
        m_rController.LimitGamut(m_pImageView->GetHSVUsage(), GV_DOMINANCE_THRESHOLD, m_fThreshold);
    else if (renderMode == CColourMatcherImageCtrl::RM_COVERAGE)
        m_rController.LimitGamut(m_pImageView->GetHSVUsage(), GV_COVERAGE_THRESHOLD, m_fThreshold);
    else
        m_rController.LimitGamut(m_pImageView->GetHSVUsage(), GV_USED, 0.0f);
}

void CColourMatcherImageBaseDlg::slotHsvModeClicked()
{
    ChangeDisplayMode(CColourMatcherImageCtrl::RM_HSV);
}

void CColourMatcherImageBaseDlg::slotHsModeClicked()
{
    ChangeDisplayMode(CColourMatcherImageCtrl::RM_HS);
}

void CColourMatcherImageBaseDlg::slotDominanceModeClicked()
{
    ChangeDisplayMode(CColourMatcherImageCtrl::RM_DOMINANCE);
}

void CColourMatcherImageBaseDlg::slotCoverageModeClicked()
{
    ChangeDisplayMode(CColourMatcherImageCtrl::RM_COVERAGE);
}

void CColourMatcherImageBaseDlg::resizeEvent(QResizeEvent* event)
{
    CColourMatcherBaseDlg::resizeEvent(event);
    RepositionLayout();
}

// Uses a 44 pixel row at the top and another at the bottom, with the view taking the rest: at 700
// x 500 the view is 700 x 412 from y 44, and the bottom controls are centred on y 478.
void CColourMatcherImageBaseDlg::RepositionLayout()
{
    // Resize events can arrive before Startup() has finished. The view is the last control
    // created, so when it exists the others do too.
    if (!m_pImageView)
        return;
    const int width = this->width();
    const int height = this->height();
    m_pColourModeStrip->move(0, 0);
    m_pHsvText->move(width - 94, 0);
    m_pColourDisplay->move(width - 44, 0);
    m_pImageView->setGeometry(0, 44, width, height - 88);
    const int sampleHeight = m_pSelectionModeStrip->height();
    m_pSelectionModeStrip->move(20, height - 22 - sampleHeight / 2);
    m_pClose->move(width - m_pClose->width() - 12, height - 22 - m_pClose->height() / 2);
    // Reads the positions just given to the strip and the close button, so both must be moved
    // first. The slider fills the space between them with 12 pixels on each side, and the max
    // stops its width going negative.
    const int sliderX = m_pSelectionModeStrip->x() + m_pSelectionModeStrip->width() + 12;
    m_pThresholdSlider->setGeometry(sliderX,
                                    height - 22 - m_pThresholdSlider->height() / 2,
                                    std::max(0, m_pClose->x() - 12 - sliderX),
                                    m_pThresholdSlider->height());
}

// The light properties panel: the edits the content panels report.
#include "panels/CSuperLightProperties.h"

#include "colour/CColourGradientCtrl.h"
#include "interfaces/IColourPicker.h"
#include "interfaces/ICustomFalloffPicker.h"
#include "interfaces/ILuminosityPicker.h"
#include "interfaces/IUndoContainer.h"
#include "panels/CBulbSynthesisOptionStrip.h"
#include "panels/CPhotoNodeOptionStrip.h"
#include "panels/CSLImageProps.h"
#include "panels/CSLSkyProps.h"
#include "panels/CSLSynthetricProps.h"
#include "panels/CSuperLightNodeGuiHandler.h"
#include "scene/lightnode/CLNSuperLight.h"

namespace
{
// The panel of the list that owns the widget; null for none.
template <typename P, size_t N> P* OwnerPanel(P* const (&panels)[N], const QObject* widget)
{
    // The array is taken by reference, so its length N is deduced. The first panel that claims the
    // widget wins, and empty entries are skipped.
    for (P* panel : panels) {
        // A null widget, as sender() gives when a slot is called directly and not by a signal,
        // belongs to no panel.
        if (widget != nullptr && panel != nullptr && panel->OriginatedHere(widget))
            return panel;
    }
    return nullptr;
}
} // namespace

void CSuperLightProperties::slotHalfSelected()
{
    // The owners are looked up from sender() before the edit opens, so the lambda works on fixed
    // pointers and does not depend on the sender while it runs.
    CSLSynthetricProps* bulbPanel = OwnerPanel(m_apBulb, sender());
    CSLImageProps* imagePanel = OwnerPanel(m_apImage, sender());
    CSynthLightData* bulb = OwnerBulb(sender());
    CImageLightData* image = OwnerImage(sender());
    Edit([&](CLNSuperLight&) {
        // The panel is dereferenced on the strength of the record alone, so OwnerBulb may return a
        // record only for a widget that OwnerPanel also finds in m_apBulb. The image pair follows
        // the same rule.
        if (bulb != nullptr)
            bulb->m_bRenderHalfNode = bulbPanel->GetOptionStrip()->IsHalfSelected();
        if (image != nullptr)
            image->m_bRenderHalfNode = imagePanel->GetOptionStrip()->IsHalfSelected();
    });
}

void CSuperLightProperties::slotFlipSelected()
{
    ImageEdit([](CImageLightData& record, CSLImageProps& panel) {
        record.m_bFlipLight = panel.GetOptionStrip()->IsFlipSelected();
    });
}

void CSuperLightProperties::slotUnpremultiplyRGBA()
{
    ImageEdit([](CImageLightData& record, CSLImageProps& panel) {
        record.m_bSrcHasPremultipledRGB = panel.GetOptionStrip()->SrcNeedsUnpremultiplying();
    });
}

void CSuperLightProperties::slotInvertAlpha()
{
    ImageEdit([](CImageLightData& record, CSLImageProps& panel) {
        record.m_bInvertAlpha = panel.GetOptionStrip()->IsAlphaInverted();
    });
}

// Shared body of the image flag slots. It can ask for sender() itself because those slots call it
// directly on the same object. With no record the edit still opens and signals, but write is not
// called.
void CSuperLightProperties::ImageEdit(
    const std::function<void(CImageLightData&, CSLImageProps&)>& write)
{
    CSLImageProps* panel = OwnerPanel(m_apImage, sender());
    CImageLightData* record = OwnerImage(sender());
    Edit([&](CLNSuperLight&) {
        if (record != nullptr)
            write(*record, *panel);
    });
}

void CSuperLightProperties::slotOutsideSelected()
{
    CSLSynthetricProps* panel = OwnerPanel(m_apBulb, sender());
    CSynthLightData* record = OwnerBulb(sender());
    Edit([&](CLNSuperLight&) {
        if (record != nullptr)
            record->m_bOutsideFalloff = panel->GetOptionStrip()->IsOutsideSelected();
    });
}

// Stores the value behind the combo index, not the index, and hides the pickers when that value
// differs from the stored mode.
void CSuperLightProperties::slotColourTypeChanged(int nIndex)
{
    int mode = 0;
    if (!ComboValue("slotColourTypeChanged", nIndex, mode))
        return;
    CSynthLightData* bulb = OwnerBulb(sender());
    CImageLightData* image = OwnerImage(sender());
    bool changed = false;
    Edit([&](CLNSuperLight&) {
        const auto value = static_cast<unsigned int>(mode);
        if (bulb != nullptr) {
            // The comparison must come before the assignment, which makes the two equal. With a
            // stored mode of 1 and a new value of 2, changed becomes true; choosing 2 again leaves
            // it false and the pickers stay as they are.
            changed = changed || bulb->m_nColourMode != value;
            bulb->m_nColourMode = value;
        }
        if (image != nullptr) {
            changed = changed || image->m_nColourMode != value;
            image->m_nColourMode = value;
        }
        if (changed) {
            m_rHandler.AccessColourPicker().HideColourPicker();
            m_rHandler.AccessFalloffPicker().HideCustomFalloffPicker();
            m_rHandler.AccessLuminosityPicker().HideLuminosityPicker();
        }
    });
}

// No Edit is used here: ChangeImageSource opens its own undo step, and only after the name has
// been chosen and tried.
void CSuperLightProperties::slotChangeLightSource(const QString& rqstrFilename)
{
    CImageLightData* record = OwnerImage(sender());
    if (record == nullptr)
        return;
    ChangeImageSource(*record, &rqstrFilename);
}

void CSuperLightProperties::slotChangeLightSource()
{
    CImageLightData* record = OwnerImage(sender());
    if (record == nullptr)
        return;
    ChangeImageSource(*record, nullptr);
}

void CSuperLightProperties::slotFitAspectButtonPressed()
{
    CLNSuperLight* node = AccessCurrentSuperLightNode();
    CImageLightData* record = OwnerImage(sender());
    if (node == nullptr || record == nullptr)
        return;
    // FixImageSourceAspectRatio records the undo state itself, once it has a height to apply. Edit
    // would record one even when that method returns early. The signal goes out in both cases.
    m_rHandler.AccessUndoContainer().RunWholeEdit([&] {
        FixImageSourceAspectRatio(*record, *node);
        emit itemSuperLightPropertyChanged(true);
    });
}

void CSuperLightProperties::ShowCustomFalloffDlg(QObject* opener)
{
    m_rHandler.ShowCustomFalloffDlg(opener);
}

void CSuperLightProperties::slotEditFalloffClicked()
{
    QObject* from = sender();
    // Image panels are not in this test, so a click that comes from one opens nothing.
    if (OwnerPanel(m_apBulb, from) != nullptr || OwnerPanel(m_apGradient, from) != nullptr ||
        OwnerPanel(m_apSky, from) != nullptr)
        ShowCustomFalloffDlg(from);
}

void CSuperLightProperties::slotGradientTypeChanged(int nSelection)
{
    if (nSelection != GT_LINEAR && nSelection != GT_RADIAL)
        return;
    CGradientLightData* gradient = OwnerGradient(sender());
    CImageLightData* image = OwnerImage(sender());
    // Returning here keeps an unmatched sender from opening an undo step with no change in it.
    if (gradient == nullptr && image == nullptr)
        return;
    Edit([&](CLNSuperLight&) {
        if (gradient != nullptr)
            gradient->m_eGradientType = static_cast<eGradientTypes>(nSelection);
        if (image != nullptr)
            image->m_GradientData.m_eGradientType = static_cast<eGradientTypes>(nSelection);
    });
}

void CSuperLightProperties::slotInterpolationSpaceChanged(int nIndex)
{
    if (nIndex < 0 || nIndex > 2)
        return;
    // The record's field and its gradient are set together so that they agree. The range check
    // above limits the cast to 0, 1 and 2.
    const auto apply = [nIndex](unsigned int& field, CGradient& gradient) {
        field = static_cast<unsigned int>(nIndex);
        gradient.SetInterpolationColourSpace(
            static_cast<CGradient::InterpolationColourSpace>(nIndex));
    };
    CSynthLightData* bulb = OwnerBulb(sender());
    CImageLightData* image = OwnerImage(sender());
    CGradientLightData* gradient = OwnerGradient(sender());
    if (bulb == nullptr && image == nullptr && gradient == nullptr)
        return;
    Edit([&](CLNSuperLight&) {
        if (bulb != nullptr)
            apply(bulb->m_nInterpolationSpace, bulb->m_ColourGradient);
        if (image != nullptr)
            apply(image->m_GradientData.m_nInterpolationSpace,
                  image->m_GradientData.m_ColourGradient);
        if (gradient != nullptr)
            apply(gradient->m_nInterpolationSpace, gradient->m_ColourGradient);
    });
}

// Unlike the colour space, the index is not the number the gradient uses: the record keeps the
// index, while the gradient gets the method from kMethods. Index 2 is stored as 2 but sets method
// 1, and index 0 sets method 4.
void CSuperLightProperties::slotInterpolationTypeChanged(int nIndex)
{
    if (nIndex < 0 || nIndex > 2)
        return;
    // Cosine, linear by colour space, flat start.
    static const int kMethods[3] = {4, 0, 1};
    const auto apply = [nIndex](unsigned int& field, CGradient& gradient) {
        field = static_cast<unsigned int>(nIndex);
        gradient.SetInterpolationMethod(
            static_cast<CGradient::InterpolationMethod>(kMethods[nIndex]));
    };
    CSynthLightData* bulb = OwnerBulb(sender());
    CImageLightData* image = OwnerImage(sender());
    CGradientLightData* gradient = OwnerGradient(sender());
    if (bulb == nullptr && image == nullptr && gradient == nullptr)
        return;
    Edit([&](CLNSuperLight&) {
        if (bulb != nullptr)
            apply(bulb->m_nInterpolationType, bulb->m_ColourGradient);
        if (gradient != nullptr)
            apply(gradient->m_nInterpolationType, gradient->m_ColourGradient);
        if (image != nullptr)
            apply(image->m_GradientData.m_nInterpolationType,
                  image->m_GradientData.m_ColourGradient);
    });
}

// ChangeColourSpace makes its own pair of undo state calls, so it is wrapped in RunWholeEdit and
// not in Edit, which would add a second pair.
void CSuperLightProperties::slotColourSpaceChanged(const char* strColourSpace)
{
    CImageLightData* record = OwnerImage(sender());
    if (record == nullptr)
        return;
    m_rHandler.AccessUndoContainer().RunWholeEdit([&] {
        ChangeColourSpace(*record, strColourSpace);
        emit itemSuperLightPropertyChanged(true);
    });
}

// Applies the two visibility flags by initialising the sky model again. Both are read from the
// panel whichever box was clicked, so one call carries the full state.
void CSuperLightProperties::ReinitialiseSky(const QObject* widget)
{
    CSLSkyProps* panel = OwnerPanel(m_apSky, widget);
    CSkyLightData* record = OwnerSky(widget);
    Edit([&](CLNSuperLight&) {
        if (record == nullptr || record->m_pSkyModel == nullptr)
            return;
        CSkyModel& model = *record->m_pSkyModel;
        // The model's own turbidity, albedo, elevation and multipliers are handed back to it, so
        // they keep their values while the flags are renewed.
        model.Initialise(model.m_fTurbidity, model.m_fAlbedo,
                         model.m_fSolarElevationDegrees,
                         model.m_fSolarRadiusMultiplier, model.m_fSolarEnergyMultiplier,
                         panel->IsSolarDiskVisibilitySelected(),
                         panel->IsAtmosphereVisibilitySelected());
    });
}

void CSuperLightProperties::slotSolarDiskVisibilitySelected()
{
    ReinitialiseSky(sender());
}

void CSuperLightProperties::slotAtmosphereVisibilitySelected()
{
    ReinitialiseSky(sender());
}

void CSuperLightProperties::slotLinearGradientUpdated(CColourGradientCtrl& rInstigator,
                                                      bool bAddToUndoSystem)
{
    // The instigator is registered before the change is passed on, so the handler already has it
    // while applying the gradient. The caller's flag decides on undo, so no Edit is opened here.
    m_rHandler.SetGradientInstigator(&rInstigator);
    m_rHandler.CurrentNodeGradientColourChange(rInstigator.GetCurrentNodeGradient(),
                                               bAddToUndoSystem);
}

// The light properties panel: the content panels of the master and the channels, and copying
// their rows into the node.
#include "panels/CSuperLightProperties.h"

#include "colour/CColourGradientCtrl.h"
#include "kit/CSingleSlider.h"
#include "kit/CZarimGridLayout.h"
#include "panels/CBulbSynthesisSliders.h"
#include "panels/CGradientDescSliders.h"
#include "panels/CGradientNodeSliders.h"
#include "panels/CPhotoNodeSliders.h"
#include "panels/CSLImageProps.h"
#include "panels/CSLSkyProps.h"
#include "panels/CSLSolidProps.h"
#include "panels/CSLSynthetricProps.h"
#include "panels/CSkyNodeSliders.h"
#include "panels/CSolidNodeSliders.h"
#include "scene/lightnode/CLNSuperLight.h"

#include <Imath/ImathColorAlgo.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// The division runs in double and is narrowed once to float; 90 degrees times this gives about
// 1.5708.
const float kDegreesToRadians = static_cast<float>(M_PI / 180.0);

// Lets a panel stretch with its grid column while its height stays at its size hint, so spare
// height does not pull the rows of a panel apart.
void Prepare(QWidget& panel)
{
    panel.setSizePolicy(
        QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::DefaultType));
}

// Slot 0 picks the master member and slot n the channel entry n - 1, so slot 3 gives channel 2.
// The reference points into the node itself: writing through it changes the node, and it lasts
// only as long as the node. The slot is not checked, so it must lie between 0 and the channel
// count.
template <typename R>
R& RecordOf(CLNSuperLight& node, R CLightNodeSuperLightData::*master,
            R (CLightNodeSuperLightData::*channels)[CLightNodeSuperLightData::sm_nChannelCount],
            int slot)
{
    return slot == 0 ? node.*master : (node.*channels)[slot - 1];
}

// The rotation in radians and its direction (sine, cosine).
void ExtractDescriptor(float rotationDegrees, CGradientLightData& record)
{
    // Angle and direction are stored together and must stay in step. The sine comes first: 0
    // degrees gives (0, 1), 90 degrees gives about (1, 0).
    record.m_fRotation = rotationDegrees * kDegreesToRadians;
    record.m_vGrad = Imath::V2f(std::sin(record.m_fRotation), std::cos(record.m_fRotation));
}
} // namespace

// Builds one panel of each kind for the slot and stacks them in five consecutive grid rows from
// firstRow, which the caller must keep free. ShowContent later picks which one is seen. On false
// the panel pointers are already set, but none of the five has been activated.
bool CSuperLightProperties::CreateContentPanels(int slot, CZarimGridLayout& grid, int firstRow,
                                                int column, int columnSpan)
{
    // The mode table has entries for the channels only, so slot 0 must not index it. Slot 1 reads
    // entry 0 (colour), slots 2 and 3 the value entries, and slot 4 the alpha entry.
    const CSLGradientProps::eGradGUI mode =
        slot == 0 ? CSLGradientProps::GG_ALL : m_aeGradientMode[slot - 1];
    m_apBulb[slot] = new CSLSynthetricProps(nullptr, m_rCore, m_rHandler);
    m_apImage[slot] = new CSLImageProps(nullptr, m_rCore, m_rHandler, m_rGlobalDataController);
    m_apGradient[slot] = new CSLGradientProps(nullptr, m_rCore, m_rHandler, mode);
    m_apFlat[slot] = new CSLSolidProps(nullptr, m_rCore, m_rHandler);
    m_apSky[slot] = new CSLSkyProps(nullptr, m_rCore, m_rHandler);
    // This order decides the grid rows: with firstRow 10 the bulb panel lands in row 10 and the
    // sky panel in row 14.
    const std::initializer_list<QWidget*> panels = {m_apBulb[slot], m_apImage[slot],
                                                    m_apGradient[slot], m_apFlat[slot],
                                                    m_apSky[slot]};
    int row = firstRow;
    for (QWidget* panel : panels) {
        Prepare(*panel);
        grid.addWidget(panel, row++, column, 1, columnSpan);
    }
    // The first failing start ends the chain, so the panels after it are not started.
    if (!m_apBulb[slot]->Startup(this) || !m_apImage[slot]->Startup(this) ||
        !m_apGradient[slot]->Startup(this) || !m_apFlat[slot]->Startup(this) ||
        !m_apSky[slot]->Startup(this))
        return false;
    m_apBulb[slot]->SetActive(true);
    m_apImage[slot]->SetActive(true);
    m_apGradient[slot]->SetActive(true);
    m_apFlat[slot]->SetActive(true);
    m_apSky[slot]->SetActive(true);
    return true;
}

// Leaves the slot with no content panel showing, which ShowContent cannot do for an unknown shader
// because it returns early.
void CSuperLightProperties::HideContent(int slot)
{
    for (QWidget* panel : std::initializer_list<QWidget*>{m_apBulb[slot], m_apImage[slot],
                                                          m_apGradient[slot], m_apFlat[slot],
                                                          m_apSky[slot]})
        ShowWidget(panel, false);
}

void CSuperLightProperties::ShowContent(int slot, int shader)
{
    // A value outside the content types leaves the visibility as it was; a caller that wants an
    // empty slot has to use HideContent.
    if (shader < eST_Bulb || shader > eST_Sky)
        return;
    ShowWidget(m_apBulb[slot], shader == eST_Bulb);
    ShowWidget(m_apImage[slot], shader == eST_Image);
    ShowWidget(m_apGradient[slot], shader == eST_Gradient);
    ShowWidget(m_apFlat[slot], shader == eST_Flat);
    ShowWidget(m_apSky[slot], shader == eST_Sky);
}

// The snapshot must follow the fill and is read from the widgets, not from the node. If the node
// holds 800 but a track ends at 500, the snapshot is 500; PullContent then finds 500 unchanged and
// the node keeps its 800.
void CSuperLightProperties::UpdateContent(int slot, CLNSuperLight& node, int shader)
{
    UpdateContentPanel(slot, node, shader);
    m_avecShownContent[slot] = ContentRows(slot, shader);
}

// Hands the panel the address of the node's own record for this slot. A shader that is none of the
// five kinds touches no panel, and ContentRows then gives UpdateContent an empty snapshot.
void CSuperLightProperties::UpdateContentPanel(int slot, CLNSuperLight& node, int shader)
{
    using D = CLightNodeSuperLightData;
    switch (shader) {
    case eST_Bulb:
        m_apBulb[slot]->UpdateProperties(
            &RecordOf(node, &D::m_MasterSynthData, &D::m_aSynthData, slot));
        break;
    case eST_Image:
        m_apImage[slot]->UpdateProperties(
            &RecordOf(node, &D::m_MasterImageData, &D::m_aImageData, slot));
        break;
    case eST_Gradient:
        m_apGradient[slot]->UpdateProperties(
            &RecordOf(node, &D::m_MasterGradientData, &D::m_aGradientData, slot));
        break;
    case eST_Flat:
        m_apFlat[slot]->UpdateProperties(
            &RecordOf(node, &D::m_MasterSolidData, &D::m_aSolidData, slot));
        break;
    case eST_Sky:
        m_apSky[slot]->UpdateProperties(
            &RecordOf(node, &D::m_MasterSkyData, &D::m_aSkyData, slot));
        break;
    default:
        break;
    }
}

// Derives the RGBA and HSVA colours from the packed colour, luminosity and opacity, so it has to
// run after a change to one of those. Colour 0xFF8000 at luminosity 50 and opacity 100 gives RGBA
// of about (0.5, 0.251, 0, 1) and a value of 0.5. Nothing is clamped: a luminosity above 100 can
// push components past 1.
void CSuperLightProperties::RecomputeFlatColour(CSolidLightData& record)
{
    const unsigned long colour = record.m_nColour;
    const float scale = record.m_fPeakLuminosity / 100.0f;
    // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the mask drops whatever lies
    // above. Luminosity scales these three but not alpha.
    const auto channel = [&](int shift) {
        return static_cast<float>((colour >> shift) & 0xFFu) * scale / 255.0f;
    };
    record.m_ColourRGBA =
        Imath::Color4f(channel(16), channel(8), channel(0), record.m_fOpacity / 100.0f);
    // The conversion works in double. Its result carries hue, saturation and value in the fields
    // named r, g and b, with alpha passed through.
    const Imath::Color4<double> rgba(record.m_ColourRGBA.r, record.m_ColourRGBA.g,
                                     record.m_ColourRGBA.b, record.m_ColourRGBA.a);
    const Imath::Color4<double> hsva = Imath::rgb2hsv_d(rgba);
    record.m_ColourHSVA = Imath::Color4f(static_cast<float>(hsva.r), static_cast<float>(hsva.g),
                                         static_cast<float>(hsva.b), static_cast<float>(hsva.a));
}

// The position of a value in the list is a contract: PullContent addresses the rows by index, so a
// row added or moved here needs the same change there.
std::vector<float> CSuperLightProperties::ContentRows(int slot, int shader) const
{
    switch (shader) {
    case eST_Bulb: {
        const CBulbSynthesisSliders* rows = m_apBulb[slot]->GetBulbSliders();
        return {rows->GetBulbWattage(), rows->GetBulbLength(), rows->GetBulbOpacity(),
                rows->GetBulbPosition()};
    }
    // Rotation, centre x, centre y and length must stay adjacent and in this order, because
    // PullContent reads them as one block starting at index 2.
    case eST_Image: {
        const CSLImageProps& panel = *m_apImage[slot];
        const CGradientDescSliders* desc = panel.GetGradientDescSliders();
        return {panel.GetPhotoSliders()->GetBulbWattage(), panel.GetSaturationSlider()->GetValue(),
                desc->GetRotation(), desc->GetPosX(), desc->GetPosY(), desc->GetGradLength()};
    }
    // The same four-value block follows the luminosity here, so it starts at index 1.
    case eST_Gradient: {
        const CGradientNodeSliders* rows = m_apGradient[slot]->GetNodeSliders();
        return {rows->GetBulbWattage(), rows->GetRotation(), rows->GetPosX(), rows->GetPosY(),
                rows->GetGradLength()};
    }
    case eST_Flat: {
        const CSolidNodeSliders* rows = m_apFlat[slot]->GetSolidSliders();
        return {rows->GetBulbWattage(), rows->GetBulbOpacity()};
    }
    // The two visibility choices are not floats and stay out of the list; PullContent compares
    // them separately.
    case eST_Sky: {
        const CSLSkyProps& panel = *m_apSky[slot];
        const CSkyNodeSliders* rows = panel.GetSkySliders();
        return {rows->GetTurbidity(), rows->GetAlbedo(), rows->GetSolarElevation(),
                panel.GetSolarRadiusMultiplier(), panel.GetSolarEnergyMultiplier()};
    }
    default:
        return {};
    }
}

// Copies into the node's record the rows that differ from the snapshot UpdateContent took, so a
// rounded or limited display does not overwrite a finer stored value.
void CSuperLightProperties::PullContent(int slot, CLNSuperLight& node, int shader)
{
    using D = CLightNodeSuperLightData;
    const std::vector<float> rows = ContentRows(slot, shader);
    std::vector<float>& shown = m_avecShownContent[slot];
    // A snapshot of another length, such as the empty one of a slot not yet filled, cannot be
    // compared row by row. NaN equals nothing, so each row then counts as changed and is copied.
    if (shown.size() != rows.size())
        shown.assign(rows.size(), std::numeric_limits<float>::quiet_NaN());
    // Rows the user left alone keep the record's values (see m_afShown).
    const auto changed = [&](size_t row) {
        if (rows[row] == shown[row])
            return false;
        // Once moved, a row stays marked until the next UpdateContent. Dragging from 50 to 60 and
        // back to 50 therefore still writes the final 50, instead of leaving 60 in the record.
        shown[row] = std::numeric_limits<float>::quiet_NaN();
        return true;
    };
    // The result tells whether the field was written; the sky case needs it to decide on a
    // rebuild.
    const auto take = [&](size_t row, float& field) {
        if (!changed(row))
            return false;
        field = rows[row];
        return true;
    };
    // Reads four consecutive rows from first. Rotation goes through ExtractDescriptor so that the
    // direction follows the angle, and an untouched rotation avoids a round trip through degrees.
    const auto takeDescriptor = [&](size_t first, CGradientLightData& record) {
        if (changed(first))
            ExtractDescriptor(rows[first], record);
        take(first + 1, record.m_vCenterPoint.x);
        take(first + 2, record.m_vCenterPoint.y);
        take(first + 3, record.m_fGradLength);
    };
    switch (shader) {
    case eST_Bulb: {
        CSynthLightData& record = RecordOf(node, &D::m_MasterSynthData, &D::m_aSynthData, slot);
        take(0, record.m_fPeakLuminosity);
        take(1, record.m_fBulbExtent);
        take(2, record.m_fOpacity);
        take(3, record.m_fBulbOffset);
        break;
    }
    case eST_Image: {
        CImageLightData& record = RecordOf(node, &D::m_MasterImageData, &D::m_aImageData, slot);
        // An image keeps its luminosity in its nested gradient record, not in a field of its own.
        take(0, record.m_GradientData.m_fPeakLuminosity);
        take(1, record.m_fSaturation);
        takeDescriptor(2, record.m_GradientData);
        break;
    }
    case eST_Gradient: {
        const CSLGradientProps& panel = *m_apGradient[slot];
        CGradientLightData& record =
            RecordOf(node, &D::m_MasterGradientData, &D::m_aGradientData, slot);
        take(0, record.m_fPeakLuminosity);
        takeDescriptor(1, record);
        // The pull leaves the ramps' colours alone: a shown picker keeps the colour it was
        // opened on, which may belong to another section.
        for (CColourGradientCtrl* control :
             {panel.GetColourGradientCtrl(), panel.GetLuminosityGradientCtrl(),
              panel.GetAlphaGradientCtrl()}) {
            // The refresh runs on each pull, whether or not a slider row changed.
            if (control != nullptr)
                control->RefreshCurrentGradient(false);
        }
        break;
    }
    case eST_Flat: {
        CSolidLightData& record = RecordOf(node, &D::m_MasterSolidData, &D::m_aSolidData, slot);
        take(0, record.m_fPeakLuminosity);
        take(1, record.m_fOpacity);
        // Runs even when neither row moved, since the result also depends on the packed colour,
        // which has no row here.
        RecomputeFlatColour(record);
        break;
    }
    case eST_Sky: {
        const CSLSkyProps& panel = *m_apSky[slot];
        CSkyLightData& record = RecordOf(node, &D::m_MasterSkyData, &D::m_aSkyData, slot);
        // Without a model there is nothing to write to, and leaving before the rows are taken
        // keeps their changes pending.
        if (record.m_pSkyModel == nullptr)
            break;
        CSkyModel& model = *record.m_pSkyModel;
        // Work on copies that start from the model's values: rows left alone hand Initialise what
        // the model already had, not the slider's rounded form.
        float turbidity = model.m_fTurbidity;
        float albedo = model.m_fAlbedo;
        float elevation = model.m_fSolarElevationDegrees;
        float radius = model.m_fSolarRadiusMultiplier;
        float energy = model.m_fSolarEnergyMultiplier;
        bool any = model.m_bSolarDiskVisibility != panel.IsSolarDiskVisibilitySelected() ||
                   model.m_bAtmosphereVisibility != panel.IsAtmosphereVisibilitySelected();
        float* const fields[] = {&turbidity, &albedo, &elevation, &radius, &energy};
        // The order of fields must match the sky rows of ContentRows. take stands before the || on
        // purpose: with any first, the test would stop at the first change and later rows would
        // not be copied.
        for (size_t row = 0; row < rows.size(); ++row)
            any = take(row, *fields[row]) || any;
        // An untouched model is left as it is.
        if (any)
            model.Initialise(turbidity, albedo, elevation, radius, energy,
                             panel.IsSolarDiskVisibilitySelected(),
                             panel.IsAtmosphereVisibilitySelected());
        break;
    }
    default:
        break;
    }
}

// Returns the first slot whose panel claims the widget. Slot 0 is a valid answer, so callers must
// test for >= 0. Null entries are skipped, which lets it run before the panels are built.
template <typename P>
int CSuperLightProperties::OwnerSlot(P* const (&panels)[sm_nContentSlots], const QObject* widget)
{
    if (widget == nullptr)
        return -1;
    for (int slot = 0; slot < sm_nContentSlots; ++slot) {
        if (panels[slot] != nullptr && panels[slot]->OriginatedHere(widget))
            return slot;
    }
    return -1;
}

// Gives a writable pointer into the current node although the method is const; the cast is there
// because the accessor is not const. Fetch it anew for each use, since the current node may
// change. It is null without a current super light or when no bulb panel owns the widget.
CSynthLightData* CSuperLightProperties::OwnerBulb(const QObject* widget) const
{
    using D = CLightNodeSuperLightData;
    CLNSuperLight* node = const_cast<CSuperLightProperties*>(this)->AccessCurrentSuperLightNode();
    const int slot = OwnerSlot(m_apBulb, widget);
    return node && slot >= 0 ? &RecordOf(*node, &D::m_MasterSynthData, &D::m_aSynthData, slot)
                             : nullptr;
}

CImageLightData* CSuperLightProperties::OwnerImage(const QObject* widget) const
{
    using D = CLightNodeSuperLightData;
    CLNSuperLight* node = const_cast<CSuperLightProperties*>(this)->AccessCurrentSuperLightNode();
    const int slot = OwnerSlot(m_apImage, widget);
    return node && slot >= 0 ? &RecordOf(*node, &D::m_MasterImageData, &D::m_aImageData, slot)
                             : nullptr;
}

// Only gradient panels are searched. A widget of an image panel gives null here, although the
// image record holds gradient data too; OwnerImage leads to that.
CGradientLightData* CSuperLightProperties::OwnerGradient(const QObject* widget) const
{
    using D = CLightNodeSuperLightData;
    CLNSuperLight* node = const_cast<CSuperLightProperties*>(this)->AccessCurrentSuperLightNode();
    const int slot = OwnerSlot(m_apGradient, widget);
    return node && slot >= 0
               ? &RecordOf(*node, &D::m_MasterGradientData, &D::m_aGradientData, slot)
               : nullptr;
}

// After changing the colour, luminosity or opacity through this pointer, RecomputeFlatColour must
// run or the derived colours go stale.
CSolidLightData* CSuperLightProperties::OwnerFlat(const QObject* widget) const
{
    using D = CLightNodeSuperLightData;
    CLNSuperLight* node = const_cast<CSuperLightProperties*>(this)->AccessCurrentSuperLightNode();
    const int slot = OwnerSlot(m_apFlat, widget);
    return node && slot >= 0 ? &RecordOf(*node, &D::m_MasterSolidData, &D::m_aSolidData, slot)
                             : nullptr;
}

// A record that is not null may still have a null m_pSkyModel, as PullContent allows for, so check
// it before use.
CSkyLightData* CSuperLightProperties::OwnerSky(const QObject* widget) const
{
    using D = CLightNodeSuperLightData;
    CLNSuperLight* node = const_cast<CSuperLightProperties*>(this)->AccessCurrentSuperLightNode();
    const int slot = OwnerSlot(m_apSky, widget);
    return node && slot >= 0 ? &RecordOf(*node, &D::m_MasterSkyData, &D::m_aSkyData, slot)
                             : nullptr;
}

/*
 * Builds the panel for a bulb node and keeps its controls in step with the node's record. Startup
 * creates the sliders, option strip, combos, ramps and swatch, lays them out, then wires them to
 * the properties panel's slots, in that order because each stage uses what the one before it made.
 * UpdateProperties carries data from the record to the controls, while edits travel outwards
 * through the handler or the connected slots. The flat colour and the colour ramp live in two
 * containers, and the record's colour mode decides which of them is visible.
 */
#include "panels/CSLSynthetricProps.h"

#include "colour/CColourGradientCtrl.h"
#include "interfaces/ICustomFalloffPicker.h"
#include "kit/CButtonsGraph.h"
#include "kit/CSliderSet.h"
#include "kit/CZarimComboBox.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutPadding.h"
#include "kit/CZarimGridLayoutSpacer.h"
#include "kit/CZarimLineSpacer.h"
#include "kit/CZarimNamedGuiItem.h"
#include "kit/CZarimWidgetGroup.h"
#include "kit/ZarimComboBoxTemplates.h"
#include "panels/CBulbSynthesisOptionStrip.h"
#include "panels/CBulbSynthesisSliders.h"
#include "panels/CStaticColourSwatch.h"
#include "panels/CSuperLightNodeGuiHandler.h"
#include "scene/shading/CSynthLightData.h"

namespace {

const int kComboWidth = 100;
// These values are stored with the combo's items and compared with the record's colour mode, so
// the three uses must stay in agreement.
const unsigned kColourModeFlat = 0;
const unsigned kColourModeRamp = 1;

// View-option bits of the record: a set bit hides its rows.
const unsigned kHideOptions = 1u << 6;
const unsigned kHideColourMode = 1u << 7;
const unsigned kHideBulbDetails = 1u << 8;
// One bit covers two separate sliders, brightness and opacity, which are hidden or shown together.
const unsigned kHideBrightnessOpacity = 1u << 10;

} // namespace

CSLSynthetricProps::CSLSynthetricProps(QWidget* parent, CLightCore& core,
                                       CSuperLightNodeGuiHandler& handler)
    : QWidget(parent)
    , m_rCore(core)
    , m_rHandler(handler)
{
}

CSLSynthetricProps::~CSLSynthetricProps() = default;

bool CSLSynthetricProps::Startup(QWidget* propertiesPanel)
{
    // m_pSliders doubles as the mark that building has begun, so a second call fails instead of
    // creating a second set of controls. A null panel is refused before anything is created, which
    // leaves a later call with a valid panel free to proceed.
    if (m_pSliders || !propertiesPanel)
        return false;
    if (!BuildControls() || !BuildRamps())
        return false;
    // BuildLayout dereferences the labelled rows and the ramps without testing them, so it may run
    // only after both build steps have succeeded.
    BuildLayout();
    if (!Connect(propertiesPanel))
        return false;
    m_pSliders->SetActive(true);
    m_pOptionStrip->SetActive(true);
    m_pGraphButton->SetActive(true);
    m_pSwatch->SetActive(true);
    m_pSliders->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The casts give the braced list a single element type, without which the loop over differing
    // widget classes would not compile.
    for (QWidget* widget : {static_cast<QWidget*>(m_pOptionStrip),
                            static_cast<QWidget*>(m_pColourRamp),
                            static_cast<QWidget*>(m_pOpacityRamp)})
        widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    for (QWidget* widget : {static_cast<QWidget*>(m_pColourModeCombo),
                            static_cast<QWidget*>(m_pInterpolationSpaceCombo),
                            static_cast<QWidget*>(m_pInterpolationTypeCombo),
                            static_cast<QWidget*>(m_pGraphButton)})
        widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return true;
}

bool CSLSynthetricProps::BuildControls()
{
    // The sliders report straight to the handler's slider handler, so Connect has no entry for
    // them.
    m_pSliders = new CBulbSynthesisSliders(this, QPoint(0, 0), m_rHandler.AccessSliderHandler());
    m_pOptionStrip = new CBulbSynthesisOptionStrip(this, QPoint(0, 0));
    if (!m_pSliders->Startup() || !m_pOptionStrip->Startup())
        return false;
    m_pOptionsRow = std::make_unique<CZarimNamedGuiItem>(m_pOptionStrip, "Options", true, false,
                                                          Qt::AlignVCenter);

    // The combo is constructed without a parent. setParent makes this panel its owner, so Qt
    // deletes it together with the panel.
    m_pColourModeCombo = new CZarimComboBox("Color mode", kComboWidth);
    m_pColourModeCombo->setParent(this);
    m_pColourModeCombo->addItem("Flat", static_cast<int>(kColourModeFlat));
    m_pColourModeCombo->addItem("Ramp", static_cast<int>(kColourModeRamp));
    m_pColourModeRow = std::make_unique<CZarimNamedGuiItem>(m_pColourModeCombo, "Color Mode",
                                                             true, true, Qt::AlignVCenter);
    return true;
}

// Makes the two ramps, the interpolation combos and the flat colour swatch. Both ramps start from
// the same m_Gradient member as a placeholder; their real contents arrive with UpdateProperties.
bool CSLSynthetricProps::BuildRamps()
{
    // The opacity ramp edits values, so it gets the luminosity picker and a null colour picker.
    // The colour ramp below is given the opposite pair.
    m_pOpacityRamp = new CColourGradientCtrl(this, QPoint(0, 0), m_Gradient, nullptr,
                                             &m_rHandler.AccessLuminosityPicker(), m_rHandler,
                                             false, CColourGradientCtrl::SS_VALUE);
    m_pGraphButton = new CButtonsGraph(this, QPoint(0, 0));
    if (!m_pOpacityRamp->Startup("Opacity Ramp"))
        return false;

    m_pColourRamp = new CColourGradientCtrl(this, QPoint(0, 0), m_Gradient,
                                            &m_rHandler.AccessColourPicker(), nullptr,
                                            m_rHandler, false, CColourGradientCtrl::SS_COLOUR);
    m_pInterpolationSpaceCombo = new CZarimComboBox("Interpolation space", kComboWidth);
    m_pInterpolationTypeCombo = new CZarimComboBox("Interpolation type", kComboWidth);
    m_pInterpolationSpaceCombo->setParent(this);
    m_pInterpolationTypeCombo->setParent(this);
    // The local keeps the concrete type because the member is a plain QWidget pointer, through
    // which AddWidgetToRightHandSide could not be called.
    auto* group = new CZarimWidgetGroup(this);
    m_pInterpolationGroup = group;
    if (!m_pColourRamp->Startup("Color Ramp"))
        return false;
    // In both interpolation combos an item's value equals its position in the list. A new item
    // should go at the end with the next number, as inserting one earlier would break that match
    // and shift the meaning of stored values.
    m_pInterpolationSpaceCombo->addItem("RGB", 0);
    m_pInterpolationSpaceCombo->addItem("HSV +ve", 1);
    m_pInterpolationSpaceCombo->addItem("HSV -ve", 2);
    m_pInterpolationTypeCombo->addItem("Cosine", 0);
    m_pInterpolationTypeCombo->addItem("Linear", 1);
    m_pInterpolationTypeCombo->addItem("Step", 2);
    group->AddWidgetToRightHandSide(m_pInterpolationSpaceCombo);
    group->AddWidgetToRightHandSide(m_pInterpolationTypeCombo);
    m_pInterpolationRow = std::make_unique<CZarimNamedGuiItem>(group, "Interpolation", true, true,
                                                                Qt::AlignVCenter);

    m_pSwatch = new CStaticColourSwatch(this, QRect(QPoint(0, 0), QPoint(24, 24)), m_rHandler,
                                        m_rHandler.AccessColourPicker());
    if (!m_pSwatch->Startup())
        return false;
    m_pSwatch->SetActive(true);
    m_pSwatch->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pColourRow = std::make_unique<CZarimNamedGuiItem>(m_pSwatch, "Color", true, true,
                                                         Qt::AlignVCenter);
    return true;
}

// Arranges the finished controls in one column: sliders, options, colour mode, the two colour
// containers, a separator line and the opacity ramp with its graph button.
void CSLSynthetricProps::BuildLayout()
{
    // Plain widgets serve as containers so that a whole block, labels included, can be hidden or
    // shown with one call.
    m_pFlatContainer = new QWidget(this);
    m_pRampContainer = new QWidget(this);
    auto* flatGrid = new CZarimGridLayout(m_pFlatContainer);
    flatGrid->addLayout(m_pColourRow->m_pLayout, 0, 0);
    auto* rampGrid = new CZarimGridLayout(m_pRampContainer);
    // Adding the ramp to this grid moves it from the panel to the container as its parent widget,
    // which is why hiding the container hides the ramp too.
    rampGrid->addWidget(m_pColourRamp, 0, 0);
    rampGrid->addLayout(m_pInterpolationRow->m_pLayout, 1, 0);

    auto* optionsGrid = new CZarimGridLayout(nullptr);
    optionsGrid->addLayout(m_pOptionsRow->m_pLayout, 0, 0);
    optionsGrid->addWidget(new CZarimGridLayoutSpacer(nullptr, 17, true), 0, 1);
    // A column span of -1 stretches the line to the right edge of the grid, under both the options
    // and the spacer.
    optionsGrid->addWidget(new CZarimLineSpacer(nullptr), 1, 0, 1, -1);

    auto* opacityGrid = new CZarimGridLayout(nullptr);
    opacityGrid->addWidget(m_pOpacityRamp, 0, 0);
    opacityGrid->addWidget(new CZarimGridLayoutPadding(nullptr, 4, 0), 0, 1);
    opacityGrid->addWidget(m_pGraphButton, 0, 2, Qt::AlignTop);

    auto* grid = new CZarimGridLayout(this);
    grid->addWidget(m_pSliders, 0, 0);
    // The spacers inside the nested grids were created without a parent; they receive this panel
    // as parent once their grid joins the one installed on it.
    grid->addLayout(optionsGrid, 1, 0);
    grid->addLayout(m_pColourModeRow->m_pLayout, 2, 0);
    // The two containers have neighbouring grid rows. With one of them hidden its row takes no
    // height, so the flat and ramp editors appear to share one place.
    grid->addWidget(m_pFlatContainer, 3, 0);
    grid->addWidget(m_pRampContainer, 4, 0);
    grid->addWidget(new CZarimLineSpacer(nullptr), 5, 0);
    grid->addLayout(opacityGrid, 6, 0);
}

bool CSLSynthetricProps::Connect(QWidget* panel)
{
    // SIGNAL and SLOT are matched by text at run time, so a renamed or missing slot on the panel
    // shows up as a false result here and not as a compile error. The chain stops at the first
    // connection that fails. Both ramps share slotLinearGradientUpdated, where the control passed
    // as argument tells them apart.
    return connect(m_pOptionStrip, SIGNAL(itemHalfSelected()), panel, SLOT(slotHalfSelected())) &&
           connect(m_pOptionStrip, SIGNAL(itemOutsideSelected()), panel,
                   SLOT(slotOutsideSelected())) &&
           connect(m_pColourRamp, SIGNAL(itemGradientUpdated(CColourGradientCtrl&, bool)), panel,
                   SLOT(slotLinearGradientUpdated(CColourGradientCtrl&, bool))) &&
           connect(m_pInterpolationSpaceCombo, SIGNAL(activated(int)), panel,
                   SLOT(slotInterpolationSpaceChanged(int))) &&
           connect(m_pInterpolationTypeCombo, SIGNAL(activated(int)), panel,
                   SLOT(slotInterpolationTypeChanged(int))) &&
           connect(m_pColourModeCombo, SIGNAL(activated(int)), panel,
                   SLOT(slotColourTypeChanged(int))) &&
           connect(m_pOpacityRamp, SIGNAL(itemGradientUpdated(CColourGradientCtrl&, bool)),
                   panel, SLOT(slotLinearGradientUpdated(CColourGradientCtrl&, bool))) &&
           connect(m_pGraphButton, SIGNAL(itemGraphButtonPressed()), panel,
                   SLOT(slotEditFalloffClicked()));
}

void CSLSynthetricProps::UpdateProperties(CSynthLightData* data)
{
    if (!data || !m_pSliders)
        return;
    HidePropertiesBaseOnViewOptions(*data);

    m_pSliders->SetBulbWattage(data->m_fPeakLuminosity);
    m_pSliders->SetBulbLength(data->m_fBulbExtent);
    m_pSliders->SetBulbPosition(data->m_fBulbOffset);
    m_pSliders->SetBulbOpacity(data->m_fOpacity);

    // Choosing an item from code does not emit activated(int), which Qt sends for a user's choice,
    // so loading a record is not taken for an edit.
    ZARIMSetComboBoxIndexFromValue(m_pColourModeCombo, static_cast<int>(data->m_nColourMode));
    ZARIMSetComboBoxIndexFromValue(m_pInterpolationSpaceCombo,
                                   static_cast<int>(data->m_nInterpolationSpace));
    ZARIMSetComboBoxIndexFromValue(m_pInterpolationTypeCombo,
                                   static_cast<int>(data->m_nInterpolationType));

    m_pOpacityRamp->UpdateGradient(data->m_FalloffGradient, false);
    ICustomFalloffPicker& falloffPicker = m_rHandler.AccessFalloffPicker();
    // The falloff picker is reached through the handler and may have been opened by a different
    // button. It is refreshed only while it is shown and this panel's graph button opened it;
    // otherwise another owner's curve would be replaced.
    if (falloffPicker.IsCustomFalloffPickerShown() &&
        m_rHandler.GetFalloffInstigator() == m_pGraphButton)
        falloffPicker.UpdateCustomFalloffPicker(m_pGraphButton);

    // Only the editor about to be shown is loaded, so the hidden one keeps its earlier contents
    // until the mode changes. A mode that is neither flat nor ramp leaves both containers as they
    // were.
    if (data->m_nColourMode == kColourModeRamp) {
        m_pColourRamp->UpdateGradient(data->m_ColourGradient, false);
        m_pFlatContainer->hide();
        m_pRampContainer->show();
    } else if (data->m_nColourMode == kColourModeFlat) {
        m_pSwatch->RefreshFromSource(data->m_nGelColour, false);
        m_pFlatContainer->show();
        m_pRampContainer->hide();
    }

    m_pOptionStrip->SetHalfSelected(data->m_bRenderHalfNode);
    m_pOptionStrip->SetOutsideSelected(data->m_bOutsideFalloff);
}

void CSLSynthetricProps::HidePropertiesBaseOnViewOptions(const CSynthLightData& data)
{
    if (!m_pSliders)
        return;
    // A set bit hides and a clear bit shows again, so rows hidden for one record return for the
    // next. For example, 0x180 has bits 7 and 8 set: the colour mode row and the bulb details
    // disappear, while options, brightness and opacity stay.
    const unsigned view = data.m_nPropertyView;
    if (view & kHideOptions)
        m_pOptionsRow->hide();
    else
        m_pOptionsRow->show();
    if (view & kHideColourMode)
        m_pColourModeRow->hide();
    else
        m_pColourModeRow->show();
    m_pSliders->ToggleBulbDetails(!(view & kHideBulbDetails));
    m_pSliders->ToggleBrightnessSlider(!(view & kHideBrightnessOpacity));
    m_pSliders->ToggleOpacitySlider(!(view & kHideBrightnessOpacity));
}

bool CSLSynthetricProps::OriginatedHere(const QObject* sender) const
{
    if (!sender || !m_pSliders)
        return false;
    // The slider sets are listed beside the widget that holds them, since a signal may come from
    // either.
    const QObject* own[] = {m_pSliders,
                            m_pSliders->GetBrightnessSet(),
                            m_pSliders->GetBulbSet(),
                            m_pSliders->GetOpacitySet(),
                            m_pOptionStrip,
                            m_pColourModeCombo,
                            m_pInterpolationSpaceCombo,
                            m_pInterpolationTypeCombo,
                            m_pGraphButton,
                            m_pSwatch};
    for (const QObject* object : own)
        if (sender == object)
            return true;
    // The ramps are asked instead of compared, because a sender can be one of their inner parts.
    return m_pColourRamp->OriginatedHere(sender) || m_pOpacityRamp->OriginatedHere(sender);
}

void CSLSynthetricProps::SetActive(bool active)
{
    if (!m_pSliders)
        return;
    m_pOptionStrip->SetActive(active);
    m_pGraphButton->SetActive(active);
    m_pSwatch->SetActive(active);
}

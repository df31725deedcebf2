/*
 * Edits a sky light: turbidity, albedo, solar elevation, disc size, energy boost, two visibility
 * boxes and two falloff ramps, each ramp with a graph button. Startup creates the controls,
 * connects them and then lays them out. UpdateProperties carries a record into the controls, while
 * user edits leave through the slider handler or through signals to the properties panel. That
 * panel can then use the sender tests to learn which control spoke and the getters to read the new
 * state.
 */
#include "panels/CSLSkyProps.h"

#include "colour/CColourGradientCtrl.h"
#include "interfaces/ICustomFalloffPicker.h"
#include "kit/CButtonsGraph.h"
#include "kit/CSlider.h"
#include "kit/CSliderSet.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutPadding.h"
#include "kit/CZarimNamedGuiItem.h"
#include "panels/CSkyNodeSliders.h"
#include "panels/CSuperLightNodeGuiHandler.h"
#include "scene/shading/CSkyLightData.h"

#include <QCheckBox>

namespace {

const QColor kBackground(30, 30, 30);

// id, current, default, minimum, maximum, six geometry fields, split, over-maximum, decimals,
// step, refresh, tooltip, label.
const CSlider kRows[2] = {
    {0, 1.0f, 1.0f, 0.0f, 50.0f, 0, 0, 0, 0, 0, 0, false, 0.0f, 2, 0.5f, true,
     "Set solar disk radius multiplier", "Disc Size"},
    {0, 1.0f, 1.0f, 0.0f, 1.0f, 0, 0, 0, 0, 0, 0, true, 10.0f, 2, 0.1f, true,
     "Set solar energy boost multiplier", "Energy Boost"},
};

} // namespace

CSLSkyProps::CSLSkyProps(QWidget* parent, CLightCore& core, CSuperLightNodeGuiHandler& handler)
    : QWidget(parent)
    , m_rCore(core)
    , m_rHandler(handler)
{
}

// The rows are a member and are released after this body, so both sets must be deleted before
// that.
CSLSkyProps::~CSLSkyProps()
{
    // The sets read the rows until they are gone.
    delete m_pDiscSizeSet;
    delete m_pEnergyBoostSet;
}

// Works once. BuildControls sets m_pSkySliders first, so a second call is refused, even after a
// failed one. A null panel is turned away before anything is built, so a later call can still
// succeed.
bool CSLSkyProps::Startup(QWidget* propertiesPanel)
{
    if (m_pSkySliders || !propertiesPanel)
        return false;
    // Connect needs the controls to exist, and the layout is built only when both steps have
    // succeeded.
    if (!BuildControls() || !Connect(propertiesPanel))
        return false;
    BuildLayout();
    m_pSkySliders->SetActive(true);
    m_pDiscGraphButton->SetActive(true);
    m_pDiscSizeSet->SetActive(true);
    m_pEnergyBoostSet->SetActive(true);
    // These controls keep a fixed height; the sliders and ramps may still grow in width, the graph
    // buttons in neither direction.
    m_pSkySliders->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pDiscRamp->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_pSkyRamp->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_pDiscGraphButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pSkyGraphButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return true;
}

bool CSLSkyProps::BuildControls()
{
    m_pSkySliders = new CSkyNodeSliders(this, QPoint(0, 0), m_rHandler.AccessSliderHandler());
    if (!m_pSkySliders->Startup())
        return false;

    m_pDiscBox = new QCheckBox(QString(), this);
    m_pSkyBox = new QCheckBox(QString(), this);
    ILuminosityPicker* luminosityPicker = &m_rHandler.AccessLuminosityPicker();
    // Both ramps are constructed from the same m_Gradient member; their own gradients arrive
    // later, through RefreshRamp.
    m_pDiscRamp = new CColourGradientCtrl(this, QPoint(0, 0), m_Gradient, nullptr,
                                          luminosityPicker, m_rHandler, false,
                                          CColourGradientCtrl::SS_VALUE);
    m_pSkyRamp = new CColourGradientCtrl(this, QPoint(0, 0), m_Gradient, nullptr,
                                         luminosityPicker, m_rHandler, false,
                                         CColourGradientCtrl::SS_VALUE);
    m_pDiscGraphButton = new CButtonsGraph(this, QPoint(0, 0));
    m_pSkyGraphButton = new CButtonsGraph(this, QPoint(0, 0));
    m_pDiscBox->setEnabled(true);
    m_pSkyBox->setEnabled(true);
    if (!m_pDiscRamp->Startup("Disc Falloff") || !m_pSkyRamp->Startup("Sky Alpha"))
        return false;

    // One array holds both rows, but each goes to a set of its own so that the layout can place
    // other controls between them. Within its set each row is therefore number 0.
    m_pSliders.reset(new CSlider[2]{kRows[0], kRows[1]});
    ISliderSetHandler& sliderHandler = m_rHandler.AccessSliderHandler();
    m_pDiscSizeSet = new CSliderSet(nullptr, QPoint(0, 0), &m_pSliders[0], 1, true, kBackground,
                                    sliderHandler, true);
    m_pEnergyBoostSet = new CSliderSet(nullptr, QPoint(0, 0), &m_pSliders[1], 1, true,
                                       kBackground, sliderHandler, true);
    return true;
}

// The panel is known only as a QWidget, so its slots are named as strings and looked up at run
// time; a missing slot makes the result false. The chain stops at the first failure. The boxes use
// clicked, which setChecked does not emit, so showing a record is not reported as a user edit.
bool CSLSkyProps::Connect(QWidget* panel)
{
    return connect(m_pDiscBox, &QCheckBox::clicked, this,
                   &CSLSkyProps::slotSolarDiskVisibilityChanged) &&
           connect(m_pSkyBox, &QCheckBox::clicked, this,
                   &CSLSkyProps::slotAtmosphereVisibilityChanged) &&
           connect(this, SIGNAL(itemSolarDiskVisibilitySelected()), panel,
                   SLOT(slotSolarDiskVisibilitySelected())) &&
           connect(this, SIGNAL(itemAtmosphereVisibilitySelected()), panel,
                   SLOT(slotAtmosphereVisibilitySelected())) &&
           connect(m_pDiscRamp, SIGNAL(itemGradientUpdated(CColourGradientCtrl&, bool)), panel,
                   SLOT(slotLinearGradientUpdated(CColourGradientCtrl&, bool))) &&
           connect(m_pDiscGraphButton, SIGNAL(itemGraphButtonPressed()), panel,
                   SLOT(slotEditFalloffClicked())) &&
           connect(m_pSkyRamp, SIGNAL(itemGradientUpdated(CColourGradientCtrl&, bool)), panel,
                   SLOT(slotLinearGradientUpdated(CColourGradientCtrl&, bool))) &&
           connect(m_pSkyGraphButton, SIGNAL(itemGraphButtonPressed()), panel,
                   SLOT(slotEditFalloffClicked()));
}

void CSLSkyProps::BuildLayout()
{
    // Each named item wraps a box with its caption and provides the layout that is added to the
    // grid below.
    m_pDiscRow = std::make_unique<CZarimNamedGuiItem>(m_pDiscBox, "Disc Visibility", true, true,
                                                       Qt::AlignVCenter);
    m_pSkyRow = std::make_unique<CZarimNamedGuiItem>(m_pSkyBox, "Sky Visibility", true, true,
                                                      Qt::AlignVCenter);
    auto* slidersGrid = new CZarimGridLayout(nullptr);
    slidersGrid->addWidget(m_pSkySliders, 0, 0);
    // Column 0 holds a ramp, column 1 a narrow gap and column 2 its graph button. A column span of
    // -1 makes the other rows run across to the last column.
    auto* grid = new CZarimGridLayout(this);
    grid->addLayout(slidersGrid, 0, 0, 1, -1);
    grid->addWidget(m_pDiscSizeSet, 1, 0, 1, -1);
    grid->addLayout(m_pDiscRow->m_pLayout, 2, 0, 1, -1);
    grid->addWidget(m_pDiscRamp, 3, 0);
    grid->addWidget(new CZarimGridLayoutPadding(nullptr, 4, 0), 3, 1);
    grid->addWidget(m_pDiscGraphButton, 3, 2, Qt::AlignTop);
    grid->addWidget(m_pEnergyBoostSet, 4, 0, 1, -1);
    grid->addLayout(m_pSkyRow->m_pLayout, 5, 0, 1, -1);
    grid->addWidget(m_pSkyRamp, 6, 0);
    grid->addWidget(new CZarimGridLayoutPadding(nullptr, 4, 0), 6, 1);
    grid->addWidget(m_pSkyGraphButton, 6, 2, Qt::AlignTop);
}

// Does nothing without a record, without a sky model in it, or before Startup. Otherwise the model
// fills the sliders and boxes, while the two gradients come from the record's solar disc and
// horizon data.
void CSLSkyProps::UpdateProperties(CSkyLightData* data)
{
    if (!data || !data->m_pSkyModel || !m_pSkySliders)
        return;
    const CSkyModel& model = *data->m_pSkyModel;
    m_pSkySliders->SetTurbidity(model.m_fTurbidity);
    m_pSkySliders->SetAlbedo(model.m_fAlbedo);
    m_pSkySliders->SetSolarElevation(model.m_fSolarElevationDegrees);
    SetSolarRadiusMultiplier(model.m_fSolarRadiusMultiplier);
    SetSolarEnergyMultiplier(model.m_fSolarEnergyMultiplier);
    RefreshRamp(*m_pDiscRamp, data->m_SolarDiskData.m_LuminosityGradient, *m_pDiscGraphButton);
    RefreshRamp(*m_pSkyRamp, data->m_HorizonData.m_LuminosityGradient, *m_pSkyGraphButton);
    m_pSkySliders->repaint();
    // Setting the boxes from code raises no clicked signal, so neither visibility signal goes out
    // from here.
    SetSolarDiskVisibilitySelected(model.m_bSolarDiskVisibility);
    SetAtmosphereVisibilitySelected(model.m_bAtmosphereVisibility);
}

// An open falloff picker shows the curve of one button, so it is refreshed only when that button
// is the one passed in. With the picker opened from the sky button, the disc call leaves it alone
// and the sky call updates it.
void CSLSkyProps::RefreshRamp(CColourGradientCtrl& ramp, const CGradient& gradient,
                              CButtonsGraph& button)
{
    ramp.UpdateGradient(gradient, false);
    ICustomFalloffPicker& falloffPicker = m_rHandler.AccessFalloffPicker();
    if (falloffPicker.IsCustomFalloffPickerShown() && m_rHandler.GetFalloffInstigator() == &button)
        falloffPicker.UpdateCustomFalloffPicker(&button);
}

// Reads the row itself rather than asking the set; 0 before the rows exist.
float CSLSkyProps::GetSolarRadiusMultiplier() const
{
    return m_pSliders ? m_pSliders[0].GetCurrentValue() : 0.0f;
}

float CSLSkyProps::GetSolarEnergyMultiplier() const
{
    return m_pSliders ? m_pSliders[1].GetCurrentValue() : 0.0f;
}

void CSLSkyProps::SetSolarRadiusMultiplier(float value)
{
    if (m_pDiscSizeSet) {
        m_pDiscSizeSet->Initialise(0, value);
        m_pDiscSizeSet->repaint();
    }
}

// Row 0 of this set is m_pSliders[1], the same row that GetSolarEnergyMultiplier reads.
void CSLSkyProps::SetSolarEnergyMultiplier(float value)
{
    if (m_pEnergyBoostSet) {
        m_pEnergyBoostSet->Initialise(0, value);
        m_pEnergyBoostSet->repaint();
    }
}

// A box that does not exist yet counts as unchecked.
bool CSLSkyProps::IsSolarDiskVisibilitySelected() const
{
    return m_pDiscBox && m_pDiscBox->isChecked();
}

bool CSLSkyProps::IsAtmosphereVisibilitySelected() const
{
    return m_pSkyBox && m_pSkyBox->isChecked();
}

void CSLSkyProps::SetSolarDiskVisibilitySelected(bool selected)
{
    if (m_pDiscBox)
        m_pDiscBox->setChecked(selected);
}

void CSLSkyProps::SetAtmosphereVisibilitySelected(bool selected)
{
    if (m_pSkyBox)
        m_pSkyBox->setChecked(selected);
}

// Accepts the ramp, whatever the ramp claims as its own, and the graph button beside it, so both
// ways of editing the disc falloff lead to the same answer.
bool CSLSkyProps::IsSunGradient(const QObject* sender) const
{
    return sender && m_pDiscRamp &&
           (m_pDiscRamp->OriginatedHere(sender) || sender == m_pDiscGraphButton);
}

// The counterpart of IsSunGradient for the sky ramp; the two test different controls, so a caller
// can use them to choose which gradient to change.
bool CSLSkyProps::IsHorizonGradient(const QObject* sender) const
{
    return sender && m_pSkyRamp &&
           (m_pSkyRamp->OriginatedHere(sender) || sender == m_pSkyGraphButton);
}

bool CSLSkyProps::OriginatedHere(const QObject* sender) const
{
    if (!sender)
        return false;
    // The visibility signals are emitted by this widget, so their receiver sees the panel and not
    // the check box as the sender.
    if (sender == this)
        return true;
    // The list below reads a member of m_pSkySliders, so it must not be reached before Startup.
    if (!m_pSkySliders)
        return false;
    // The slider set inside the sky sliders is listed separately because it is a different object
    // from the widget that holds it.
    const QObject* own[] = {m_pSkySliders, m_pSkySliders->m_pSliderSet, m_pDiscBox, m_pSkyBox,
                            m_pDiscSizeSet, m_pEnergyBoostSet};
    for (const QObject* object : own)
        if (object && sender == object)
            return true;
    return IsSunGradient(sender) || IsHorizonGradient(sender);
}

// Before Startup there is nothing to switch and the call returns at once. The ramps are not
// touched here; their graph buttons are.
void CSLSkyProps::SetActive(bool active)
{
    if (!m_pSkySliders)
        return;
    m_pSkySliders->SetActive(active);
    m_pDiscBox->setEnabled(active);
    m_pSkyBox->setEnabled(active);
    m_pDiscGraphButton->SetActive(active);
    m_pSkyGraphButton->SetActive(active);
    m_pDiscSizeSet->SetActive(active);
    m_pEnergyBoostSet->SetActive(active);
}

// Relays a user's click to the properties panel. The new state is not passed on;
// IsSolarDiskVisibilitySelected gives it.
void CSLSkyProps::slotSolarDiskVisibilityChanged(bool)
{
    emit itemSolarDiskVisibilitySelected();
}

// Same relay for the sky box, with IsAtmosphereVisibilitySelected giving the state.
void CSLSkyProps::slotAtmosphereVisibilityChanged(bool)
{
    emit itemAtmosphereVisibilitySelected();
}

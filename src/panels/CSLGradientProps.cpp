/*
 * Builds and fills the editing panel of a gradient light. Startup makes the row sliders, then the
 * ramps, graph buttons and combos that the mode fixed at construction calls for, and connects them
 * to slots on the properties panel; controls the mode lacks stay null. UpdateProperties copies a
 * light record into those controls, so Startup has to succeed first. Edits are not applied to the
 * record here: the connected signals go to the properties panel, and the sender tests at the end
 * tell which control one came from.
 */
#include "panels/CSLGradientProps.h"

#include "colour/CColourGradientCtrl.h"
#include "interfaces/ICustomFalloffPicker.h"
#include "kit/CButtonsGraph.h"
#include "kit/CZarimComboBox.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimLineSpacer.h"
#include "kit/CZarimNamedGuiItem.h"
#include "kit/CZarimWidgetGroup.h"
#include "kit/ZarimComboBoxTemplates.h"
#include "panels/CGradientNodeSliders.h"
#include "panels/CSuperLightNodeGuiHandler.h"
#include "scene/shading/CGradientLightData.h"

#include <QSpacerItem>

namespace {

// Bits of m_nPropertyView, where a set bit hides something. For example 0x410 has bits 4 and 10
// set: the Type row is hidden and the brightness and opacity sliders are toggled off, while the
// node sliders as a whole stay visible.
constexpr unsigned g_nHideType = 1u << 4;
constexpr unsigned g_nHideNodeSliders = 1u << 5;
constexpr unsigned g_nHideValue = 1u << 10;
constexpr float g_fTwoPi = 6.28318530717958647692f;

// The sender is the widget or one of its children.
bool IsPartOf(const QObject* sender, const QWidget* widget)
{
    if (!sender || !widget)
        return false;
    if (sender == widget)
        return true;
    // A sender that is not a widget casts to null and so is part of nothing. isAncestorOf also
    // requires both widgets to be in the same window, so a control in a separate popup window does
    // not count as a child.
    const auto* child = qobject_cast<const QWidget*>(sender);
    return child && widget->isAncestorOf(child);
}

// Qt matches these signatures as text at run time, so renaming the signal or slot or changing its
// parameters still compiles and shows up only as a failed connect in BuildRamps.
const char* const g_szRampSignal = SIGNAL(itemGradientUpdated(CColourGradientCtrl&, bool));
const char* const g_szRampSlot = SLOT(slotLinearGradientUpdated(CColourGradientCtrl&, bool));

// A separator above the ramp, then the ramp with its graph button to the right, top-aligned.
CZarimGridLayout* RampWithButton(CColourGradientCtrl* ramp, CButtonsGraph* button)
{
    // Made without a parent: the addLayout call in BuildRamps hands it to rampGrid, which then
    // owns it. The separator spans all three columns, which are the ramp, a 4-pixel gap and the
    // button.
    auto* grid = new CZarimGridLayout(nullptr);
    grid->addWidget(new CZarimLineSpacer(nullptr), 0, 0, 1, 3);
    grid->addWidget(ramp, 1, 0);
    grid->addItem(new QSpacerItem(4, 1, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 1);
    grid->addWidget(button, 1, 2, Qt::AlignTop);
    return grid;
}

} // namespace

// Stores the handler and the mode; no control exists until Startup. The handler is held by
// reference and has to outlive the panel.
CSLGradientProps::CSLGradientProps(QWidget* parent, CLightCore&,
                                   CSuperLightNodeGuiHandler& handler, eGradGUI gui)
    : QWidget(parent), m_rHandler(handler), m_eGradGUI(gui)
{
}

// Defined here because the unique_ptr rows need the complete CZarimNamedGuiItem type to delete it,
// and the header only declares that class.
CSLGradientProps::~CSLGradientProps() = default;

// Exactly one picker is passed: the colour picker with SS_COLOUR, or the luminosity picker with
// SS_VALUE, which serves both the value and the alpha ramp. The ramps are all constructed from the
// same m_Gradient and get their own data from the record in UpdateProperties.
CColourGradientCtrl* CSLGradientProps::MakeRamp(bool colourStyle)
{
    return new CColourGradientCtrl(
        this, QPoint(0, 0), m_Gradient,
        colourStyle ? &m_rHandler.AccessColourPicker() : nullptr,
        colourStyle ? nullptr : &m_rHandler.AccessLuminosityPicker(),
        static_cast<IGradientSyncHandler&>(m_rHandler), false,
        colourStyle ? CColourGradientCtrl::SS_COLOUR : CColourGradientCtrl::SS_VALUE);
}

CButtonsGraph* CSLGradientProps::MakeGraphButton(QWidget* propertiesPanel)
{
    auto* button = new CButtonsGraph(this, QPoint(0, 0));
    button->SetActive(true);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The signal carries no argument and both graph buttons use this slot, so the receiver has to
    // go by the sender; IsLuminosityGradient and IsAlphaGradient tell the two apart. The null
    // returned on failure makes BuildRamps fail too.
    if (!connect(button, SIGNAL(itemGraphButtonPressed()), propertiesPanel,
                 SLOT(slotEditFalloffClicked())))
        return nullptr;
    return button;
}

bool CSLGradientProps::BuildInterpolationRow(QWidget* propertiesPanel)
{
    m_pInterpolationSpace = new CZarimComboBox("Interpolation space", 100);
    m_pInterpolationType = new CZarimComboBox("Interpolation type", 100);
    m_pInterpolationSpace->setParent(this);
    m_pInterpolationType->setParent(this);
    m_pInterpolationGroup = new CZarimWidgetGroup(this);
    // The second argument is the value that UpdateProperties looks up from m_nInterpolationSpace
    // or m_nInterpolationType, so these numbers have to agree with the record. Qt's activated(int)
    // sends the item's index instead, so the order matters as well: "HSV -ve" is third, which
    // gives index 2 and value 2.
    m_pInterpolationSpace->addItem("RGB", 0);
    m_pInterpolationSpace->addItem("HSV +ve", 1);
    m_pInterpolationSpace->addItem("HSV -ve", 2);
    m_pInterpolationType->addItem("Cosine", 0);
    m_pInterpolationType->addItem("Linear", 1);
    m_pInterpolationType->addItem("Step", 2);
    m_pInterpolationSpace->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pInterpolationType->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pInterpolationGroup->AddWidgetToRightHandSide(m_pInterpolationSpace);
    m_pInterpolationGroup->AddWidgetToRightHandSide(m_pInterpolationType);
    m_pInterpolationRow = std::make_unique<CZarimNamedGuiItem>(m_pInterpolationGroup,
                                                               "Interpolation", true, true,
                                                               Qt::AlignVCenter);
    // Qt sends activated when the user picks an item, not when the program sets the index, so
    // filling the combos from a record does not come back as an edit.
    return connect(m_pInterpolationSpace, SIGNAL(activated(int)), propertiesPanel,
                   SLOT(slotInterpolationSpaceChanged(int))) &&
           connect(m_pInterpolationType, SIGNAL(activated(int)), propertiesPanel,
                   SLOT(slotInterpolationTypeChanged(int)));
}

bool CSLGradientProps::BuildRamps(QWidget* propertiesPanel)
{
    // The inner grid has four rows: type in 0, ramps in 1, a separator in 2 and the node sliders
    // in 3. The outer grid is installed on this widget and owns the nested ones.
    auto* rampGrid = new CZarimGridLayout(nullptr);
    auto* inner = new CZarimGridLayout(nullptr);
    inner->addLayout(rampGrid, 1, 0);
    (new CZarimGridLayout(this))->addLayout(inner, 1, 1);

    switch (m_eGradGUI) {
    case GG_COLOUR:
        m_pColourRamp = MakeRamp(true);
        if (!BuildInterpolationRow(propertiesPanel))
            return false;
        rampGrid->addWidget(new CZarimLineSpacer(this), 0, 0);
        rampGrid->addWidget(m_pColourRamp, 1, 0);
        rampGrid->addLayout(m_pInterpolationRow->m_pLayout, 2, 0);
        break;
    case GG_VALUE:
        m_pValueRamp = MakeRamp(false);
        m_pValueGraph = MakeGraphButton(propertiesPanel);
        if (!m_pValueGraph)
            return false;
        rampGrid->addLayout(RampWithButton(m_pValueRamp, m_pValueGraph), 0, 0);
        break;
    case GG_ALPHA:
        m_pAlphaRamp = MakeRamp(false);
        m_pAlphaGraph = MakeGraphButton(propertiesPanel);
        if (!m_pAlphaGraph)
            return false;
        rampGrid->addLayout(RampWithButton(m_pAlphaRamp, m_pAlphaGraph), 0, 0);
        break;
    case GG_ALL: {
        m_pColourRamp = MakeRamp(true);
        m_pValueRamp = MakeRamp(false);
        m_pAlphaRamp = MakeRamp(false);
        m_pValueGraph = MakeGraphButton(propertiesPanel);
        m_pAlphaGraph = MakeGraphButton(propertiesPanel);
        if (!m_pValueGraph || !m_pAlphaGraph || !BuildInterpolationRow(propertiesPanel))
            return false;
        auto* colourGrid = new CZarimGridLayout(nullptr);
        colourGrid->addWidget(new CZarimLineSpacer(this), 0, 0);
        colourGrid->addWidget(m_pColourRamp, 1, 0);
        colourGrid->addLayout(m_pInterpolationRow->m_pLayout, 2, 0);
        rampGrid->addLayout(colourGrid, 1, 1);
        rampGrid->addLayout(RampWithButton(m_pValueRamp, m_pValueGraph), 2, 1);
        rampGrid->addLayout(RampWithButton(m_pAlphaRamp, m_pAlphaGraph), 3, 1);
        break;
    }
    default:
        return false;
    }
    // Ramps the mode did not make are null and skipped. The others share one slot, which receives
    // the ramp by reference and can identify it that way.
    for (CColourGradientCtrl* ramp : {m_pColourRamp, m_pValueRamp, m_pAlphaRamp})
        if (ramp && !connect(ramp, g_szRampSignal, propertiesPanel, g_szRampSlot))
            return false;

    m_pTypeCombo = new CZarimComboBox(100);
    m_pTypeCombo->setParent(this);
    m_pTypeCombo->addItem("Linear", 0);
    m_pTypeCombo->addItem("Radial", 1);
    if (!connect(m_pTypeCombo, SIGNAL(activated(int)), propertiesPanel,
                 SLOT(slotGradientTypeChanged(int))))
        return false;
    m_pTypeRow = std::make_unique<CZarimNamedGuiItem>(m_pTypeCombo, "Type", true, true,
                                                      Qt::AlignVCenter);
    inner->addLayout(m_pTypeRow->m_pLayout, 0, 0);
    inner->addWidget(new CZarimLineSpacer(this), 2, 0);
    // Startup creates m_pNodeSliders before it calls BuildRamps; with the order reversed, a null
    // widget would be added here.
    inner->addWidget(m_pNodeSliders, 3, 0);
    return true;
}

bool CSLGradientProps::Startup(QWidget* propertiesPanel)
{
    // Refuses a second call, since the first one sets m_pNodeSliders, and a mode outside the
    // enum's range, before any control is made.
    if (m_pNodeSliders || m_eGradGUI < GG_COLOUR || m_eGradGUI > GG_ALL)
        return false;
    m_pNodeSliders = new CGradientNodeSliders(this, QPoint(0, 0), m_rHandler.AccessSliderHandler());
    if (!BuildRamps(propertiesPanel))
        return false;

    const struct
    {
        CColourGradientCtrl* m_pRamp;
        const char* m_szCaption;
    } ramps[] = {
        {m_pColourRamp, "Color Ramp"},
        {m_pValueRamp, "Value Ramp"},
        {m_pAlphaRamp, m_eGradGUI == GG_ALPHA ? "Opacity Ramp" : "Alpha Ramp"},
    };
    // In GG_VALUE, for example, only the second entry has a ramp, so the first and third are
    // skipped.
    for (const auto& ramp : ramps) {
        if (!ramp.m_pRamp)
            continue;
        if (!ramp.m_pRamp->Startup(ramp.m_szCaption))
            return false;
        ramp.m_pRamp->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    if (!m_pNodeSliders->Startup())
        return false;
    m_pNodeSliders->SetActive(true);
    m_pNodeSliders->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return true;
}

// Each part is shown as well as hidden, so a record without a bit brings back what an earlier
// record hid. Before Startup the null checks turn the call into a no-op.
void CSLGradientProps::HidePropertiesBaseOnViewOptions(const CGradientLightData& record)
{
    const unsigned view = record.m_nPropertyView;
    if (m_pTypeRow) {
        if (view & g_nHideType)
            m_pTypeRow->hide();
        else
            m_pTypeRow->show();
    }
    if (m_pNodeSliders) {
        m_pNodeSliders->setVisible(!(view & g_nHideNodeSliders));
        m_pNodeSliders->ToggleBrightnessOpacitySliders(!(view & g_nHideValue));
    }
}

// The picker is reached through the handler and may be showing another control's curve, so it is
// updated only while open and only if the handler names this button as its instigator.
void CSLGradientProps::RefreshFalloffEditor(const QObject* button)
{
    ICustomFalloffPicker& picker = m_rHandler.AccessFalloffPicker();
    if (button && picker.IsCustomFalloffPickerShown() &&
        m_rHandler.GetFalloffInstigator() == button)
        picker.UpdateCustomFalloffPicker(button);
}

void CSLGradientProps::UpdateProperties(CGradientLightData* record)
{
    if (!record || !m_pNodeSliders)
        return;
    HidePropertiesBaseOnViewOptions(*record);
    m_pNodeSliders->SetBulbWattage(record->m_fPeakLuminosity);
    // The record holds radians and the slider takes degrees: a quarter turn is 1.5708 / 6.2832 *
    // 360 = 90.
    m_pNodeSliders->SetRotation(record->m_fRotation / g_fTwoPi * 360.0f);
    m_pNodeSliders->SetPosX(record->m_vCenterPoint.x);
    m_pNodeSliders->SetPosY(record->m_vCenterPoint.y);
    m_pNodeSliders->SetGradLength(record->m_fGradLength);
    m_pNodeSliders->Update();
    ZARIMSetComboBoxIndexFromValue(m_pTypeCombo, record->m_eGradientType);

    switch (m_eGradGUI) {
    case GG_COLOUR:
        m_pColourRamp->UpdateGradient(record->m_ColourGradient, false);
        break;
    case GG_VALUE:
        m_pValueRamp->UpdateGradient(record->m_LuminosityGradient, false);
        RefreshFalloffEditor(m_pValueGraph);
        // Returns instead of breaking because this mode has no interpolation row: its combos are
        // null and must not reach the lookup after the switch. GG_ALPHA does the same.
        return;
    case GG_ALPHA:
        m_pAlphaRamp->UpdateGradient(record->m_AlphaGradient, false);
        RefreshFalloffEditor(m_pAlphaGraph);
        return;
    case GG_ALL:
        m_pColourRamp->UpdateGradient(record->m_ColourGradient, false);
        m_pValueRamp->UpdateGradient(record->m_LuminosityGradient, false);
        m_pAlphaRamp->UpdateGradient(record->m_AlphaGradient, false);
        // If neither button is the instigator, the alpha branch runs but does nothing, because
        // RefreshFalloffEditor checks the instigator again.
        if (m_rHandler.GetFalloffInstigator() == m_pValueGraph)
            RefreshFalloffEditor(m_pValueGraph);
        else
            RefreshFalloffEditor(m_pAlphaGraph);
        break;
    default:
        return;
    }
    if (ZARIMSetComboBoxIndexFromValue(m_pInterpolationSpace, record->m_nInterpolationSpace))
        ZARIMSetComboBoxIndexFromValue(m_pInterpolationType, record->m_nInterpolationType);
}

bool CSLGradientProps::OriginatedHere(const CColourGradientCtrl& control) const
{
    // Compares addresses. A ramp the mode lacks is null, which cannot equal the address of a
    // control.
    return &control == m_pColourRamp || &control == m_pValueRamp || &control == m_pAlphaRamp;
}

bool CSLGradientProps::OriginatedHere(const QObject* sender) const
{
    // Null has to be refused first: in GG_COLOUR both graph buttons are null, and the comparisons
    // at the end would match a null sender.
    if (!sender)
        return false;
    if (IsPartOf(sender, m_pNodeSliders) || sender == m_pTypeCombo)
        return true;
    for (const CColourGradientCtrl* ramp : {m_pColourRamp, m_pValueRamp, m_pAlphaRamp})
        if (ramp && (IsPartOf(sender, ramp) || ramp->OriginatedHere(sender)))
            return true;
    return sender == m_pValueGraph || sender == m_pAlphaGraph ||
           sender == m_pInterpolationSpace || sender == m_pInterpolationType;
}

bool CSLGradientProps::IsLuminosityGradient(const QObject* sender) const
{
    // Matches the graph button, not the value ramp itself. The null test keeps a mode without that
    // button from answering true for a null sender.
    return sender && sender == m_pValueGraph;
}

bool CSLGradientProps::IsAlphaGradient(const QObject* sender) const
{
    return sender && sender == m_pAlphaGraph;
}

void CSLGradientProps::SetActive(bool active)
{
    // Reaches the node sliders only; the ramps, combos and graph buttons keep their state.
    if (m_pNodeSliders)
        m_pNodeSliders->SetActive(active);
}

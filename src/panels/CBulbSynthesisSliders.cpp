/*
 * Holds the four slider rows of a bulb light in one array and shows them through three slider sets
 * that point into it. Values are read straight from the array, while a new value goes through the
 * owning set, which is then redrawn. Startup has to run first, since it makes both the array and
 * the sets; until then reads give 0 and writes are dropped.
 */
#include "panels/CBulbSynthesisSliders.h"

#include "kit/CSlider.h"
#include "kit/CSliderSet.h"
#include "kit/CZarimGridLayout.h"

namespace {

const QColor kBackground(30, 30, 30);

// id, current, default, minimum, maximum, six geometry fields, split, over-maximum, decimals,
// step, refresh, tooltip, label.
const CSlider kRows[4] = {
    {0, 0.0f, 0.0f, 0.0f, 1000.0f, 0, 0, 0, 0, 0, 0, true, 10000.0f, 0, 10.0f, false,
     "Set peak wattage of light node", "Value"},
    {0, 0.0f, 0.0f, 0.0f, 100.0f, 0, 0, 0, 0, 0, 0, false, 0.0f, 2, 1.0f, true,
     "Set bulb width of light node", "Bulb Width"},
    {1, 0.0f, 0.0f, -50.0f, 50.0f, 0, 0, 0, 0, 0, 0, false, 0.0f, 2, 1.0f, true,
     "Set vertical bulb position of light node", "Bulb Position"},
    {0, 0.0f, 0.0f, 0.0f, 100.0f, 0, 0, 0, 0, 0, 0, false, 0.0f, 0, 1.0f, false,
     "Set overall opacity to light node", "Opacity"},
};

} // namespace

CBulbSynthesisSliders::CBulbSynthesisSliders(QWidget* parent, const QPoint& position,
                                             ISliderSetHandler& handler)
    : QWidget(parent)
    , m_rHandler(handler)
{
    move(position);
}

// The sets are deleted by hand because the row array is a member, freed as soon as this body ends,
// while QWidget deletes its remaining children only after that. Left to Qt, the sets would outlive
// the rows they point to.
CBulbSynthesisSliders::~CBulbSynthesisSliders()
{
    // The sets read the rows until they are gone.
    delete m_pBrightnessSet;
    delete m_pBulbSet;
    delete m_pOpacitySet;
}

bool CBulbSynthesisSliders::Startup()
{
    // A repeated call builds nothing and only reports whether the three sets are there.
    if (m_pSliders)
        return m_pBrightnessSet && m_pBulbSet && m_pOpacitySet;
    // The rows in kRows are constant templates; each instance works on its own copies, so two
    // panels never share a value.
    m_pSliders.reset(new CSlider[4]{kRows[0], kRows[1], kRows[2], kRows[3]});
    m_pWattageSlider = &m_pSliders[0];
    m_pLengthSlider = &m_pSliders[1];
    m_pPositionSlider = &m_pSliders[2];
    m_pOpacitySlider = &m_pSliders[3];
    m_pBrightnessSet = new CSliderSet(nullptr, QPoint(0, 0), m_pWattageSlider, 1, true,
                                      kBackground, m_rHandler, true);
    // The set gets a pointer to array row 1 and a count of 2, so it covers rows 1 and 2. Bulb
    // Width and Bulb Position must therefore stay next to each other in kRows, in this order.
    m_pBulbSet = new CSliderSet(nullptr, QPoint(0, 0), m_pLengthSlider, 2, true, kBackground,
                                m_rHandler, true);
    m_pOpacitySet = new CSliderSet(nullptr, QPoint(0, 0), m_pOpacitySlider, 1, true,
                                   kBackground, m_rHandler, true);
    auto* grid = new CZarimGridLayout(this);
    grid->addWidget(m_pBrightnessSet, 0, 0);
    grid->addWidget(m_pBulbSet, 1, 0);
    grid->addWidget(m_pOpacitySet, 2, 0);
    setMinimumHeight(m_pBrightnessSet->minimumHeight());
    // This has to follow the creation of the sets, as SetActive passes over null ones.
    SetActive(false);
    return true;
}

float CBulbSynthesisSliders::Value(const CSlider* slider)
{
    return slider ? slider->GetCurrentValue() : 0.0f;
}

// The row counts within the given set, not within the whole array. The repaint is immediate rather
// than queued.
void CBulbSynthesisSliders::Set(CSliderSet* set, unsigned row, float value)
{
    if (set) {
        set->Initialise(row, value);
        set->repaint();
    }
}

float CBulbSynthesisSliders::GetBulbWattage() const
{
    return Value(m_pWattageSlider);
}

float CBulbSynthesisSliders::GetBulbLength() const
{
    return Value(m_pLengthSlider);
}

float CBulbSynthesisSliders::GetBulbPosition() const
{
    return Value(m_pPositionSlider);
}

float CBulbSynthesisSliders::GetBulbOpacity() const
{
    return Value(m_pOpacitySlider);
}

void CBulbSynthesisSliders::SetBulbWattage(float value)
{
    Set(m_pBrightnessSet, 0, value);
}

void CBulbSynthesisSliders::SetBulbLength(float value)
{
    Set(m_pBulbSet, 0, value);
}

void CBulbSynthesisSliders::SetBulbPosition(float value)
{
    // Row 1 of the bulb set is array row 2, because that set starts at array row 1.
    Set(m_pBulbSet, 1, value);
}

void CBulbSynthesisSliders::SetBulbOpacity(float value)
{
    Set(m_pOpacitySet, 0, value);
}

void CBulbSynthesisSliders::ToggleBrightnessSlider(bool show)
{
    if (m_pBrightnessSet)
        m_pBrightnessSet->setVisible(show);
}

void CBulbSynthesisSliders::ToggleBulbDetails(bool show)
{
    // Width and position share one set, so they appear and disappear together.
    if (m_pBulbSet)
        m_pBulbSet->setVisible(show);
}

void CBulbSynthesisSliders::ToggleOpacitySlider(bool show)
{
    if (m_pOpacitySet)
        m_pOpacitySet->setVisible(show);
}

void CBulbSynthesisSliders::SetActive(bool active)
{
    for (CSliderSet* set : {m_pBrightnessSet, m_pBulbSet, m_pOpacitySet})
        if (set)
            set->SetActive(active);
}

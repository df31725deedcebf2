/*
 * Fills one slider row and shows it through a slider set of exactly that row. Startup completes
 * the row before it makes the set, whose constructor reads the limits, value and texts to build
 * the label and the edit box. From then on both work on the same row: the set writes the current
 * value there and GetValue reads it back.
 */
#include "kit/CSingleSlider.h"

#include "kit/CSlider.h"
#include "kit/CSliderSet.h"
#include "kit/CZarimGridLayout.h"

CSingleSlider::CSingleSlider(QWidget* parent, ISliderSetHandler& handler)
    : QWidget(parent)
    , m_pSliderSet(nullptr)
    , m_pHandler(&handler)
{
}

CSingleSlider::~CSingleSlider()
{
    // The set reads the row until it goes: destroy it first.
    delete m_pSliderSet;
}

bool CSingleSlider::Startup(float min, float max, float value, bool split, float upper,
                            int decimals, float step, bool propertyChangeFlag,
                            const char* toolTip, const char* label)
{
    m_pSliders = std::make_unique<CSlider>();
    CSlider& slider = *m_pSliders;
    slider.m_nId = 0;
    slider.m_fCurrentValue = value;
    // The starting value is also the default, so a double click on the label brings it back.
    slider.m_fDefaultValue = value;
    slider.m_fMinValue = min;
    slider.m_fMaxValue = max;
    slider.m_bSplitRange = split;
    slider.m_fUpperValue = upper;
    slider.m_nDecimals = decimals;
    slider.m_fStepSize = step;
    slider.m_bPropertyChangeFlag = propertyChangeFlag;
    slider.m_pszToolTip = toolTip;
    slider.m_pszLabel = label;

    m_pSliderSet = new CSliderSet(nullptr, QPoint(0, 0), m_pSliders.get(), 1, true,
                                  QColor(30, 30, 30), *m_pHandler, true);
    new CZarimGridLayout(this, m_pSliderSet);
    m_pSliderSet->SetActive(false);
    return true;
}

float CSingleSlider::GetValue() const
{
    return m_pSliders ? m_pSliders->m_fCurrentValue : 0.0f;
}

void CSingleSlider::SetValue(float value)
{
    // Before Startup there is no set, and the value is dropped.
    if (!m_pSliderSet)
        return;
    m_pSliderSet->Initialise(0, value);
    m_pSliderSet->update();
}

void CSingleSlider::SetActive(bool active)
{
    if (m_pSliderSet)
        m_pSliderSet->SetActive(active);
}

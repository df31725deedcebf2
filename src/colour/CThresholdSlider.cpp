/*
 * Sets up an exposure slider as a threshold control whose track runs backwards. RowValue and
 * ReportedValue mirror the value between threshold and track, so both have to use the same 1000 as
 * the slider's maximum.
 */
#include "colour/CThresholdSlider.h"

CThresholdSlider::CThresholdSlider(QWidget* parent, const QPoint& position)
    : CExposureSlider(parent, position)
{
}

bool CThresholdSlider::Startup(int value)
{
    CSlider slider{};
    slider.m_nId = 256;
    slider.m_fCurrentValue = 0.0f;
    slider.m_fDefaultValue = 0.0f;
    slider.m_fMinValue = 0.0f;
    slider.m_fMaxValue = 1000.0f;
    slider.m_bSplitRange = false;
    slider.m_fUpperValue = 2.0f;
    slider.m_nDecimals = 1;
    slider.m_fStepSize = 0.0f;
    slider.m_bPropertyChangeFlag = true;
    slider.m_pszToolTip = "Threshold";
    slider.m_pszLabel = nullptr;
    return CExposureSlider::Startup(value, slider);
}

float CThresholdSlider::RowValue(int value) const
{
    return 1000.0f - static_cast<float>(value);
}

int CThresholdSlider::ReportedValue(float rowValue) const
{
    // The cast drops fractions: a row value of 749.5 gives 250.5 and reports 250.
    return static_cast<int>(1000.0f - rowValue);
}

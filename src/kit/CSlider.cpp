/*
 * Converts between a slider's value and the position of its handle in pixels. One direction clamps
 * the value and places the handle, the other reads the value from the handle and lets it run on
 * past the end. Both need the track ends that ScaleSliderToSpace sets, and on a split track both
 * put m_fMaxValue in the middle.
 */
#include "kit/CSlider.h"

#include <algorithm>

namespace {

// The fraction of a span; 0 for an empty span, which would otherwise give NaN.
float Fraction(float offset, float span)
{
    return span != 0.0f ? offset / span : 0.0f;
}

} // namespace

float CSlider::GetCurrentValue() const
{
    return m_fCurrentValue;
}

void CSlider::Initialise(float value)
{
    m_fCurrentValue = value;
}

void CSlider::UpdateCurrentValueAndScreenPosition(float value)
{
    const float upper = m_bSplitRange ? m_fUpperValue : m_fMaxValue;
    const float v = std::min(std::max(m_fMinValue, value), upper);
    m_fCurrentValue = v;
    const float length = static_cast<float>(m_nTrackEnd - m_nTrackStart);
    if (m_bSplitRange && v > m_fMaxValue) {
        // Here t runs from 0.5 to 1. On a split track from 0 to 200 with maximum 1 and upper value
        // 5, a value of 3 gives t = 0.75 and the position 100 + 50 = 150.
        const float t = Fraction(v - m_fMaxValue, upper - m_fMaxValue) * 0.5f + 0.5f;
        m_nScreenX = m_nTrackStart + static_cast<int32_t>(length * 0.5f) +
                     static_cast<int32_t>((t - 0.5f) * length);
        return;
    }
    float t = Fraction(v - m_fMinValue, m_fMaxValue - m_fMinValue);
    if (m_bSplitRange)
        t *= 0.5f;
    m_nScreenX = m_nTrackStart + static_cast<int32_t>(length * t);
}

void CSlider::UpdateCurrentValueViaCurrentScreenPos()
{
    const int32_t p = m_nScreenX;
    const float t = Fraction(static_cast<float>(p - m_nTrackStart),
                             static_cast<float>(m_nTrackEnd - m_nTrackStart));
    if (!m_bSplitRange) {
        m_fCurrentValue = m_fMinValue + (m_fMaxValue - m_fMinValue) * t;
        return;
    }
    const int32_t middle = m_nTrackStart + (m_nTrackEnd - m_nTrackStart) / 2;
    if (p <= middle) {
        // The left half holds the whole range up to the maximum, hence the doubled fraction: a
        // quarter of the track is half of that range.
        m_fCurrentValue = m_fMinValue + (m_fMaxValue - m_fMinValue) * (2.0f * t);
    } else if (p <= m_nTrackEnd) {
        // Here the end lies past the middle, so the divisor is not zero.
        m_fCurrentValue = m_fMaxValue + (m_fUpperValue - m_fMaxValue) *
                                            static_cast<float>(p - middle) /
                                            static_cast<float>(m_nTrackEnd - middle);
    } else {
        // Each further track length adds ten times the upper span. With maximum 1 and upper value
        // 5, a handle 20 pixels past a track from 0 to 200 gives t = 1.1 and the value 5 + 0.1 * 4
        // * 10 = 9.
        m_fCurrentValue = m_fUpperValue + (t - 1.0f) * (m_fUpperValue - m_fMaxValue) * 10.0f;
    }
}

void CSlider::ScaleSliderToSpace(int width)
{
    // A handle 4 pixels wide in a width of 204 gives a track from 2 to 200.
    m_nTrackStart = m_nHandleWidth / 2;
    m_nTrackEnd = width - m_nHandleWidth;
    // This clamps the value again; a caller that allows values past the end has to put them back
    // afterwards, as CSliderSet::resizeEvent does.
    UpdateCurrentValueAndScreenPosition(m_fCurrentValue);
}

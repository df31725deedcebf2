#pragma once

#include <cstdint>

// One row of a slider set. Owners fill a table of these (often static); the set keeps a pointer
// to it and writes the geometry fields, m_nScreenX to m_nHandleHeight. The texts are not copied.
//
// A linear track runs from m_fMinValue to m_fMaxValue. A split track covers minimum to maximum
// on its left half and maximum to m_fUpperValue on its right half.
struct CSlider
{
    int32_t m_nId;
    float m_fCurrentValue;
    // Restored by a double click on the row's label.
    float m_fDefaultValue;
    float m_fMinValue;
    float m_fMaxValue;
    // Handle position from the track origin, in pixels.
    int32_t m_nScreenX;
    // Top of the row's band in the set.
    int32_t m_nScreenY;
    int32_t m_nTrackStart;
    int32_t m_nTrackEnd;
    int32_t m_nHandleWidth;
    int32_t m_nHandleHeight;
    bool m_bSplitRange;
    float m_fUpperValue;
    int32_t m_nDecimals;
    // Edit-box step; with a dynamic step, the percentage of the value used as step.
    float m_fStepSize;
    bool m_bPropertyChangeFlag;
    const char* m_pszToolTip;
    const char* m_pszLabel;

    float GetCurrentValue() const;
    // Stores the value without moving the handle.
    void Initialise(float value);
    // Clamps the value into [minimum, upper end of the track] and moves the handle to it.
    void UpdateCurrentValueAndScreenPosition(float value);
    // Sets the value from the handle position; past the end of the track it extrapolates.
    void UpdateCurrentValueViaCurrentScreenPos();
    // Fits the track into the width and places the current value again.
    void ScaleSliderToSpace(int width);
};

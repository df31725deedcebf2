#pragma once

#include "colour/CExposureSlider.h"

// The image matcher's threshold: 1000 at the left end of the track, 0 at the right end.
class CThresholdSlider : public CExposureSlider
{
    Q_OBJECT

public:
    CThresholdSlider(QWidget* parent, const QPoint& position);

    using CExposureSlider::Startup;
    virtual bool Startup(int value);

protected:
    // The row runs from 0 to 1000 and holds 1000 less the threshold.
    float RowValue(int value) const override;
    int ReportedValue(float rowValue) const override;
};

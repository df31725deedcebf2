#pragma once

#include "colour/CKelvinCtrlColourSystems.h"
#include "colour/CScaleRibbon.h"

#include <QPixmap>

class IColourMatcherController;

// The colour-temperature ribbon: black-body colours from 1000 K at the left to 12000 K at the
// right. Dragging recolours the ribbon's margin; the release sends the colour to the picker.
class CKelvinCtrl : public CScaleRibbon
{
    Q_OBJECT

public:
    static constexpr double scMinimumKelvin = 1000.0;
    static constexpr double scKelvinSpan = 11000.0;

    CKelvinCtrl(QWidget* parent, const QRect& rect, IColourMatcherController& controller);

    bool Startup() override;
    void RefreshFromSource() override;
    unsigned long GetCurrentColour() override;
    void DrawColourScale(QPainter& painter) override;
    void ColourSelected() override;
    void ColourUpdated() override;

    // 1000 + 11000 x position + 0.5.
    double GetCurrentTemperature() const;
    void SetColourTemperature(double kelvin);
    void GetCurrentColour(unsigned char& r, unsigned char& g, unsigned char& b);

    // The colour of a black body in Rec. 709, pulled into gamut and normalised to its largest
    // component, as bytes.
    static void GetColourFromTemperature(double kelvin, unsigned char& r, unsigned char& g,
                                         unsigned char& b);
    static unsigned long PackedColourFromTemperature(double kelvin);
    static const CWhitePoint* GetWhitePoints(int& count);

private:
    bool CreateKelvinScale();

    IColourMatcherController& m_rController;
    QPixmap m_pixScale;
};

#pragma once

#include "colour/CKelvinCtrlColourSystems.h"
#include "kit/CDynamicListBoxItem.h"

#include <QString>

class QFontMetrics;

// A row of the white-point list: a square of the illuminant's black-body colour and its name,
// temperature and description.
class CTemperaturePresetListBoxItem : public CDynamicListBoxItem
{
public:
    static constexpr unsigned scClickEvent = 256;

    explicit CTemperaturePresetListBoxItem(const CWhitePoint* whitePoint);

    void RenderItem(QPainter& painter, const QRect& rect) const override;
    void RenderItemSelected(QPainter& painter, const QRect& rect) const override;

    const CWhitePoint* GetWhitePoint() const;
    // Name, " [", kelvin, "K] " and description.
    static std::string RowText(const CWhitePoint& whitePoint);
    // The text less its last characters while it is at least the width wide, then "...".
    static QString FittedText(QString text, const QFontMetrics& metrics, int width);
    // The narrowest row that shows the white point's whole text.
    static int WholeRowWidth(const CWhitePoint& whitePoint);
};

/*
 * Draws a white point as a list row: a colour square followed by a line of text, shortened where
 * the row is too narrow. RenderItem fits the text with FittedText, and WholeRowWidth applies the
 * same margin in reverse to find the width that needs no shortening.
 */
#include "colour/CTemperaturePresetListBoxItem.h"

#include "colour/CKelvinCtrl.h"
#include "kit/ZarimLook.h"
#include "kit/ZarimText.h"

#include <QFontMetrics>
#include <QPainter>

// The base class takes a non-const pointer, hence the cast; GetWhitePoint puts the const back.
CTemperaturePresetListBoxItem::CTemperaturePresetListBoxItem(const CWhitePoint* whitePoint)
    : CDynamicListBoxItem(const_cast<CWhitePoint*>(whitePoint), scClickEvent, scClickEvent)
{
}

const CWhitePoint* CTemperaturePresetListBoxItem::GetWhitePoint() const
{
    return static_cast<const CWhitePoint*>(m_pItemData);
}

std::string CTemperaturePresetListBoxItem::RowText(const CWhitePoint& whitePoint)
{
    // The first table entry reads "Illuminant A [2856K] Tungsten filament".
    return std::string(whitePoint.m_pszName) + " [" +
           std::to_string(static_cast<int>(whitePoint.m_dTemperature)) + "K] " +
           whitePoint.m_pszDescription;
}

QString CTemperaturePresetListBoxItem::FittedText(QString text, const QFontMetrics& metrics,
                                                 int width)
{
    bool shortened = false;
    // The test for empty text ends the loop when the width is zero or negative; only the dots are
    // left then.
    while (!text.isEmpty() && metrics.horizontalAdvance(text) >= width) {
        text.chop(1);
        shortened = true;
    }
    if (shortened)
        text += QStringLiteral("...");
    return text;
}

int CTemperaturePresetListBoxItem::WholeRowWidth(const CWhitePoint& whitePoint)
{
    // The text is shortened while it is at least the row width less 25 wide.
    const QFontMetrics metrics(ZarimLook::ControlFont());
    // Has to match the 25 that RenderItem takes off. Text 300 wide needs 326: 326 - 25 = 301
    // exceeds 300, while 325 would leave exactly 300 and shorten it.
    return metrics.horizontalAdvance(ZarimText(RowText(whitePoint).c_str())) + 26;
}

void CTemperaturePresetListBoxItem::RenderItem(QPainter& painter, const QRect& rect) const
{
    const CWhitePoint* whitePoint = GetWhitePoint();
    if (!whitePoint) {
        CDynamicListBoxItem::RenderItem(painter, rect);
        return;
    }
    painter.save();
    const QRgb colour =
        static_cast<QRgb>(CKelvinCtrl::PackedColourFromTemperature(whitePoint->m_dTemperature));
    // The square covers x 5 to 18, which leaves a gap before the text at 24.
    painter.fillRect(QRect(5, rect.top() + 5, 14, 14), QColor::fromRgb(colour));

    const QFont font = ZarimLook::ControlFont();
    const QFontMetrics metrics(font);
    const QString text =
        FittedText(ZarimText(RowText(*whitePoint).c_str()), metrics, rect.width() - 25);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(24, rect.top() + 5 + metrics.height() - 2, text);
    painter.restore();
    CDynamicListBoxItem::RenderItem(painter, rect);
}

void CTemperaturePresetListBoxItem::RenderItemSelected(QPainter& painter, const QRect& rect) const
{
    // The highlight is filled first because RenderItem paints over it and leaves the rest of the
    // row as it is.
    painter.fillRect(rect, QColor(119, 171, 255));
    RenderItem(painter, rect);
}

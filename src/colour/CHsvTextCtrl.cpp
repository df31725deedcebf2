/*
 * Holds an HSV colour and paints it as three lines of text. UpdateColour stores the colour and
 * asks for a repaint; the paint event then formats each line with LineText into a back buffer and
 * copies that to the widget.
 */
#include "colour/CHsvTextCtrl.h"

#include "kit/ZarimLook.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

CHsvTextCtrl::CHsvTextCtrl(QWidget* parent, const QRect& rect)
    : QWidget(parent)
    , m_pixBackBuffer(rect.size())
    , m_vHsv(0.0f)
{
    move(rect.topLeft());
    resize(rect.size());
}

bool CHsvTextCtrl::Startup(const Imath::V3f& hsv)
{
    UpdateColour(hsv);
    return true;
}

void CHsvTextCtrl::UpdateColour(const Imath::V3f& hsv)
{
    m_vHsv = hsv;
    update();
}

QString CHsvTextCtrl::LineText(int component) const
{
    const char* const names[3] = {"h: ", "s: ", "v: "};
    // An index outside the three components is pulled to the nearest, so 7 reads "v: ".
    const int index = std::clamp(component, 0, 2);
    return QString::fromLatin1(names[index]) + QString::number(m_vHsv[index], 'f', 3);
}

void CHsvTextCtrl::paintEvent(QPaintEvent*)
{
    if (m_pixBackBuffer.size() != size())
        m_pixBackBuffer = QPixmap(size());
    {
        QPainter painter(&m_pixBackBuffer);
        painter.fillRect(rect(), QColor(61, 61, 61));
        // Where the font falls back to a wider face, a smaller size keeps the lines whole.
        QFont font(ZarimLook::FontFamily);
        int pixels = ZarimLook::ControlFontPixelSize;
        font.setPixelSize(pixels);
        // Measures a sample line, not the current values, so the size stays steady as the colour
        // changes; it stops at 6 pixels even if the sample is still too wide.
        while (pixels > 6 && QFontMetrics(font).horizontalAdvance(QStringLiteral("v: 0.000")) > width()) {
            font.setPixelSize(--pixels);
        }
        painter.setFont(font);
        painter.setPen(Qt::white);
        const int line = QFontMetrics(font).height();
        for (int i = 0; i < 3; ++i)
            painter.drawText(0, line * (i + 1), LineText(i));
    }
    QPainter(this).drawPixmap(0, 0, m_pixBackBuffer);
}

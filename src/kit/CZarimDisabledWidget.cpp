/*
 * Paints a checkerboard over the whole widget and writes a red notice on it. Everything is worked
 * out from the current size on each paint, so no state is kept between paints.
 */
#include "kit/CZarimDisabledWidget.h"

#include "kit/ZarimLook.h"

#include <QFontMetrics>
#include <QPainter>

CZarimDisabledWidget::CZarimDisabledWidget(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CZarimDisabledWidget::paintEvent(QPaintEvent*)
{
    using namespace ZarimLook;
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const QColor light(DisabledLightGrey, DisabledLightGrey, DisabledLightGrey, 255);
    const QColor dark(DisabledDarkGrey, DisabledDarkGrey, DisabledDarkGrey, 255);
    // The <= adds the partly visible squares at the right and bottom edges: with squares of 16, a
    // width of 100 gives columns 0 to 6, the last starting at 96.
    for (int i = 0; i <= w / DisabledSquareSize; ++i) {
        for (int j = 0; j <= h / DisabledSquareSize; ++j) {
            // Equal parity is light: square (0, 0) is light, (0, 1) and (1, 0) are dark, (1, 1) is
            // light again.
            painter.fillRect(i * DisabledSquareSize, j * DisabledSquareSize, DisabledSquareSize,
                             DisabledSquareSize, (i % 2 == j % 2) ? light : dark);
        }
    }

    QFont textFont(FontFamily);
    textFont.setPixelSize(ControlFontPixelSize);
    painter.setFont(textFont);
    painter.setPen(Qt::red);
    const QFontMetrics metrics(painter.font());
    const QString text = QString::fromLatin1(DisabledText);
    const int textWidth = metrics.horizontalAdvance(text);
    painter.drawText(QPointF(w / 2 - textWidth / 2, h / 2 - 0.5 * metrics.height()), text);
}

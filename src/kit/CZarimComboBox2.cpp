/*
 * Reports the current text when the box loses keyboard focus; a width of zero or less sets no
 * fixed size.
 */
#include "kit/CZarimComboBox2.h"

CZarimComboBox2::CZarimComboBox2(QWidget* parent, int width)
    : QComboBox(parent)
{
    if (width > 0) {
        setFixedWidth(width);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    }
}

void CZarimComboBox2::focusOutEvent(QFocusEvent*)
{
    emit focusOut(currentText());
}

/*
 * Turns mouse input on a label into signals without looking at the button; a double click emits
 * the clicked signal first, then the double-clicked one.
 */
#include "kit/CZarimClickableLabel.h"

#include "kit/ZarimText.h"

CZarimClickableLabel::CZarimClickableLabel(const char* text)
    : QLabel(ZarimText(text))
{
}

void CZarimClickableLabel::mousePressEvent(QMouseEvent*)
{
    emit signalLabelClicked();
}

void CZarimClickableLabel::mouseDoubleClickEvent(QMouseEvent*)
{
    emit signalLabelDoubleClicked();
}

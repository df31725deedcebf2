/*
 * Sets the width only when it is positive, as setFixedWidth(0) would collapse the button.
 */
#include "kit/CZarimPushButton.h"

#include "kit/ZarimText.h"

CZarimPushButton::CZarimPushButton(const char* text, QWidget* parent, int fixedWidth)
    : QPushButton(ZarimText(text), parent)
{
    if (fixedWidth > 0)
        setFixedWidth(fixedWidth);
}

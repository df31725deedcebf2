#pragma once

#include <QPushButton>

// A push button with an optional fixed width.
class CZarimPushButton : public QPushButton
{
public:
    // A width of 0 or below leaves the width to the layout.
    CZarimPushButton(const char* text, QWidget* parent, int fixedWidth);
};

#pragma once

#include <QWidget>

// An empty widget of fixed size; a zero width or height stands for 23 pixels.
class CZarimGridLayoutPadding : public QWidget
{
public:
    CZarimGridLayoutPadding(QWidget* parent, unsigned width, unsigned height);
};

#pragma once

#include <QWidget>

class QLayout;

// Wraps a layout in a widget so that it can be shown, hidden or handed on like one.
class CZarimLayoutHolder : public QWidget
{
public:
    explicit CZarimLayoutHolder(QLayout* layout);
};

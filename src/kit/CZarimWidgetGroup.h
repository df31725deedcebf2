#pragma once

#include <QWidget>

class CZarimGridLayout;

// Lines child widgets up from left to right on a zero-gap grid.
class CZarimWidgetGroup : public QWidget
{
public:
    explicit CZarimWidgetGroup(QWidget* parent);

    virtual void AddWidgetToRightHandSide(QWidget* widget);

private:
    CZarimGridLayout* m_pLayout;
    unsigned m_nWidgetCount;
};

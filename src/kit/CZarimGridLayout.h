#pragma once

#include <QGridLayout>

// A grid without gaps: zero margins and zero spacing; room comes only from spacer widgets.
class CZarimGridLayout : public QGridLayout
{
public:
    explicit CZarimGridLayout(QWidget* parent);
    // The same, with child placed at row 0, column 0.
    CZarimGridLayout(QWidget* parent, QWidget* child);
    ~CZarimGridLayout() override;
};

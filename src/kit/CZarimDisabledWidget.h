#pragma once

#include <QWidget>

// The "Control Disabled" placeholder shown in a dock while the interface is disabled.
class CZarimDisabledWidget : public QWidget
{
public:
    explicit CZarimDisabledWidget(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

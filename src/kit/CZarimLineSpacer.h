#pragma once

#include <QWidget>

// An 11-pixel strip with a drawn horizontal separator.
class CZarimLineSpacer : public QWidget
{
public:
    explicit CZarimLineSpacer(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

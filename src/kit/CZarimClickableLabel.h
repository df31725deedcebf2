#pragma once

#include <QLabel>

// A label that reports presses and double clicks instead of handling them.
class CZarimClickableLabel : public QLabel
{
    Q_OBJECT

public:
    explicit CZarimClickableLabel(const char* text);

signals:
    void signalLabelClicked();
    void signalLabelDoubleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

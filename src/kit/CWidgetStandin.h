#pragma once

#include <QWidget>

// A plain placeholder filled with its palette's background colour.
class CWidgetStandin : public QWidget
{
    Q_OBJECT

public:
    explicit CWidgetStandin(QWidget* parent);

    // Resizes the widget and makes the size its minimum.
    void SetStandinSize(const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;
};

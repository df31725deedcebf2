#pragma once

#include <QPixmap>
#include <QRect>
#include <QWidget>

class ICurrentNodeColourChange;
class QPainter;

// Shows the colour of a colour source, or its gradient as a vertical ramp, inside a black frame
// of 2 pixels, and reports left clicks.
class CColourSwatch : public QWidget
{
    Q_OBJECT

public:
    // The rectangle is left, top, right and bottom, inclusive.
    CColourSwatch(QWidget* parent, const QRect& rect, ICurrentNodeColourChange& source);

    void RefreshFromSource();
    void SetActive(bool active);
    void PaintSolid(QPainter& painter);
    void PaintGradient(QPainter& painter);

signals:
    void itemEventRaised();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    QRect m_rcSwatch;
    QPixmap m_pixBackBuffer;
    ICurrentNodeColourChange& m_rSource;
};

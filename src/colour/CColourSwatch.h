#pragma once

#include <QPixmap>
#include <QRect>
#include <QWidget>

class ICurrentNodeColourChange;
class QPainter;

// Paints the colour of a colour source inside a 2-pixel black frame: its solid colour, or its
// gradient as a ramp running downwards from position 0. A left click on an enabled swatch
// raises itemEventRaised(). Every paint asks the source afresh.
class CColourSwatch : public QWidget
{
    Q_OBJECT

public:
    CColourSwatch(QWidget* parent, const QRect& rect, ICurrentNodeColourChange& source);

    void RefreshFromSource();
    void SetActive(bool active);
    void PaintSolid(QPainter& painter);
    void PaintGradient(QPainter& painter);

signals:
    void itemEventRaised();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // Composes the swatch in the back buffer, then draws it at (0, 0).
    void paintEvent(QPaintEvent* event) override;

private:
    QRect m_rect;
    QPixmap m_pixmap;
    ICurrentNodeColourChange& m_rSource;
};

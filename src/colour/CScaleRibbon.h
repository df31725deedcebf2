#pragma once

#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <string>

class QPainter;
class QPen;

// A horizontal ribbon with a draggable marker: its position runs from 0 at the ribbon's left
// edge to 1 at its right edge. The ribbon lies 4 pixels inside the widget on the left and right
// and 10 pixels inside at the top and bottom; the margin shows the background colour.
class CScaleRibbon : public QWidget
{
    Q_OBJECT

public:
    // The rectangle is left, top, right and bottom, inclusive.
    CScaleRibbon(QWidget* parent, const QRect& rect);
    ~CScaleRibbon() override;

    virtual bool Startup();
    virtual void RefreshFromSource() = 0;
    // The colour at the marker, packed 0xFFRRGGBB.
    virtual unsigned long GetCurrentColour() = 0;
    virtual void DrawColourScale(QPainter& painter) = 0;
    // The drag has ended at the marker.
    virtual void ColourSelected() = 0;
    // The marker has moved.
    virtual void ColourUpdated() = 0;

    // The text centred in the widget; the rectangle is not used for placement.
    void DrawCenteredText(QPainter& painter, const std::string& text, QRect& rect, QPen& pen);
    void UpdateValueFromPos(const QPoint& point);

    float GetPosition() const { return m_fPosition; }
    bool IsDragging() const { return m_bDragging; }
    const QRect& GetRibbonRect() const { return m_rcRibbon; }
    unsigned long GetBackgroundColour() const { return m_nBackgroundColour; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    void SetPositionFromX(int x);

    float m_fPosition;
    bool m_bDragging;
    QRect m_rcRibbon;
    QPixmap m_pixBackBuffer;
    unsigned long m_nBackgroundColour;
};

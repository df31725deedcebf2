#pragma once

#include <QRect>
#include <QWidget>

#include <vector>

class CGradient;

// The peg bar of a gradient: paints the ramp with the start and end squares and a mark for every
// ordinary peg, and turns clicks, double clicks and drags into signals. Selecting a peg writes it
// into the gradient's selected peg; everything else is left to the owner.
class CGradientColourBar : public QWidget
{
    Q_OBJECT

public:
    // The gradient is not owned and must outlive the bar (or be replaced by UpdateGradient).
    CGradientColourBar(QWidget* parent, const QRect& rect, CGradient& gradient, bool vertical);

    bool Startup();
    void UpdateGradient(CGradient& gradient);
    int GetCurrentSelection() const;
    // Selects the peg in the gradient and repaints.
    void UpdateCurrentSelection(int peg);
    bool IsVertical() const { return m_bVertical; }
    // The size it was made with, so that layouts give it that room when they can.
    QSize sizeHint() const override { return m_sizeInitial; }

    // Geometry, inclusive corners, for the bar's current size.
    QRect GetBarRect() const { return m_rcBar; }
    QRect GetStartPegRect() const { return m_rcStartPeg; }
    QRect GetEndPegRect() const { return m_rcEndPeg; }
    // The 4 x 4 mark of every ordinary peg, crowded marks moved above or below their right-hand
    // neighbour.
    std::vector<QRect> GetPegRects() const;
    QRect GetPegRect(int peg) const;
    // The ordinary pegs whose mark, grown by 2 pixels, holds the point, in index order.
    std::vector<int> GetPegsUnderPoint(const QPoint& point) const;

    // The gradient's packed colour at a position; set and removed pegs leave a grey Bezier curve
    // as it was, so that curve is read from a fresh copy.
    static unsigned long ColourAt(const CGradient& gradient, float position);

signals:
    void itemDoubleClicked(const QPoint& qClickPoint);
    void itemStartPegClicked();
    void itemEndPegClicked();
    void itemPegClicked(int nPegId);
    void itemDragPeg(int nPeg, const QPoint& qDragPoint);
    void itemReleasePeg(int nPeg, const QPoint& qClickPoint);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void UpdateGeometry();
    void PaintRamp(QPainter& painter) const;
    void PaintSelection(QPainter& painter, bool antialiased) const;

    QRect m_rcStartPeg;
    QRect m_rcEndPeg;
    bool m_bPegGrabbed;
    bool m_bDragged;
    QRect m_rcBar;
    CGradient* m_pGradient;
    bool m_bVertical;
    int m_nLastDragX;
    int m_nLastDragY;
    QSize m_sizeInitial;
};

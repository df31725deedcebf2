#pragma once

#include "scene/shading/CGradient.h"

#include <QPixmap>
#include <QPointF>
#include <QWidget>

// The curve graph of a grey gradient: grey level upwards against position to the right, with a
// control point for every ordinary peg. Pressing a point and dragging it reports the point's new
// place; a double click away from the points asks for a new one. The graph shows its own copy
// of the gradient and changes nothing itself.
class CGraphCtrl : public QWidget
{
    Q_OBJECT

public:
    CGraphCtrl(QWidget* parent, const QRect& rect, CGradient& gradient);

    bool Startup(bool readOnly);
    // Copies the gradient, highlights its selected peg and redraws the curve.
    void RefreshFromSource(CGradient& gradient);
    void SetControlPointToHighlight(int peg);
    int GetHighlightedControlPoint() const { return m_nHighlighted; }
    // The ordinary peg whose control point lies under the (already adjusted) point; -1 for none.
    int GetPegUnderPoint(const QPoint& point) const;
    // The centre of peg's control point.
    QPoint GetControlPoint(int peg) const;
    // Emit for a point in widget coordinates, converted as the mouse handlers convert it.
    void AddNewCurveNodeFromPoint(const QPointF& point);
    void UpdateCurveFromPoint(const QPointF& point, bool dragging);

    // Position and grey fraction of an adjusted point, each within 0..1.
    float PositionFromPoint(const QPoint& point) const;
    float GreyFromPoint(const QPoint& point) const;

signals:
    void itemGraphUpdated(const float fx, const float fy, int nPeg, bool bDragging);
    void itemGraphDoubleClicked(const float fx, const float fy);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void RenderCurveImage();

    CGradient m_Gradient;
    QPixmap m_pixCurve;
    QPixmap m_pixBackBuffer;
    int m_nHighlighted;
    bool m_bDragging;
    bool m_bReadOnly;
};

/*
 * Draws a gradient as a horizontal ramp with round peg marks under it and a square at each end for
 * the start and end pegs, and turns mouse input into signals. The bar borrows the gradient by
 * pointer and changes only its selected peg; moving or adding pegs is left to the receivers of the
 * signals. Painting and hit testing both take the marks from GetPegRects, so what is seen is what
 * can be clicked. A press grabs a peg, moves report the drag, and the release reports its end.
 */
#include "colour/CGradientColourBar.h"

#include "kit/ZarimPointer.h"
#include "scene/shading/CGradient.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor g_colBackground(30, 30, 30);
const QColor g_colSelection(255, 128, 0);

QColor PegColour(unsigned long colour)
{
    // The colour is packed as 0xRRGGBB, so 0xFF8000 gives 255, 128, 0; higher bits are ignored.
    return QColor(static_cast<int>((colour >> 16) & 0xFFu), static_cast<int>((colour >> 8) & 0xFFu),
                  static_cast<int>(colour & 0xFFu));
}

// Outlines exactly the border pixels of an inclusive rectangle.
void OutlineRect(QPainter& painter, const QRect& rect, const QColor& colour)
{
    // A one-pixel pen makes drawRect cover one column and row more than the rectangle's size, so
    // the rectangle is shrunk by one: a square from 2 to 8 then paints 7 pixels, not 8.
    painter.setPen(colour);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

// The ellipse inscribed in the pixels of an inclusive rectangle.
QRectF EllipseRect(const QRect& rect)
{
    // Moves the outline to the pixel centres, so a one-pixel pen stays within the rectangle.
    return QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
}

} // namespace

CGradientColourBar::CGradientColourBar(QWidget* parent, const QRect& rect, CGradient& gradient,
                                       bool vertical)
    : QWidget(parent)
    , m_bPegGrabbed(false)
    , m_bDragged(false)
    , m_pGradient(&gradient)
    , m_bVertical(vertical)
    , m_nLastDragX(0)
    , m_nLastDragY(0)
    , m_sizeInitial(rect.size())
{
    setMouseTracking(true);
    move(rect.topLeft());
    resize(rect.size());
    setFixedHeight(rect.height());
    const int height = rect.height();
    // Set once, because the height is fixed and the left edge does not move; the end square
    // depends on the width and is set in UpdateGeometry.
    m_rcStartPeg = QRect(QPoint(2, height - 13), QPoint(8, height - 7));
    UpdateGeometry();
}

bool CGradientColourBar::Startup()
{
    return true;
}

void CGradientColourBar::UpdateGradient(CGradient& gradient)
{
    // The gradient is not copied, so it must outlive its use by the bar.
    m_pGradient = &gradient;
    update();
}

int CGradientColourBar::GetCurrentSelection() const
{
    return m_pGradient->GetCurrentlySelectedPeg();
}

void CGradientColourBar::UpdateCurrentSelection(int peg)
{
    m_pGradient->SetCurrentlySelectedPeg(peg);
    update();
}

void CGradientColourBar::UpdateGeometry()
{
    const int width = this->width();
    const int height = this->height();
    // At 200 by 40 the bar covers x 1 to 198 and y 1 to 23, and the end square x 191 to 197 and y
    // 27 to 33.
    m_rcBar = QRect(QPoint(1, 1), QPoint(width - 2, height - 17));
    m_rcEndPeg = QRect(QPoint(width - 9, height - 13), QPoint(width - 3, height - 7));
}

std::vector<QRect> CGradientColourBar::GetPegRects() const
{
    const int count = m_pGradient->GetPegCount();
    std::vector<QRect> rects(static_cast<size_t>(count));
    const int span = m_rcBar.right() - m_rcBar.left();
    // Runs from the last peg down, so the right-hand neighbour already has its final place when a
    // mark is compared with it.
    for (int i = count - 1; i >= 0; --i) {
        const float position = m_pGradient->GetPeg(i).m_fPosition;
        // With the bar from 1 to 198 the span is 197; position 0.5 gives 98, so the mark starts at
        // 1 + 98 - 1 = 98.
        const int x = m_rcBar.left() + static_cast<int>(position * static_cast<float>(span)) - 1;
        QRect mark(x, m_rcBar.bottom() + 2, 4, 4);
        if (i + 1 < count) {
            const QRect& next = rects[static_cast<size_t>(i + 1)];
            // Grown by 2 on each side, marks less than 8 pixels apart collide. Even pegs then go 3
            // above their neighbour and odd ones 3 below, so a crowded run alternates between two
            // levels instead of drifting away.
            if (mark.adjusted(-2, -2, 2, 2).intersects(next.adjusted(-2, -2, 2, 2))) {
                const int top = i % 2 == 0 ? next.top() - 3 : next.top() + 3;
                mark.moveTop(top);
            }
        }
        rects[static_cast<size_t>(i)] = mark;
    }
    return rects;
}

QRect CGradientColourBar::GetPegRect(int peg) const
{
    const std::vector<QRect> rects = GetPegRects();
    // An index outside the list gives a null rectangle, which PaintSelection takes as nothing to
    // mark.
    if (peg < 0 || peg >= static_cast<int>(rects.size()))
        return QRect();
    return rects[static_cast<size_t>(peg)];
}

std::vector<int> CGradientColourBar::GetPegsUnderPoint(const QPoint& point) const
{
    std::vector<int> pegs;
    const std::vector<QRect> rects = GetPegRects();
    for (size_t i = 0; i < rects.size(); ++i) {
        // The clickable area is 8 by 8 pixels around a 4 by 4 mark, so several pegs can match;
        // they come in rising index order.
        if (rects[i].adjusted(-2, -2, 2, 2).contains(point))
            pegs.push_back(static_cast<int>(i));
    }
    return pegs;
}

void CGradientColourBar::resizeEvent(QResizeEvent*)
{
    UpdateGeometry();
}

unsigned long CGradientColourBar::ColourAt(const CGradient& gradient, float position)
{
    // PaintRamp makes the same choice itself, to copy once per ramp rather than once per colour.
    if (gradient.GetInterpolationMethod() == CGradient::BezierGrayscale)
        return CGradient(gradient).ColourFromPosition(position);
    return gradient.ColourFromPosition(position);
}

void CGradientColourBar::PaintRamp(QPainter& painter) const
{
    // One fresh copy for the whole ramp, when the grey curve is used.
    const bool bezier = m_pGradient->GetInterpolationMethod() == CGradient::BezierGrayscale;
    const CGradient copy = bezier ? CGradient(*m_pGradient) : CGradient();
    const CGradient& gradient = bezier ? copy : *m_pGradient;
    // The first column gets position 0 and the last gets 1. For a bar from 1 to 198, n is 196 and
    // the columns run from 2 to 198.
    const int n = m_rcBar.right() - m_rcBar.left() - 1;
    for (int i = 0; i <= n; ++i) {
        // A ramp of a single column has n = 0; the test avoids dividing by it.
        const float position = n > 0 ? static_cast<float>(i) / static_cast<float>(n) : 0.0f;
        painter.setPen(PegColour(gradient.ColourFromPosition(position)));
        const int x = m_rcBar.left() + 1 + i;
        painter.drawLine(x, m_rcBar.top() + 1, x, m_rcBar.bottom());
    }
}

void CGradientColourBar::PaintSelection(QPainter& painter, bool antialiased) const
{
    const int selected = m_pGradient->GetCurrentlySelectedPeg();
    if (selected == CGradient::sm_nStartPeg || selected == CGradient::sm_nEndPeg) {
        // The caller has smoothing on for the round marks; the square outline is drawn with the
        // painter's earlier setting.
        painter.setRenderHint(QPainter::Antialiasing, antialiased);
        const QRect& square = selected == CGradient::sm_nStartPeg ? m_rcStartPeg : m_rcEndPeg;
        OutlineRect(painter, square.adjusted(-1, -1, 1, 1), g_colSelection);
        painter.fillRect(QRect(square.topLeft() + QPoint(1, 1), square.bottomRight()),
                         PegColour(m_pGradient->GetPeg(selected).m_nColour));
        return;
    }
    const QRect mark = GetPegRect(selected);
    if (mark.isNull())
        return;
    painter.setPen(Qt::white);
    painter.setBrush(PegColour(m_pGradient->GetPeg(selected).m_nColour));
    painter.drawEllipse(EllipseRect(mark));
    painter.setPen(g_colSelection);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(EllipseRect(mark.adjusted(-1, -1, 1, 1)));
}

void CGradientColourBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), g_colBackground);
    // The frame comes before the ramp, which paints over its right and bottom edges.
    OutlineRect(painter, m_rcBar, Qt::black);
    PaintRamp(painter);
    OutlineRect(painter, m_rcStartPeg, Qt::white);
    OutlineRect(painter, m_rcEndPeg, Qt::white);

    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::white);
    painter.setBrush(Qt::NoBrush);
    for (const QRect& mark : GetPegRects())
        painter.drawEllipse(EllipseRect(mark));
    // Drawn last, so the selected mark lies on top of its neighbours.
    PaintSelection(painter, antialiased);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
}

void CGradientColourBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = ZarimAdjustedPosition(event->localPos());
    if (m_rcStartPeg.contains(point)) {
        UpdateCurrentSelection(CGradient::sm_nStartPeg);
        emit itemStartPegClicked();
    } else if (m_rcEndPeg.contains(point)) {
        UpdateCurrentSelection(CGradient::sm_nEndPeg);
        emit itemEndPegClicked();
    }
    // The receivers may change the pegs: each index is checked again before use.
    for (int peg : GetPegsUnderPoint(point)) {
        if (peg >= m_pGradient->GetPegCount())
            break;
        m_pGradient->SetCurrentlySelectedPeg(peg);
        emit itemPegClicked(peg);
        update();
        m_bPegGrabbed = true;
        m_nLastDragX = point.x();
        m_nLastDragY = point.y();
    }
}

void CGradientColourBar::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking is on, so moves also arrive with no button held; they count only after a peg
    // was grabbed.
    if (!m_bPegGrabbed)
        return;
    const QPoint point = ZarimAdjustedPosition(event->localPos());
    m_bDragged = true;
    m_nLastDragX = point.x();
    m_nLastDragY = point.y();
    // The selection is read anew for each move, so a receiver that reorders the pegs must keep the
    // dragged one selected.
    emit itemDragPeg(GetCurrentSelection(), point);
}

void CGradientColourBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A click without movement reports no release. After a drag the last drag point is sent, not
    // the position of the release event.
    if (m_bDragged) {
        m_bDragged = false;
        emit itemReleasePeg(GetCurrentSelection(), QPoint(m_nLastDragX, m_nLastDragY));
    }
    m_bPegGrabbed = false;
}

void CGradientColourBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    // QWidget would by default treat a double click as another press; this override does not, so
    // the second click grabs no peg.
    const QPoint point = ZarimAdjustedPosition(event->localPos());
    if (m_rcBar.contains(point))
        emit itemDoubleClicked(point);
}

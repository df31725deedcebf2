/*
 * Draws a gradient's grey level as a filled curve and turns mouse input on its control points into
 * signals. Startup allocates the pixmaps and renders the curve; RenderCurveImage runs again when
 * RefreshFromSource brings a new copy of the gradient, so a plain repaint only lays the points and
 * guide lines over the stored curve. A press picks the peg kept in m_nHighlighted, and the moves
 * and the release that follow report places for that peg. The curve itself follows only once the
 * owner applies the report and calls RefreshFromSource.
 */
#include "colour/CGraphCtrl.h"

#include "kit/ZarimPointer.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

const QColor g_colCurveTop(255, 100, 100);
const QColor g_colControlPoint(245, 132, 18);

float Clamp01(float value)
{
    return std::min(std::max(value, 0.0f), 1.0f);
}

// Three bytes per pixel in the order red, green, blue match Format_RGB888. Nothing is
// bounds-checked, so the caller must keep x and y inside the image.
void SetPixel(QImage& image, int x, int y, int r, int g, int b)
{
    uchar* pixel = image.scanLine(y) + 3 * x;
    pixel[0] = static_cast<uchar>(r);
    pixel[1] = static_cast<uchar>(g);
    pixel[2] = static_cast<uchar>(b);
}

// Reads the lowest byte only, which is enough while a peg's red, green and blue are equal.
int Grey(unsigned long colour)
{
    return static_cast<int>(colour & 0xFFu);
}

} // namespace

CGraphCtrl::CGraphCtrl(QWidget* parent, const QRect& rect, CGradient& gradient)
    : QWidget(parent)
    , m_Gradient(gradient)
    , m_nHighlighted(-1)
    , m_bDragging(false)
    , m_bReadOnly(false)
{
    setGeometry(rect);
    setMinimumSize(rect.size());
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

bool CGraphCtrl::Startup(bool readOnly)
{
    m_bReadOnly = readOnly;
    const qreal ratio = devicePixelRatioF();
    // The back buffer is sized in device pixels to stay sharp on scaled screens, and the ratio set
    // on it lets painting go on in widget coordinates. A widget of zero size gives null pixmaps,
    // so Startup fails.
    m_pixBackBuffer = QPixmap(size() * ratio);
    m_pixBackBuffer.setDevicePixelRatio(ratio);
    m_pixCurve = QPixmap(size());
    if (m_pixBackBuffer.isNull() || m_pixCurve.isNull())
        return false;
    RenderCurveImage();
    return true;
}

void CGraphCtrl::RefreshFromSource(CGradient& gradient)
{
    m_Gradient = gradient;
    m_nHighlighted = m_Gradient.GetCurrentlySelectedPeg();
    RenderCurveImage();
}

void CGraphCtrl::SetControlPointToHighlight(int peg)
{
    m_nHighlighted = peg;
    update();
}

void CGraphCtrl::RenderCurveImage()
{
    const int width = this->width();
    const int height = this->height();
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::black);
    const QColor top = m_bReadOnly ? QColor(Qt::white) : g_colCurveTop;
    for (int x = 0; x < width; ++x) {
        float r = 0.0f;
        float g = 0.0f;
        float b = 0.0f;
        m_Gradient.ColourFromPosition(static_cast<float>(x) / static_cast<float>(width), r, g, b);
        const int grey = static_cast<int>(std::min(std::max(r * 255.0f, 0.0f), 255.0f));
        // At height 100, grey 128 gives a column of 50 pixels and t = 50: row 50 gets the top
        // colour, rows 51 to 99 the grey. A column that rounds down to nothing gives t = height,
        // which is outside the image, so it is skipped and stays black.
        const int column = std::min(std::max(height * grey / 255, 0), height);
        const int t = height - column;
        if (t >= height)
            continue;
        SetPixel(image, x, t, top.red(), top.green(), top.blue());
        for (int y = t + 1; y < height; ++y)
            SetPixel(image, x, y, grey, grey, grey);
    }
    m_pixCurve = QPixmap::fromImage(image);
    update();
}

QPoint CGraphCtrl::GetControlPoint(int peg) const
{
    const int width = this->width();
    const int height = this->height();
    const CPeg node = m_Gradient.GetPeg(peg);
    return QPoint(static_cast<int>(static_cast<float>(width) * node.m_fPosition),
                  height - height * Grey(node.m_nColour) / 255);
}

// The hit square is 6 x 6 pixels, one pixel larger on each side than the drawn 4 x 4 mark. Where
// squares overlap, the lowest index wins.
int CGraphCtrl::GetPegUnderPoint(const QPoint& point) const
{
    for (int i = 0; i < m_Gradient.GetPegCount(); ++i) {
        const QPoint centre = GetControlPoint(i);
        if (QRect(centre - QPoint(3, 3), centre + QPoint(2, 2)).contains(point))
            return i;
    }
    return -1;
}

float CGraphCtrl::PositionFromPoint(const QPoint& point) const
{
    return Clamp01(static_cast<float>(point.x()) / static_cast<float>(width()));
}

// Rows grow downwards but grey grows upwards, hence the inversion: at height 100, row 25 gives
// 0.75. The clamp keeps a drag that leaves the widget within 0..1.
float CGraphCtrl::GreyFromPoint(const QPoint& point) const
{
    return Clamp01(1.0f - static_cast<float>(point.y()) / static_cast<float>(height()));
}

void CGraphCtrl::AddNewCurveNodeFromPoint(const QPointF& point)
{
    const QPoint p = ZarimAdjustedPosition(point);
    emit itemGraphDoubleClicked(PositionFromPoint(p), GreyFromPoint(p));
}

void CGraphCtrl::UpdateCurveFromPoint(const QPointF& point, bool dragging)
{
    if (m_nHighlighted < 0)
        return;
    const QPoint p = ZarimAdjustedPosition(point);
    emit itemGraphUpdated(PositionFromPoint(p), GreyFromPoint(p), m_nHighlighted, dragging);
}

void CGraphCtrl::paintEvent(QPaintEvent*)
{
    if (m_pixBackBuffer.isNull())
        return;
    {
        // The enclosing block ends this painter before the pixmap is drawn to the widget.
        QPainter painter(&m_pixBackBuffer);
        painter.drawPixmap(0, 0, m_pixCurve);
        if (!m_bReadOnly) {
            painter.setPen(g_colControlPoint);
            painter.setBrush(Qt::NoBrush);
            for (int i = 0; i < m_Gradient.GetPegCount(); ++i) {
                const QPoint centre = GetControlPoint(i);
                painter.drawRect(QRect(centre - QPoint(2, 2), centre + QPoint(1, 1))
                                     .adjusted(0, 0, -1, -1));
                if (i == m_nHighlighted) {
                    painter.drawLine(0, centre.y(), centre.x(), centre.y());
                    painter.drawLine(centre.x(), height(), centre.x(), centre.y());
                }
            }
        }
    }
    QPainter widget(this);
    widget.drawPixmap(0, 0, m_pixBackBuffer);
}

void CGraphCtrl::mousePressEvent(QMouseEvent* event)
{
    if (m_bReadOnly || event->button() != Qt::LeftButton)
        return;
    const int peg = GetPegUnderPoint(ZarimAdjustedPosition(event->localPos()));
    if (peg < 0)
        return;
    m_nHighlighted = peg;
    m_bDragging = true;
    // The press already reports a place, so the peg is asked to move to the pointer even before
    // the first move event.
    UpdateCurveFromPoint(event->localPos(), true);
}

void CGraphCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bReadOnly || !m_bDragging)
        return;
    UpdateCurveFromPoint(event->localPos(), true);
}

void CGraphCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_bReadOnly || !m_bDragging)
        return;
    m_bDragging = false;
    UpdateCurveFromPoint(event->localPos(), false);
}

void CGraphCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_bReadOnly)
        return;
    // Qt delivers the second press of a double click here instead of to mousePressEvent, so no
    // drag starts and the release after it is ignored.
    if (GetPegUnderPoint(ZarimAdjustedPosition(event->localPos())) < 0)
        AddNewCurveNodeFromPoint(event->localPos());
}

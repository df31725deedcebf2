/*
 * Shows one grey level as a marker on a ramp and lets the pointer change it. RefreshFromSource
 * stores the source and reads its colour; pointer events go through UpdateValueFromPos, which
 * turns a place on the ramp into m_nCurrentColour, and painting derives the marker and the number
 * from that colour alone. Startup must have made the back buffer before anything is painted. The
 * source has to stay alive while it is stored, because drags and releases call back into it.
 */
#include "colour/CGrayScaleControl.h"

#include "interfaces/ICurrentNodeColourChange.h"
#include "interfaces/IDisplayValueScaler.h"
#include "kit/ZarimLook.h"
#include "kit/ZarimPointer.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

const QColor g_colBackground(30, 30, 30);
const QColor g_colMarker(255, 127, 0);

} // namespace

CGrayScaleControl::CGrayScaleControl(QWidget* parent, const QRect& rect,
                                     ICurrentNodeColourChange&, IDisplayValueScaler& scaler,
                                     bool live)
    : QWidget(parent)
    , m_pSource(nullptr)
    , m_pScaler(&scaler)
    , m_bDragging(false)
    , m_bVertical(rect.height() > rect.width())
    , m_nCurrentColour(0)
    , m_bLive(live)
{
    // Orientation and ramp edges are fixed here from rect and are not recomputed on a resize; a
    // square counts as horizontal. The side margins of a vertical bar leave room for the marker's
    // circles: at width 40 the ramp covers columns 6 to 34 and the circles columns 1 to 4 and 35
    // to 38.
    setGeometry(rect);
    setMouseTracking(true);
    const int width = rect.width();
    const int height = rect.height();
    if (m_bVertical) {
        m_nLeft = 6;
        m_nTop = 3;
        m_nRight = width - 6;
        m_nBottom = height - 4;
    } else {
        m_nLeft = 10;
        m_nTop = 4;
        m_nRight = width - 11;
        m_nBottom = height - 5;
    }
}

bool CGrayScaleControl::Startup()
{
    const qreal ratio = devicePixelRatioF();
    m_pixBackBuffer = QPixmap(size() * ratio);
    m_pixBackBuffer.setDevicePixelRatio(ratio);
    return !m_pixBackBuffer.isNull();
}

QRect CGrayScaleControl::GetValueRect() const
{
    return QRect(QPoint(m_nLeft, m_nTop), QPoint(m_nRight, m_nBottom));
}

// The fraction is truncated, not rounded: 0.5 gives 127, and the multiplication copies that byte
// into all three channels, making 0xFF7F7F7F. The mask wraps instead of clamping, so value must
// lie within 0..1.
unsigned long CGrayScaleControl::GreyColour(float value)
{
    const unsigned long grey = static_cast<unsigned long>(static_cast<int>(value * 255.0f)) & 0xFFu;
    return grey * 0x010101u + 0xFF000000u;
}

void CGrayScaleControl::RefreshFromSource(ICurrentNodeColourChange& source)
{
    m_pSource = &source;
    // Mode 1 is the gradient mode; every other mode is read as a solid colour.
    m_nCurrentColour = source.GetCurrentNodeColourMode() == 1
                           ? source.GetLastUsedGradientPegColour()
                           : source.GetCurrentNodeSolidColour();
    update();
}

void CGrayScaleControl::UpdateValueFromPos(const QPoint& point)
{
    const QPoint p = ZarimAdjustedPosition(QPointF(point));
    float value = 0.0f;
    if (m_bVertical) {
        // With m_nTop 3 and m_nBottom 102 the span is 100, so row 28 gives d = 25, value 0.75 and
        // grey 191. Limiting d to 0..span lets the pointer leave the ramp; the far end, value 0,
        // is reached one row below it, at 103.
        const int span = m_nBottom - m_nTop + 1;
        const int d = std::min(p.y() - m_nTop, span);
        value = 1.0f - static_cast<float>(std::max(d, 0)) / static_cast<float>(span);
    } else {
        const int span = m_nRight - m_nLeft + 1;
        const int d = std::min(p.x() - m_nLeft, span);
        value = static_cast<float>(std::max(d, 0)) / static_cast<float>(span);
    }
    m_nCurrentColour = GreyColour(value);
    // Without live updating a drag only moves the marker, and the source hears of the colour on
    // release.
    if (m_bLive && m_pSource)
        m_pSource->CurrentNodeSolidColourChange(m_nCurrentColour, false);
    update();
}

QString CGrayScaleControl::GetDisplayText() const
{
    const float value = static_cast<float>(m_nCurrentColour & 0xFFu) / 255.0f;
    // The 0.499 is added before %.0f rounds, so nearly every fraction goes up while whole numbers
    // stay: with a scalar of 100, grey 128 is 50.196 and shows as 51.
    return QString::asprintf("%.0f", m_pScaler->GetDisplayValueScalar() * value + 0.499f);
}

void CGrayScaleControl::PaintMarker(QPainter& painter, float value) const
{
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(g_colMarker);
    painter.setBrush(Qt::NoBrush);
    // Pixel centres lie at half coordinates: the line covers one row or column of pixels, and
    // each circle is inscribed in the pixels of a 4 x 4 square.
    const auto circle = [&painter](int left, int top) {
        painter.drawEllipse(QRectF(left + 0.5, top + 0.5, 3.0, 3.0));
    };
    if (m_bVertical) {
        // Reverses the pointer rule: with edges 3 and 102, grey 191 is 0.749, which truncates to
        // 74 rows and puts the line on row 28, where the pointer was.
        const int my = m_nBottom - static_cast<int>(static_cast<float>(m_nBottom - m_nTop + 1) * value);
        painter.drawLine(QLineF(m_nLeft, my + 0.5, m_nRight + 1, my + 0.5));
        circle(m_nLeft - 5, my - 2);
        circle(m_nRight + 1, my - 2);
    } else {
        const int mx = m_nLeft + static_cast<int>(static_cast<float>(m_nRight - m_nLeft + 1) * value);
        painter.drawLine(QLineF(mx + 0.5, m_nTop, mx + 0.5, m_nBottom + 1));
        circle(mx - 2, m_nTop - 5);
        circle(mx - 2, m_nBottom + 1);
    }
    // The hint is put back so that later drawing with the same painter is not affected.
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
}

void CGrayScaleControl::paintEvent(QPaintEvent*)
{
    if (m_pixBackBuffer.isNull())
        return;
    const int grey = static_cast<int>(m_nCurrentColour & 0xFFu);
    const float value = static_cast<float>(grey) / 255.0f;
    const int width = this->width();
    const int height = this->height();
    {
        QPainter painter(&m_pixBackBuffer);
        // A horizontal bar uses the current grey itself as the backdrop, so the area around the
        // ramp works as a swatch.
        painter.fillRect(rect(), m_bVertical ? g_colBackground : QColor(grey, grey, grey));
        QLinearGradient ramp = m_bVertical ? QLinearGradient(0, 0, 0, height)
                                           : QLinearGradient(0, 0, width, 0);
        ramp.setColorAt(0.0, m_bVertical ? Qt::white : Qt::black);
        ramp.setColorAt(1.0, m_bVertical ? Qt::black : Qt::white);
        painter.fillRect(GetValueRect(), ramp);
        PaintMarker(painter, value);

        QFont font(ZarimLook::FontFamily);
        font.setPixelSize(ZarimLook::ControlFontPixelSize);
        painter.setFont(font);
        painter.setPen(Qt::white);
        const QString text = GetDisplayText();
        const QFontMetrics metrics(font);
        // A QPointF gives the left end of the text's baseline, so half the text width is taken off
        // to centre it. Drawn last, the number lies over both ramp and marker.
        painter.drawText(QPointF(width / 2 - metrics.horizontalAdvance(text) / 2,
                                 height / 2 + metrics.height() * 0.5),
                         text);
    }
    QPainter widget(this);
    widget.drawPixmap(0, 0, m_pixBackBuffer);
}

void CGrayScaleControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // There is no test against the ramp: a left press anywhere in the widget starts a drag and
    // sets the value at once.
    m_bDragging = true;
    UpdateValueFromPos(event->pos());
}

void CGrayScaleControl::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDragging)
        UpdateValueFromPos(event->pos());
}

void CGrayScaleControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_bDragging)
        return;
    m_bDragging = false;
    // Sends the colour of the last press or move, not one recomputed from the release point. The
    // true flag sets this final change apart from the live ones.
    if (m_pSource)
        m_pSource->CurrentNodeSolidColourChange(m_nCurrentColour, true);
}

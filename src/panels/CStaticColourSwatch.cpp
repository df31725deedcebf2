/*
 * Draws a framed colour square through a back buffer and turns a left click into a request for the
 * colour picker. RefreshFromSource stores a colour and schedules a repaint; paintEvent then
 * renders the stored value into the pixmap and copies that to the widget. Startup must run first,
 * as nothing is painted without the pixmap.
 */
#include "panels/CStaticColourSwatch.h"

#include "colour/ColourSwatchPaint.h"
#include "interfaces/IColourPicker.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

CStaticColourSwatch::CStaticColourSwatch(QWidget* parent, const QRect& rect,
                                         ICurrentNodeColourChange& source, IColourPicker& picker)
    : QWidget(parent)
    , m_rSource(source)
    , m_rPicker(picker)
{
    move(rect.topLeft());
    setFixedSize(rect.size());
}

CStaticColourSwatch::~CStaticColourSwatch() = default;

bool CStaticColourSwatch::Startup()
{
    m_pPixmap = std::make_unique<QPixmap>(
        ColourSwatchPaint::MakeBuffer(size(), devicePixelRatioF()));
    return !m_pPixmap->isNull();
}

void CStaticColourSwatch::ShowPicker(QColor)
{
    m_rPicker.ShowColourPicker(this, nullptr);
}

void CStaticColourSwatch::RefreshFromSource(unsigned long colour, bool updatePicker)
{
    m_ulColour = colour;
    if (updatePicker)
        m_rPicker.UpdateColourPicker(this, nullptr);
    update();
}

void CStaticColourSwatch::SetActive(bool active)
{
    setEnabled(active);
}

void CStaticColourSwatch::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        ShowPicker(ColourSwatchPaint::OpaqueColour(m_ulColour));
}

void CStaticColourSwatch::paintEvent(QPaintEvent*)
{
    if (!m_pPixmap)
        return;
    // Pixmap sizes count device pixels: a 20 by 20 widget at ratio 2 needs 40 by 40, so a change
    // of screen scale renews the buffer.
    if (m_pPixmap->size() != size() * devicePixelRatioF())
        *m_pPixmap = ColourSwatchPaint::MakeBuffer(size(), devicePixelRatioF());
    {
        // The inner block ends this painter before the pixmap is drawn.
        QPainter buffer(m_pPixmap.get());
        ColourSwatchPaint::PaintFramedColour(buffer, size(), m_ulColour);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, *m_pPixmap);
}

/*
 * Draws the source's current colour into a pixmap and copies that to the screen, asking the source
 * anew on each paint, so a repaint is enough to pick up a change. A left click opens the picker
 * through m_rPicker and RefreshFromSource() can update it, both naming the same instigator.
 * Startup() has to run first, as nothing is painted without the pixmap.
 */
#include "colour/CColourPickerSwatch.h"

#include "colour/ColourSwatchPaint.h"
#include "interfaces/IColourPicker.h"
#include "interfaces/ICurrentNodeColourChange.h"

#include <QMouseEvent>
#include <QPainter>

CColourPickerSwatch::CColourPickerSwatch(QWidget* parent, const QRect& rect,
                                         ICurrentNodeColourChange& source, IColourPicker& picker)
    : QWidget(parent)
    , m_rSource(source)
    , m_rPicker(picker)
{
    move(rect.topLeft());
    setFixedSize(rect.size());
}

bool CColourPickerSwatch::Startup()
{
    m_pixmap = ColourSwatchPaint::MakeBuffer(size(), devicePixelRatioF());
    return !m_pixmap.isNull();
}

void CColourPickerSwatch::ShowPicker(QColor)
{
    m_rPicker.ShowColourPicker(Instigator(), &m_rSource);
}

void CColourPickerSwatch::RefreshFromSource(bool alsoPicker)
{
    if (alsoPicker)
        m_rPicker.UpdateColourPicker(Instigator(), nullptr);
    update();
}

void CColourPickerSwatch::SetActive(bool active)
{
    setEnabled(active);
}

unsigned long CColourPickerSwatch::CurrentColour() const
{
    return m_rSource.GetCurrentNodeColourMode() != 0 ? m_rSource.GetLastUsedGradientPegColour()
                                                     : m_rSource.GetCurrentNodeSolidColour();
}

const QObject* CColourPickerSwatch::Instigator() const
{
    return m_pDlgInstigator != nullptr ? m_pDlgInstigator : this;
}

void CColourPickerSwatch::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        ShowPicker(ColourSwatchPaint::OpaqueColour(CurrentColour()));
}

void CColourPickerSwatch::paintEvent(QPaintEvent*)
{
    if (m_pixmap.isNull())
        return;
    // QPixmap::size() counts device pixels: a 20 x 20 swatch at ratio 1.5 needs 30 x 30, so a
    // change of screen ratio also rebuilds the buffer.
    if (m_pixmap.size() != size() * devicePixelRatioF())
        m_pixmap = ColourSwatchPaint::MakeBuffer(size(), devicePixelRatioF());
    {
        // The block ends this painter before the pixmap is drawn on the widget.
        QPainter buffer(&m_pixmap);
        ColourSwatchPaint::PaintFramedColour(buffer, size(), CurrentColour());
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_pixmap);
}

#include "colour/CColourPickerSwatch.h"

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
    m_pixmap = QPixmap(size());
    return !m_pixmap.isNull();
}

const QObject* CColourPickerSwatch::Instigator() const
{
    return m_pDlgInstigator ? m_pDlgInstigator : this;
}

unsigned long CColourPickerSwatch::CurrentColour() const
{
    return m_rSource.GetCurrentNodeColourMode() != 0 ? m_rSource.GetLastUsedGradientPegColour()
                                                     : m_rSource.GetCurrentNodeSolidColour();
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

void CColourPickerSwatch::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isEnabled())
        ShowPicker(QColor::fromRgb(static_cast<QRgb>(CurrentColour() | 0xFF000000u)));
}

void CColourPickerSwatch::paintEvent(QPaintEvent*)
{
    if (m_pixmap.isNull())
        return;
    const unsigned long colour = CurrentColour();
    {
        QPainter painter(&m_pixmap);
        painter.fillRect(m_pixmap.rect(), Qt::black);
        painter.fillRect(QRect(2, 2, width() - 4, height() - 4),
                         QColor(static_cast<int>((colour >> 16) & 0xFFu),
                                static_cast<int>((colour >> 8) & 0xFFu),
                                static_cast<int>(colour & 0xFFu)));
    }
    QPainter(this).drawPixmap(0, 0, m_pixmap);
}

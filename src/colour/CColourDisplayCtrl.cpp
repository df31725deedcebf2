/*
 * Draws the one colour its owner hands in, or a red cross on black until ShowEnabled(true) is
 * called. Startup only stores the colour and does not switch it on. The control offers that colour
 * back through the source getters, and its two change callbacks are empty, so nothing sent through
 * them alters it.
 */
#include "colour/CColourDisplayCtrl.h"

#include <QPainter>

// The base receives *this before the members below exist, so its constructor may keep the
// reference but must not call the getters.
CColourDisplayCtrl::CColourDisplayCtrl(QWidget* parent, const QRect& rect)
    : CColourSwatch(parent, rect, *this)
    , m_nColour(0)
    , m_bShowColour(false)
{
}

bool CColourDisplayCtrl::Startup(unsigned long colour)
{
    UpdateColour(colour);
    return true;
}

void CColourDisplayCtrl::UpdateColour(unsigned long colour)
{
    m_nColour = colour;
    update();
}

void CColourDisplayCtrl::ShowEnabled(bool show)
{
    m_bShowColour = show;
    update();
}

void CColourDisplayCtrl::paintEvent(QPaintEvent* event)
{
    if (m_bShowColour) {
        CColourSwatch::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setPen(QPen(Qt::red, 2));
    painter.drawLine(0, 0, width() - 1, height() - 1);
    painter.drawLine(width() - 1, 0, 0, height() - 1);
}

int CColourDisplayCtrl::GetCurrentNodeColourMode()
{
    return 0;
}

unsigned long CColourDisplayCtrl::GetCurrentNodeSolidColour()
{
    return m_nColour;
}

const CGradient& CColourDisplayCtrl::GetCurrentNodeGradient()
{
    return m_cGradient;
}

unsigned long CColourDisplayCtrl::GetLastUsedGradientPegColour()
{
    return 0;
}

CGradient& CColourDisplayCtrl::AccessCurrentNodeGradient()
{
    return m_cGradient;
}

void CColourDisplayCtrl::CurrentNodeSolidColourChange(unsigned long, bool)
{
}

void CColourDisplayCtrl::CurrentNodeGradientColourChange(const CGradient&, bool)
{
}

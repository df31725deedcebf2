/*
 * Turns horizontal mouse dragging on a button into whole steps for a value editor. A press records
 * the start, moves emit signalStep() for the distance covered, and the release emits
 * signalChangesComplete() so the receiver can close the run. A double click asks for a reset
 * instead. The drag cursor is shown on hover as well as during the drag.
 */
#include "kit/CDragButton.h"

#include "kit/Kit3Resources.h"
#include "kit/ZarimText.h"

#include <QMouseEvent>

#include <cmath>
#include <cstdlib>

const CZarimCursor<int> CDragButton::sm_cCursor(":res/Cursors/DragCursor.png", 0, 16, 16);

namespace {

// The cursor table is loaded with the first button, once the resources are registered.
const CZarimCursor<int>* CursorTable()
{
    RegisterKit3Resources();
    return &CDragButton::sm_cCursor;
}

} // namespace

CDragButton::CDragButton(const QPixmap& icon, QWidget* parent)
    : QPushButton(parent)
    , m_bDragging(false)
    , m_fLastX(0.0f)
    , m_fPixelsPerStep(5.0f)
    , m_bInvertSteps(false)
    , m_cCursorControl(this, CursorTable(), 1)
{
    setIcon(QIcon(icon));
    // Shows the picture at its own size instead of the style's default icon size.
    setIconSize(icon.size());
}

CDragButton::CDragButton(const char* text, QWidget* parent)
    : QPushButton(ZarimText(text), parent)
    , m_bDragging(false)
    , m_fLastX(0.0f)
    , m_fPixelsPerStep(5.0f)
    , m_bInvertSteps(false)
    , m_cCursorControl(this, CursorTable(), 1)
{
}

CDragButton::CDragButton()
    : CDragButton("", nullptr)
{
}

bool CDragButton::Startup(float pixelsPerStep, bool invert)
{
    // mouseMoveEvent() divides by this value, so it has to be above zero.
    m_fPixelsPerStep = pixelsPerStep;
    m_bInvertSteps = invert;
    return true;
}

int CDragButton::CalcMappedValues(int steps) const
{
    return m_bInvertSteps ? -steps : steps;
}

void CDragButton::mousePressEvent(QMouseEvent* event)
{
    // Never drawn pressed and never clicked: the push button's own handling does not run.
    m_bDragging = true;
    m_fLastX = static_cast<float>(event->localPos().x());
    m_cCursorControl.Start(0);
}

void CDragButton::mouseMoveEvent(QMouseEvent* event)
{
    // With mouse tracking on, moves also arrive while no button is held.
    if (!m_bDragging)
        return;
    const float dx = static_cast<float>(event->localPos().x()) - m_fLastX;
    float perStep = m_fPixelsPerStep;
    // With the default of 5 pixels per step, Shift makes it 1 for finer control and Ctrl 25 for
    // coarser; Shift wins when both are held.
    if (event->modifiers() & Qt::ShiftModifier)
        perStep /= 5.0f;
    else if (event->modifiers() & Qt::ControlModifier)
        perStep *= 5.0f;
    const int n = std::abs(static_cast<int>(dx / perStep));
    // m_fLastX stays put here, so slow movement adds up until it makes a step.
    if (n == 0)
        return;
    if (dx > 0.0f) {
        // Advances only by the steps sent and keeps the rest: 13 pixels at 5 per step send 2
        // steps, move the origin by 10 and leave 3 for the next move.
        m_fLastX += static_cast<float>(n) * perStep;
        emit signalStep(CalcMappedValues(n));
    } else {
        m_fLastX -= static_cast<float>(n) * perStep;
        emit signalStep(CalcMappedValues(-n));
    }
}

void CDragButton::mouseReleaseEvent(QMouseEvent*)
{
    m_bDragging = false;
    // Sent even when the drag was too short to make a step.
    emit signalChangesComplete();
    m_cCursorControl.Finish();
}

void CDragButton::mouseDoubleClickEvent(QMouseEvent*)
{
    // Qt delivers the second press of a double click here, so no new drag starts; the release that
    // follows still emits signalChangesComplete() after the reset.
    emit signalReset();
}

void CDragButton::enterEvent(QEvent*)
{
    m_cCursorControl.Start(0);
}

void CDragButton::leaveEvent(QEvent*)
{
    m_cCursorControl.Finish();
}

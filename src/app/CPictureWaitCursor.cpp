/*
 * Keeps Qt's stack of override cursors balanced: however many waits follow each other, one cursor
 * is set and one taken back.
 */
#include "app/CPictureWaitCursor.h"

#include <QApplication>
#include <QCursor>
#include <QTimer>

CPictureWaitCursor::~CPictureWaitCursor()
{
    if (m_bShown)
        QApplication::restoreOverrideCursor();
}

bool CPictureWaitCursor::Waiting(double, double)
{
    if (m_Gone && m_Gone())
        return false;
    // A new wait cancels a restore that is still queued, so the cursor doesn't flicker between two
    // pictures.
    m_bFinished = false;
    if (!m_bShown) {
        QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
        m_bShown = true;
    }
    return true;
}

void CPictureWaitCursor::Finished()
{
    if (!m_bShown || m_bFinished)
        return;
    m_bFinished = true;
    QTimer::singleShot(0, &m_Restorer, [this] {
        if (!m_bFinished)
            return;
        QApplication::restoreOverrideCursor();
        m_bShown = false;
        m_bFinished = false;
    });
}

#include "app/CPictureWaitCursor.h"

#include <QApplication>
#include <QCursor>

bool CPictureWaitCursor::Waiting(double, double)
{
    if (m_Gone && m_Gone())
        return false;
    if (!m_bShown) {
        QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
        m_bShown = true;
    }
    return true;
}

void CPictureWaitCursor::Finished()
{
    if (m_bShown)
        QApplication::restoreOverrideCursor();
    m_bShown = false;
}

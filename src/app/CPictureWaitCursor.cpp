#include "app/CPictureWaitCursor.h"

#include <QApplication>
#include <QCursor>

void CPictureWaitCursor::Waiting(double, double)
{
    if (!m_bShown) {
        QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
        m_bShown = true;
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CPictureWaitCursor::Finished()
{
    if (m_bShown)
        QApplication::restoreOverrideCursor();
    m_bShown = false;
}

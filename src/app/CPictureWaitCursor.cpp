#include "app/CPictureWaitCursor.h"

#include <QApplication>
#include <QCursor>

void CPictureWaitCursor::Waiting(double, double)
{
    if (m_bShown)
        return;
    QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    m_bShown = true;
}

void CPictureWaitCursor::Finished()
{
    if (m_bShown)
        QApplication::restoreOverrideCursor();
    m_bShown = false;
}

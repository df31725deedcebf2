/*
 * Keeps a progress window on screen by giving Escape nothing to do and refusing every close event.
 */
#include "dialogs/CProductionProgressDialog.h"

#include <QCloseEvent>

CProductionProgressDialog::CProductionProgressDialog(QWidget* parent)
    : QProgressDialog("Rendering...", QString(), 0, 100, parent, Qt::FramelessWindowHint)
{
}

void CProductionProgressDialog::reject()
{
}

void CProductionProgressDialog::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

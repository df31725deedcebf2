#include "kit/CPersonsWait.h"

#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QWidget>

namespace {

unsigned g_nScopes = 0;

} // namespace

CPersonsWait::CPersonsWait()
{
    ++g_nScopes;
}

CPersonsWait::~CPersonsWait()
{
    --g_nScopes;
}

namespace {

// A program without widgets (a console host link) has no dialogs to wait for.
bool HasWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

bool CPersonsWait::IsOpen()
{
    if (g_nScopes != 0)
        return true;
    return HasWidgets() && (QApplication::activeModalWidget() || QGuiApplication::modalWindow() ||
                            QApplication::activePopupWidget());
}

void CPersonsWait::CloseAll()
{
    if (!HasWidgets())
        return;
    // A widget that refuses to close ends the walk: each is asked once.
    for (QWidget* popup = QApplication::activePopupWidget(); popup;) {
        popup->close();
        QWidget* const next = QApplication::activePopupWidget();
        if (next == popup)
            break;
        popup = next;
    }
    for (QWidget* modal = QApplication::activeModalWidget(); modal;) {
        qDebug().noquote() << "\"" + modal->windowTitle() + "\" closed as cancelled";
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        QWidget* const next = QApplication::activeModalWidget();
        if (next == modal)
            break;
        modal = next;
    }
}

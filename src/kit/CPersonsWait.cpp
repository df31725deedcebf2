#include "kit/CPersonsWait.h"

#include "kit/CErrorDialog.h"

#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QWidget>

#include <algorithm>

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
    if (!HasWidgets())
        return false;
    if (QApplication::activePopupWidget())
        return true;
    // Every modal widget shown, not only the top one: a box that only informs may stand above a
    // dialog that works on the project.
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
        // A progress dialog shows work, whose own hold decides.
        return window->isVisible() && window->isModal() && !InformsOnly(window) &&
               !qobject_cast<const QProgressDialog*>(window);
    });
}

bool CPersonsWait::InformsOnly(const QWidget* window)
{
    if (const auto* box = qobject_cast<const CErrorDialog*>(window))
        return box->InformsOnly();
    const auto* box = qobject_cast<const QMessageBox*>(window);
    return box && box->buttons().size() <= 1;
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
    CloseModals(nullptr, "");
}

void CPersonsWait::CloseModals(const QWidget* below, const char* whose)
{
    if (!HasWidgets())
        return;
    for (QWidget* modal = QApplication::activeModalWidget(); modal && modal != below;) {
        const QString title = modal->windowTitle();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        QWidget* const next = QApplication::activeModalWidget();
        if (next == modal)
            break;
        qDebug().noquote() << "\"" + title + "\"" + whose + " closed as cancelled";
        modal = next;
    }
}

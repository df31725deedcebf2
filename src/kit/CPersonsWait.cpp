#include "kit/CPersonsWait.h"

#include "kit/CErrorDialog.h"
#include "kit/CWindowSystemGestures.h"

#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressDialog>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

unsigned g_nScopes = 0;

// The person's gesture as the application's events tell it: the buttons a mouse event leaves
// held, and a drag and drop from entering one of the windows to leaving them or dropping. Qt
// drops the release and the leave aimed at a window a modal one blocks, and a drag whose source
// dies sends none: where the window system can say, what the events told is checked against it
// when asked and when a modal window closes, and what it no longer has is over.
class CGestureFollower final : public QObject
{
public:
    explicit CGestureFollower(QObject* parent)
        : QObject(parent)
        , m_pWindowSystem(CWindowSystemGestures::ForThisApplication())
    {
    }

    bool UnderWay()
    {
        CheckWithTheWindowSystem();
        return m_buttons != Qt::NoButton || m_bDragOver;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            m_buttons = static_cast<const QMouseEvent*>(event)->buttons();
            break;
        // A move the widgets make up as one is shown or hidden under the pointer says no button
        // is held; one from the window system that says so ends a gesture whose release went to
        // another program.
        case QEvent::MouseMove: {
            const Qt::MouseButtons held = static_cast<const QMouseEvent*>(event)->buttons();
            if (held != Qt::NoButton || event->spontaneous())
                m_buttons = held;
            break;
        }
        // The windows' own drag events: their widgets get a leave and an enter each time the
        // drag passes from one to the next.
        case QEvent::DragEnter:
        case QEvent::DragMove:
            if (watched->isWindowType())
                m_bDragOver = true;
            break;
        case QEvent::DragLeave:
        case QEvent::Drop:
            if (watched->isWindowType())
                m_bDragOver = false;
            break;
        case QEvent::Hide:
            if (watched->isWidgetType() && static_cast<const QWidget*>(watched)->isWindow() &&
                static_cast<const QWidget*>(watched)->isModal())
                CheckWithTheWindowSystem();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void CheckWithTheWindowSystem()
    {
        if (!m_pWindowSystem)
            return;
        if (m_buttons != Qt::NoButton)
            m_buttons = m_pWindowSystem->Held(m_buttons);
        if (m_bDragOver)
            m_bDragOver = m_pWindowSystem->DragUnderWay();
    }

    const std::unique_ptr<CWindowSystemGestures> m_pWindowSystem;
    Qt::MouseButtons m_buttons = Qt::NoButton;
    bool m_bDragOver = false;
};

// Owned by the application it follows.
QPointer<CGestureFollower> g_pGestures;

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

void CPersonsWait::FollowGestures()
{
    QCoreApplication* const application = QCoreApplication::instance();
    if (!application || g_pGestures)
        return;
    g_pGestures = new CGestureFollower(application);
    application->installEventFilter(g_pGestures);
}

bool CPersonsWait::GestureUnderWay()
{
    return g_pGestures && g_pGestures->UnderWay();
}

bool CPersonsWait::IsOpen()
{
    if (g_nScopes != 0 || GestureUnderWay())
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

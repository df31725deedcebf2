// The kit's two sides of a host's turn: the hold of work that ends by itself, bounded by its
// deadline, and the person's wait, which every open modal dialog and menu is, and every gesture
// under way.
#include "kit/CHostRequestHold.h"
#include "kit/CPersonsWait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <chrono>

namespace {

using std::chrono::milliseconds;

// Requests wait while work holds, up to the nearest deadline of the living holds, whichever
// hold began first; once one is past its deadline they no longer wait, though the work holds.
TEST(HostTurnsTest, HoldsKeepRequestsWaitingUntilTheNearestDeadline)
{
    EXPECT_FALSE(CHostRequestHold::KeepsRequestsWaiting());
    EXPECT_EQ(CHostRequestHold::TimeLeft(), milliseconds::zero());
    {
        const CHostRequestHold outer(std::chrono::minutes(1));
        EXPECT_TRUE(CHostRequestHold::KeepsRequestsWaiting());
        EXPECT_GT(CHostRequestHold::TimeLeft(), milliseconds(50000));
        {
            const CHostRequestHold inner(std::chrono::seconds(30));
            EXPECT_LE(CHostRequestHold::TimeLeft(), milliseconds(30000));
            EXPECT_GT(CHostRequestHold::TimeLeft(), milliseconds::zero());
            {
                const CHostRequestHold brief(milliseconds(10));
                QThread::msleep(20);
                EXPECT_TRUE(CHostRequestHold::IsHeld());
                EXPECT_FALSE(CHostRequestHold::KeepsRequestsWaiting());
                EXPECT_EQ(CHostRequestHold::TimeLeft(), milliseconds::zero());
            }
            EXPECT_TRUE(CHostRequestHold::KeepsRequestsWaiting());
        }
        EXPECT_TRUE(CHostRequestHold::KeepsRequestsWaiting());
    }
    EXPECT_FALSE(CHostRequestHold::IsHeld());
}

// A modal dialog, a window-modal one and a popup menu are each a person's wait; closing them all
// ends a modal run as cancelled; a scope is one too, and nothing open is none.
TEST(HostTurnsTest, EveryModalDialogAndMenuIsAPersonsWaitAndClosesAsCancelled)
{
    EXPECT_FALSE(CPersonsWait::IsOpen());
    {
        const CPersonsWait render;
        EXPECT_TRUE(CPersonsWait::IsOpen());
    }
    EXPECT_FALSE(CPersonsWait::IsOpen());

    QWidget window;
    window.show();
    for (const Qt::WindowModality modality : {Qt::ApplicationModal, Qt::WindowModal}) {
        SCOPED_TRACE(modality);
        QDialog dialog(&window);
        dialog.setWindowModality(modality);
        bool open = false;
        QTimer::singleShot(0, [&] {
            open = CPersonsWait::IsOpen();
            CPersonsWait::CloseAll();
        });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &dialog, &QDialog::accept);
        guard.start(10000);
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_TRUE(guard.isActive());
        EXPECT_TRUE(open);
        EXPECT_FALSE(CPersonsWait::IsOpen());
    }

    QMenu menu;
    menu.addAction("item");
    menu.popup(window.mapToGlobal(QPoint(5, 5)));
    EXPECT_TRUE(CPersonsWait::IsOpen());
    CPersonsWait::CloseAll();
    EXPECT_FALSE(menu.isVisible());
    EXPECT_FALSE(CPersonsWait::IsOpen());
}

// A mouse button held in a window is a wait until the last held button is let go, whichever
// buttons went down; a drag and drop is one from entering a window until it leaves it or drops,
// though it leaves one widget for another on the way. Without following, nothing is.
TEST(HostTurnsTest, AGestureUnderWayIsAPersonsWait)
{
    QWidget window;
    window.resize(200, 100);
    auto* inside = new QWidget(&window);
    inside->setGeometry(10, 10, 50, 50);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mousePress(&window, Qt::LeftButton);
    EXPECT_FALSE(CPersonsWait::IsOpen());
    QTest::mouseRelease(&window, Qt::LeftButton);

    CPersonsWait::FollowGestures();
    // Whether a wait is open after the event; a spontaneous one comes from the window system.
    const auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
                          bool spontaneous = false) {
        QMouseEvent event(type, QPointF(20, 20), window.mapToGlobal(QPoint(20, 20)), button, held,
                          Qt::NoModifier);
        if (spontaneous) {
            // Delivered as the window system's are: sendEvent would clear the flag.
            QSpontaneKeyEvent::setSpontaneous(&event);
            QApplication::instance()->notify(inside, &event);
        } else {
            QApplication::sendEvent(inside, &event);
        }
        return CPersonsWait::IsOpen();
    };
    const Qt::MouseButtons both = Qt::LeftButton | Qt::RightButton;
    EXPECT_TRUE(send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton));
    EXPECT_TRUE(send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton));
    EXPECT_TRUE(send(QEvent::MouseButtonPress, Qt::RightButton, both));
    EXPECT_TRUE(send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::RightButton));
    EXPECT_FALSE(send(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton));
    EXPECT_TRUE(send(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton));
    EXPECT_FALSE(send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton));
    // A move made up by the widgets carries no buttons and ends nothing; the window system's
    // move without a button ends a gesture whose release it never gave.
    EXPECT_TRUE(send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton));
    EXPECT_TRUE(send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton));
    EXPECT_FALSE(send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, true));
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
    EXPECT_TRUE(CPersonsWait::IsOpen());
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
    EXPECT_FALSE(CPersonsWait::IsOpen());

    QWindow* const handle = window.windowHandle();
    ASSERT_NE(handle, nullptr);
    QMimeData data;
    data.setText("dragged");
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &enter);
    EXPECT_TRUE(CPersonsWait::IsOpen());
    QDragLeaveEvent leaveWidget;
    QApplication::sendEvent(inside, &leaveWidget);
    EXPECT_TRUE(CPersonsWait::IsOpen());
    QDragMoveEvent move(QPoint(100, 50), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    EXPECT_TRUE(CPersonsWait::IsOpen());
    QDragLeaveEvent leave;
    QApplication::sendEvent(handle, &leave);
    EXPECT_FALSE(CPersonsWait::IsOpen());
    QDragEnterEvent again(at, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &again);
    EXPECT_TRUE(CPersonsWait::IsOpen());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &drop);
    EXPECT_FALSE(CPersonsWait::IsOpen());
}

} // namespace

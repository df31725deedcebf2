// The kit's two sides of a host's turn: the hold of work that ends by itself, bounded by its
// deadline, and the person's wait, which every open modal dialog and menu is.
#include "kit/CHostRequestHold.h"
#include "kit/CPersonsWait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QThread>
#include <QTimer>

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
            const CHostRequestHold inner(milliseconds(300));
            EXPECT_LE(CHostRequestHold::TimeLeft(), milliseconds(300));
            EXPECT_GT(CHostRequestHold::TimeLeft(), milliseconds::zero());
            QThread::msleep(400);
            EXPECT_TRUE(CHostRequestHold::IsHeld());
            EXPECT_FALSE(CHostRequestHold::KeepsRequestsWaiting());
            EXPECT_EQ(CHostRequestHold::TimeLeft(), milliseconds::zero());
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

} // namespace

// The busy cursor of a wait for a picture stays until the GUI thread runs its event loop again,
// so it covers what the GUI thread does with the picture after the wait.
#include "app/CPictureWaitCursor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>

namespace
{
// No override cursor, whatever earlier tests of the program left.
void NoOverrideCursor()
{
    while (QApplication::overrideCursor() != nullptr)
        QApplication::restoreOverrideCursor();
}

bool Busy()
{
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor != nullptr && cursor->shape() == Qt::BusyCursor;
}

TEST(PictureWaitCursor, CoversTheGuiThreadUntilItsEventLoopRuns)
{
    NoOverrideCursor();
    CPictureWaitCursor cursor;
    EXPECT_TRUE(cursor.Waiting(0.3, 0.5));
    EXPECT_TRUE(Busy());
    cursor.Finished();
    EXPECT_TRUE(Busy());
    // Another picture waited for before the event loop ran: one cursor, still shown.
    EXPECT_TRUE(cursor.Waiting(0.3, 0.0));
    cursor.Finished();
    QApplication::processEvents();
    EXPECT_FALSE(Busy());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(PictureWaitCursor, AWaitForSomeoneGoneIsGivenUp)
{
    NoOverrideCursor();
    CPictureWaitCursor cursor;
    bool gone = true;
    cursor.GiveUpWhen([&gone] { return gone; });
    EXPECT_FALSE(cursor.Waiting(0.3, 0.0));
    EXPECT_FALSE(Busy());
    gone = false;
    EXPECT_TRUE(cursor.Waiting(0.3, 0.0));
    cursor.Finished();
    QApplication::processEvents();
    EXPECT_FALSE(Busy());
}
// A controller that goes before its event loop runs again takes its cursor with it.
TEST(PictureWaitCursor, GoesWithItsOwner)
{
    NoOverrideCursor();
    {
        CPictureWaitCursor cursor;
        EXPECT_TRUE(cursor.Waiting(0.3, 0.0));
        cursor.Finished();
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
} // namespace

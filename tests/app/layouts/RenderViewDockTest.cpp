// The "Render View" dock floated and docked again by double clicks on its title, made through
// the X server's test extension (run under Xvfb without a window manager): a floating dock that
// its rows fit scrolls nothing sideways, and docked again the picture gets its room back. Grabs
// go to grabs/ in the build folder.
#include "app/CMainUI.h"
#include "kit/KitResources.h"
#include "kit/ZarimStyleSheet.h"
#include "views/CRenderView.h"
#include "views/CRenderViewCtrl.h"

#include "../CleanSettings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>

namespace
{
// The person's hand: pointer moves and left-button double clicks made by the X server's test
// extension on a connection of its own, each done by the server before the call returns.
class CFakePointer
{
public:
    CFakePointer() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (!xcb_connection_has_error(m_connection))
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~CFakePointer() { xcb_disconnect(m_connection); }
    CFakePointer(const CFakePointer&) = delete;
    CFakePointer& operator=(const CFakePointer&) = delete;

    bool Works() const { return m_root != XCB_NONE; }
    // Moves there and waits until the program has seen the pointer there.
    bool MoveTo(QPoint at)
    {
        Fake(XCB_MOTION_NOTIFY, 0, at);
        return QTest::qWaitFor([at] { return QCursor::pos() == at; }, 5000);
    }
    void DoubleClick()
    {
        for (int click = 0; click < 2; ++click)
        {
            Fake(XCB_BUTTON_PRESS, 1);
            Fake(XCB_BUTTON_RELEASE, 1);
        }
    }

private:
    void Fake(uint8_t type, uint8_t detail, QPoint at = QPoint())
    {
        xcb_test_fake_input(m_connection, type, detail, XCB_CURRENT_TIME, m_root,
                            static_cast<int16_t>(at.x()), static_cast<int16_t>(at.y()), 0);
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_NONE;
};

class RenderViewDockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        UseCleanSettings(m_data.path());
        RegisterKitResources();
        qApp->setStyleSheet(gpStyleSheet);
        m_controller = std::make_unique<CMainUI>();
        ASSERT_TRUE(m_controller->Startup(eSUM_Standalone));
        m_controller->ShowWindow(true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_controller->GetDock("Render View")->window()));
    }

    void TearDown() override
    {
        m_controller.reset();
        QSettings("Tessmoor", "LumerinV5").clear();
    }

    QDockWidget* Dock() { return m_controller->GetDock("Render View"); }
    CRenderViewCtrl& Ctrl()
    {
        return *Dock()->findChild<CRenderView*>()->GetSiteForGlowvexCtrl();
    }
    QSize Picture() { return Ctrl().FittedImageRect().size(); }

    static void SaveScreen(const QString& name)
    {
        const QString folder(TEST_OUTPUT_DIR);
        ASSERT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(
            folder + "/render-view-dock-" + name + ".png"));
    }

    QTemporaryDir m_data;
    std::unique_ptr<CMainUI> m_controller;
};

// Floated at 500 px wide, the page's rows fit without a scroll bar; floated in the layout of a
// large screen and docked again, the picture has at least the room it had before.
TEST_F(RenderViewDockTest, FloatedItFitsAndDockedAgainThePictureIsAsLargeAsBefore)
{
    QDockWidget* dock = Dock();
    CFakePointer hand;
    ASSERT_TRUE(hand.Works());
    const auto toggle = [&] {
        ASSERT_TRUE(hand.MoveTo(dock->mapToGlobal(QPoint(dock->width() / 2, 6))));
        const bool floating = dock->isFloating();
        hand.DoubleClick();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dock->isFloating() != floating; }, 5000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dock->window()));
    };

    ASSERT_NO_FATAL_FAILURE(toggle());
    dock->resize(500, 420);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dock->width() == 500; }, 10000));
    auto* scroll = qobject_cast<QScrollArea*>(dock->widget());
    ASSERT_NE(scroll, nullptr);
    const bool noScrollBar =
        QTest::qWaitFor([&] { return !scroll->horizontalScrollBar()->isVisible(); }, 5000);
    const QString folder(TEST_OUTPUT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(dock->grab().save(folder + "/render-view-dock-floating.png"));
    EXPECT_TRUE(noScrollBar) << "content " << scroll->widget()->minimumSizeHint().width()
                             << " in " << scroll->viewport()->width();
    ASSERT_NO_FATAL_FAILURE(toggle());

    // The built-in layout of a 1600 x 900 screen.
    m_controller->LoadDefaultPreset(3);
    QWidget* window = m_controller->GetMainWindow();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->width() > 1500 && Picture().width() > 300; }, 10000));
    const QSize before = Picture();
    SaveScreen("docked");
    ASSERT_NO_FATAL_FAILURE(toggle());
    ASSERT_NO_FATAL_FAILURE(toggle());
    const bool roomy = QTest::qWaitFor(
        [&] {
            return Picture().width() >= before.width() && Picture().height() >= before.height();
        },
        5000);
    SaveScreen("docked-again");
    EXPECT_TRUE(roomy) << "picture " << before.width() << "x" << before.height()
                       << " docked, " << Picture().width() << "x" << Picture().height()
                       << " docked again";
}
} // namespace

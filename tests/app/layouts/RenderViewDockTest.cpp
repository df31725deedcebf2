// The "Render View" dock floated and docked again by double clicks on its title and by dragging
// it, made through the X server's test extension (run under Xvfb without a window manager): a
// floating dock that its rows fit scrolls nothing sideways, and docked again the picture gets its
// room back. Grabs go to grabs/ in the build folder.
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
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
// The person's hand: pointer moves and left-button presses, releases and double clicks made by the
// X server's test extension on a connection of its own, each done by the server before the call returns.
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
    void Press() { Fake(XCB_BUTTON_PRESS, 1); }
    void Release() { Fake(XCB_BUTTON_RELEASE, 1); }
    // Moves there in small steps, each seen by the program before the next.
    bool GlideTo(QPoint to)
    {
        const QPoint from = QCursor::pos();
        const int steps = 24;
        for (int step = 1; step <= steps; ++step)
            if (!MoveTo(from + (to - from) * step / steps))
                return false;
        return true;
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

// A way of docking the floated dock again.
struct SRedock
{
    const char* name;
    QSize floatingSize; // empty: as floated
    bool dragOntoCanvas; // else a double click on the title
};

class RenderViewDockTest : public ::testing::TestWithParam<SRedock>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        ASSERT_TRUE(m_hand.Works());
        UseCleanSettings(m_data.path());
        RegisterKitResources();
        qApp->setStyleSheet(gpStyleSheet);
        m_controller = std::make_unique<CMainUI>();
        ASSERT_TRUE(m_controller->Startup(eSUM_Standalone));
    }

    void TearDown() override
    {
        m_controller.reset();
        QSettings("Tessmoor", "LumerinV5").clear();
    }

    void Show()
    {
        m_controller->ShowWindow(true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Dock()->window()));
    }

    QDockWidget* Dock() { return m_controller->GetDock("Render View"); }
    CRenderViewCtrl& Ctrl()
    {
        return *Dock()->findChild<CRenderView*>()->GetSiteForGlowvexCtrl();
    }
    QSize Picture() { return Ctrl().FittedImageRect().size(); }

    // Floats the dock or docks it again by a double click on its title.
    void Toggle()
    {
        QDockWidget* dock = Dock();
        ASSERT_TRUE(m_hand.MoveTo(dock->mapToGlobal(QPoint(dock->width() / 2, 6))));
        const bool floating = dock->isFloating();
        m_hand.DoubleClick();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dock->isFloating() != floating; }, 5000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dock->window()));
    }

    // The main window as laid out now: the screen itself may not be painted yet.
    void SaveWindow(const QString& name)
    {
        const QString folder(TEST_OUTPUT_DIR);
        ASSERT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(m_controller->GetMainWindow()->grab().save(folder + "/render-view-dock-" +
                                                                name + ".png"));
    }

    QTemporaryDir m_data;
    CFakePointer m_hand;
    std::unique_ptr<CMainUI> m_controller;
};

// Floated at 500 px wide, the page's rows fit without a scroll bar.
TEST_F(RenderViewDockTest, FloatedAtFiveHundredPixelsItScrollsNothingSideways)
{
    ASSERT_NO_FATAL_FAILURE(Show());
    QDockWidget* dock = Dock();
    ASSERT_NO_FATAL_FAILURE(Toggle());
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
}

// In the built-in layout of a 1600 x 900 screen, restored before the window is first shown as at
// a person's first start, the dock floated by a double click and docked again: the picture has at
// least the room it had before, and keeps it through the next float and dock.
TEST_P(RenderViewDockTest, DockedAgainThePictureIsAsLargeAsBefore)
{
    const SRedock& way = GetParam();
    m_controller->LoadDefaultPreset(3);
    ASSERT_NO_FATAL_FAILURE(Show());
    QWidget* window = m_controller->GetMainWindow();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->width() > 1500 && Picture().width() > 300; }, 10000));
    const QSize before = Picture();
    SaveWindow(QString("docked-") + way.name);
    const auto expectRoomy = [&](const QString& grab) {
        const bool roomy = QTest::qWaitFor(
            [&] {
                return Picture().width() >= before.width() &&
                       Picture().height() >= before.height();
            },
            5000);
        SaveWindow(grab + way.name);
        EXPECT_TRUE(roomy) << grab.toStdString() << ": picture " << before.width() << "x"
                           << before.height() << " docked, " << Picture().width() << "x"
                           << Picture().height() << " docked again";
    };

    QDockWidget* dock = Dock();
    ASSERT_NO_FATAL_FAILURE(Toggle());
    if (!way.floatingSize.isEmpty())
    {
        dock->resize(way.floatingSize);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dock->size() == way.floatingSize; }, 10000));
    }
    if (way.dragOntoCanvas)
    {
        // Held near the canvas's lower edge until the layout opens a place there.
        QDockWidget* canvas = m_controller->GetDock("Canvas");
        const QPoint target =
            canvas->mapToGlobal(QPoint(canvas->width() / 2, canvas->height() - 20));
        ASSERT_TRUE(m_hand.MoveTo(dock->mapToGlobal(QPoint(dock->width() / 2, 6))));
        m_hand.Press();
        ASSERT_TRUE(m_hand.GlideTo(target));
        ASSERT_TRUE(m_hand.GlideTo(target + QPoint(4, 0)));
        m_hand.Release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dock->isFloating(); }, 5000));
    }
    else
        ASSERT_NO_FATAL_FAILURE(Toggle());
    expectRoomy("docked-again-");
    ASSERT_NO_FATAL_FAILURE(Toggle());
    ASSERT_NO_FATAL_FAILURE(Toggle());
    expectRoomy("docked-third-time-");
}

// A floating window made 144 px tall left a dock dropped back from it that small: the picture a
// 60 x 45 strip under the toolbar.
INSTANTIATE_TEST_SUITE_P(Ways, RenderViewDockTest,
                         ::testing::Values(SRedock{"double-click", QSize(), false},
                                           SRedock{"dragged-onto-canvas", QSize(), true},
                                           SRedock{"double-click-from-small", QSize(300, 144),
                                                   false},
                                           SRedock{"dragged-from-small", QSize(300, 144), true}),
                         [](const ::testing::TestParamInfo<SRedock>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });
} // namespace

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
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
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

// How the floated dock is docked again: a double click on its title, or its title dragged onto
// the middle column, above or below the canvas.
enum class EDockBack
{
    DoubleClick,
    AboveCanvas,
    BelowCanvas
};

struct SRedock
{
    const char* name;
    QSize floatingSize; // empty: as floated
    EDockBack back;
    int splitter; // pixels the person first moved the splitter under the dock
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

    // Drags the floating dock's title to a point on the screen and drops it there, held until
    // the layout opens a place under it.
    void DragTitleTo(QPoint target)
    {
        QDockWidget* dock = Dock();
        ASSERT_TRUE(m_hand.MoveTo(dock->mapToGlobal(QPoint(dock->width() / 2, 6))));
        m_hand.Press();
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return QApplication::mouseButtons().testFlag(Qt::LeftButton); }, 5000));
        ASSERT_TRUE(m_hand.GlideTo(target));
        ASSERT_TRUE(m_hand.GlideTo(target + QPoint(0, -4)));
        m_hand.Release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dock->isFloating(); }, 5000));
    }

    // Drags the splitter between the docked dock and the canvas under it by that many pixels.
    void MoveSplitterUnderDock(int pixels)
    {
        QDockWidget* dock = Dock();
        const QRect above = dock->geometry();
        const QRect below = m_controller->GetDock("Canvas")->geometry();
        ASSERT_LT(above.bottom(), below.top());
        const QPoint handle = m_controller->GetMainWindow()->mapToGlobal(
            QPoint(above.center().x(), (above.bottom() + below.top() + 1) / 2));
        const int height = dock->height();
        ASSERT_TRUE(m_hand.MoveTo(handle));
        m_hand.Press();
        // The separator moves with the pointer once the window has seen the press.
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return QApplication::mouseButtons().testFlag(Qt::LeftButton); }, 5000));
        ASSERT_TRUE(m_hand.GlideTo(handle + QPoint(0, pixels)));
        const bool moved =
            QTest::qWaitFor([&] { return std::abs(dock->height() - height - pixels) <= 2; }, 5000);
        m_hand.Release();
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return !QApplication::mouseButtons().testFlag(Qt::LeftButton); }, 5000));
        ASSERT_TRUE(moved)
            << "dock " << height << " px tall, then " << dock->height();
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
// a person's first start, the dock floated by a double click and docked again, five times in a
// row: each time the picture comes back within a few pixels of the size it had docked.
TEST_P(RenderViewDockTest, FiveTimesDockedAgainThePictureComesBack)
{
    const SRedock& way = GetParam();
    m_controller->LoadDefaultPreset(3);
    ASSERT_NO_FATAL_FAILURE(Show());
    QWidget* window = m_controller->GetMainWindow();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->width() > 1500 && Picture().width() > 300; }, 10000));
    if (way.splitter != 0)
    {
        ASSERT_NO_FATAL_FAILURE(MoveSplitterUnderDock(way.splitter));
    }
    const QSize before = Picture();
    SaveWindow(QString("docked-") + way.name);

    QDockWidget* dock = Dock();
    QDockWidget* canvas = m_controller->GetDock("Canvas");
    QString sizes;
    for (int cycle = 1; cycle <= 5; ++cycle)
    {
        ASSERT_NO_FATAL_FAILURE(Toggle());
        if (!way.floatingSize.isEmpty())
        {
            dock->resize(way.floatingSize);
            ASSERT_TRUE(QTest::qWaitFor([&] { return dock->size() == way.floatingSize; }, 10000));
        }
        // With the dock floating the canvas fills the column: its top sixth opens a place
        // above it, its bottom sixth one below.
        const int y = way.back == EDockBack::AboveCanvas ? canvas->height() / 12
                                                         : canvas->height() - canvas->height() / 12;
        if (way.back == EDockBack::DoubleClick)
            ASSERT_NO_FATAL_FAILURE(Toggle());
        else
            ASSERT_NO_FATAL_FAILURE(DragTitleTo(canvas->mapToGlobal(QPoint(canvas->width() / 2, y))));
        const bool back = QTest::qWaitFor(
            [&] {
                return std::abs(Picture().width() - before.width()) <= 3 &&
                       std::abs(Picture().height() - before.height()) <= 3;
            },
            5000);
        sizes += QString(" %1x%2").arg(Picture().width()).arg(Picture().height());
        EXPECT_TRUE(back) << "cycle " << cycle << ": picture " << before.width() << "x"
                          << before.height() << " docked, then" << sizes.toStdString();
    }
    SaveWindow(QString("docked-five-times-") + way.name);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RenderViewDockTest,
    ::testing::Values(
        SRedock{"double-click", QSize(), EDockBack::DoubleClick, 0},
        SRedock{"dragged-below-canvas", QSize(), EDockBack::BelowCanvas, 0},
        // A floating window made small left a dock dropped back from it smaller each time.
        SRedock{"double-click-from-small", QSize(300, 240), EDockBack::DoubleClick, 0},
        SRedock{"dragged-above-canvas-from-small", QSize(300, 240), EDockBack::AboveCanvas, 0},
        SRedock{"dragged-below-canvas-from-small", QSize(300, 144), EDockBack::BelowCanvas, 0},
        SRedock{"double-click-after-splitter", QSize(300, 240), EDockBack::DoubleClick, 120},
        SRedock{"dragged-after-splitter", QSize(300, 240), EDockBack::AboveCanvas, 120},
        SRedock{"dragged-after-splitter-up", QSize(300, 240), EDockBack::AboveCanvas, -150}),
    [](const ::testing::TestParamInfo<SRedock>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// Dragged into another dock area, the dock takes a size that fits there: at most a third of
// the window across the area, never the extent it had in the middle column, and the canvas keeps
// a usable size.
TEST_F(RenderViewDockTest, DraggedIntoAnotherAreaItFitsThere)
{
    m_controller->LoadDefaultPreset(3);
    ASSERT_NO_FATAL_FAILURE(Show());
    QWidget* window = m_controller->GetMainWindow();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->width() > 1500 && Picture().width() > 300; }, 10000));
    QDockWidget* dock = Dock();
    QDockWidget* canvas = m_controller->GetDock("Canvas");
    // Made tall in the middle column first: that height does not go with it.
    ASSERT_NO_FATAL_FAILURE(MoveSplitterUnderDock(150));

    // The top sixth of "Light Preview" opens a place above it on the right side; the foot of
    // the splitter between the two sides, a place in the empty bottom area.
    QDockWidget* preview = m_controller->GetDock("Light Preview");
    const auto side = [&] {
        return preview->mapToGlobal(QPoint(preview->width() / 2, preview->height() / 12));
    };
    const auto bottom = [&] {
        return window->mapToGlobal(
            QPoint((canvas->geometry().right() + preview->geometry().left() + 1) / 2,
                   canvas->geometry().bottom() - 30));
    };
    struct STarget
    {
        const char* name;
        std::function<QPoint()> at;
        Qt::DockWidgetArea area;
        Qt::Orientation across;
    };
    for (const STarget& target : {STarget{"side", side, Qt::RightDockWidgetArea, Qt::Horizontal},
                                  STarget{"bottom", bottom, Qt::BottomDockWidgetArea, Qt::Vertical}})
    {
        SCOPED_TRACE(target.name);
        ASSERT_NO_FATAL_FAILURE(Toggle());
        ASSERT_NO_FATAL_FAILURE(DragTitleTo(target.at()));
        EXPECT_EQ(qobject_cast<QMainWindow*>(window)->dockWidgetArea(dock), target.area);
        const auto across = [&](const QWidget* widget) {
            return target.across == Qt::Horizontal ? widget->width() : widget->height();
        };
        const bool fits =
            QTest::qWaitFor([&] { return across(dock) <= across(window) / 3 + 2; }, 5000);
        SaveWindow(QString("dragged-to-the-") + target.name);
        EXPECT_TRUE(fits) << across(dock) << " px across in a window " << across(window);
        EXPECT_GE(canvas->width(), 200);
        EXPECT_GE(canvas->height(), 150);
    }
}
} // namespace

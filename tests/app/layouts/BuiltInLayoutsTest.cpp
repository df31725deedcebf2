// Each built-in window layout applied to the real main window on a screen large enough for it
// (run under Xvfb without a window manager, so the window has no frame of its own) and measured.
#include "app/CMainUI.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QThread>
#include <QToolBar>

#include <cstdlib>
#include <memory>

namespace
{
struct LayoutCase
{
    const char* name;
    int layout;
    QRect frame;
    int left;
    int firstColumn;
    int lightList, lightControls, presets;
    int secondColumn;
    int renderView, canvas;
    int right;
    int lightPreview, tabs;
};

class BuiltInLayoutTest : public ::testing::TestWithParam<LayoutCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        setenv("XDG_DATA_HOME", m_data.path().toLocal8Bit().constData(), 1);
        QSettings("Tessmoor", "LumerinV5").clear();
        m_controller = std::make_unique<CMainUI>();
        ASSERT_TRUE(m_controller->Startup(eSUM_Standalone));
        m_controller->ShowWindow(true);
    }

    void TearDown() override
    {
        m_controller.reset();
        QSettings("Tessmoor", "LumerinV5").clear();
    }

    static void Settle()
    {
        for (int step = 0; step < 10; ++step)
        {
            QApplication::processEvents();
            QThread::msleep(10);
        }
    }

    QSize Dock(const char* title) const { return m_controller->GetDock(title)->size(); }

    QTemporaryDir m_data;
    std::unique_ptr<CMainUI> m_controller;
};

TEST_P(BuiltInLayoutTest, FrameAndDockSizes)
{
    const LayoutCase& c = GetParam();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_GE(screen.width(), 2200) << "needs a large screen";
    auto* window = qobject_cast<QMainWindow*>(m_controller->GetMainWindow());
    m_controller->LoadDefaultPreset(c.layout);
    Settle();

    // The stored frame includes an 8-pixel border and a 31-pixel title bar; here the window
    // has no frame of its own, so its client area is the frame less those.
    EXPECT_EQ(window->geometry(),
              QRect(c.frame.x() + 8, c.frame.y() + 31, c.frame.width() - 16,
                    c.frame.height() - 39));
    EXPECT_FALSE(window->isMaximized());
    EXPECT_FALSE(window->isFullScreen());

    // The splitter sizes, less what this platform's menu bar, toolbars and dock minimums take
    // beyond the record's, shared among the docks of a row or column.
    const int slack = 16;
    EXPECT_NEAR(Dock("Light List").width(), c.firstColumn, slack);
    EXPECT_EQ(Dock("Presets").width(), Dock("Light List").width());
    EXPECT_NEAR(Dock("Render View").width(), c.secondColumn, slack);
    EXPECT_EQ(Dock("Canvas").width(), Dock("Render View").width());
    EXPECT_NEAR(Dock("Light Preview").width(), c.right, slack);
    EXPECT_EQ(Dock("Light Properties").width(), Dock("Light Preview").width());
    EXPECT_NEAR(Dock("Light Controls").height(), c.lightControls, slack);
    EXPECT_NEAR(Dock("Light List").height(), c.lightList, slack);
    EXPECT_NEAR(Dock("Presets").height(), c.presets, slack);
    EXPECT_NEAR(Dock("Render View").height(), c.renderView, slack);
    EXPECT_NEAR(Dock("Canvas").height(), c.canvas, slack);
    EXPECT_NEAR(Dock("Light Preview").height(), c.lightPreview, slack);
    const QWidget* properties = m_controller->GetDock("Light Properties");
    const QWidget* preview = m_controller->GetDock("Light Preview");
    EXPECT_NEAR(properties->geometry().bottom() - preview->geometry().bottom() - 5, c.tabs,
                slack);

    for (const char* title : {"Light List", "Light Controls", "Presets", "Render View", "Canvas"})
        EXPECT_EQ(window->dockWidgetArea(m_controller->GetDock(title)), Qt::LeftDockWidgetArea)
            << title;
    for (const char* title : {"Light Preview", "Render Settings", "Light Properties"})
        EXPECT_EQ(window->dockWidgetArea(m_controller->GetDock(title)), Qt::RightDockWidgetArea)
            << title;
    EXPECT_EQ(window->tabifiedDockWidgets(m_controller->GetDock("Light Properties")),
              QList<QDockWidget*>{m_controller->GetDock("Render Settings")});
    EXPECT_FALSE(m_controller->GetDock("Light Properties")->visibleRegion().isEmpty());
    EXPECT_TRUE(m_controller->GetDock("Render Settings")->visibleRegion().isEmpty());

    // The toolbars stand vertical in one line along the left edge, in the order Create, Edit,
    // Project, Help.
    const char* order[] = {"Create Toolbar", "Edit Toolbar", "Project Toolbar", "Help Toolbar"};
    int previous = -1;
    for (const char* title : order)
    {
        QToolBar* toolbar = window->findChild<QToolBar*>(title);
        ASSERT_NE(toolbar, nullptr) << title;
        EXPECT_EQ(window->toolBarArea(toolbar), Qt::LeftToolBarArea) << title;
        EXPECT_EQ(toolbar->orientation(), Qt::Vertical) << title;
        EXPECT_TRUE(toolbar->isVisible()) << title;
        EXPECT_GT(toolbar->y(), previous) << title;
        previous = toolbar->y();
    }

    // A grab of the arranged window, kept for inspection.
    const QString folder(TEST_OUTPUT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(window->grab().save(folder + "/layout-" + c.name + ".png"));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, BuiltInLayoutTest,
    ::testing::Values(
        LayoutCase{"L1280x768", 1, QRect(1, 1, 1280, 766), 805, 244, 306, 90, 299, 556, 419, 281,
                   417, 196, 504},
        LayoutCase{"L1366x768", 2, QRect(1, 1, 1364, 766), 871, 270, 278, 84, 333, 596, 419, 281,
                   435, 196, 504},
        LayoutCase{"L1600x900", 3, QRect(0, 0, 1598, 901), 1123, 344, 378, 84, 368, 774, 500, 335,
                   417, 191, 644},
        LayoutCase{"L1920x1080", 4, QRect(1, 0, 1919, 1080), 1393, 380, 409, 84, 516, 1008, 608,
                   406, 468, 231, 783},
        LayoutCase{"L2560x1440", 5, QRect(1, 1, 1704, 957), 1247, 322, 315, 89, 482, 920, 575, 316,
                   399, 205, 686},
        LayoutCase{"L3200x1800", 6, QRect(1, 0, 2133, 1199), 1657, 391, 414, 84, 630, 1261, 731,
                   402, 418, 263, 870}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });
} // namespace

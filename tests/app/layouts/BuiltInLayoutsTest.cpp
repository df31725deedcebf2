// Each built-in window layout applied to the real main window on a screen large enough for it
// (run under Xvfb without a window manager, so the window has no frame of its own) and measured:
// the docks' sizes, the rows of the light properties within their dock, and every text of the
// docks and dialogs within its widget.
#include "TextFit.h"
#include "app/CMainUI.h"
#include "kit/KitResources.h"
#include "kit/ZarimStyleSheet.h"
#include "kit/CSliderSet.h"
#include "panels/CSuperLightNodeGuiHandler.h"
#include "scene/lightnode/CLNSuperLight.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMap>
#include <QDir>
#include <QDockWidget>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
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
        // The program's look, as its application object sets it.
        RegisterKitResources();
        qApp->setStyleSheet(gpStyleSheet);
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

    // A new round light, current, whose master content is shader, shown in the light
    // properties.
    void ShowLightWithContent(eShaderTypes shader)
    {
        if (!m_controller->GetCurrentNode())
            m_controller->slotMenuCreateNewRoundLight();
        auto* light = dynamic_cast<CLNSuperLight*>(m_controller->GetCurrentNode());
        auto* handler =
            dynamic_cast<CSuperLightNodeGuiHandler*>(m_controller->GetNodeGuiHandler());
        ASSERT_TRUE(light && handler);
        light->m_eMasterShader = shader;
        handler->UpdateProperties();
        Settle();
    }

    static void SaveGrab(QWidget& widget, const QString& name)
    {
        const QString folder(TEST_OUTPUT_DIR);
        ASSERT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(widget.grab().save(folder + "/" + name + ".png"));
    }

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

TEST_P(BuiltInLayoutTest, LightPropertiesRowsFitTheDock)
{
    const LayoutCase& c = GetParam();
    m_controller->LoadDefaultPreset(c.layout);
    Settle();
    QDockWidget* dock = m_controller->GetDock("Light Properties");
    auto* area = dock->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    for (eShaderTypes shader : {eST_Bulb, eST_Image, eST_Gradient, eST_Flat, eST_Sky})
    {
        ShowLightWithContent(shader);
        const int room = area->viewport()->width();
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << "content " << shader;
        EXPECT_LE(area->widget()->width(), room) << "content " << shader;
        for (QWidget* widget : area->widget()->findChildren<QWidget*>())
        {
            if (!widget->isVisible())
                continue;
            const int right = widget->mapTo(area->viewport(), QPoint(widget->width(), 0)).x();
            EXPECT_LE(right, room) << "content " << shader << ": "
                                   << widget->metaObject()->className() << " "
                                   << widget->objectName().toStdString();
        }
        if (shader == eST_Image)
            SaveGrab(*dock, QString("properties-image-") + c.name);
    }
}

// In the widest layout the render settings' rows keep their widths: every caption and slider
// set starts at the left, each control right after its caption, no slider track shorter than
// in the smallest layout.
TEST_F(BuiltInLayoutTest, RenderSettingsRowsKeepTheirWidthsInTheWidestDock)
{
    QMap<QString, int> tracks;
    for (int layout : {1, 6})
    {
        m_controller->LoadDefaultPreset(layout);
        Settle();
        QDockWidget* dock = m_controller->GetDock("Render Settings");
        dock->raise();
        Settle();
        SaveGrab(*dock, QString("render-settings-%1").arg(layout));
        for (CSliderSet* set : dock->findChildren<CSliderSet*>())
        {
            if (!set->isVisible())
                continue;
            const QString name = set->findChild<QLabel*>()->text();
            if (layout == 1)
                tracks[name] = set->width();
            else
                EXPECT_GE(set->width(), tracks.value(name)) << name.toStdString();
            EXPECT_LE(set->mapTo(dock, QPoint()).x(), 40) << name.toStdString();
        }
        for (QLabel* caption : dock->findChildren<QLabel*>())
        {
            if (!caption->isVisible() || !caption->text().endsWith("   "))
                continue;
            EXPECT_LE(caption->mapTo(dock, QPoint()).x(), 40) << caption->text().toStdString();
        }
        for (QComboBox* list : dock->findChildren<QComboBox*>())
        {
            if (!list->isVisible())
                continue;
            EXPECT_LE(list->mapTo(dock, QPoint()).x(), 40 + 130)
                << list->currentText().toStdString();
        }
    }
}

// In the smallest layout, with an image light current, every dock in turn and every dialog of
// the menus: no text is cut by its widget.
TEST_F(BuiltInLayoutTest, TextsFitTheirWidgetsInTheSmallestLayout)
{
    // The whole interface, the render view's controls included.
    ASSERT_TRUE(m_controller->StartupGui());
    m_controller->LoadDefaultPreset(1);
    Settle();
    ShowLightWithContent(eST_Image);
    QStringList clipped;
    auto* window = qobject_cast<QMainWindow*>(m_controller->GetMainWindow());
    for (QDockWidget* dock : window->findChildren<QDockWidget*>())
    {
        dock->raise();
        Settle();
        for (const QString& text : ClippedTexts(*dock))
            clipped << dock->windowTitle() + ": " + text;
        // The render view's rows end within its dock.
        auto* area = dock->findChild<QScrollArea*>();
        if (dock->windowTitle() == "Render View" && area->horizontalScrollBar()->maximum() > 0)
            clipped << dock->windowTitle() + ": wider than the dock";
        SaveGrab(*dock, "dock-" + dock->windowTitle().replace(' ', '-'));
    }

    // The preferences' log level and colour configuration rows then read "Via Environment
    // Variable".
    setenv("ZARIM_LOG_LEVEL", "0", 1);
    setenv("OCIO", OCIO_CONFIG, 1);
    using Command = void (CMainUI::*)();
    for (Command command : {&CMainUI::slotMenuHelpAbout, &CMainUI::slotMenuProjectPreferences,
                            &CMainUI::slotMenuProjectRender})
    {
        QString title;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            poll.stop();
            Settle();
            title = dialog->windowTitle();
            for (const QString& text : ClippedTexts(*dialog))
                clipped << title + ": " + text;
            SaveGrab(*dialog, "dialog-" + QString(title).replace(' ', '-'));
            dialog->reject();
        });
        poll.start(20);
        (m_controller.get()->*command)();
        EXPECT_FALSE(title.isEmpty());
    }
    unsetenv("ZARIM_LOG_LEVEL");
    unsetenv("OCIO");
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join('\n').toStdString();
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

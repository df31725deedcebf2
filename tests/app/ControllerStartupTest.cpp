// The whole controller started and shut down in this process, headless: docks, menus, title,
// stay-on-top per mode and the GUI switch.
#include "app/CMainApplication.h"
#include "CleanSettings.h"
#include "app/CMainUI.h"
#include "kit/CWidgetStandin.h"
#include "kit/CZarimDockingWidget.h"
#include "kit/IApplicationTopmost.h"
#include "panels/CLightControlPanel.h"
#include "panels/CLightNodeListBox.h"
#include "panels/CSuperLightProperties.h"
#include "panels/ColorControlledLightNodePreview.h"
#include "render/CGlowvexController.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"
#include "views/CCanvasView.h"
#include "views/CHdrCanvas.h"

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{
class ControllerStartupTest : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps googletest from running the test body, so no controller is
    // started without its temporary folder.
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        // Has to come before Started(), because a starting controller already reads stored values
        // such as its on-top key.
        UseCleanSettings(m_data.path());
    }

    // A value stored by one test, for example the on-top key, would otherwise decide what the next
    // test finds at startup.
    void TearDown() override { QSettings("Tessmoor", "LumerinV5").clear(); }

    // Startup is checked with EXPECT because an ASSERT cannot be used in a function that returns a
    // value; a failed start is reported and the test goes on. The caller owns the controller and
    // ends it by letting go of the pointer.
    std::unique_ptr<CMainUI> Started(eStartUpMode mode)
    {
        auto controller = std::make_unique<CMainUI>();
        EXPECT_TRUE(controller->Startup(mode));
        return controller;
    }

    static QMainWindow* Window(CMainUI& controller)
    {
        return qobject_cast<QMainWindow*>(controller.GetMainWindow());
    }

    // The dock's content widget of that class, or null.
    template <typename T>
    static T* DockContent(CMainUI& controller, const char* title)
    {
        // The way to a panel is dock, scroll area, content widget, then any depth below that. A
        // missing dock or one that holds no scroll area gives null, so callers test the result.
        // findChild() looks at descendants, not at the content widget itself.
        QDockWidget* dock = controller.GetDock(title);
        auto* scroll = dock ? qobject_cast<QScrollArea*>(dock->widget()) : nullptr;
        return scroll ? scroll->widget()->findChild<T*>() : nullptr;
    }

    static std::string Title(CMainUI& controller)
    {
        return Window(controller)->windowTitle().toStdString();
    }

    // The folder is removed when the fixture is destroyed, which is after TearDown() and after the
    // controllers local to the test body.
    QTemporaryDir m_data;
};

TEST_F(ControllerStartupTest, StartsHiddenWithDocksAndMenusAndShutsDownRepeatedly)
{
    // Several runs in one process show that a shutdown leaves no static state behind that would
    // stop or change the next start.
    for (int run = 0; run < 3; ++run)
    {
        auto controller = Started(eSUM_Standalone);
        QMainWindow* window = Window(*controller);
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(window->isVisible());
        for (const char* title : {"Render View", "Render Settings", "Light List",
                                  "Light Properties", "Canvas", "Light Controls",
                                  "Light Preview"})
        {
            QDockWidget* dock = controller->GetDock(title);
            ASSERT_NE(dock, nullptr) << title;
            EXPECT_EQ(dock->parent(), window) << title;
            auto* scroll = qobject_cast<QScrollArea*>(dock->widget());
            ASSERT_NE(scroll, nullptr) << title;
            // Comparing the class name asks for exactly this class; a qobject_cast would also let
            // a derived one through.
            EXPECT_STREQ(scroll->widget()->metaObject()->className(), "CZarimDockingWidget")
                << title;
            // Every dock holds its panel: no placeholder is left.
            EXPECT_EQ(scroll->widget()->findChild<CWidgetStandin*>(), nullptr) << title;
        }
        EXPECT_NE(DockContent<CSuperLightProperties>(*controller, "Light Properties"), nullptr);
        EXPECT_NE(DockContent<CLightNodeListBox>(*controller, "Light List"), nullptr);
        EXPECT_NE(DockContent<CLightControlPanel>(*controller, "Light Controls"), nullptr);
        EXPECT_NE(DockContent<ColorControlledLightNodePreview>(*controller, "Light Preview"),
                  nullptr);
        // The canvas is twice as wide as high: 323 rows without a stored resolution.
        CHdrCanvas* canvas = qobject_cast<QScrollArea*>(controller->GetDock("Canvas")->widget())
                                 ->widget()
                                 ->findChild<CHdrCanvas*>();
        ASSERT_NE(canvas, nullptr);
        ASSERT_NE(controller->GetCanvasView(), nullptr);
        EXPECT_EQ(controller->GetCanvasView()->GetCanvas(), canvas);
        // Width follows from height: 2 * 323 = 646. The render data has to agree with the canvas
        // on the same 323 rows.
        EXPECT_EQ(canvas->GetCanvasWidth(), 646);
        EXPECT_EQ(canvas->GetCanvasHeight(), 323);
        EXPECT_EQ(canvas->GetGlowvexRenderData().GetHeight(), 323);

        QStringList menus;
        // The lists are compared element by element, so the order of the menus in the bar is
        // checked along with their names.
        for (QAction* action : window->menuBar()->actions())
            menus << action->text();
        EXPECT_EQ(menus, QStringList({"Project", "Edit", "Create", "Canvas", "Window", "Help"}));

        controller->ShowWindow(true);
        EXPECT_TRUE(window->isVisible());
        controller->Cleanup();
        EXPECT_EQ(controller->GetMainWindow(), nullptr);
        // This second call meets a controller whose window is already gone, and the destructor
        // follows at the end of the pass. Both have to cope with work that is already done.
        controller->Cleanup();
    }
}

TEST_F(ControllerStartupTest, TitleNamesApplicationHostAndProjectFile)
{
    auto controller = Started(eSUM_Standalone);
    // A new project targets the canvas itself as its host.
    const std::string application = "Lumerin " + gstrVersionShort + " [Canvas]";
    controller->UpdateTitleText();
    EXPECT_EQ(Title(*controller), application);

    controller->SetCurrentProjectFile("/work/scenes/studio.qmb");
    controller->UpdateTitleText();
    EXPECT_EQ(Title(*controller), application + " - studio.qmb");
    std::string fullPath;
    // Two results come back from one call: the return value is the bare file name, as shown in the
    // title, and the argument receives the whole path.
    EXPECT_EQ(controller->GetCurrentQmbTitleText(fullPath), "studio.qmb");
    EXPECT_EQ(fullPath, "/work/scenes/studio.qmb");

    // Without a project file the separator " - " has to go too, which is why the title is compared
    // with the plain application text again.
    controller->SetCurrentProjectFile("");
    controller->UpdateTitleText();
    EXPECT_EQ(Title(*controller), application);
    // Version 0 stands for a renderer that is not available. Any other number is put into the
    // text, so 5 would give "Render View: v5 ". Both forms end in a space.
    const unsigned version = controller->GetGlowvexController()->GetGlowvexVersion();
    EXPECT_EQ(controller->GetGlowvexTitleText(),
              version != 0 ? "Render View: v" + std::to_string(version) + " "
                           : std::string("Render View Unavailable "));
}

TEST_F(ControllerStartupTest, LiveModeWithoutHostNameHasNoBracketedPart)
{
    auto controller = Started(eSUM_Live);
    controller->UpdateTitleText();
    EXPECT_EQ(Title(*controller), "Lumerin " + gstrVersionShort);
    EXPECT_EQ(controller->GetHostTitleText(), "");
}

TEST_F(ControllerStartupTest, AboutTextsWithoutHost)
{
    auto controller = Started(eSUM_Standalone);
    std::vector<std::string> texts;
    controller->GetAboutTexts(texts);
    // Stops the test on a wrong size, since the lines below index into the vector.
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0], "Lumerin " + gstrVersion);
    EXPECT_EQ(texts[1], "Current Plugin Version: N/A");
    EXPECT_EQ(texts[3], "");
    EXPECT_EQ(texts[4], "API Version: N/A");
}

// One start mode with the key it stores its on-top state under, the key of the other mode, which
// must stay unset, and the state expected when nothing is stored.
struct TopmostCase
{
    const char* name;
    eStartUpMode mode;
    const char* key;
    const char* otherKey;
    bool defaultOnTop;
};

class StayOnTopTest : public ControllerStartupTest,
                      public ::testing::WithParamInterface<TopmostCase>
{
};

TEST_P(StayOnTopTest, StoredPerModeAndReadAtStartup)
{
    const TopmostCase& c = GetParam();
    {
        auto controller = Started(c.mode);
        EXPECT_EQ(controller->IsAlwaysOnTop(), c.defaultOnTop);
        controller->ShowWindow(true);
        // This first call returns false in both modes, also for Slave, where IsAlwaysOnTop() is
        // already true. The repeated call further down returns true, the state set here.
        EXPECT_FALSE(controller->SetApplicationTopmost(true));
        EXPECT_TRUE(Window(*controller)->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Qt hides a window when its flags are set anew, so a visible window has to be shown again
        // after the switch.
        EXPECT_TRUE(Window(*controller)->isVisible());
        // Starts at a number that is neither 0 nor 1, so a read that leaves it alone cannot pass
        // for a stored state.
        unsigned value = 7;
        ASSERT_TRUE(controller->GetSetting(c.key, value));
        EXPECT_EQ(value, 1u);
        EXPECT_FALSE(controller->GetSetting(c.otherKey, value));

        // A second switch to the same state changes nothing and writes nothing.
        controller->RemoveSetting(c.key);
        // The key was removed just before; if this call stored anything, the key would be back and
        // the next check would fail.
        EXPECT_TRUE(controller->SetApplicationTopmost(true));
        EXPECT_FALSE(controller->GetSetting(c.key, value));

        // The kit's file dialogs switch through the global function.
        EXPECT_TRUE(GlobalSetApplicationTopmost(false));
        ASSERT_TRUE(controller->GetSetting(c.key, value));
        EXPECT_EQ(value, 0u);
        EXPECT_FALSE(Window(*controller)->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }
    // No controller exists between the two blocks, and the global function then answers false. The
    // start below still finds the state off, so this call has stored nothing.
    EXPECT_FALSE(GlobalSetApplicationTopmost(true));
    {
        auto controller = Started(c.mode);
        // The telling case is Slave: its default is true, so false can come only from the stored
        // 0.
        EXPECT_FALSE(controller->IsAlwaysOnTop());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, StayOnTopTest,
    ::testing::Values(TopmostCase{"Standalone", eSUM_Standalone, "GlOnTop", "GlOnTopLive", false},
                      TopmostCase{"Slave", eSUM_Slave, "GlOnTopLive", "GlOnTop", true}),
    [](const ::testing::TestParamInfo<TopmostCase>& info) { return info.param.name; });

TEST_F(ControllerStartupTest, DisablingTwiceSwapsDocksOnceAndShowKeepsItDisabled)
{
    auto controller = Started(eSUM_Standalone);
    QMainWindow* window = Window(*controller);
    QDockWidget* dock = controller->GetDock("Light List");
    // Kept to prove that the very same panel returns later. It has to stay alive while the
    // placeholder sits in the dock.
    QWidget* content = dock->widget();
    controller->EnableGUI(false);
    QWidget* placeholder = dock->widget();
    EXPECT_NE(placeholder, content);
    // A second swap could take the placeholder for the panel and lose the real one. The unchanged
    // pointer below and the return of content at the end rule that out.
    controller->EnableGUI(false);
    EXPECT_EQ(dock->widget(), placeholder);
    EXPECT_FALSE(window->menuBar()->isEnabled());

    controller->ShowWindow(true);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(controller->IsGuiEnabled());
    EXPECT_EQ(dock->widget(), placeholder);

    controller->EnableGUI(true);
    EXPECT_EQ(dock->widget(), content);
    EXPECT_TRUE(window->menuBar()->isEnabled());
}
} // namespace

// The controller's own project is the process's current project from construction, so the
// queries that read the current project answer with the host's formats.
TEST_F(ControllerStartupTest, ControllersProjectIsTheCurrentProject)
{
    auto controller = Started(eSUM_Standalone);
    RUZOrAvaruziVazoridu& project = controller->GetCore().GetProjectSettings();
    EXPECT_EQ(RUZOrAvaruziVazoridu::GetCurrentProject(), &project);
    // Starts at -1 so that the comparison below holds only if the query has written the format.
    eExportFileTypes format = static_cast<eExportFileTypes>(-1);
    EXPECT_EQ(controller->QueryProxyImageFormat(format), IGlobalData::eST_Default);
    EXPECT_EQ(format, project.GetProxyImageFormat());
    // The project belongs to the controller, so the reference above is dead from here on. The
    // current project must become null rather than point to freed memory.
    controller.reset();
    EXPECT_EQ(RUZOrAvaruziVazoridu::GetCurrentProject(), nullptr);
}

// The last live-update counter is the one before the newest: an update refused by the host
// while one newer update is in flight is still sent as a file.
TEST_F(ControllerStartupTest, LastLiveUpdateCounterIsOneBelowTheNewest)
{
    auto controller = Started(eSUM_Standalone);
    const unsigned refused = controller->GetNewLiveUpdateCounter();
    EXPECT_EQ(refused, 2u);
    EXPECT_EQ(controller->GetLastLiveUpdateCounter(), 1u);
    // The newest counter is now 3, so the last one is 2, the refused number. The check 2 < 2 is
    // false, and the refused update does not count as outdated.
    controller->GetNewLiveUpdateCounter();
    EXPECT_EQ(controller->GetLastLiveUpdateCounter(), refused);
    EXPECT_FALSE(refused < controller->GetLastLiveUpdateCounter());
    EXPECT_TRUE(controller->DoesLiveSupportRawUpdates());
    controller->SetLiveDoesNotSupportRawUpdates();
    EXPECT_FALSE(controller->DoesLiveSupportRawUpdates());
}

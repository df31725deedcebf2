// The render view page: its tool row, camera list, light-paint list, frame field and pause
// button through their widgets, with the render controller over a recording renderer fake.
#include "RenderViewFakes.h"

#include "kit/CButtonsFitModel.h"
#include "kit/CEditBox.h"
#include "kit/CMultiToggleButtonStrip.h"
#include "kit/CSingleToggleButtonStrip.h"
#include "kit/CZarimComboBox.h"
#include "views/CPauseButton.h"
#include "render/CColorIoControl.h"
#include "views/CRenderViewCtrl.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QProgressBar>
#include <QScrollArea>
#include <QTest>

#include <memory>
#include <utility>

namespace {

// Drives a real render view page by mouse, keys and menu actions, then checks what reached the
// project, the widgets and the renderer fake's call record. The fixture builds the page on the
// bridge's controller and project, and lends the windows fake a plain pointer to it for one test.
// Scene data goes into the comms object first; a camera refresh or NotifySceneChange then has to
// run before the page shows it. The pause button's own contract, such as toggling before it
// signals, is tested last, without the page.
class RenderViewPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pPage = std::make_unique<CRenderView>(
            nullptr, m_Bridge.m_Controller, m_Bridge.m_Controller, m_Bridge.m_Comms,
            m_Bridge.m_Controller, m_Bridge.m_Controller, Project(), m_Bridge.m_Project.m_Controller);
        m_Bridge.m_Windows.m_pPage = m_pPage.get();
        ASSERT_TRUE(m_pPage->Startup());
    }
    // Members die in reverse order, so the page goes before the bridge. Clearing the pointer here
    // keeps the windows fake from holding a destroyed page while the bridge shuts down.
    void TearDown() override { m_Bridge.m_Windows.m_pPage = nullptr; }

    RUZOrAvaruziVazoridu& Project() { return m_Bridge.Project(); }
    CRenderViewComms& Comms() { return m_Bridge.m_Comms; }
    // The order matters: the fake gets the names, the controller's cache is refreshed, and only
    // then is the list refilled. A failed ASSERT_TRUE leaves only this helper, so the calling test
    // would go on with the old list.
    void LoadCameras(std::vector<std::string> names)
    {
        Comms().m_vecCameraNames = std::move(names);
        ASSERT_TRUE(m_Bridge.m_Controller.AccessCameraCache().RefreshCameraCache());
        m_pPage->PopulateCameraList();
    }
    // Pairs each menu text with the id stored in its action, in menu order. An action without a
    // number would read as 0, the same as the first scene camera.
    static std::vector<std::pair<std::string, int>> Items(const CZarimComboBox& list)
    {
        std::vector<std::pair<std::string, int>> items;
        for (QAction* action : list.m_pMenu->actions())
            items.emplace_back(action->text().toStdString(), action->data().toInt());
        return items;
    }
    // Picks an item as the user does, through its menu action.
    static void Choose(CZarimComboBox& list, const char* text)
    {
        for (QAction* action : list.m_pMenu->actions())
            if (action->text() == text) {
                action->trigger();
                return;
            }
        ADD_FAILURE() << "no item " << text;
    }
    void TypeFrame(const QString& text)
    {
        CEditBox& field = *m_pPage->GetFrameField();
        // Selecting the old text first makes the keys replace it; otherwise "24" would be inserted
        // into a text such as "12.0". Return then confirms the entry.
        field.selectAll();
        QTest::keyClicks(&field, text);
        QTest::keyClick(&field, Qt::Key_Return);
    }
    bool ToolActive(unsigned tool) const
    {
        return m_pPage->GetToolStrip()->m_pItems[tool].m_bActive;
    }
    // A tool's number is its mode value, its index in the strip and its place on screen: places
    // are 22 pixels apart, so tool 0 is clicked at x = 12 and tool 2 at 56.
    void ClickTool(unsigned tool)
    {
        QTest::mouseClick(m_pPage->GetToolStrip(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(22 * static_cast<int>(tool) + 12, 14));
    }

    CRenderViewBridge m_Bridge;
    std::unique_ptr<CRenderView> m_pPage;
};

TEST_F(RenderViewPanelTest, CameraListHoldsFreeCamLightCamThenTheScenesCameras)
{
    LoadCameras({"persp", "top"});
    EXPECT_EQ(Items(*m_pPage->GetCameraList()),
              (std::vector<std::pair<std::string, int>>{
                  {"FreeCam", -1}, {"LightCam", -2}, {"persp", 0}, {"top", 1}}));
}

TEST_F(RenderViewPanelTest, SceneCamerasDisableTheFreeCameraTools)
{
    LoadCameras({"persp"});
    Choose(*m_pPage->GetCameraList(), "FreeCam");
    EXPECT_EQ(Project().m_nGlowvexCameraId, -1);
    for (unsigned tool = 0; tool < 8; ++tool)
        EXPECT_TRUE(ToolActive(tool)) << tool;
    ClickTool(RVOMFreeCamRotate);
    EXPECT_EQ(Project().m_nGlowvexViewOpMode, static_cast<uint32_t>(RVOMFreeCamRotate));

    Choose(*m_pPage->GetCameraList(), "persp");
    EXPECT_EQ(Project().m_nGlowvexCameraId, 0);
    EXPECT_EQ(Comms().Calls("SetCameraView").back(), "SetCameraView(0)");
    // Tools numbered below RVOMFreeCamPan stay usable with a scene camera; the rest of the eight
    // go inactive. The rotate tool chosen above is a free camera tool, so the mode must fall back
    // to RVOMLightPaintMove, item 0 of the strip.
    for (unsigned tool = 0; tool < 8; ++tool)
        EXPECT_EQ(ToolActive(tool), tool < RVOMFreeCamPan) << tool;
    EXPECT_EQ(Project().m_nGlowvexViewOpMode, static_cast<uint32_t>(RVOMLightPaintMove));
    EXPECT_EQ(m_pPage->GetToolStrip()->m_nCurrentItem, 0);
    // The fit button keeps its place but is hidden.
    auto* fitStrip = m_pPage->GetFitModelButton()->findChild<CSingleToggleButtonStrip*>();
    ASSERT_NE(fitStrip, nullptr);
    EXPECT_TRUE(fitStrip->m_bHideButMaintainFootprint);
    // An inactive tool cannot be chosen.
    ClickTool(RVOMFreeCamDolly);
    EXPECT_EQ(Project().m_nGlowvexViewOpMode, static_cast<uint32_t>(RVOMLightPaintMove));

    Choose(*m_pPage->GetCameraList(), "FreeCam");
    EXPECT_TRUE(ToolActive(RVOMFreeCamTilt));
    EXPECT_FALSE(fitStrip->m_bHideButMaintainFootprint);
}

TEST_F(RenderViewPanelTest, SceneWithoutTheProjectsCameraFallsBackToFreeCam)
{
    // The fallback is only tested if the project starts with a camera the empty scene lacks, so id
    // 0 is asserted first.
    ASSERT_EQ(Project().m_nGlowvexCameraId, 0);
    LoadCameras({});
    m_pPage->NotifySceneChange();
    EXPECT_EQ(Project().m_nGlowvexCameraId, -1);
    EXPECT_EQ(m_Bridge.m_Controller.AccessCameraCache().GetCurrentCamera(), -1);
    EXPECT_EQ(m_pPage->GetCameraList()->m_strCurrentText, "FreeCam");
    EXPECT_TRUE(ToolActive(RVOMFreeCamRotate));

    // A scene that has the camera keeps it.
    LoadCameras({"persp"});
    Choose(*m_pPage->GetCameraList(), "persp");
    m_pPage->NotifySceneChange();
    EXPECT_EQ(Project().m_nGlowvexCameraId, 0);
}

TEST_F(RenderViewPanelTest, ChannelListOffersTheColourPictureBack)
{
    CZarimComboBox* channels = nullptr;
    // The colour bar may hold several lists; the one with a "Red" entry is the channel list.
    // findText gives a negative number for a missing text.
    for (CZarimComboBox* list : m_pPage->GetColourBar()->findChildren<CZarimComboBox*>())
        if (list->findText("Red") >= 0)
            channels = list;
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(channels->m_strCurrentText, "RGBA (Pre-Mult)");
    EXPECT_LT(channels->findText("HSVA"), 0);
    EXPECT_LT(channels->findText("Alpha"), 0);

    CRenderViewCtrl& ctrl = *m_pPage->GetSiteForGlowvexCtrl();
    ASSERT_TRUE(ctrl.UpdateRenderView(RVS_ACTUAL_SIZE, 2, 1));
    // A red picture; the "Red" view shows the red channel as grey.
    Comms().m_vecImage = {0.5f, 0.02f, 0.02f, 1.0f, 0.5f, 0.02f, 0.02f, 1.0f};
    // Green tells the two views apart: the picture's own green is a low 0.02, but the grey made
    // from red 0.5 raises green as well. Each reading asks for a refresh first, so it reflects the
    // view chosen just before.
    const auto green = [&] {
        ctrl.RequestGlowvexImageRefresh();
        return QColor(ctrl.GetDisplayImage()->pixel(0, 0)).green();
    };
    EXPECT_LT(green(), 100);
    Choose(*channels, "Red");
    EXPECT_GT(green(), 150);
    Choose(*channels, "RGBA (Pre-Mult)");
    EXPECT_LT(green(), 100);
}

TEST_F(RenderViewPanelTest, CameraOutsideTheListLeavesTheSelection)
{
    LoadCameras({"persp", "top"});
    Choose(*m_pPage->GetCameraList(), "top");
    // The scene now has one camera fewer: the current camera (1) is in no item.
    LoadCameras({"persp"});
    ASSERT_EQ(m_Bridge.m_Controller.AccessCameraCache().GetCurrentCamera(), 1);
    // Read after the list was refilled, so the comparison covers SyncCameraView alone: finding no
    // item for id 1, it must leave the text as it is.
    const QString before = m_pPage->GetCameraList()->m_strCurrentText;
    m_pPage->SyncCameraView();
    EXPECT_EQ(m_pPage->GetCameraList()->m_strCurrentText, before);
}

TEST_F(RenderViewPanelTest, FrameFieldShowsFramesAndClampsToTheScenesRange)
{
    Comms().m_dStart = 0.5;
    Comms().m_dEnd = 2.0;
    m_pPage->NotifySceneChange();
    EXPECT_FLOAT_EQ(Project().m_fRenderViewAlembicTime, 0.5f);
    // 0.5 seconds is frame 12 at 24 frames per second. The same rate gives the typed cases: 24 is
    // 1.0, 100 would be about 4.17 and stops at the end 2.0 (frame 48), 3 would be 0.125 and stops
    // at the start 0.5 (frame 12).
    EXPECT_EQ(m_pPage->GetFrameField()->text(), "12.0");
    EXPECT_FLOAT_EQ(m_pPage->GetTimeStep(), 0.015f);

    TypeFrame("24");
    EXPECT_FLOAT_EQ(Project().m_fRenderViewAlembicTime, 1.0f);
    EXPECT_DOUBLE_EQ(Comms().m_dTime, 1.0);
    TypeFrame("100");
    EXPECT_FLOAT_EQ(Project().m_fRenderViewAlembicTime, 2.0f);
    EXPECT_EQ(m_pPage->GetFrameField()->text(), "48");
    TypeFrame("3");
    EXPECT_FLOAT_EQ(Project().m_fRenderViewAlembicTime, 0.5f);
    EXPECT_EQ(m_pPage->GetFrameField()->text(), "12");
    TypeFrame("frame");
    EXPECT_FLOAT_EQ(Project().m_fRenderViewAlembicTime, 0.5f);
}

TEST_F(RenderViewPanelTest, FrameFieldRefusesTextThatIsNoFiniteFrame)
{
    Comms().m_dStart = 0.5;
    Comms().m_dEnd = 2.0;
    m_pPage->NotifySceneChange();
    TypeFrame("24");
    ASSERT_DOUBLE_EQ(Comms().m_dTime, 1.0);
    // The words for not-a-number and infinity can pass a number parser, and 1e40 is a finite
    // double but too large for a float, whose limit is about 3.4e38. Refusing a text must leave
    // the project and renderer times alone and put "24.0" back in the field.
    for (const char* text : {"nan", "NaN", "inf", "-inf", "1e40", "frame"}) {
        TypeFrame(text);
        EXPECT_FLOAT_EQ(Project().m_fRenderViewAlembicTime, 1.0f) << text;
        EXPECT_DOUBLE_EQ(Comms().m_dTime, 1.0) << text;
        EXPECT_EQ(m_pPage->GetFrameField()->text(), "24.0") << text;
    }
}

TEST_F(RenderViewPanelTest, ZeroFramesPerSecondAndASingleInstant)
{
    // With a rate of zero, a frame cannot be turned into a time by plain division, and the range
    // from 0 to 0 holds a single instant. Typing 7 therefore has to end at time 0, and the time
    // step must still be positive.
    Project().m_fRenderViewAnimationFps = 0.0f;
    Comms().m_dStart = 0.0;
    Comms().m_dEnd = 0.0;
    m_pPage->NotifySceneChange();
    EXPECT_EQ(m_pPage->GetFrameField()->text(), "0.0");
    EXPECT_FLOAT_EQ(m_pPage->GetTimeStep(), 0.128f);
    TypeFrame("7");
    EXPECT_FLOAT_EQ(Project().m_fRenderViewAlembicTime, 0.0f);
}

TEST_F(RenderViewPanelTest, LightPaintListSendsItsModes)
{
    CZarimComboBox& list = *m_pPage->GetLightPaintList();
    EXPECT_EQ(Items(list), (std::vector<std::pair<std::string, int>>{
                               {"Reflection", 1}, {"Illumination", 3}, {"Rim", 2}}));
    Choose(list, "Rim");
    EXPECT_EQ(Project().m_eGlowvexLightPaintMode, eLPM_Rim);
    Choose(list, "Illumination");
    EXPECT_EQ(Project().m_eGlowvexLightPaintMode, eLPM_Illumination);
    Choose(list, "Reflection");
    EXPECT_EQ(Project().m_eGlowvexLightPaintMode, eLPM_Reflection);

    m_pPage->SwitchToLightPaintMode(eLPM_Rim);
    EXPECT_EQ(Project().m_eGlowvexLightPaintMode, eLPM_Rim);
    EXPECT_EQ(list.m_strCurrentText, "Rim");
}

TEST_F(RenderViewPanelTest, PauseButtonPausesAndResumesSampling)
{
    CPauseButton& pause = *m_pPage->GetPauseButton();
    EXPECT_FALSE(pause.Paused());
    auto* strip = pause.findChild<CMultiToggleButtonStrip*>();
    ASSERT_NE(strip, nullptr);
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(10, 12));
    EXPECT_TRUE(pause.Paused());
    EXPECT_TRUE(m_Bridge.m_Controller.IsGlowvexPaused());
    EXPECT_EQ(Comms().Calls("Pause").back(), "Pause(true)");

    // A settings change while paused marks the picture; resuming clears the mark.
    m_Bridge.m_Controller.GlowvexSettingsHaveChanged(true);
    EXPECT_TRUE(m_pPage->GetSiteForGlowvexCtrl()->IsShowingPausedOverlay());
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(10, 12));
    EXPECT_FALSE(pause.Paused());
    EXPECT_EQ(Comms().Calls("Pause").back(), "Pause(false)");
    EXPECT_FALSE(m_pPage->GetSiteForGlowvexCtrl()->IsShowingPausedOverlay());
}

TEST_F(RenderViewPanelTest, ActualSizeSitsInACentredScrollAreaAndFitFillsTheRow)
{
    m_pPage->resize(600, 400);
    m_pPage->show();
    ASSERT_TRUE(m_pPage->UpdateRenderView(RVS_ACTUAL_SIZE, 250, 120));
    QApplication::processEvents();
    CRenderViewCtrl* ctrl = m_pPage->GetSiteForGlowvexCtrl();
    EXPECT_EQ(m_pPage->GetScrollArea()->widget(), ctrl);
    EXPECT_TRUE(m_pPage->GetScrollArea()->isVisible());
    EXPECT_EQ(m_pPage->GetScrollArea()->alignment(), Qt::AlignCenter);
    EXPECT_EQ(ctrl->size(), QSize(250, 120));

    ASSERT_TRUE(m_pPage->UpdateRenderView(RVS_SCALED_TO_FIT, 250, 120));
    QApplication::processEvents();
    // Fitting takes the control out of the scroll area and makes it a direct child of the page.
    // Its width then follows the 600 pixel page, not the 250 of the picture.
    EXPECT_EQ(ctrl->parentWidget(), m_pPage.get());
    EXPECT_FALSE(m_pPage->GetScrollArea()->isVisible());
    EXPECT_GT(ctrl->width(), 500);
}

TEST_F(RenderViewPanelTest, ProgressBarShowsTheSamplesDone)
{
    Comms().m_nPass = 40;
    Comms().m_nCounter = 1;
    Project().m_nGlowvexMaxPasses = 80;
    // The tick runs before the bar is refreshed, so the controller can take over the pass count:
    // 40 of 80 passes is 50 percent.
    m_Bridge.m_Controller.slotTimerTick();
    m_pPage->RefreshProgressBar();
    EXPECT_EQ(m_pPage->GetProgressBar()->value(), 50);
}

TEST_F(RenderViewPanelTest, FitModelFramesTheModel)
{
    // Starting the page may already have framed the model, so the record is emptied to count this
    // click alone.
    Comms().m_vecCalls.clear();
    QTest::mouseClick(m_pPage->GetFitModelButton()->findChild<CSingleToggleButtonStrip*>(),
                      Qt::LeftButton, Qt::NoModifier, QPoint(11, 13));
    EXPECT_EQ(Comms().Count("FrameAll"), 1);
}

} // namespace

namespace {

TEST(RenderViewPauseButtonTest, ClickTogglesFirstThenSignalsAndOtherEventsAreIgnored)
{
    CPauseButton button(nullptr, QPoint(3, 4));
    ASSERT_TRUE(button.Startup(false));
    // Startup's argument is the opposite of paused: false starts the button paused.
    EXPECT_TRUE(button.Paused());
    EXPECT_EQ(button.pos(), QPoint(3, 4));
    EXPECT_EQ(button.minimumSize(), QSize(20, 20));
    std::vector<bool> seen;
    // The handler reads the state while the signal is running, so the recorded values false, true
    // prove that the toggle comes first.
    QObject::connect(&button, &CPauseButton::itemPauseButtonClicked,
                     [&] { seen.push_back(button.Paused()); });
    auto* strip = button.findChild<CMultiToggleButtonStrip*>();
    ASSERT_NE(strip, nullptr);
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(10, 12));
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(10, 12));
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    button.slotMasterEvent(255);
    EXPECT_EQ(seen.size(), 2u);
    button.SetPaused(false);
    EXPECT_FALSE(button.Paused());
    // An inactive button takes no clicks.
    button.SetActive(false);
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(10, 12));
    EXPECT_EQ(seen.size(), 2u);
}

} // namespace

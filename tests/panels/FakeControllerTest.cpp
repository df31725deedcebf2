/*
 * Checks the undo counters and the call log that CFakeController keeps. The calls go in through
 * its separate interfaces, while the results are read from the fake itself, so all interfaces
 * share one depth counter and one log. Dock creation is tested with and without a host window.
 */
#include "FakeController.h"

#include "kit/CZarimDockingWidget.h"

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QMainWindow>
#include <QScrollArea>

// The fake controller is the ground every panel test stands on: its undo bookkeeping and its log
// must say exactly what a panel did.
TEST(FakeControllerTest, UndoStepsAreCountedAcrossTheThreeOpeners)
{
    CFakeController fake;
    IUndoContainer& undo = fake;
    ICanvasHandler& canvas = fake;
    ISliderSetHandler& sliders = fake;

    undo.InitialiseNewStateToUndoCurrentNode(UT_NODE_CHANGE);
    canvas.CanvasInitialiseUndo(UT_NODE_CHANGE);
    EXPECT_EQ(fake.m_nUndoDepth, 2);
    canvas.CanvasFinaliseUndo(UT_NODE_CHANGE);
    EXPECT_TRUE(undo.FinaliseNewStateToUndoCurrentNode(UT_NODE_CHANGE));
    sliders.SliderInitialiseUndo(UT_NODE_CHANGE);
    sliders.SliderInitialiseUndo(UT_NODE_CHANGE);
    sliders.StopRefresh();
    sliders.StopRefresh();

    EXPECT_EQ(fake.m_nUndoDepth, 0);
    // Four openings and four closings yield three closed steps and a peak depth of 2, although the
    // log below keeps both slider openings.
    EXPECT_EQ(fake.m_nUndoStepsClosed, 3);
    EXPECT_EQ(fake.m_nMaxUndoDepth, 2);
    EXPECT_EQ(fake.CallsOf({"CanvasInitialiseUndo", "SliderInitialiseUndo"}),
              (std::vector<std::string>{"CanvasInitialiseUndo(0)", "SliderInitialiseUndo(0)",
                                        "SliderInitialiseUndo(0)"}));
}

TEST(FakeControllerTest, LogNamesArgumentsAndNodes)
{
    CFakeController fake;
    IMainInterface& main = fake;
    ICanvasHandler& canvas = fake;
    main.UpdateLightCam(nullptr);
    main.UpdateNodePreview(nullptr, true);
    canvas.UpdateCanvas(false, true);
    canvas.CanvasPropertyChanged(PCO_SLIDER_RELEASE, true);
    // A null pointer is logged as "null", a bool as 0 or 1 and an enum as its number, here 6 for
    // the slider release.
    EXPECT_EQ(fake.m_vecCalls,
              (std::vector<std::string>{"UpdateLightCam(null)", "UpdateNodePreview(null,1)",
                                        "UpdateCanvas(0,1)", "CanvasPropertyChanged(6,1)"}));
    EXPECT_EQ(fake.Count("Update"), 3);
    fake.ClearLog();
    EXPECT_TRUE(fake.m_vecCalls.empty());
}

TEST(FakeControllerTest, DockWindowsHoldTheirContentInAHostOrFree)
{
    CFakeController fake;
    auto* freeContent = new CZarimDockingWidget(nullptr);
    QDockWidget* freeDock =
        fake.CreateDockableWindow("Free", freeContent, Qt::BottomDockWidgetArea, nullptr);
    ASSERT_NE(freeDock, nullptr);
    EXPECT_EQ(freeDock->objectName(), "Free");
    // The content is not the dock's direct widget: a scroll area sits between them.
    auto* scroll = qobject_cast<QScrollArea*>(freeDock->widget());
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->widget(), freeContent);

    QMainWindow window;
    fake.m_pDockHost = &window;
    QDockWidget* docked = fake.CreateDockableWindow("Docked", new CZarimDockingWidget(nullptr),
                                                    Qt::BottomDockWidgetArea, nullptr);
    ASSERT_NE(docked, nullptr);
    EXPECT_EQ(window.dockWidgetArea(docked), Qt::BottomDockWidgetArea);
    // Without content no dock is made, even though a host is set by now.
    EXPECT_EQ(fake.CreateDockableWindow("None", nullptr, Qt::BottomDockWidgetArea, nullptr),
              nullptr);
}

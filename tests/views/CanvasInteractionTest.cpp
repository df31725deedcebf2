// The canvas under the mouse: light drags with their undo steps, picking with the "Lights" menu,
// pan, zoom and crop, cursors, preset drops and the painted overlays.
#include "CanvasTestSupport.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <cmath>

namespace {

constexpr float kPi = 3.1415927f;

// The widget's display area is 200 x 100 pixels: the canvas maps are the same size.
class CanvasInteractionTest : public CanvasFixture
{
protected:
    // The 100 goes with the 200 x 100 size that SetUp gives the widget; the pixel positions and
    // expected angles in the tests are worked out for that size.
    CanvasInteractionTest()
        : CanvasFixture(100)
    {
    }

    void SetUp() override
    {
        m_pCanvas->resize(200, 100);
        m_pCanvas->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pCanvas.get()));
        // The canvas has the size it was made for: the resize its showing started would only
        // ask for the same height again, at a time that depends on the machine's speed.
        for (QTimer* timer : m_pCanvas->findChildren<QTimer*>())
            timer->stop();
        // Showing and resizing may log calls of their own. Clearing last lets a test compare the
        // whole log with just what it did itself.
        m_Fake.ClearLog();
    }

    // The log names a light by its node id in decimal, so expected calls are put together with
    // this text.
    std::string Id(const CLightNodeBase* light) const { return std::to_string(light->m_nNodeId); }

    // The canvas's own calls, without what the lights tell their notifier.
    std::vector<std::string> Calls() const
    {
        // The tests compare this list exactly, order included. A call whose name is missing here
        // goes unnoticed by them, and a late RequestCanvasResize would break them, which is why
        // SetUp stops the timers.
        return m_Fake.CallsOf({"CanvasInitialiseUndo", "CanvasFinaliseUndo", "CanvasPropertyChanged",
                               "SetDraggingNodeOnCanvas", "CanvasLightNodeSelected",
                               "HighlightSingleNode", "StopAllHighlighting", "CreateNodeFromPreset",
                               "RequestCanvasRender", "RequestCanvasSliceRender",
                               "RequestCanvasAreaLightRender", "RequestCanvasAreaLightRenders",
                               "RequestCanvasResize"});
    }

    // Answers the next popup menu from inside its own event loop: the texts of its entries are
    // stored, the entry at hover is hovered, then the entry at choose is chosen (or the menu is
    // closed for -1).
    void AnswerMenu(int hover, int choose)
    {
        // Call this before the mouse press that opens the menu: the press does not return until
        // the menu is closed, so a timer has to do the answering. The canvas owns the timer, which
        // therefore goes with it if no menu ever appears.
        auto* timer = new QTimer(m_pCanvas.get());
        QObject::connect(timer, &QTimer::timeout, [this, timer, hover, choose] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // The timer repeats, so a tick that comes before the menu is up just waits for the
            // next one, 10 ms later.
            if (!menu)
                return;
            // Stopped before the menu is touched, so that no further tick answers this menu again
            // or a later one. The timer is running its own slot here, hence deleteLater instead of
            // delete.
            timer->stop();
            timer->deleteLater();
            m_strMenuTitle = menu->title();
            for (QAction* action : menu->actions()) {
                // Texts are appended and the lists are not cleared between menus: two menus of two
                // entries leave four texts.
                m_lstMenuTexts << action->text();
                m_lstMenuTips << action->toolTip();
            }
            if (hover >= 0)
                menu->setActiveAction(menu->actions().at(hover));
            // Taken between hovering and choosing, so it holds what the hover alone caused, apart
            // from the effects of the choice.
            m_vecCallsWhileOpen = Calls();
            if (choose >= 0) {
                // Return triggers the active entry, so the entry is made active first. That counts
                // as a hover too and highlights its light.
                menu->setActiveAction(menu->actions().at(choose));
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                menu->close();
            }
        });
        timer->start(10);
    }

    QString m_strMenuTitle;
    QStringList m_lstMenuTexts;
    QStringList m_lstMenuTips;
    std::vector<std::string> m_vecCallsWhileOpen;
};

} // namespace

// Follows one drag through press, move and release. The light takes the pointer's position at all
// three, and the undo step opened by the press stays open until the release.
TEST_F(CanvasInteractionTest, DraggingMovesTheCurrentLightInOneUndoStep)
{
    CLNSuperLight* light = AddLight(L"Light");
    m_pCanvas->SetCurrentlySelectedNode(light);
    m_pCanvas->UpdateCurrentOperationMode(CHdrCanvas::COMMove);
    m_Fake.ClearLog();
    // Pointer positions less the hot spot (1, 3): (50, 25), (100, 50) and (150, 75) of 200 x 100.
    SendMouse(QEvent::MouseButtonPress, QPointF(51, 28), Qt::LeftButton);
    // Display x 50 of 200 is u = 0.25, and longitude runs against x: (1 - 0.25) x 2 pi = 1.5 pi.
    // Latitude runs with y: 25 of 100 gives 0.25 pi.
    EXPECT_NEAR(light->GetLongitude(), 1.5f * kPi, 1e-5f); // jumps to the pointer at once
    EXPECT_NEAR(light->GetLatitude(), 0.25f * kPi, 1e-5f);
    EXPECT_EQ(m_pCanvas->GetGesture(), CHdrCanvas::CG_MoveLight);
    SendMouse(QEvent::MouseMove, QPointF(101, 53), Qt::LeftButton);
    EXPECT_NEAR(light->GetLongitude(), kPi, 1e-5f);
    EXPECT_NEAR(light->GetLatitude(), 0.5f * kPi, 1e-5f);
    EXPECT_EQ(m_Fake.m_nUndoDepth, 1);
    SendMouse(QEvent::MouseButtonRelease, QPointF(151, 78), Qt::LeftButton);
    EXPECT_NEAR(light->GetLongitude(), 0.5f * kPi, 1e-5f);
    EXPECT_NEAR(light->GetLatitude(), 0.75f * kPi, 1e-5f);
    // The order matters: the undo step opens before the first change and closes after the last
    // one. Press and move report (1,0), while the release ends the dragging state, reports (5,0),
    // closes the step and then asks for two slice renders of the light.
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{
                  "CanvasInitialiseUndo(0)", "SetDraggingNodeOnCanvas(1)",
                  "CanvasPropertyChanged(1,0)", "CanvasPropertyChanged(1,0)",
                  "SetDraggingNodeOnCanvas(0)", "CanvasPropertyChanged(5,0)",
                  "CanvasFinaliseUndo(0)", "RequestCanvasSliceRender(4,0," + Id(light) + ")",
                  "RequestCanvasSliceRender(4,1," + Id(light) + ")"}));
    // Depth 0 with one closed step shows that all three positions went into the same step, so a
    // single undo takes back the whole drag.
    EXPECT_EQ(m_Fake.m_nUndoDepth, 0);
    EXPECT_EQ(m_Fake.m_nUndoStepsClosed, 1);
    EXPECT_EQ(m_pCanvas->GetGesture(), CHdrCanvas::CG_None);
}

// A lock stops the changes but not the gesture: the dragging state is still set and cleared, and
// the same two slice renders follow the release.
TEST_F(CanvasInteractionTest, ALockedLightStaysAndOpensNoUndoStep)
{
    CLNSuperLight* light = AddLight(L"Locked", eBMT_Add, 1.0f, 1.0f);
    light->m_bLocked = true;
    m_pCanvas->SetCurrentlySelectedNode(light);
    m_Fake.ClearLog();
    Drag({{51, 28}, {101, 53}, {151, 78}});
    EXPECT_FLOAT_EQ(light->GetLongitude(), 1.0f);
    EXPECT_FLOAT_EQ(light->GetLatitude(), 1.0f);
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"SetDraggingNodeOnCanvas(1)", "SetDraggingNodeOnCanvas(0)",
                                        "RequestCanvasSliceRender(4,0," + Id(light) + ")",
                                        "RequestCanvasSliceRender(4,1," + Id(light) + ")"}));
    // The greatest depth is checked and not the current one, because a step opened and closed
    // again would also leave the depth at 0.
    EXPECT_EQ(m_Fake.m_nMaxUndoDepth, 0);
}

// A drag belongs to the light that was current at the press. Once another is selected, the move
// and the release change neither light, yet the undo step opened by the press must still be
// closed.
TEST_F(CanvasInteractionTest, ALightMadeCurrentDuringADragIsNotMoved)
{
    CLNSuperLight* pressed = AddLight(L"Pressed", eBMT_Add, 1.0f, 1.0f);
    CLNSuperLight* other = AddLight(L"Other", eBMT_Add, 2.0f, 2.0f);
    m_pCanvas->SetCurrentlySelectedNode(pressed);
    SendMouse(QEvent::MouseButtonPress, QPointF(51, 28), Qt::LeftButton);
    m_pCanvas->SetCurrentlySelectedNode(other); // chosen elsewhere, say from the light list
    SendMouse(QEvent::MouseMove, QPointF(101, 53), Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, QPointF(151, 78), Qt::LeftButton);
    // Had the drag carried over, the light would now be at 0.5 pi and 0.75 pi, the release
    // position, and not at its starting 2.0.
    EXPECT_FLOAT_EQ(other->GetLongitude(), 2.0f);
    EXPECT_FLOAT_EQ(other->GetLatitude(), 2.0f);
    EXPECT_EQ(m_Fake.m_nUndoDepth, 0);
    EXPECT_EQ(m_Fake.Count("CanvasPropertyChanged"), 1); // the press's jump only
}

TEST_F(CanvasInteractionTest, PressesThatStartNothing)
{
    // Mode 0 and 1 without a current light, and a second press during a drag.
    for (const auto mode : {CHdrCanvas::COMDefault, CHdrCanvas::COMMove}) {
        m_pCanvas->UpdateCurrentOperationMode(mode);
        Drag({{51, 28}, {101, 53}});
    }
    EXPECT_EQ(Calls(), std::vector<std::string>{});
    // The loop left the canvas in COMMove, so now that there is a current light the same press
    // does start a drag.
    CLNSuperLight* light = AddLight(L"Light");
    m_pCanvas->SetCurrentlySelectedNode(light);
    SendMouse(QEvent::MouseButtonPress, QPointF(51, 28), Qt::LeftButton);
    SendMouse(QEvent::MouseButtonPress, QPointF(61, 28), Qt::RightButton);
    SendMouse(QEvent::MouseButtonPress, QPointF(61, 28), Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, QPointF(61, 28), Qt::LeftButton);
    // The right and the second left press come while the first drag runs. Neither may open another
    // undo step, and the single release has to bring the depth back to 0.
    EXPECT_EQ(m_Fake.Count("CanvasInitialiseUndo"), 1);
    EXPECT_EQ(m_Fake.m_nUndoDepth, 0);

    // A press in the bars of a taller widget.
    m_pCanvas->resize(200, 200); // display 200 x 100 from y = 50
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_pCanvas->height() == 200; }, 20000));
    // Cleared only after the canvas has its new height, so that calls made for the resize do not
    // count against the presses below.
    m_Fake.ClearLog();
    // The display covers y 50 to 150. Both presses, at 20 and at 190, lie outside it, and moving
    // on to y = 60 inside must not start a gesture afterwards: the press position decides.
    Drag({{100, 20}, {100, 60}});
    Drag({{100, 190}, {100, 60}}, Qt::RightButton);
    EXPECT_EQ(Calls(), std::vector<std::string>{});
}

TEST_F(CanvasInteractionTest, RightClickPicksOneLightOrOffersTheLightsTopmostFirst)
{
    CLNSuperLight* lower = AddLight(L"Lower");
    SendMouse(QEvent::MouseButtonPress, QPointF(101, 50), Qt::RightButton);
    // With one light under the pointer the press selects it directly. No answer is prepared here,
    // since no menu is expected.
    EXPECT_EQ(Calls(), std::vector<std::string>{"CanvasLightNodeSelected(" + Id(lower) + ")"});

    AddLight(L"Upper");
    AddLight(L"Elsewhere", eBMT_Add, 0.3f, 0.4f);
    m_Fake.ClearLog();
    // Hovers entry 0, Upper, and then chooses entry 1, Lower. The light at longitude 0.3 and
    // latitude 0.4 is drawn near (190, 13), far from the press, and must not be offered.
    AnswerMenu(0, 1);
    m_pCanvas->UpdateCurrentOperationMode(CHdrCanvas::COMPan); // a right click picks in every mode
    SendMouse(QEvent::MouseButtonPress, QPointF(101, 50), Qt::RightButton);
    EXPECT_EQ(m_strMenuTitle, QStringLiteral("Lights"));
    EXPECT_EQ(m_lstMenuTexts, (QStringList{"Upper", "Lower"}));
    EXPECT_EQ(m_lstMenuTips, (QStringList{"Select highlighted light node",
                                          "Select highlighted light node"}));
    EXPECT_EQ(m_vecCallsWhileOpen, std::vector<std::string>{"HighlightSingleNode(obj)"});
    // The second highlight comes from making the chosen entry active. Highlighting is stopped
    // before the selection is reported.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"HighlightSingleNode(obj)",
                                                 "HighlightSingleNode(obj)", "StopAllHighlighting()",
                                        "CanvasLightNodeSelected(" + Id(lower) + ")"}));
    EXPECT_EQ(m_pCanvas->GetGesture(), CHdrCanvas::CG_None);

    // Closing the menu selects nothing; in the select mode the left button picks too.
    m_Fake.ClearLog();
    AnswerMenu(-1, -1);
    m_pCanvas->UpdateCurrentOperationMode(CHdrCanvas::COMSelect);
    SendMouse(QEvent::MouseButtonPress, QPointF(101, 50), Qt::LeftButton);
    // Two entries from each of the two menus, as the list keeps those of the first.
    EXPECT_EQ(m_lstMenuTexts.size(), 4);
    // Nothing was hovered this time, yet closing the menu still clears the highlighting, so no
    // light can stay highlighted after a cancelled choice.
    EXPECT_EQ(Calls(), std::vector<std::string>{"StopAllHighlighting()"});
}

TEST_F(CanvasInteractionTest, CropThenResetZoom)
{
    m_pCanvas->UpdateCurrentOperationMode(CHdrCanvas::COMRectZoom);
    // Crop positions are taken without the hot spot, unlike those of a light drag. The rectangle
    // from (50, 25) to (150, 75) starts at 50 / 200 = 0.25 and 25 / 100 = 0.25 and is half the
    // display high, which gives the scale 0.5.
    Drag({{50, 25}, {100, 50}, {150, 75}});
    const CCanvasZoomWindow cropped = m_pCanvas->GetZoomWindow();
    EXPECT_FLOAT_EQ(cropped.m_fU0, 0.25f);
    EXPECT_FLOAT_EQ(cropped.m_fV0, 0.25f);
    EXPECT_FLOAT_EQ(cropped.m_fScale, 0.5f);
    // The move in between asks for no render; the one full render comes after the release has
    // ended the dragging state.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetDraggingNodeOnCanvas(1)",
                                                 "SetDraggingNodeOnCanvas(0)",
                                                 "RequestCanvasRender(3,0,0)"}));
    m_Fake.ClearLog();
    m_pCanvas->ResetZoom();
    EXPECT_EQ(m_pCanvas->GetZoomWindow(), CCanvasZoomWindow());
    EXPECT_EQ(Calls(), std::vector<std::string>{"RequestCanvasRender(3,0,0)"});

    // A click without a drag keeps the view and re-renders the current light on the canvas.
    CLNSuperLight* light = AddLight(L"Light");
    m_pCanvas->SetCurrentlySelectedNode(light);
    m_Fake.ClearLog();
    Drag({{50, 25}, {50, 25}});
    EXPECT_EQ(m_pCanvas->GetZoomWindow(), CCanvasZoomWindow());
    // Just the (4,0) slice is asked for here, whereas the release of a light drag asks for (4,1)
    // as well.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetDraggingNodeOnCanvas(1)",
                                                 "SetDraggingNodeOnCanvas(0)",
                                                 "RequestCanvasSliceRender(4,0," + Id(light) + ")"}));
}

TEST_F(CanvasInteractionTest, PanAndZoomChangeTheViewNotTheLight)
{
    CLNSuperLight* light = AddLight(L"Light", eBMT_Add, 2.0f, 1.0f);
    m_pCanvas->SetCurrentlySelectedNode(light);
    // Starts from a window in the middle of the map: at scale 0.5 the origin can go from 0 to 0.5,
    // so the pan by 0.1 is not cut off at an edge.
    m_pCanvas->RequestCanvasGeometryChange(100, 0.25f, 0.25f, 0.5f,
                                           m_pCanvas->GetCanvasRenderData(), false);
    m_pCanvas->UpdateCurrentOperationMode(CHdrCanvas::COMPan);
    m_Fake.ClearLog();
    Drag({{100, 50}, {80, 40}, {60, 30}}); // 40 and 20 pixels up and left: window + 0.1
    CCanvasZoomWindow window = m_pCanvas->GetZoomWindow();
    EXPECT_FLOAT_EQ(window.m_fU0, 0.35f);
    EXPECT_FLOAT_EQ(window.m_fV0, 0.35f);
    EXPECT_FLOAT_EQ(window.m_fScale, 0.5f);
    m_pCanvas->UpdateCurrentOperationMode(CHdrCanvas::COMZoom);
    Drag({{100, 50}, {100, 75}, {100, 100}}); // down by half the height: twice the magnification
    window = m_pCanvas->GetZoomWindow();
    EXPECT_FLOAT_EQ(window.m_fScale, 0.25f);
    // The map point under the press at the display's centre is 0.35 + 0.5 x 0.5 = 0.6. The new
    // window is 0.25 wide, so it starts at 0.6 - 0.125 = 0.475 to keep that point in place.
    EXPECT_FLOAT_EQ(window.m_fU0, 0.35f + 0.5f * 0.5f * 0.5f);
    EXPECT_FLOAT_EQ(window.m_fV0, 0.35f + 0.5f * 0.5f * 0.5f);
    EXPECT_FLOAT_EQ(light->GetLongitude(), 2.0f);
    EXPECT_FLOAT_EQ(light->GetLatitude(), 1.0f);
    // One full render for each of the two gestures. The undo and property calls are in the filter
    // so that a change to the light would show up in the comparison.
    EXPECT_EQ(m_Fake.CallsOf({"RequestCanvasRender", "RequestCanvasSliceRender",
                              "CanvasInitialiseUndo", "CanvasPropertyChanged"}),
              (std::vector<std::string>{"RequestCanvasRender(3,0,0)", "RequestCanvasRender(3,0,0)"}));
}

// With Control held, the button and not the mode picks the gesture: left crops, middle pans, right
// zooms. The mode is COMMove with a current light, so a left press taken as usual would have moved
// that light.
TEST_F(CanvasInteractionTest, ControlKeyNavigatesInEveryMode)
{
    CLNSuperLight* light = AddLight(L"Light", eBMT_Add, 2.0f, 1.0f);
    m_pCanvas->SetCurrentlySelectedNode(light);
    m_pCanvas->UpdateCurrentOperationMode(CHdrCanvas::COMMove);
    SendMouse(QEvent::MouseButtonPress, QPointF(50, 25), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(m_pCanvas->GetGesture(), CHdrCanvas::CG_RectZoom);
    SendMouse(QEvent::MouseMove, QPointF(150, 75), Qt::LeftButton, Qt::ControlModifier);
    SendMouse(QEvent::MouseButtonRelease, QPointF(150, 75), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(m_pCanvas->GetZoomWindow().m_fScale, 0.5f);
    SendMouse(QEvent::MouseButtonPress, QPointF(50, 25), Qt::MiddleButton, Qt::ControlModifier);
    EXPECT_EQ(m_pCanvas->GetGesture(), CHdrCanvas::CG_Pan);
    SendMouse(QEvent::MouseButtonRelease, QPointF(50, 25), Qt::MiddleButton, Qt::ControlModifier);
    SendMouse(QEvent::MouseButtonPress, QPointF(50, 25), Qt::RightButton, Qt::ControlModifier);
    EXPECT_EQ(m_pCanvas->GetGesture(), CHdrCanvas::CG_Zoom);
    SendMouse(QEvent::MouseButtonRelease, QPointF(50, 25), Qt::RightButton, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(light->GetLongitude(), 2.0f);
    EXPECT_EQ(m_Fake.Count("CanvasInitialiseUndo"), 0);
    // A right press without Control would pick a light; with it, no selection may be reported.
    EXPECT_EQ(m_Fake.Count("CanvasLightNodeSelected"), 0);
}

TEST_F(CanvasInteractionTest, TheCursorFollowsTheModeWhenThePointerComesBack)
{
    // Enter and leave are sent by hand, so the test does not depend on where the real pointer is.
    const auto enter = [this] {
        QEvent event(QEvent::Enter);
        QCoreApplication::sendEvent(m_pCanvas.get(), &event);
    };
    const auto leave = [this] {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(m_pCanvas.get(), &event);
    };
    const auto image = [](const char* path) { return QPixmap(path).toImage(); };
    m_pCanvas->UpdateCurrentOperationMode(CHdrCanvas::COMPan);
    enter();
    ASSERT_TRUE(m_pCanvas->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(m_pCanvas->cursor().pixmap().toImage(), image(":res/Cursors/COMPan.png"));
    EXPECT_EQ(m_pCanvas->cursor().hotSpot(), QPoint(16, 16));
    m_pCanvas->UpdateCurrentOperationMode(CHdrCanvas::COMRectZoom);
    // Changing the mode while the pointer is inside keeps the old cursor; the new one appears
    // after the pointer has left and entered again.
    EXPECT_EQ(m_pCanvas->cursor().pixmap().toImage(), image(":res/Cursors/COMPan.png"));
    leave();
    EXPECT_EQ(m_pCanvas->cursor().shape(), Qt::ArrowCursor);
    enter();
    EXPECT_EQ(m_pCanvas->cursor().pixmap().toImage(), image(":res/Cursors/COMRectZoom.png"));
    EXPECT_EQ(m_pCanvas->cursor().hotSpot(), QPoint(9, 9));
    // QPixmap gives a null pixmap for a file it cannot load, so these lines check that the cursors
    // not shown above exist as resources.
    EXPECT_FALSE(image(":res/Cursors/COMMove.png").isNull());
    EXPECT_FALSE(image(":res/Cursors/COMSelect.png").isNull());
    EXPECT_FALSE(image(":res/Cursors/COMZoom.png").isNull());
}

TEST_F(CanvasInteractionTest, ADroppedPresetIsCreatedAtThePointer)
{
    QMimeData data;
    // The data is a kind, an exclamation mark and the preset's name in UTF-8. The o with diaeresis
    // becomes the bytes C3 B6, which the expected call below spells out.
    data.setData("zarim/preset", QStringLiteral("lightnode!Soft B\u00f6x").toUtf8());
    QDragEnterEvent enter(QPoint(101, 53), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_pCanvas.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100.6, 52.6), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_pCanvas.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // Rounded to (101, 53), less the hot spot: (100, 50), the middle of the map.
    EXPECT_EQ(Calls(), std::vector<std::string>{
                                     "CreateNodeFromPreset(Soft B\xc3\xb6x,1.5708,3.14159)"});

    QMimeData other;
    other.setData("zarim/preset", QByteArray("gradient!Ramp"));
    QDragEnterEvent refused(QPoint(50, 50), Qt::CopyAction, &other, Qt::LeftButton,
                            Qt::NoModifier);
    // Starts out as not accepted, so that an accepted event could only come from handling it. The
    // kind before the exclamation mark is not a light here, and the canvas has to refuse it.
    refused.setAccepted(false);
    QCoreApplication::sendEvent(m_pCanvas.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST_F(CanvasInteractionTest, ThePointerShowsTheCanvasPixelInTheProbe)
{
    CLNSuperLight* light = AddLight(L"Light");
    // Each pixel's red is its column and its green its row, so the colour shown in the probe tells
    // which pixel was read.
    CFinishedCanvasJob job(*m_pCanvas, m_pCanvas->GetCanvasRenderData(),
                           {{light, [](int x, int y) {
                                 return CCacheColour{static_cast<float>(x), static_cast<float>(y),
                                                     0.5f, 1.0f};
                             }}},
                           false, false);
    m_pCanvas->RenderComplete(job.Get());
    // Less the hot spot: (30, 20), u 0.15, v 0.2: the render data's pixel at column
    // int(198 x 0.15) and row int(99 x 0.2).
    SendMouse(QEvent::MouseMove, QPointF(31, 23), Qt::NoButton);
    EXPECT_EQ(m_Probe.m_nFlags, 0x10000Fu);
    // int(29.7) and int(19.8): the position is cut down to a whole pixel, not rounded to 30 and
    // 20.
    EXPECT_FLOAT_EQ(m_Probe.m_Colour.r, 29.0f);
    EXPECT_FLOAT_EQ(m_Probe.m_Colour.g, 19.0f);
    // No button is held, so the move may update the probe but must leave the light alone.
    EXPECT_EQ(m_Fake.Count("CanvasPropertyChanged"), 0);
}

TEST_F(CanvasInteractionTest, PaintingShowsGuidesAndTheSelectionDot)
{
    CLNSuperLight* light = AddLight(L"Light", eBMT_Add, kPi, 0.5f * kPi);
    m_pCanvas->ColourChannelChanged(eCH_HSV); // transparent shows black, not the checker
    m_pCanvas->SetCurrentlySelectedNode(light);
    m_Project.m_bRenderGuides = true;
    m_Project.m_bRenderSelectionMarks = true;
    const QImage picture = m_pCanvas->grab().toImage();
    ASSERT_EQ(picture.size(), QSize(200, 100));
    // Horizon at y = int(50 - 0.5) = 49: orange at half alpha over black.
    const QColor horizon = picture.pixelColor(20, 49);
    // Column 20 lies between the longitude lines at 0 and 49, so only the horizon is sampled. Half
    // of 255 is about 128; the tolerance of 2 allows for rounding in the blending.
    EXPECT_NEAR(horizon.red(), 128, 2);
    EXPECT_NEAR(horizon.green(), 64, 2);
    EXPECT_EQ(horizon.blue(), 0);
    // The 90-degree line (green) at x = int(150 - 0.5) = 149.
    EXPECT_NEAR(picture.pixelColor(149, 20).green(), 128, 2);
    EXPECT_EQ(picture.pixelColor(149, 20).red(), 0);
    // The selection dot around the anchor (100, 50).
    const QColor dot = picture.pixelColor(100, 51);
    // The sample is beside the longitude line at x = 99 and below the horizon at y = 49, so the
    // full red comes from the dot and not from a guide at half alpha.
    EXPECT_EQ(dot.red(), 255);
    EXPECT_NEAR(dot.green(), 85, 2);
    // Guides off: black there.
    m_Project.m_bRenderGuides = false;
    // The new grab paints the widget again with the changed setting. The selection dot is still
    // on, but far from this pixel.
    EXPECT_EQ(m_pCanvas->grab().toImage().pixelColor(20, 49), QColor(Qt::black));
}

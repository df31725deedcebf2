/*
 * Drives the light preview widget with synthetic mouse events and checks the light's offset, the
 * undo steps, the painted pixels and the render requests. One manager object stands in for the
 * services the widget needs: it logs calls and collects requests, and a picture arrives only when
 * a test answers a request. This makes late, repeated and absent results easy to stage. The last
 * test puts the preview inside its panel and steers it through the signals of the colour bar.
 */
#include "LightPanelTestSupport.h"

#include "panels/CLightNodePreview.h"
#include "panels/ColorControlledLightNodePreview.h"
#include "render/CColorIoControl.h"

#include <gtest/gtest.h>

#include <OpenColorIO/OpenColorIO.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <sstream>

namespace {

// Compared with pixels whose alpha has been masked off, hence no alpha byte here.
constexpr unsigned kDotColour = 0xFF5555u;

class LightNodePreviewFixture : public ::testing::Test
{
protected:
    LightNodePreviewFixture()
        : m_pLight(MakeLight(m_Manager, 42, L"Key"))
        , m_Preview(nullptr, QSize(200, 200), 0, m_Manager, m_Manager, m_Manager)
    {
        // At 300 x 200 the square preview is 200 wide and leaves a margin of (300 - 200) / 2 = 50
        // on both sides. The coordinates in the tests rely on this.
        m_Preview.resize(300, 200);
        m_Preview.Startup("");
        m_Preview.show();
        // The wait matters because a hidden preview asks for no renders. EXPECT is used since
        // ASSERT returns from the function, which a constructor does not permit.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_Preview));
    }

    // Delivers the event directly to the widget and returns after it was handled, so results can
    // be checked at once.
    void Send(QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
    {
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        // Qt separates the button that caused an event from the buttons held after it. A move has
        // no causing button but reports the held one, and a release reports none held.
        QMouseEvent event(type, pos, m_Preview.mapToGlobal(pos),
                          type == QEvent::MouseMove ? Qt::NoButton : button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(&m_Preview, &event);
    }

    // Needs at least one point. The release repeats the last point, so a list of n points sends n
    // + 1 events.
    void Drag(const std::vector<QPoint>& points)
    {
        Send(QEvent::MouseButtonPress, points.front());
        for (size_t i = 1; i < points.size(); ++i)
            Send(QEvent::MouseMove, points[i]);
        Send(QEvent::MouseButtonRelease, points.back());
    }

    Imath::V2f Offset() const { return m_pLight->GetCenterOffset(); }

    // A drag across the preview moves no offset and opens no step.
    void ExpectDragMovesNothing()
    {
        // Clearing first makes the counts below belong to this drag alone. The light must still be
        // at offset (0, 0), since that is what is checked afterwards.
        m_Manager.ClearLog();
        m_Manager.ResetUndo();
        Drag({QPoint(150, 100), QPoint(60, 20)});
        EXPECT_EQ(m_Manager.m_nUndoStepsClosed, 0);
        EXPECT_EQ(m_Manager.Count("CanvasInitialiseUndo"), 0);
        EXPECT_EQ(m_Manager.Count("CanvasPropertyChanged"), 0);
        EXPECT_NEAR(Offset().x, 0.0f, 1e-6f);
        EXPECT_NEAR(Offset().y, 0.0f, 1e-6f);
    }

    // The order matters: the light and the preview are built on the manager, and on destruction
    // the preview goes first, while the light it shows still exists.
    CSyncRenderManager m_Manager;
    std::unique_ptr<CLNSuperLight> m_pLight;
    CLightNodePreview m_Preview;
};

} // namespace

TEST_F(LightNodePreviewFixture, APointMapsToTheOffsetAcrossTheCentredSquare)
{
    EXPECT_EQ(m_Preview.GetPreviewRect(), QRect(0, 0, 200, 200));
    EXPECT_EQ(m_Preview.sizeHint(), QSize(200, 200));
    EXPECT_EQ(m_Preview.PreviewLeft(), 50);
    m_Preview.RefreshFromSource(m_pLight.get());
    struct CCase
    {
        QPoint m_ptWidget;
        Imath::V2f m_vOffset;
    };
    // The offset falls from 1 at the left and top edges to -1 at the right and bottom ones. For
    // (100, 150), x gives 1 - 2 * (100 - 50) / 200 = 0.5 and y gives 1 - 2 * 150 / 200 = -0.5.
    // Points outside the square are clamped: (299, 500) would give about -1.49 and -4, and ends at
    // -1 on both axes.
    const CCase cases[] = {
        {{50, 0}, {1.0f, 1.0f}},     {{250, 200}, {-1.0f, -1.0f}}, {{150, 100}, {0.0f, 0.0f}},
        {{100, 150}, {0.5f, -0.5f}}, {{0, -40}, {1.0f, 1.0f}},     {{299, 500}, {-1.0f, -1.0f}},
    };
    for (const CCase& c : cases) {
        m_Manager.ClearLog();
        m_Preview.UpdateNodeCenterOffset(c.m_ptWidget);
        EXPECT_NEAR(Offset().x, c.m_vOffset.x, 1e-6f) << c.m_ptWidget.x();
        EXPECT_NEAR(Offset().y, c.m_vOffset.y, 1e-6f) << c.m_ptWidget.y();
        // One update must notify exactly once, even where clamping leaves the offset at its limit.
        EXPECT_EQ(m_Manager.CallsOf({"CanvasPropertyChanged"}),
                  std::vector<std::string>{"CanvasPropertyChanged(7,0)"});
    }

    // A taller widget keeps the square at the top, as wide as the widget.
    m_Preview.resize(120, 300);
    EXPECT_EQ(m_Preview.GetPreviewRect(), QRect(0, 0, 120, 120));
    EXPECT_EQ(m_Preview.PreviewLeft(), 0);
}

TEST_F(LightNodePreviewFixture, OneDragOfTheOffsetIsOneUndoStep)
{
    m_Preview.RefreshFromSource(m_pLight.get());
    m_Manager.ClearLog();
    m_Manager.ResetUndo();
    Drag({QPoint(150, 100), QPoint(120, 80), QPoint(100, 50)});
    EXPECT_NEAR(Offset().x, 0.5f, 1e-6f);
    EXPECT_NEAR(Offset().y, 0.5f, 1e-6f);
    EXPECT_EQ(m_Manager.m_nUndoDepth, 0);
    EXPECT_EQ(m_Manager.m_nUndoStepsClosed, 1);
    // Three points make a press, two moves and a release, and all four set the offset and notify.
    // They still share one undo step.
    EXPECT_EQ(m_Manager.Count("CanvasPropertyChanged(7,0)"), 4);
    // Just the first and last calls are compared, because the flag may be sent again during the
    // moves.
    EXPECT_EQ(m_Manager.CallsOf({"SetDraggingNodeOnCanvas"}).front(),
              "SetDraggingNodeOnCanvas(1)");
    EXPECT_EQ(m_Manager.CallsOf({"SetDraggingNodeOnCanvas"}).back(),
              "SetDraggingNodeOnCanvas(0)");
    EXPECT_FALSE(m_Manager.m_bDraggingMouse);

    // A second drag is a second step; a right drag and a move without a press do nothing.
    Drag({QPoint(150, 100), QPoint(150, 100)});
    // A press that moves nowhere still closes a step, and its position in the centre leaves the
    // offset at 0 for the check at the end.
    EXPECT_EQ(m_Manager.m_nUndoStepsClosed, 2);
    m_Manager.ClearLog();
    Send(QEvent::MouseButtonPress, QPoint(60, 60), Qt::RightButton);
    // This move reports the left button as held, yet must do nothing: a drag has to begin with a
    // left press on the widget.
    Send(QEvent::MouseMove, QPoint(70, 70));
    Send(QEvent::MouseButtonRelease, QPoint(70, 70), Qt::RightButton);
    EXPECT_TRUE(m_Manager.m_vecCalls.empty());
    EXPECT_NEAR(Offset().x, 0.0f, 1e-6f);
}

TEST_F(LightNodePreviewFixture, ASphericalLightOrNoLightIgnoresDragsAndShowsNoDot)
{
    m_pLight->SetMasterProjection(ePT_Spherical);
    m_Preview.RefreshFromSource(m_pLight.get());
    EXPECT_FALSE(m_Preview.SupportsOffsetGUI());
    ExpectDragMovesNothing();
    // The dragging flag is reported even though the offset cannot be edited, once for the press
    // and once for the move, then cleared by the release. The log still holds these calls because
    // the helper clears it before its drag, not after.
    EXPECT_EQ(m_Manager.Count("SetDraggingNodeOnCanvas(1)"), 2);
    EXPECT_EQ(m_Manager.Count("SetDraggingNodeOnCanvas(0)"), 1);

    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&m_Preview, &enter);
    EXPECT_EQ(m_Preview.cursor().shape(), Qt::ArrowCursor);
    const QImage spherical = m_Preview.grab().toImage();
    EXPECT_NE(spherical.pixel(150, 100) & 0xFFFFFF, kDotColour);

    // The projection changes without a refresh, so the preview has to ask the light each time. The
    // cursor is chosen on entering, which is why the enter event is sent again below.
    m_pLight->SetMasterProjection(ePT_Planar);
    EXPECT_TRUE(m_Preview.SupportsOffsetGUI());
    QApplication::sendEvent(&m_Preview, &enter);
    EXPECT_EQ(m_Preview.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(m_Preview.cursor().hotSpot(), QPoint(16, 16));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&m_Preview, &leave);
    EXPECT_EQ(m_Preview.cursor().shape(), Qt::ArrowCursor);

    // Without a light the flag calls stay the same, and the exact list shows that no undo step or
    // property change slips in between.
    m_Preview.RefreshFromSource(nullptr);
    EXPECT_FALSE(m_Preview.SupportsOffsetGUI());
    m_Manager.ClearLog();
    Drag({QPoint(150, 100), QPoint(60, 20)});
    EXPECT_EQ(m_Manager.CallsOf({"SetDraggingNodeOnCanvas", "CanvasInitialiseUndo",
                                 "CanvasPropertyChanged"}),
              (std::vector<std::string>{"SetDraggingNodeOnCanvas(1)", "SetDraggingNodeOnCanvas(1)",
                                        "SetDraggingNodeOnCanvas(0)"}));
}

// A locked light keeps its offset: a drag moves nothing and opens no step.
TEST_F(LightNodePreviewFixture, ALockedLightIgnoresDrags)
{
    // The lock is the one difference from the light that the drag test above moves, so it alone
    // must turn off the editing.
    m_pLight->m_bLocked = true;
    m_Preview.RefreshFromSource(m_pLight.get());
    EXPECT_FALSE(m_Preview.SupportsOffsetGUI());
    ExpectDragMovesNothing();
}

TEST_F(LightNodePreviewFixture, PaintingShowsBlackThenTheRenderWithTheOffsetDot)
{
    m_pLight->UpdateCenterOffset(Imath::V2f(0.0f, 0.0f));
    m_Preview.RefreshFromSource(m_pLight.get());
    QImage image = m_Preview.grab().toImage();
    // x 10 lies in the left margin and shows the background. (60, 20) is inside the square but
    // away from the dot, so it shows the preview's black until a picture arrives.
    EXPECT_EQ(image.pixel(10, 100) & 0xFFFFFF, 0x1F1F1Fu);
    EXPECT_EQ(image.pixel(60, 20) & 0xFFFFFF, 0u);
    EXPECT_EQ(image.pixel(150, 100) & 0xFFFFFF, kDotColour);

    ASSERT_FALSE(m_Manager.m_vecRequests.empty());
    const CSyncRenderManager::CRequest request = m_Manager.m_vecRequests.back();
    CSyncRenderManager::Answer(request);
    image = m_Preview.grab().toImage();
    // Picture columns are widget columns minus the margin: 60 becomes 10, and 249 becomes 199, the
    // last one. Column 250 is already margin again.
    EXPECT_EQ(image.pixel(60, 20) & 0xFFFFFF,
              CSyncRenderManager::PictureColour(request.m_nJobId, 10, 20) & 0xFFFFFFu);
    EXPECT_EQ(image.pixel(249, 3) & 0xFFFFFF,
              CSyncRenderManager::PictureColour(request.m_nJobId, 199, 3) & 0xFFFFFFu);
    EXPECT_EQ(image.pixel(250, 3) & 0xFFFFFF, 0x1F1F1Fu);
    // Offset (1, 1) puts the dot's centre on the preview's top-left corner.
    m_pLight->UpdateCenterOffset(Imath::V2f(1.0f, 1.0f));
    // No refresh or render comes between the new offset and this paint, so the dot must be placed
    // from the light's current offset.
    image = m_Preview.grab().toImage();
    EXPECT_EQ(image.pixel(50, 0) & 0xFFFFFF, kDotColour);
    EXPECT_NE(image.pixel(150, 100) & 0xFFFFFF, kDotColour);

    // A completion without a job shows black; a failed or skipped one keeps the picture.
    m_Preview.RenderComplete(nullptr);
    EXPECT_EQ(m_Preview.grab().toImage().pixel(60, 20) & 0xFFFFFF, 0u);
    // Answers the same request again to bring the picture back, since the failed and skipped jobs
    // below need one to preserve.
    CSyncRenderManager::Answer(request);
    CRenderJob job(m_Preview, nullptr);
    m_Preview.RenderFailed(&job);
    m_Preview.RenderSkipped(&job);
    EXPECT_NE(m_Preview.grab().toImage().pixel(60, 20) & 0xFFFFFF, 0u);
}

TEST_F(LightNodePreviewFixture, ALateResultForAnotherNodeIsDropped)
{
    auto other = MakeLight(m_Manager, 7, L"Fill");
    m_Preview.RefreshFromSource(other.get());
    // Taken as a copy, because the next refresh adds to the vector and could leave a reference
    // dangling.
    const CSyncRenderManager::CRequest late = m_Manager.m_vecRequests.back();
    m_Preview.RefreshFromSource(m_pLight.get());
    // The first light is gone before its result arrives, so the preview must reject the result
    // without reaching for that node.
    other.reset();
    CSyncRenderManager::Answer(late);
    EXPECT_EQ(m_Preview.grab().toImage().pixel(60, 20) & 0xFFFFFF, 0u);
    // The result for the light on show is still accepted, so dropping the late one has not blocked
    // the preview.
    CSyncRenderManager::Answer(m_Manager.m_vecRequests.back());
    EXPECT_NE(m_Preview.grab().toImage().pixel(60, 20) & 0xFFFFFF, 0u);
}

TEST_F(LightNodePreviewFixture, RequestsCarryTheSizeTransformExposureAndChannels)
{
    // The requested exposure is the preview's exposure divided by this multiplier: 1 / 2 = 0.5 in
    // the first request, and 4 / 2 = 2 after the change further down.
    m_pLight->m_RenderableNodeData.m_fValueMultiplier = 2.0f;
    m_Preview.hide();
    m_Manager.m_vecRequests.clear();
    m_Preview.RefreshFromSource(m_pLight.get());
    EXPECT_TRUE(m_Manager.m_vecRequests.empty()) << "hidden: no render";
    m_Preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_Preview));
    // Showing the widget may itself ask for a render, so the list is emptied again before the one
    // request is counted.
    m_Manager.m_vecRequests.clear();
    m_Preview.RefreshFromSource(m_pLight.get());
    ASSERT_EQ(m_Manager.m_vecRequests.size(), 1u);
    const CSyncRenderManager::CRequest& request = m_Manager.m_vecRequests[0];
    EXPECT_EQ(request.m_pRequester, static_cast<IRenderRequester*>(&m_Preview));
    // The low part, 0x2A, is the node id 42, combined with a fixed high byte of 0xEE.
    EXPECT_EQ(request.m_nJobId, 0xEE00002Au);
    EXPECT_EQ(request.m_eType, JT_NODE_PREVIEW);
    EXPECT_EQ(request.m_nWidth, 200u);
    EXPECT_EQ(request.m_nHeight, 200u);
    EXPECT_FLOAT_EQ(request.m_fExposure, 0.5f);
    EXPECT_EQ(request.m_eChannel, eCH_HSVAChecker);
    EXPECT_EQ(request.m_vecMask, (std::vector<int>{1, 1, 1, 1}));

    // Without a transform an exposure or channel change does not render again.
    m_Manager.m_vecRequests.clear();
    m_Preview.ExposureChanged(4.0f);
    m_Preview.ColourChannelChanged(eCH_Red);
    EXPECT_TRUE(m_Manager.m_vecRequests.empty());

    // Setting a transform triggers the render, and the request carries the exposure and channel
    // changed earlier, so those were stored even though they caused no render then.
    m_Preview.ColourSpaceChanged("srgb");
    ASSERT_EQ(m_Manager.m_vecRequests.size(), 1u);
    EXPECT_EQ(m_Manager.m_vecRequests[0].m_strColourSpace, "srgb");
    EXPECT_FLOAT_EQ(m_Manager.m_vecRequests[0].m_fExposure, 2.0f);
    EXPECT_EQ(m_Manager.m_vecRequests[0].m_eChannel, eCH_Red);
    EXPECT_EQ(m_Manager.m_vecRequests[0].m_vecMask, (std::vector<int>{1, 0, 0, 0}));

    // A display and view pair and a colour space exclude each other: setting one empties the
    // other, here and in the opposite direction below.
    m_Preview.ViewSpaceChanged("sRGB", "Film");
    EXPECT_EQ(m_Preview.GetColourSpace(), "");
    ASSERT_EQ(m_Manager.m_vecRequests.size(), 2u);
    EXPECT_EQ(m_Manager.m_vecRequests[1].m_strColourSpace, "");
    EXPECT_EQ(m_Manager.m_vecRequests[1].m_strDisplay, "sRGB");
    EXPECT_EQ(m_Manager.m_vecRequests[1].m_strView, "Film");

    m_Preview.ColourSpaceChanged("linear");
    EXPECT_EQ(m_Preview.GetDisplay(), "");
    EXPECT_EQ(m_Preview.GetView(), "");
    m_Preview.ExposureChanged(1.0f);
    // The four requests are the first colour space, the view, the second colour space and this
    // exposure change, which renders now because a transform is set.
    EXPECT_EQ(m_Manager.m_vecRequests.size(), 4u);

    // A resize renders again at the new square's size with the next paint.
    m_Preview.resize(160, 150);
    // The grab forces the paint that sends the request. The side is the smaller of 160 and 150.
    m_Preview.grab();
    EXPECT_EQ(m_Manager.m_vecRequests.back().m_nWidth, 150u);
    EXPECT_EQ(m_Manager.m_vecRequests.back().m_nHeight, 150u);
}

namespace {

// A colour configuration with one display and two views.
const char* const kConfig = R"(ocio_profile_version: 1
roles:
  default: linear
  scene_linear: linear
displays:
  sRGB:
    - !<View> {name: Film, colorspace: srgb}
    - !<View> {name: Raw, colorspace: linear}
colorspaces:
  - !<ColorSpace>
    name: linear
  - !<ColorSpace>
    name: srgb
    to_reference: !<ExponentTransform> {value: [2.2, 2.2, 2.2, 1]}
)";

} // namespace

TEST(ColorControlledLightNodePreviewTest, TheColourBarDrivesThePreview)
{
    std::istringstream stream(kConfig);
    // The current configuration is global to the process. It is set before the panel starts
    // because the display expected below is the one it declares.
    OCIO_NAMESPACE::SetCurrentConfig(OCIO_NAMESPACE::Config::CreateFromStream(stream));
    CSyncRenderManager manager;
    auto light = MakeLight(manager, 9, L"Key");
    ColorControlledLightNodePreview panel(nullptr, manager, manager, manager, manager);
    panel.RefreshFromSource(light.get());
    // A refresh before Startup must be tolerated, as the preview does not exist until then.
    EXPECT_EQ(panel.GetPreview(), nullptr);
    ASSERT_TRUE(panel.Startup());
    CLightNodePreview* preview = panel.GetPreview();
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(panel.GetColourBar(), nullptr);
    // The bar's display and view are the preview's from the start.
    EXPECT_EQ(preview->GetDisplay(), "sRGB");
    // The configuration offers two views, so the test does not tie itself to which one is chosen
    // first.
    EXPECT_FALSE(preview->GetView().empty());
    EXPECT_EQ(preview->sizeHint(), QSize(200, 200));

    panel.resize(400, 300);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // The bar sits top right, the preview below it across the panel.
    EXPECT_GT(panel.GetColourBar()->geometry().left(), 100);
    EXPECT_GE(preview->geometry().top(), panel.GetColourBar()->geometry().bottom());
    EXPECT_EQ(preview->width(), 400);

    manager.m_vecRequests.clear();
    panel.RefreshFromSource(light.get());
    ASSERT_EQ(manager.m_vecRequests.size(), 1u);
    EXPECT_EQ(manager.m_vecRequests[0].m_pNode, light.get());
    // A display and view are set from the start, so unlike in the bare preview an exposure or
    // channel change renders at once. The refresh and the three signals make four requests.
    emit panel.GetColourBar()->exposureChanged(2.0f);
    emit panel.GetColourBar()->colourChannelChanged(eCH_Green);
    emit panel.GetColourBar()->displayViewChanged("sRGB", "Raw");
    ASSERT_EQ(manager.m_vecRequests.size(), 4u);
    EXPECT_FLOAT_EQ(manager.m_vecRequests[1].m_fExposure, 2.0f);
    EXPECT_EQ(manager.m_vecRequests[2].m_vecMask, (std::vector<int>{0, 1, 0, 0}));
    EXPECT_EQ(manager.m_vecRequests[3].m_strView, "Raw");
    emit panel.GetColourBar()->colourSpaceChanged("linear");
    EXPECT_EQ(manager.m_vecRequests.back().m_strColourSpace, "linear");
    EXPECT_EQ(manager.m_vecRequests.back().m_strView, "");

    panel.SetActive(false);
    EXPECT_FALSE(preview->isEnabled());
    panel.slotVisibilityChanged(false);
    // Counted after hiding, so that the difference covers just the showing. Becoming visible must
    // ask for exactly one fresh render, even though the panel was set inactive.
    const size_t before = manager.m_vecRequests.size();
    panel.slotVisibilityChanged(true);
    EXPECT_EQ(manager.m_vecRequests.size(), before + 1);
}

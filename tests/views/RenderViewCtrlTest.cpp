// The render view's picture control through real mouse, paint and drop events, with the render
// controller over a recording fake of the renderer.
#include "RenderViewFakes.h"

#include "views/CRenderViewCtrl.h"

#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <memory>

namespace {

class RenderViewCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pCtrl = std::make_unique<CRenderViewCtrl>(nullptr, m_Bridge.m_Controller,
                                                    m_Bridge.m_Comms, m_Bridge.m_Controller);
        ASSERT_TRUE(m_pCtrl->Startup());
    }

    // The picture at its actual size: the widget is exactly the image.
    void ActualSize(unsigned width, unsigned height)
    {
        ASSERT_TRUE(m_pCtrl->UpdateRenderView(RVS_ACTUAL_SIZE, width, height));
        m_pCtrl->resize(static_cast<int>(width), static_cast<int>(height));
    }
    void Fitted(unsigned width, unsigned height, int widgetWidth, int widgetHeight)
    {
        ASSERT_TRUE(m_pCtrl->UpdateRenderView(RVS_SCALED_TO_FIT, width, height));
        m_pCtrl->resize(widgetWidth, widgetHeight);
    }
    void Mode(eRenderViewOperationMode mode) { Project().m_nGlowvexViewOpMode = mode; }
    RUZOrAvaruziVazoridu& Project() { return m_Bridge.Project(); }
    CRenderViewComms& Comms() { return m_Bridge.m_Comms; }
    const std::vector<CLightPaintMouseEvent>& Events() const
    {
        return m_Bridge.m_Functional.m_vecEvents;
    }
    QImage Grab()
    {
        return m_pCtrl->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Makes a camera of the cache current: -1 FreeCam, -2 LightCam, 0 the scene's first.
    void Camera(int id)
    {
        Comms().m_vecCameraNames = {"persp"};
        ASSERT_TRUE(m_Bridge.m_Controller.AccessCameraCache().RefreshCameraCache());
        m_Bridge.m_Controller.SwitchToCamera(id);
        ASSERT_EQ(m_Bridge.m_Controller.AccessCameraCache().GetCurrentCamera(), id);
    }

    CRenderViewBridge m_Bridge;
    std::unique_ptr<CRenderViewCtrl> m_pCtrl;
};

// ---- Light paint ----

struct LightPaintCase
{
    eRenderViewOperationMode m_eMode;
    Qt::KeyboardModifiers m_Modifiers;
    std::vector<uint32_t> m_vecKinds;
};

TEST_F(RenderViewCtrlTest, PlainDragsSendLightPaintEventsByModeAndNoneWithModifiers)
{
    const LightPaintCase cases[] = {
        {RVOMLightPaintMove, Qt::NoModifier, {1, 5, 5, 2}},
        {RVOMLightPaintSelect, Qt::NoModifier, {1}},
        {RVOMFilmBackPan, Qt::NoModifier, {}},
        {RVOMFilmBackZoom, Qt::NoModifier, {}},
        {RVOMFreeCamRotate, Qt::NoModifier, {}},
        {RVOMLightPaintMove, Qt::ShiftModifier, {}},
        {RVOMLightPaintMove, Qt::ControlModifier, {}},
        {RVOMLightPaintMove, Qt::AltModifier, {}},
        {RVOMLightPaintSelect, Qt::ControlModifier | Qt::ShiftModifier, {}},
    };
    ActualSize(40, 20);
    for (const LightPaintCase& c : cases) {
        m_Bridge.m_Functional.m_vecEvents.clear();
        Mode(c.m_eMode);
        Drag(*m_pCtrl, {{10, 5}, {11, 5}, {12, 6}}, Qt::LeftButton, c.m_Modifiers);
        std::vector<uint32_t> kinds;
        for (const CLightPaintMouseEvent& event : Events())
            kinds.push_back(event.m_nKind);
        EXPECT_EQ(kinds, c.m_vecKinds) << "mode " << c.m_eMode << " modifiers "
                                       << static_cast<int>(c.m_Modifiers);
    }
}

TEST_F(RenderViewCtrlTest, LightPaintEventsCarryButtonAndImagePositionFromTheBottomRow)
{
    ActualSize(40, 20);
    Mode(RVOMLightPaintMove);
    Drag(*m_pCtrl, {{10, 5}, {12, 6}}, Qt::LeftButton);
    ASSERT_EQ(Events().size(), 3u);
    const CLightPaintMouseEvent& press = Events()[0];
    EXPECT_EQ(press.m_nButton, 1u);
    EXPECT_EQ(press.m_nWindowX, 10);
    EXPECT_EQ(press.m_nWindowY, 5);
    EXPECT_EQ(press.m_nTraceX, 10u);
    EXPECT_EQ(press.m_nTraceY, 14u);
    EXPECT_EQ(press.m_vCameraPos, Comms().m_vCameraWorld);
    EXPECT_EQ(Events()[1].m_nButton, 1u);
    EXPECT_EQ(Events()[1].m_nTraceX, 12u);
    EXPECT_EQ(Events()[1].m_nTraceY, 13u);
    // The release holds no button any more.
    EXPECT_EQ(Events()[2].m_nButton, 0u);
    EXPECT_EQ(Events()[2].m_nTraceY, 13u);

    // A right press is light paint as well, with the right button's code.
    m_Bridge.m_Functional.m_vecEvents.clear();
    SendMouse(*m_pCtrl, QEvent::MouseButtonPress, {3, 3}, Qt::RightButton, Qt::RightButton);
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].m_nButton, 4u);
}

TEST_F(RenderViewCtrlTest, FittedPictureMapsWidgetPointsThroughTheLetterbox)
{
    // 40 x 20 in 80 x 80: scale 2, drawn 80 x 40 from y = 20.
    Fitted(40, 20, 80, 80);
    EXPECT_EQ(m_pCtrl->FittedImageRect(), QRect(0, 20, 80, 40));
    int ix = 0, iy = 0, iyBottom = 0;
    m_pCtrl->GetImageSpacePosition(30, 30, ix, iy, iyBottom);
    EXPECT_EQ(ix, 15);
    EXPECT_EQ(iy, 5);
    EXPECT_EQ(iyBottom, 14);

    Mode(RVOMLightPaintSelect);
    SendMouse(*m_pCtrl, QEvent::MouseButtonPress, {30, 30}, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].m_nTraceX, 15u);
    EXPECT_EQ(Events()[0].m_nTraceY, 14u);
}

TEST_F(RenderViewCtrlTest, LightPaintOffThePictureIsNotSentOrIsClampedOntoIt)
{
    // 40 x 20 in 80 x 80: scale 2, drawn 80 x 40 from y = 20; bars above and below.
    Fitted(40, 20, 80, 80);
    Mode(RVOMLightPaintMove);
    // A press in a bar starts nothing, whatever follows.
    Drag(*m_pCtrl, {{30, 10}, {30, 30}, {30, 40}}, Qt::LeftButton);
    Mode(RVOMLightPaintSelect);
    Drag(*m_pCtrl, {{30, 70}, {30, 30}}, Qt::LeftButton);
    EXPECT_TRUE(Events().empty());

    // From the picture over the lower bar and out of the widget: each position is the nearest
    // picture pixel (x, y from the bottom row).
    Mode(RVOMLightPaintMove);
    Drag(*m_pCtrl, {{30, 30}, {30, 75}, {-5, 30}, {90, -10}}, Qt::LeftButton);
    std::vector<std::pair<uint32_t, uint32_t>> traced;
    for (const CLightPaintMouseEvent& event : Events())
        traced.emplace_back(event.m_nTraceX, event.m_nTraceY);
    EXPECT_EQ(traced, (std::vector<std::pair<uint32_t, uint32_t>>{
                          {15, 14}, {15, 0}, {0, 14}, {39, 19}, {39, 19}}));
    ASSERT_EQ(Events().size(), 5u);
    EXPECT_EQ(Events().back().m_nKind, CLightPaintMouseEvent::eRelease);
}

// ---- Film back and camera ----

TEST_F(RenderViewCtrlTest, FilmBackZoomScalesByThreeHundredthsPerPixelCompounded)
{
    ActualSize(40, 20);
    Mode(RVOMFilmBackZoom);
    Drag(*m_pCtrl, {{10, 2}, {10, 12}}, Qt::LeftButton);
    Drag(*m_pCtrl, {{10, 12}, {10, 2}}, Qt::LeftButton);
    // Control and the right button zoom in any mode.
    Mode(RVOMLightPaintMove);
    Drag(*m_pCtrl, {{10, 2}, {10, 12}}, Qt::RightButton, Qt::ControlModifier);
    // A fast step up of 34 pixels and more still zooms out.
    Mode(RVOMFilmBackZoom);
    Drag(*m_pCtrl, {{10, 19}, {10, -21}}, Qt::LeftButton);
    ASSERT_EQ(Comms().m_vecScales.size(), 4u);
    EXPECT_FLOAT_EQ(Comms().m_vecScales[0], 1.3498588f); // e^0.3
    EXPECT_FLOAT_EQ(Comms().m_vecScales[1], 0.7408182f); // e^-0.3
    EXPECT_FLOAT_EQ(Comms().m_vecScales[2], 1.3498588f);
    EXPECT_FLOAT_EQ(Comms().m_vecScales[3], 0.3011942f); // e^-1.2
    EXPECT_TRUE(Events().empty());
}

TEST_F(RenderViewCtrlTest, FilmBackPanBelowOneRendererPixelWaitsAndKeepsTheRemainder)
{
    // 40 renderer pixels over 80 widget pixels: a widget pixel is half a renderer pixel.
    Fitted(40, 20, 80, 40);
    Mode(RVOMFilmBackPan);
    SendMouse(*m_pCtrl, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(*m_pCtrl, QEvent::MouseMove, {11, 10}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(Comms().Count("AlterProjectionOffset"), 0);
    // 3 widget pixels from the press: 1.5 renderer pixels, 1 sent and 0.5 kept.
    SendMouse(*m_pCtrl, QEvent::MouseMove, {13, 10}, Qt::NoButton, Qt::LeftButton);
    // One more widget pixel: 0.5 + 0.5 makes the next renderer pixel.
    SendMouse(*m_pCtrl, QEvent::MouseMove, {14, 10}, Qt::NoButton, Qt::LeftButton);
    // Downwards: y counts up in the renderer.
    SendMouse(*m_pCtrl, QEvent::MouseMove, {14, 14}, Qt::NoButton, Qt::LeftButton);
    SendMouse(*m_pCtrl, QEvent::MouseButtonRelease, {14, 14}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Comms().Calls("AlterProjectionOffset"),
              (std::vector<std::string>{"AlterProjectionOffset(-1,0)",
                                        "AlterProjectionOffset(-1,0)",
                                        "AlterProjectionOffset(0,2)"}));

    // Control and the middle button pan in any mode.
    Comms().m_vecCalls.clear();
    Mode(RVOMLightPaintMove);
    Drag(*m_pCtrl, {{10, 10}, {20, 10}}, Qt::MiddleButton, Qt::ControlModifier);
    EXPECT_EQ(Comms().Calls("AlterProjectionOffset"),
              (std::vector<std::string>{"AlterProjectionOffset(-5,0)"}));
}

TEST_F(RenderViewCtrlTest, CameraDragRendersTheNavigationPictureUntilRelease)
{
    Camera(-1);
    ActualSize(400, 200);
    Mode(RVOMFreeCamRotate);
    Comms().m_vecCalls.clear();
    SendMouse(*m_pCtrl, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(*m_pCtrl, QEvent::MouseMove, {130, 110}, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(m_pCtrl->IsReducedImage());
    ASSERT_NE(m_pCtrl->GetDisplayImage(), nullptr);
    EXPECT_EQ(m_pCtrl->GetDisplayImage()->size(), QSize(200, 100));
    // The press reads the picture's size and finds the focus at its centre; the step renders
    // the navigation picture.
    EXPECT_EQ(Comms().m_vecCalls,
              (std::vector<std::string>{"GetImageSize", "TraceRay(200,100)", "Stop",
                                        "ImageResize(200,100)", "SetCameraMatrix", "Start"}));
    // The new camera went into the project as well.
    const float* projectCamera = Project().m_Camera.m_mMatrix.getValue();
    EXPECT_TRUE(std::equal(projectCamera, projectCamera + 16, Comms().m_afCamera));

    SendMouse(*m_pCtrl, QEvent::MouseButtonRelease, {130, 110}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(m_pCtrl->IsReducedImage());
    EXPECT_EQ(m_pCtrl->GetDisplayImage()->size(), QSize(400, 200));
    EXPECT_EQ(Comms().Calls("ImageResize").back(), "ImageResize(400,200)");
}

TEST_F(RenderViewCtrlTest, AltGesturesMoveOnlyTheFreeAndLightCameras)
{
    ActualSize(40, 20);
    Mode(RVOMLightPaintMove);
    Camera(0);
    Drag(*m_pCtrl, {{10, 10}, {20, 10}}, Qt::MiddleButton, Qt::AltModifier);
    EXPECT_EQ(Comms().Count("SetCameraMatrix"), 0);

    Camera(-1);
    Comms().m_vecCalls.clear();
    Drag(*m_pCtrl, {{10, 10}, {20, 10}}, Qt::MiddleButton, Qt::AltModifier);
    EXPECT_EQ(Comms().Count("SetCameraMatrix"), 1);
    EXPECT_EQ(m_Bridge.m_Functional.m_nLightCamPlacements, 0);

    // The light camera looks at the scene's middle: it does not pan.
    Camera(-2);
    Comms().m_vecCalls.clear();
    Drag(*m_pCtrl, {{10, 10}, {20, 10}}, Qt::MiddleButton, Qt::AltModifier);
    EXPECT_EQ(Comms().Count("SetCameraMatrix"), 0);
    EXPECT_EQ(m_Bridge.m_Functional.m_nLightCamPlacements, 0);
}

// An orbit moves the light camera and the light follows; a dolly moves only the camera.
TEST_F(RenderViewCtrlTest, LightFollowsTheLightCameraWhenItsOrbitEnds)
{
    ActualSize(40, 20);
    Mode(RVOMLightPaintMove);
    Camera(-2);
    Comms().m_vecCalls.clear();
    Drag(*m_pCtrl, {{10, 10}, {20, 12}}, Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(Comms().Count("SetCameraMatrix"), 1);
    EXPECT_EQ(m_Bridge.m_Functional.m_nLightCamPlacements, 1);
    EXPECT_TRUE(Events().empty());

    Drag(*m_pCtrl, {{10, 10}, {10, 14}}, Qt::RightButton, Qt::AltModifier);
    EXPECT_EQ(Comms().Count("SetCameraMatrix"), 2);
    EXPECT_EQ(m_Bridge.m_Functional.m_nLightCamPlacements, 1);

    // No camera gesture, no placement.
    Drag(*m_pCtrl, {{10, 10}, {20, 12}}, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(m_Bridge.m_Functional.m_nLightCamPlacements, 1);
}

// ---- Rubber band ----

TEST_F(RenderViewCtrlTest, RubberBandKeepsTheAspectAndGrowsRightAndDown)
{
    ActualSize(40, 20);
    Mode(RVOMFilmBackPan);
    SendMouse(*m_pCtrl, QEvent::MouseButtonPress, {20, 5}, Qt::LeftButton, Qt::LeftButton,
              Qt::ControlModifier);
    // Dragged to the left: the band still extends to the right, as wide as the distance.
    SendMouse(*m_pCtrl, QEvent::MouseMove, {10, 9}, Qt::NoButton, Qt::LeftButton,
              Qt::ControlModifier);
    ASSERT_TRUE(m_pCtrl->IsRubberBandShown());
    int zw = 0, zh = 0;
    m_pCtrl->GetZoomDisplaySize(zw, zh);
    EXPECT_EQ(zw, 10);
    EXPECT_EQ(zh, 5);
    const QImage picture = Grab();
    EXPECT_EQ(QColor(picture.pixel(28, 5)), QColor(255, 127, 0));
    EXPECT_NE(QColor(picture.pixel(12, 5)), QColor(255, 127, 0));

    // Past the right edge the band is cut there, keeping the aspect.
    SendMouse(*m_pCtrl, QEvent::MouseMove, {50, 9}, Qt::NoButton, Qt::LeftButton,
              Qt::ControlModifier);
    m_pCtrl->GetZoomDisplaySize(zw, zh);
    EXPECT_EQ(zw, 20);
    EXPECT_EQ(zh, 10);

    // Past the bottom edge it is cut at the bottom.
    SendMouse(*m_pCtrl, QEvent::MouseButtonPress, {5, 15}, Qt::LeftButton, Qt::LeftButton,
              Qt::ControlModifier);
    SendMouse(*m_pCtrl, QEvent::MouseMove, {20, 15}, Qt::NoButton, Qt::LeftButton,
              Qt::ControlModifier);
    m_pCtrl->GetZoomDisplaySize(zw, zh);
    EXPECT_EQ(zh, 5);
    EXPECT_EQ(zw, 10);
    EXPECT_TRUE(Comms().Calls("AlterProjectionOffset").empty());
}

TEST_F(RenderViewCtrlTest, RubberBandZoomCentresTheBandAndFillsThePicture)
{
    ActualSize(40, 20);
    Comms().m_vecCalls.clear();
    Drag(*m_pCtrl, {{10, 5}, {20, 9}}, Qt::LeftButton, Qt::ControlModifier);
    // Band 10 x 5 from (10, 5): r = 10 / 40; its centre (15, 7.5) moves to (20, 10).
    EXPECT_EQ(Comms().m_vecCalls,
              (std::vector<std::string>{"Stop", "AlterProjectionOffset(-5,3)",
                                        "ScaleProjectionOffset", "Start"}));
    ASSERT_EQ(Comms().m_vecScales.size(), 1u);
    EXPECT_FLOAT_EQ(Comms().m_vecScales[0], 4.0f);
    EXPECT_TRUE(Events().empty());
}

TEST_F(RenderViewCtrlTest, RubberBandWithoutWidthOrMovementIsNoZoom)
{
    ActualSize(40, 20);
    Comms().m_vecCalls.clear();
    // Unmoved, vertical only, and a band too flat to have height.
    Drag(*m_pCtrl, {{10, 5}, {10, 5}}, Qt::LeftButton, Qt::ControlModifier);
    Drag(*m_pCtrl, {{10, 5}, {10, 15}}, Qt::LeftButton, Qt::ControlModifier);
    Drag(*m_pCtrl, {{10, 5}, {11, 5}}, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(Comms().m_vecScales.empty());
    EXPECT_EQ(Comms().Count("AlterProjectionOffset"), 0);
}

TEST_F(RenderViewCtrlTest, RubberBandStartsOnlyOnThePicture)
{
    // 40 x 20 in 80 x 80: the picture spans y 20 to 59.
    Fitted(40, 20, 80, 80);
    Drag(*m_pCtrl, {{10, 5}, {40, 30}}, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(Comms().m_vecScales.empty());
    Drag(*m_pCtrl, {{10, 25}, {40, 30}}, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(Comms().m_vecScales.size(), 1u);
}

// ---- Picture ----

TEST_F(RenderViewCtrlTest, RefreshConvertsTheBottomUpFloatImageToBytes)
{
    ActualSize(2, 2);
    m_pCtrl->ViewSpaceChanged("", "");
    // Bottom row first: bottom-left, bottom-right, top-left, top-right; alpha 1.
    Comms().m_vecImage = {0.5f,  0.0f, 0.0f, 1.0f, 1.25f, 1.25f, 1.25f, 1.0f,
                          -0.1f, 0.25f, 0.75f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
    m_pCtrl->RequestGlowvexImageRefresh();
    const QImage& image = *m_pCtrl->GetDisplayImage();
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(0, 63, 191));
    EXPECT_EQ(QColor(image.pixel(1, 0)), QColor(0, 255, 0));
    EXPECT_EQ(QColor(image.pixel(0, 1)), QColor(127, 0, 0));
    EXPECT_EQ(QColor(image.pixel(1, 1)), QColor(255, 255, 255));

    // A renderer image of another size is not shown.
    Comms().SetImage(3, 3, 1.0f);
    m_pCtrl->RequestGlowvexImageRefresh();
    EXPECT_EQ(QColor(m_pCtrl->GetDisplayImage()->pixel(0, 1)), QColor(127, 0, 0));
}

TEST_F(RenderViewCtrlTest, RefreshConvertsThePassItFetchedWhenTheNextOneIsLarger)
{
    ActualSize(4, 2);
    m_pCtrl->ViewSpaceChanged("", "");
    // A pass of the display's size, then one at a new size published while it is converted.
    Comms().QueuePass(4, 2, 1.0f);
    Comms().QueuePass(512, 512, 0.5f);
    m_pCtrl->RequestGlowvexImageRefresh();
    const QImage& image = *m_pCtrl->GetDisplayImage();
    ASSERT_EQ(image.size(), QSize(4, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(QColor(image.pixel(x, y)), QColor(255, 255, 255)) << x << "," << y;

    // The larger pass is refused by the next refresh.
    m_pCtrl->RequestGlowvexImageRefresh();
    EXPECT_TRUE(Comms().m_Passes.empty());
    EXPECT_EQ(QColor(m_pCtrl->GetDisplayImage()->pixel(3, 1)), QColor(255, 255, 255));
}

TEST_F(RenderViewCtrlTest, TransformedDataIsAFloatCopyThroughTheExposure)
{
    ActualSize(2, 1);
    Comms().m_vecImage = {0.25f, 0.125f, 0.0f, 1.0f, 0.5f, 0.0f, 0.25f, 1.0f};
    m_pCtrl->ExposureChanged(2.0f);
    std::unique_ptr<CCacheColour[]> data;
    int width = 0, height = 0;
    ASSERT_TRUE(m_pCtrl->GetTransformedRenderViewData(data, width, height));
    ASSERT_EQ(width, 2);
    ASSERT_EQ(height, 1);
    EXPECT_NEAR(data[0].r, 0.5f, 1e-5f);
    EXPECT_NEAR(data[0].g, 0.25f, 1e-5f);
    EXPECT_NEAR(data[1].r, 1.0f, 1e-5f);
    EXPECT_NEAR(data[1].b, 0.5f, 1e-5f);
    Comms().m_bImageReadable = false;
    EXPECT_FALSE(m_pCtrl->GetTransformedRenderViewData(data, width, height));
}

TEST_F(RenderViewCtrlTest, ActualSizeFixesTheWidgetAndARefusedSizeTakesTheRenderers)
{
    ASSERT_TRUE(m_pCtrl->UpdateRenderView(RVS_ACTUAL_SIZE, 250, 120));
    EXPECT_EQ(m_pCtrl->minimumSize(), QSize(250, 120));
    EXPECT_EQ(m_pCtrl->maximumSize(), QSize(250, 120));
    ASSERT_TRUE(m_pCtrl->UpdateRenderView(RVS_SCALED_TO_FIT, 250, 120));
    EXPECT_EQ(m_pCtrl->minimumSize(), QSize(0, 0));

    Comms().m_bResizeAccepted = false;
    Comms().SetImage(64, 32, 0.0f);
    ASSERT_TRUE(m_pCtrl->UpdateRenderView(RVS_SCALED_TO_FIT, 100, 50));
    EXPECT_EQ(m_pCtrl->GetDisplayImage()->size(), QSize(64, 32));
}

TEST_F(RenderViewCtrlTest, UnknownStatusPaintsNoPictureButThePausedOverlay)
{
    Fitted(40, 20, 200, 100);
    Comms().SetImage(40, 20, 1.0f);
    m_pCtrl->RequestGlowvexImageRefresh();
    EXPECT_EQ(QColor(Grab().pixel(100, 50)), QColor(255, 255, 255));

    m_Bridge.m_Controller.PauseSampling(true);
    m_pCtrl->SetToPotentialInvalidViewState();
    ASSERT_TRUE(m_pCtrl->IsShowingPausedOverlay());
    Comms().m_nStatus = 7;
    const QImage picture = Grab();
    int white = 0, orange = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor colour(picture.pixel(x, y));
            white += colour == QColor(255, 255, 255);
            orange += colour == QColor(255, 128, 0);
        }
    EXPECT_EQ(white, 0);
    EXPECT_GT(orange, 20);

    m_pCtrl->BroadcastUnPaused();
    EXPECT_FALSE(m_pCtrl->IsShowingPausedOverlay());
}

TEST_F(RenderViewCtrlTest, LoadingStatusDrawsTheLoadBar)
{
    Fitted(40, 20, 100, 100);
    Comms().m_nStatus = 1;
    Comms().m_fLoad = 0.5f;
    // D = 80, x0 = 9, y0 = 64, F = 38.
    const QImage picture = Grab();
    EXPECT_EQ(QColor(picture.pixel(9, 64)), QColor(128, 128, 128));
    EXPECT_EQ(QColor(picture.pixel(20, 70)), QColor(96, 96, 96));
    EXPECT_EQ(QColor(picture.pixel(70, 70)), QColor(64, 64, 64));
    EXPECT_EQ(QColor(picture.pixel(50, 30)), QColor(0, 0, 0));
}

// ---- Drops ----

class RenderViewDropTest : public RenderViewCtrlTest
{
protected:
    bool Enter(QMimeData& data)
    {
        QDragEnterEvent event(QPoint(10, 5), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        event.ignore();
        QApplication::sendEvent(m_pCtrl.get(), &event);
        return event.isAccepted();
    }
    bool Drop(QMimeData& data, QPoint at)
    {
        QDropEvent event(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        event.ignore();
        QApplication::sendEvent(m_pCtrl.get(), &event);
        return event.isAccepted();
    }
    static void Preset(QMimeData& data, const char* text)
    {
        data.setData("zarim/preset", QByteArray(text));
    }
};

TEST_F(RenderViewDropTest, DroppedModelFileIsLoaded)
{
    ActualSize(40, 20);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/models/teapot.obj")});
    EXPECT_TRUE(Enter(data));
    EXPECT_TRUE(Drop(data, {5, 5}));
    EXPECT_EQ(Comms().Calls("ModelLoad"),
              (std::vector<std::string>{"ModelLoad(/models/teapot.obj)"}));
    // The user chose it: a file that gives no model is shown to them.
    m_Bridge.m_Controller.ModelLoaded("/models/teapot.obj", false, static_cast<eUpVector>(0));
    EXPECT_EQ(m_Bridge.m_Windows.m_vecFailures, std::vector<std::string>{"/models/teapot.obj"});
}

TEST_F(RenderViewDropTest, DroppedPresetTracesItsPointAndCreatesTheLight)
{
    ActualSize(40, 20);
    QMimeData data;
    Preset(data, "lightnode!Softbox");
    EXPECT_TRUE(Enter(data));
    EXPECT_TRUE(Drop(data, {10, 5}));
    EXPECT_EQ(Comms().Calls("TraceRay"), (std::vector<std::string>{"TraceRay(10,14)"}));
    EXPECT_EQ(m_Bridge.m_Functional.m_vecPresets, (std::vector<std::string>{"Softbox"}));

    // A failed trace creates nothing and refuses the drop.
    Comms().m_bTraceable = false;
    EXPECT_FALSE(Drop(data, {10, 5}));
    EXPECT_EQ(m_Bridge.m_Functional.m_vecPresets.size(), 1u);

    // Another kind of preset is not taken.
    QMimeData colour;
    Preset(colour, "colour!Warm");
    EXPECT_FALSE(Enter(colour));
}

TEST_F(RenderViewDropTest, NothingIsTakenWhileAModelLoads)
{
    ActualSize(40, 20);
    Comms().m_nStatus = 1;
    QMimeData preset;
    Preset(preset, "lightnode!Softbox");
    QMimeData model;
    model.setUrls({QUrl::fromLocalFile("/models/teapot.obj")});
    EXPECT_FALSE(Enter(preset));
    EXPECT_FALSE(Enter(model));
}

} // namespace

// Render-view navigation: focus search, dolly, pan and orbit about the focus point.
#include "GlowvexFakes.h"

#include "render/CGlowvexGUINavigator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;

// The view state of a render view with the given up axis, its widget larger than the picture.
class CFakeViewState : public IGlowvexViewState
{
public:
    bool GetWindowSize(int& width, int& height) override
    {
        width = 640;
        height = 480;
        return true;
    }
    eUpVector GetUpVector() override { return m_eUp; }
    eRenderViewOperationMode GetRenderViewMode() override { return RVOMFreeCamRotate; }
    bool IsGlowvexPaused() override { return false; }

    eUpVector m_eUp = eUpVector_Y;
};

// The renderer's fake with a 200 x 100 picture.
class CPictureComms : public CFakeComms
{
public:
    CPictureComms()
    {
        m_nImageWidth = 200;
        m_nImageHeight = 100;
    }
};

class GlowvexNavigator : public testing::Test
{
protected:
    // A camera at the origin looking along -Z whose centre ray hits at the given distance.
    void Focus(float distance)
    {
        comms.m_fHitDistance = distance;
        navigator.start();
    }

    const float* Matrix() const { return navigator.GetCameraMatrix(); }
    // The drag's camera to the renderer, as the render view sends it.
    void Send()
    {
        float matrix[16];
        std::copy(Matrix(), Matrix() + 16, matrix);
        comms.RequestSetCameraMatrix(matrix);
    }

    CPictureComms comms;
    CFakeViewState viewState;
    CGlowvexGUINavigator navigator{comms, viewState};
};

TEST_F(GlowvexNavigator, StartCapturesTheCameraAndTracesThePicturesCentre)
{
    Focus(5.0f);
    EXPECT_TRUE(navigator.IsCaptured());
    EXPECT_EQ(comms.m_nTraceX, 100u);
    EXPECT_EQ(comms.m_nTraceY, 50u);
    EXPECT_FLOAT_EQ(navigator.GetFocusDistance(), 5.0f);
    // The focus is searched once per capture.
    navigator.start();
    EXPECT_EQ(comms.Count("TraceRay"), 1);
}

TEST_F(GlowvexNavigator, HalfTurnTakes250Pixels)
{
    navigator.rotateXY(250.0f, 0.0f);
    EXPECT_FLOAT_EQ(navigator.GetRotationX(), kPi);
}

TEST_F(GlowvexNavigator, ZoomOneStepDolliesBackByAFifth)
{
    Focus(5.0f);
    navigator.zoom(10.0f); // zoom value 1: n = 1.2 x 5 = 6
    navigator.makeCameraMatrix();
    EXPECT_NEAR(Matrix()[14], 1.0f, 1e-5f);
    EXPECT_NEAR(Matrix()[12], 0.0f, 1e-6f);
    EXPECT_NEAR(navigator.GetFocusDistance(), 6.0f, 1e-5f);
}

TEST_F(GlowvexNavigator, CloseApproachContinuesLinearlyAtTheNearestFocus)
{
    Focus(1.0f);
    const float zoom = std::log(0.1f) / std::log(1.2f); // would bring the focus to 0.1
    navigator.zoom(zoom * 10.0f);
    navigator.makeCameraMatrix();
    const float n = 0.2f + 0.5f * (zoom - std::log(0.2f) / std::log(1.2f));
    EXPECT_NEAR(Matrix()[14], n - 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(navigator.GetFocusDistance(), 0.2f);
}

TEST_F(GlowvexNavigator, PanMovesAcrossTheViewByTheFocusPlaneScale)
{
    Focus(2.0f);
    navigator.pan(10.0f, 0.0f);
    navigator.makeCameraMatrix();
    // Pixels per unit at the focus: (36 / (2 x 36) + 0.5) x 200 - 100 = 100.
    EXPECT_NEAR(Matrix()[12], 0.1f, 1e-5f);
    EXPECT_NEAR(Matrix()[14], 0.0f, 1e-6f);
}

TEST_F(GlowvexNavigator, EachPressMeasuresThePanThroughTheRenderersLensAndPictureThen)
{
    comms.m_afCamera[20] = 2.0f; // the 200 x 100 picture's aspect
    Focus(2.0f);
    // Pixels per unit at the focus: 36 / (2 x 36) x 200 = 100 across, 2 x 0.5 x 100 = 100 down.
    navigator.pan(10.0f, 10.0f);
    navigator.makeCameraMatrix();
    EXPECT_NEAR(Matrix()[12], 0.1f, 1e-5f);
    EXPECT_NEAR(Matrix()[13], 0.1f, 1e-5f);
    Send();
    // A film-back zoom of 2 and a picture twice as wide since: 72 / (2 x 36) x 400 = 400
    // across and 4 x 1 x 100 = 400 down.
    comms.m_afCamera[19] = 72.0f;
    comms.m_afCamera[20] = 4.0f;
    comms.m_nImageWidth = 400;
    navigator.start();
    navigator.pan(10.0f, 10.0f);
    navigator.makeCameraMatrix();
    EXPECT_NEAR(Matrix()[12], 0.125f, 1e-5f);
    EXPECT_NEAR(Matrix()[13], 0.125f, 1e-5f);
}

TEST_F(GlowvexNavigator, OrbitKeepsThePivotInFrontOfTheCamera)
{
    Focus(4.0f);
    navigator.rotateXY(0.0f, 125.0f); // a quarter turn about the world's up axis
    navigator.makeCameraMatrix();
    // The point 4 units ahead stays put: the camera now sits at (-4, 0, -4) or (4, 0, -4).
    const float* m = Matrix();
    const float aheadX = m[12] - 4.0f * m[8];
    const float aheadZ = m[14] - 4.0f * m[10];
    EXPECT_NEAR(aheadX, 0.0f, 1e-4f);
    EXPECT_NEAR(aheadZ, -4.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(m[12]), 4.0f, 1e-4f);
}

struct UpAxisCase
{
    const char* name;
    eUpVector up;
    int keptRow; // the camera axis that a rotation z input leaves alone
};

class GlowvexNavigatorUpAxis : public testing::TestWithParam<UpAxisCase>
{
};

TEST_P(GlowvexNavigatorUpAxis, RotationZTurnsAboutTheCamerasOwnUpAxis)
{
    CPictureComms comms;
    CFakeViewState viewState;
    viewState.m_eUp = GetParam().up;
    comms.m_fHitDistance = 3.0f;
    CGlowvexGUINavigator navigator(comms, viewState);
    navigator.start();
    navigator.rotateZ(125.0f);
    navigator.makeCameraMatrix();
    const float* m = navigator.GetCameraMatrix();
    const int row = GetParam().keptRow;
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(m[row * 4 + c], row == c ? 1.0f : 0.0f, 1e-5f) << c;
    // The other axes turned a quarter.
    const int other = row == 1 ? 0 : 0;
    EXPECT_NEAR(m[other * 4 + other], 0.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Glowvex, GlowvexNavigatorUpAxis,
                         testing::Values(UpAxisCase{"YUp", eUpVector_Y, 1},
                                         UpAxisCase{"ZUp", eUpVector_Z, 2}),
                         [](const testing::TestParamInfo<UpAxisCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(GlowvexNavigator, FailedCameraReadLeavesTheMatrixAlone)
{
    comms.m_bCameraReadable = false;
    comms.m_afCamera[14] = 7.0f;
    navigator.start();
    EXPECT_FALSE(navigator.IsCaptured());
    navigator.zoom(10.0f);
    navigator.makeCameraMatrix();
    EXPECT_EQ(Matrix()[14], 0.0f);
}

TEST_F(GlowvexNavigator, FailedTraceKeepsThePivotAtTheNearestFocus)
{
    comms.m_bTraceable = false;
    navigator.start();
    EXPECT_EQ(navigator.GetFocusDistance(), 0.0f);
    navigator.makeCameraMatrix();
    EXPECT_FLOAT_EQ(navigator.GetFocusDistance(), 0.2f);
}

TEST_F(GlowvexNavigator, MissFocusesAtTheCamerasDistanceFromTheOrigin)
{
    comms.m_afCamera[14] = 8.0f;
    Focus(-1.0f);
    EXPECT_FLOAT_EQ(navigator.GetFocusDistance(), 8.0f);
}

TEST_F(GlowvexNavigator, ResetReturnsToTheCapturedCamera)
{
    Focus(5.0f);
    navigator.zoom(10.0f);
    navigator.makeCameraMatrix();
    navigator.reset();
    EXPECT_EQ(Matrix()[14], 0.0f);
    EXPECT_FLOAT_EQ(navigator.GetFocusDistance(), 5.0f);
}

TEST_F(GlowvexNavigator, InvalidatedCameraIsReadAgainOnTheNextDrag)
{
    Focus(5.0f);
    navigator.InvalidateCamera(true);
    EXPECT_FALSE(navigator.IsCaptured());
    EXPECT_EQ(navigator.GetFocusDistance(), 0.0f);
    comms.m_afCamera[14] = 2.0f;
    navigator.start();
    EXPECT_EQ(Matrix()[14], 2.0f);
    EXPECT_EQ(comms.Count("GetCameraMatrix"), 2);
}

// The renderer's camera set between drags (frame all, another camera, the host, undo) is where
// the next drag starts, and its focus is searched again; the camera the last drag left is kept
// with its focus.
TEST_F(GlowvexNavigator, CameraSetBetweenDragsIsWhereTheNextDragStarts)
{
    Focus(5.0f);
    navigator.pan(10.0f, 0.0f);
    navigator.makeCameraMatrix();
    Send();
    navigator.start();
    EXPECT_EQ(comms.Count("TraceRay"), 1);
    EXPECT_NEAR(Matrix()[12], 0.25f, 1e-5f); // 36 / (5 x 36) x 200 = 40 pixels a unit

    comms.m_afCamera[12] = 0.0f;
    comms.m_afCamera[14] = 9.0f;
    comms.m_fHitDistance = 3.0f;
    navigator.start();
    EXPECT_EQ(Matrix()[12], 0.0f);
    EXPECT_EQ(Matrix()[14], 9.0f);
    EXPECT_EQ(comms.Count("TraceRay"), 2);
    EXPECT_FLOAT_EQ(navigator.GetFocusDistance(), 3.0f);
    navigator.zoom(10.0f); // the dolly is measured from the new focus: 1.2 x 3 = 3.6
    navigator.makeCameraMatrix();
    EXPECT_NEAR(Matrix()[14], 9.6f, 1e-5f);
}

// A pan pressed on the model moves the camera so that the point under the pointer stays under
// it: measured at that point's depth along the view axis, not the focus at the centre. Over
// nothing the pan is measured at the focus.
TEST_F(GlowvexNavigator, PanPressedOnTheModelIsMeasuredAtThePointsDepth)
{
    // The ray through the pixel leaves at 36.87 degrees to the axis and hits 5 units away: the
    // point is 5 x 0.8 = 4 units ahead.
    comms.m_afRayDirection[0] = 0.6f;
    comms.m_afRayDirection[2] = -0.8f;
    comms.m_fHitDistance = 5.0f;
    navigator.start(150, 50);
    EXPECT_EQ(comms.m_nTraceX, 150u);
    EXPECT_EQ(comms.m_nTraceY, 50u);
    EXPECT_FLOAT_EQ(navigator.GetPanDepth(), 4.0f);
    EXPECT_FLOAT_EQ(navigator.GetFocusDistance(), 5.0f);
    // 36 / (4 x 36) x 200 = 50 pixels a unit.
    navigator.pan(10.0f, 0.0f);
    navigator.makeCameraMatrix();
    EXPECT_NEAR(Matrix()[12], 0.2f, 1e-5f);

    comms.m_fHitDistance = -1.0f;
    navigator.start(150, 50);
    EXPECT_FLOAT_EQ(navigator.GetPanDepth(), navigator.GetFocusDistance());
}

} // namespace

/*
 * Drives a super light through the light-paint controller with hand-made mouse events and a fake
 * trace. An event has to be processed before the light is updated, because the update works from
 * the controller's current event. The light then turns one of the trace's canvas points into
 * longitude and latitude, and takes its light-paint position and camera from the hit and the
 * event. The tests also cover when an undo step opens and closes, and which conditions leave the
 * light where it was.
 */
#include <Imath/ImathMatrix.h>
#include <Imath/ImathVec.h>

#include "LightNodeFakes.h"

#include "scene/lightnode/CLNSuperLight.h"
#include "scene/lightnode/CLightPaintController.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr float g_fPi = 3.1415927f;

using E = CLightPaintMouseEvent;

// The default camera at z = 5 is also the one the position checks expect, so tests that rely on it
// must keep the two in step.
CLightPaintMouseEvent Event(uint32_t kind, uint32_t button, Imath::V3f camera = {0, 0, 5})
{
    CLightPaintMouseEvent event;
    event.m_nKind = kind;
    event.m_nButton = button;
    event.m_vCameraPos = camera;
    return event;
}

// The paint controller is built from the trace and the project settings, and the light from the
// notifier and the controller. Those members are therefore declared first and outlive both.
class SuperLightPaintTest : public ::testing::Test
{
protected:
    SuperLightPaintTest()
        : m_Light(std::make_unique<CLNSuperLight>(eLNT_SuperLight, m_Notifier, m_Controller))
    {
        m_Project.m_eLightPaintMode = eLPM_Reflection;
    }

    // The render settings are not read by light paint.
    const CLiveRenderSettings& NoSettings() const
    {
        return *static_cast<const CLiveRenderSettings*>(static_cast<const void*>(this));
    }

    CFakeProjectSettings m_Project;
    CFakeLightNotifier m_Notifier;
    CFakeGlobalDataController m_Controller;
    CFakeTrace m_Trace;
    CLightPaintController m_Paint{m_Trace, m_Project};
    std::unique_ptr<CLNSuperLight> m_Light;
};

TEST_F(SuperLightPaintTest, UndoStepsAndOperationsFollowTheStroke)
{
    // The rows form one sequence on one light and one controller. A left press opens an undo step,
    // a drag that still carries the press bit does not open a second, and the release paints once
    // more before closing. The right button never paints, yet its release still reports the end of
    // a step.
    const struct
    {
        CLightPaintMouseEvent event;
        bool startUndo, perform, endUndo;
    } stroke[] = {
        {Event(E::ePress, E::eLeft), true, true, false},
        {Event(E::ePress | E::eMove, E::eLeft), false, true, false},
        {Event(E::eRelease, E::eLeft), false, true, true},
        {Event(E::ePress, E::eRight), false, false, false},
        {Event(E::eMove, E::eRight), false, false, false},
        {Event(E::eRelease, E::eRight), false, false, true},
        {Event(E::ePress, E::eLeft), true, true, false},
        {Event(E::eRelease, E::eLeft), false, true, true},
    };
    int step = 0;
    for (const auto& s : stroke) {
        m_Paint.ProcessEvent(s.event);
        EXPECT_EQ(m_Light->StartUndoForLightPaintOp(m_Paint), s.startUndo) << step;
        EXPECT_EQ(m_Light->PerformLightPaintOp(m_Paint), s.perform) << step;
        EXPECT_EQ(m_Light->EndUndoForLightPaintOp(m_Paint), s.endUndo) << step;
        ++step;
    }
}

TEST_F(SuperLightPaintTest, PlacementFromAFakeTrace)
{
    // A reflection towards canvas point (0.25, 0.5), hit 5 units down the view ray.
    m_Trace.SetHit(5.0f, Imath::V2f(0.75f, 0.75f), Imath::V2f(0.25f, 0.5f),
                   Imath::V2f(0.3f, 0.0f));
    m_Paint.ProcessEvent(Event(E::ePress, E::eLeft, {0, 0, 5}));
    // Clears the counts so that the single transform expected below belongs to this update alone.
    m_Notifier.Reset();
    m_Light->UpdateCurrentShaderViaLightPaint(m_Paint, NoSettings(), eLPM_Reflection);
    // The canvas x of 0.25 is a quarter of a full turn, pi / 2, and the y of 0.5 is half of pi.
    EXPECT_FLOAT_EQ(m_Light->GetLongitude(), g_fPi / 2);
    EXPECT_FLOAT_EQ(m_Light->GetLatitude(), g_fPi / 2);
    // Five units down the view ray from a camera at z = 5 is the origin.
    EXPECT_TRUE(m_Light->GetLightPaintPos().equalWithAbsError(Imath::V3f(0, 0, 0), 1e-5f));
    EXPECT_EQ(m_Light->GetLightPaintCameraPos(), Imath::V3f(0, 0, 5));
    EXPECT_EQ(m_Light->GetLastUsedLightPaintMode(), eLPM_Reflection);
    EXPECT_EQ(m_Notifier.m_nTransformed, 1);
    EXPECT_TRUE(m_Light->AreMatriciesValid());

    // Illumination and rim read their own pairs of the trace.
    m_Project.m_eLightPaintMode = eLPM_Illumination;
    m_Light->UpdateCurrentShaderViaLightPaint(m_Paint, NoSettings(), eLPM_Illumination);
    // Illumination uses the first pair, (0.75, 0.75). Longitude is 0.75 * 2 pi, and latitude is
    // counted from the other end of the canvas, (1 - 0.75) * pi. The reflection's y of 0.5 could
    // not show that direction.
    EXPECT_FLOAT_EQ(m_Light->GetLongitude(), 1.5f * g_fPi);
    EXPECT_FLOAT_EQ(m_Light->GetLatitude(), 0.25f * g_fPi);
    EXPECT_EQ(m_Light->CalcualteALTContext(), 1);

    m_Project.m_eLightPaintMode = eLPM_Rim;
    // A negative distance stands for a trace that hit nothing. Rim still places the light from its
    // own pair, while a reflection in the same situation leaves it alone, as the next test shows.
    m_Trace.SetHit(-1.0f, Imath::V2f(0.75f, 0.75f), Imath::V2f(0.25f, 0.5f),
                   Imath::V2f(0.5f, 0.25f));
    m_Light->UpdateCurrentShaderViaLightPaint(m_Paint, NoSettings(), eLPM_Rim);
    // From the pair (0.5, 0.25), longitude is 0.5 * 2 pi and latitude is (1 - 0.25) * pi.
    EXPECT_FLOAT_EQ(m_Light->GetLongitude(), g_fPi);
    EXPECT_FLOAT_EQ(m_Light->GetLatitude(), 0.75f * g_fPi);
    EXPECT_EQ(m_Light->CalcualteALTContext(), 3);
}

TEST_F(SuperLightPaintTest, NothingMovesWithoutAnAnswer)
{
    m_Trace.SetHit(-1.0f, Imath::V2f(0.75f, 0.75f), Imath::V2f(0.25f, 0.5f),
                   Imath::V2f(0.3f, 0.0f));
    const float longitude = m_Light->GetLongitude();
    m_Light->UpdateCurrentShaderViaLightPaint(m_Paint, NoSettings(), eLPM_Reflection);
    // Nothing has been processed yet, so the update has to give up before it asks for a trace.
    EXPECT_EQ(m_Trace.m_nTraces, 0) << "no current event";

    m_Paint.ProcessEvent(Event(E::ePress, E::eLeft));
    m_Light->UpdateCurrentShaderViaLightPaint(m_Paint, NoSettings(), eLPM_Reflection);
    EXPECT_EQ(m_Light->GetLongitude(), longitude) << "a reflection that hit nothing";

    m_Trace.SetHit(2.0f, Imath::V2f(0.75f, 0.75f), Imath::V2f(0.25f, 0.5f),
                   Imath::V2f(0.3f, 0.0f));
    m_Paint.m_nBusy = 1;
    // Comparing the count, and not just the longitude, shows that a busy controller stops the
    // update before the trace and does not merely discard its answer.
    const int traces = m_Trace.m_nTraces;
    m_Light->UpdateCurrentShaderViaLightPaint(m_Paint, NoSettings(), eLPM_Reflection);
    EXPECT_EQ(m_Trace.m_nTraces, traces) << "busy";
    EXPECT_EQ(m_Light->GetLongitude(), longitude);

    // Without a world point the light still moves but keeps its light-paint position.
    m_Paint.m_nBusy = 0;
    // A position no trace here would produce, so an overwrite would be noticed.
    m_Light->SetLightPaintPos(Imath::V3f(7, 8, 9));
    m_Trace.m_bCameraSucceeds = false;
    m_Light->UpdateCurrentShaderViaLightPaint(m_Paint, NoSettings(), eLPM_Reflection);
    EXPECT_FLOAT_EQ(m_Light->GetLongitude(), g_fPi / 2);
    EXPECT_EQ(m_Light->GetLightPaintPos(), Imath::V3f(7, 8, 9));
    // The camera position is still taken from the event, although the world point could not be
    // found.
    EXPECT_EQ(m_Light->GetLightPaintCameraPos(), Imath::V3f(0, 0, 5));
}

} // namespace

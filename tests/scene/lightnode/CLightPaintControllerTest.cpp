/*
 * Drives CLightPaintController with hand-built mouse events and fakes for the trace and project
 * settings. The stroke tests feed events through ProcessEvent and then query the sequence the
 * controller has gathered. The canvas and world tests skip that sequence: they set what the fake
 * trace will report, pass an event straight to a query, and check the angles or position that come
 * back. Fake settings last until changed within a test, while each test starts with a fresh
 * fixture.
 */
#include "LightNodeFakes.h"

#include "scene/lightnode/CLightPaintController.h"
#include "scene/lightnode/CLightPaintData.h"
#include "scene/lightnode/IGlowvexInternalComms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr float g_fPi = 3.1415927f;
// Fills UV slots whose value plays no part in a check, such as those of refused cases.
const Imath::V2f g_None(0.0f, 0.0f);

// The kind is a set of bits, so a drag passes eMove | ePress. The trace position matters only to
// the tests that check it.
CLightPaintMouseEvent Event(uint32_t kind, uint32_t button, unsigned traceX = 10,
                            unsigned traceY = 20)
{
    CLightPaintMouseEvent event;
    event.m_nKind = kind;
    event.m_nButton = button;
    event.m_nTraceX = traceX;
    event.m_nTraceY = traceY;
    return event;
}

class LightPaintControllerTest : public ::testing::Test
{
protected:
    CFakeProjectSettings m_Project;
    CFakeTrace m_Trace;
    // Declared last because it is built from the two fakes above. It keeps using them, so a test
    // can change the mode or the hit after construction and see the effect.
    CLightPaintController m_Controller{m_Trace, m_Project};
};

TEST_F(LightPaintControllerTest, ALeftButtonStroke)
{
    using E = CLightPaintMouseEvent;
    EXPECT_FALSE(m_Controller.IsButtonEvent(E::eLeft));
    EXPECT_TRUE(m_Controller.IsReleaseEvent()) << "no current event";
    // With no current event the form without a button counts as released, while the form naming a
    // button does not.
    EXPECT_FALSE(m_Controller.IsReleaseEvent(E::eLeft));

    m_Controller.ProcessEvent(Event(E::ePress, E::eLeft));
    EXPECT_TRUE(m_Controller.IsFirstEvent());
    EXPECT_TRUE(m_Controller.IsButtonEvent(E::eLeft));
    EXPECT_FALSE(m_Controller.IsButtonEvent(E::eRight));
    EXPECT_FALSE(m_Controller.IsButtonEvent(3));
    EXPECT_FALSE(m_Controller.IsMovingEvent(E::eLeft));
    EXPECT_FALSE(m_Controller.IsLastEvent());

    for (int i = 0; i < 2; ++i) {
        // A drag carries the press bit along with the move bit. The second pass shows that a move
        // following another move is still a move and not a first event.
        m_Controller.ProcessEvent(Event(E::eMove | E::ePress, E::eLeft));
        EXPECT_FALSE(m_Controller.IsFirstEvent());
        EXPECT_TRUE(m_Controller.IsMovingEvent(E::eLeft));
        EXPECT_FALSE(m_Controller.IsMovingEvent(E::eRight));
        EXPECT_FALSE(m_Controller.IsReleaseEvent());
    }

    m_Controller.ProcessEvent(Event(E::eRelease, E::eLeft));
    EXPECT_TRUE(m_Controller.IsLastEvent());
    EXPECT_TRUE(m_Controller.IsReleaseEvent(E::eLeft));
    EXPECT_FALSE(m_Controller.IsReleaseEvent(E::eRight));
    // One press, two moves and one release make four; the release closes the sequence but does not
    // empty it.
    EXPECT_EQ(m_Controller.GetEvents().size(), 4u);
    EXPECT_EQ(m_Controller.GetFirstEvent()->m_nKind, uint32_t(E::ePress));

    m_Controller.ProcessEvent(Event(E::ePress, E::eRight));
    EXPECT_EQ(m_Controller.GetEvents().size(), 1u) << "a press starts a new sequence";
    EXPECT_TRUE(m_Controller.IsButtonEvent(E::eRight));
}

TEST_F(LightPaintControllerTest, AMoveBeforeAnyPressContinuesNothing)
{
    m_Controller.ProcessEvent(Event(CLightPaintMouseEvent::eMove, CLightPaintMouseEvent::eLeft));
    // The lone move is stored, yet with no press before it there is no first event to return and
    // no button counts as held.
    EXPECT_FALSE(m_Controller.IsButtonEvent(CLightPaintMouseEvent::eLeft));
    EXPECT_FALSE(m_Controller.IsMovingEvent(CLightPaintMouseEvent::eLeft));
    EXPECT_EQ(m_Controller.GetFirstEvent(), nullptr);
    EXPECT_TRUE(m_Controller.IsFirstEvent()) << "the sequence holds the one event";
}

TEST_F(LightPaintControllerTest, TracesStartFromZeroWithTheEvent)
{
    float theta = 0, phi = 0;
    // The returned angles are ignored here; only what the fake trace was handed is checked.
    m_Controller.GetCanvasThetaPhiValues(Event(1, 1), theta, phi);
    EXPECT_TRUE(m_Trace.m_bGivenEvent);
    EXPECT_TRUE(m_Trace.m_bGivenZeroData);
}

TEST_F(LightPaintControllerTest, CanvasAnglesByLightPaintMode)
{
    // Three distinct UVs, so an answer taken from the wrong one shows up in the angles.
    const Imath::V2f illumination(0.1f, 0.2f), reflection(0.25f, 0.5f), view(0.75f, 0.9f);
    // A negative distance is a miss. Reflection and illumination need a hit, whereas rim reads the
    // view UV and so answers on a miss too. Modes outside these three are refused even with a hit.
    const struct
    {
        eLightPaintMode mode;
        float distance;
        bool answers;
        Imath::V2f uv;
    } cases[] = {
        {eLPM_Reflection, 3.0f, true, reflection},
        {eLPM_Reflection, -1.0f, false, g_None},
        {eLPM_Rim, 3.0f, true, view},
        {eLPM_Rim, -1.0f, true, view},
        {eLPM_Illumination, 3.0f, true, illumination},
        {eLPM_Illumination, -1.0f, false, g_None},
        {eLPM_Never, 3.0f, false, g_None},
        {static_cast<eLightPaintMode>(0), 3.0f, false, g_None},
    };
    for (const auto& c : cases) {
        m_Project.m_eLightPaintMode = c.mode;
        m_Trace.SetHit(c.distance, illumination, reflection, view);
        float theta = -9, phi = -9;
        EXPECT_EQ(m_Controller.GetCanvasThetaPhiValues(Event(1, 1, 33, 44), theta, phi),
                  c.answers)
            << c.mode << " " << c.distance;
        EXPECT_EQ(m_Trace.m_nLastX, 33u);
        EXPECT_EQ(m_Trace.m_nLastY, 44u);
        if (c.answers) {
            // Theta spans the full turn over u, and phi is flipped because v runs upwards. The rim
            // case (0.75, 0.9) gives theta 1.5 pi and phi 0.1 pi.
            EXPECT_FLOAT_EQ(theta, c.uv.x * 2 * g_fPi);
            EXPECT_FLOAT_EQ(phi, (1 - c.uv.y) * g_fPi);
        }
    }

    m_Project.m_eLightPaintMode = eLPM_Reflection;
    m_Trace.SetHit(3.0f, illumination, reflection, view);
    float theta = 0, phi = 0;
    ASSERT_TRUE(m_Controller.GetCanvasThetaPhiValues(Event(1, 1), theta, phi));
    // The same mapping against fixed results: u 0.25 of a full turn and v 0.5 of a half turn both
    // come to pi / 2.
    EXPECT_FLOAT_EQ(theta, g_fPi / 2);
    EXPECT_FLOAT_EQ(phi, g_fPi / 2);

    // The hit set above is still in place, so the failed trace alone causes the refusal.
    m_Trace.m_bTraceSucceeds = false;
    EXPECT_FALSE(m_Controller.GetCanvasThetaPhiValues(Event(1, 1), theta, phi));

    m_Trace.m_bTraceSucceeds = true;
    // The distance is a valid hit and v is a number, so one NaN coordinate is enough for refusal.
    m_Trace.SetHit(3.0f, illumination, {std::numeric_limits<float>::quiet_NaN(), 0.5f}, view);
    EXPECT_FALSE(m_Controller.GetCanvasThetaPhiValues(Event(1, 1), theta, phi))
        << "a result that is no number is refused";
}

TEST_F(LightPaintControllerTest, WorldPointAlongTheViewRay)
{
    // A view ray pointing straight down the -z axis (canvas v 0, running upwards).
    m_Trace.SetHit(5.0f, g_None, g_None, {0.3f, 0.0f});
    Imath::V3f position(9, 9, 9);
    ASSERT_TRUE(m_Controller.GetWorldPosValuesFromGlowvexData(Event(1, 1), position));
    // A distance of 5 down -z reaches the origin, which puts the fake camera at (0, 0, 5).
    EXPECT_TRUE(position.equalWithAbsError(Imath::V3f(0, 0, 0), 1e-5f)) << position;

    // A miss is used as read: one unit behind the camera.
    m_Trace.SetHit(-1.0f, g_None, g_None, {0.3f, 0.0f});
    ASSERT_TRUE(m_Controller.GetWorldPosValuesFromGlowvexData(Event(1, 1), position));
    // The sign of the distance is kept: 5 - (-1) = 6 along z.
    EXPECT_TRUE(position.equalWithAbsError(Imath::V3f(0, 0, 6), 1e-5f)) << position;

    m_Trace.m_bCameraSucceeds = false;
    EXPECT_FALSE(m_Controller.GetWorldPosValuesFromGlowvexData(Event(1, 1), position));
    // Restored so that the next refusal can come only from the trace.
    m_Trace.m_bCameraSucceeds = true;
    m_Trace.m_bTraceSucceeds = false;
    const int traces = m_Trace.m_nTraces;
    EXPECT_FALSE(m_Controller.GetWorldPosValuesFromGlowvexData(Event(1, 1), position));
    EXPECT_EQ(m_Trace.m_nTraces, traces + 1) << "each call traces its own ray";
}

} // namespace

/*
 * Checks how a light node stores rotations and turns them into matrices. In advanced mode the node
 * keeps an ordered list of axis and angle steps, which together with the rotation space and
 * position decide its matrices; in basic mode it has a single Z angle. The tests edit or
 * initialise one node, then compare its list, its matrices and the number of notifications sent.
 * The last tests cover the static Euler angle extraction and the matrix comparison that the others
 * rely on.
 */
#include "LightNodeFakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// The gimbal checks compare with exact equality, so this has to be the float nearest to pi.
constexpr float g_fPi = 3.1415927f;

// A default Imath matrix is the identity, so rotating it yields the pure XYZ rotation for these
// angles in radians.
Imath::M44f Euler(float x, float y, float z)
{
    Imath::M44f m;
    m.rotate(Imath::V3f(x, y, z));
    return m;
}

class LightNodeRotationsTest : public ::testing::Test
{
protected:
    LightNodeRotationsTest()
        : m_Node(m_Notifier, m_Controller)
    {
        m_Node.InitialiseFromDefaultParameters();
        // Clears whatever the initialisation reported, so the tests count just their own
        // notifications.
        m_Notifier.Reset();
    }

    // Everything except the list and the space is fixed, so matrices from two calls differ only
    // through those. Calling it again on the same node replaces the earlier list.
    void InitialiseWithRotations(const RotationList& rotations, eRotationSpace space)
    {
        const Imath::V3f zero(0, 0, 0);
        m_Node.InitialiseFromParameters(eLNT_SuperLight, nullptr, 1.0f, 1.2f, 0.2f, 0.2f,
                                        rotations, eLNB_Default, false, true, true, false, zero,
                                        zero, 1, 1, eLPM_Never, false, Imath::V2f(0, 0), space,
                                        true, 0);
    }

    CFakeProjectSettings m_Project;
    CFakeLightNotifier m_Notifier;
    CFakeGlobalDataController m_Controller;
    CTestLightNode m_Node;
};

TEST_F(LightNodeRotationsTest, EditingTheListKeepsOneEntryPerRunOfOneAxis)
{
    m_Node.UpdateUseAdvancedRotations(true);
    // Each row starts from the list the previous row left. A new angle is compared with the latest
    // one for its axis, where no entry counts as 0, and an equal angle changes nothing: Y 0.7 is
    // skipped although X was edited last. A different angle overwrites the last entry if that has
    // the same axis, as 0.5 becomes 0.7, and is appended otherwise. Going back to X 0.0 therefore
    // adds an entry and does not remove one.
    const struct { float angle; eRotations axis; RotationList expected; } steps[] = {
        {0.0f, eRot_Y, {}},
        {0.5f, eRot_Y, {{eRot_Y, 0.5f}}},
        {0.7f, eRot_Y, {{eRot_Y, 0.7f}}},
        {0.2f, eRot_X, {{eRot_Y, 0.7f}, {eRot_X, 0.2f}}},
        {0.7f, eRot_Y, {{eRot_Y, 0.7f}, {eRot_X, 0.2f}}},
        {0.9f, eRot_Y, {{eRot_Y, 0.7f}, {eRot_X, 0.2f}, {eRot_Y, 0.9f}}},
        {0.0f, eRot_Z, {{eRot_Y, 0.7f}, {eRot_X, 0.2f}, {eRot_Y, 0.9f}}},
        {0.0f, eRot_X, {{eRot_Y, 0.7f}, {eRot_X, 0.2f}, {eRot_Y, 0.9f}, {eRot_X, 0.0f}}},
        {0.3f, static_cast<eRotations>(3),
         {{eRot_Y, 0.7f}, {eRot_X, 0.2f}, {eRot_Y, 0.9f}, {eRot_X, 0.0f}}},
    };
    int step = 0;
    for (const auto& s : steps) {
        m_Notifier.Reset();
        m_Node.UpdateRotation(s.angle, s.axis);
        EXPECT_EQ(m_Node.GetRotationList(), s.expected) << "step " << step;
        // Rows for a valid axis expect one notification even when the list stays as it was; the
        // row with axis value 3 expects none.
        EXPECT_EQ(m_Notifier.m_nTransformed, s.axis <= eRot_Z ? 1 : 0)
            << "step " << step << ": told whether or not the list changed";
        ++step;
    }
}

// List angles are absolute for their axis and not increments: 0.5 followed by 1.0 ends at 1.0 and
// not at 1.5.
TEST_F(LightNodeRotationsTest, StepsAboutOneAxisAddUpToItsLatestAngle)
{
    InitialiseWithRotations({{eRot_Z, 0.5f}, {eRot_Z, 1.0f}}, eRS_Free);
    const Imath::M44f twoSteps = m_Node.GetRotationAdjustmentMatrix();
    InitialiseWithRotations({{eRot_Z, 1.0f}}, eRS_Free);
    EXPECT_TRUE(MatrixCompare(twoSteps, m_Node.GetRotationAdjustmentMatrix()));
    // Without this, two identity matrices would satisfy the comparison above.
    EXPECT_FALSE(MatrixCompare(twoSteps, Imath::M44f()));
}

TEST_F(LightNodeRotationsTest, StepsTurnAboutTheNodesOwnAxes)
{
    // In the fixed space the frame is the base adjustment alone; the first step turns about its
    // row for the axis.
    InitialiseWithRotations({{eRot_X, 0.4f}}, eRS_Fixed);
    Imath::M44f base;
    m_Node.CalcBaseAdjustmentMatrix(base);
    Imath::M44f expected;
    expected.setAxisAngle(Imath::V3f(base[0][0], base[0][1], base[0][2]), 0.4f);
    EXPECT_TRUE(MatrixCompare(m_Node.GetRotationAdjustmentMatrix(), expected));

    Imath::M44f world;
    m_Node.CalcRotationWorldMatrix(world);
    // Imath multiplies row vectors from the left, so the base adjustment acts first and the
    // rotation steps after it. No position term appears, because the lat-long matrix is the
    // identity in the fixed space.
    EXPECT_TRUE(MatrixCompare(world, base * expected));
}

TEST_F(LightNodeRotationsTest, UnknownAxesAreDroppedFromAGivenList)
{
    InitialiseWithRotations({{eRot_Y, 0.3f}, {static_cast<eRotations>(7), 1.0f}, {eRot_X, 0.1f}},
                            eRS_Free);
    const RotationList expected{{eRot_Y, 0.3f}, {eRot_X, 0.1f}};
    EXPECT_EQ(m_Node.GetRotationList(), expected);
}

// Relies on the default parameters leaving advanced rotations off. X and unknown axes are then
// ignored without a notification, while Z sets the single angle and leaves the list empty.
TEST_F(LightNodeRotationsTest, BasicModeOnlyTurnsAboutTheFaceNormal)
{
    m_Node.UpdateRotation(1.0f, eRot_X);
    EXPECT_TRUE(m_Node.GetRotationList().empty());
    EXPECT_EQ(m_Node.GetEulerZRotation(), 0.0f);
    EXPECT_EQ(m_Notifier.Total(), 0);

    m_Node.UpdateRotation(1.0f, static_cast<eRotations>(3));
    EXPECT_EQ(m_Notifier.Total(), 0);

    m_Node.UpdateRotation(1.0f, eRot_Z);
    EXPECT_EQ(m_Node.GetEulerZRotation(), 1.0f);
    EXPECT_TRUE(m_Node.GetRotationList().empty());
    m_Node.RecalculateRotationsForGui();
    EXPECT_EQ(m_Node.GetGuiEulerAngles(), Imath::V3f(0, 0, 1.0f));
    // The count spans both the Z update and the GUI recalculation, so the recalculation must not
    // send a notification of its own.
    EXPECT_EQ(m_Notifier.m_nTransformed, 1);

    float x, y, z;
    m_Node.GetLastRotationSetForCalculations(x, y, z);
    EXPECT_EQ(Imath::V3f(x, y, z), Imath::V3f(0, 0, 1.0f));

    m_Node.UpdateUseAdvancedRotations(true);
    m_Notifier.Reset();
    m_Node.UpdateRotation(0.5f);
    // Switching the mode has already cleared the earlier 1.0, so 0 here means that 0.5 was not
    // stored.
    EXPECT_EQ(m_Node.GetEulerZRotation(), 0.0f) << "ignored while advanced rotations are on";
    EXPECT_EQ(m_Notifier.Total(), 0);
}

TEST_F(LightNodeRotationsTest, SwitchingModeOrSpaceDiscardsEveryRotation)
{
    // Both flag values are tried, so one of the two calls repeats the mode the node is already in;
    // the rotations must go all the same.
    const std::function<void(CTestLightNode&)> switches[] = {
        [](CTestLightNode& n) { n.UpdateUseAdvancedRotations(false); },
        [](CTestLightNode& n) { n.UpdateUseAdvancedRotations(true); },
        [](CTestLightNode& n) { n.UpdateRotationSpace(eRS_HLock); },
        [](CTestLightNode& n) { n.ResetRotationArray(); },
    };
    for (const auto& change : switches) {
        InitialiseWithRotations({{eRot_X, 0.3f}}, eRS_Free);
        // Fills the basic angle as well as the list, so a switch that cleared just one of them
        // would be caught.
        m_Node.SetEulerRotation(0.4f);
        m_Notifier.Reset();
        change(m_Node);
        EXPECT_TRUE(m_Node.GetRotationList().empty());
        EXPECT_EQ(m_Node.GetEulerZRotation(), 0.0f);
        EXPECT_TRUE(MatrixCompare(m_Node.GetRotationAdjustmentMatrix(), Imath::M44f()));
        EXPECT_EQ(m_Notifier.m_nTransformed, 1);
    }
}

TEST_F(LightNodeRotationsTest, RotationSpaceChoosesTheLatLongMatrix)
{
    m_Node.SetPosition(1.0f, 1.2f);
    Imath::M44f basic;
    m_Node.CalcLatLongRotationMatrix(basic);
    EXPECT_TRUE(MatrixCompare(basic, Euler(0, 1.2f, -1.0f)));

    m_Node.SetUseAdvancedRotations(true);
    // Free follows both angles, VLock pins the latitude turn to a quarter circle, HLock pins it to
    // zero, and Fixed ignores the position altogether. Two longitudes are tried so that a constant
    // result can be told from one that follows the position.
    const struct { eRotationSpace space; std::function<Imath::M44f(float)> expected; } cases[] = {
        {eRS_Free, [](float longitude) { return Euler(0, 1.2f, -longitude); }},
        {eRS_VLock, [](float longitude) { return Euler(0, g_fPi / 2, -longitude); }},
        {eRS_HLock, [](float longitude) { return Euler(0, 0, -longitude); }},
        {eRS_Fixed, [](float) { return Imath::M44f(); }},
    };
    for (const auto& c : cases) {
        m_Node.SetRotationSpace(c.space);
        for (float longitude : {0.5f, 2.0f}) {
            m_Node.SetPosition(longitude, 1.2f);
            Imath::M44f latLong;
            m_Node.CalcLatLongRotationMatrix(latLong);
            EXPECT_TRUE(MatrixCompare(latLong, c.expected(longitude)))
                << c.space << " " << longitude;
        }
    }
}

// The GUI angles are one XYZ triple that reproduces the combined matrix of all steps, not the
// angles entered. Those come from GetLastRotationSetForCalculations, ordered by axis although the
// list runs Y, X, Z.
TEST_F(LightNodeRotationsTest, GuiAnglesRebuildTheAdvancedMatrix)
{
    InitialiseWithRotations({{eRot_Y, 0.5f}, {eRot_X, 0.3f}, {eRot_Z, -0.2f}}, eRS_Free);
    const Imath::V3f gui = m_Node.GetGuiEulerAngles();
    EXPECT_TRUE(MatrixCompare(Euler(gui.x, gui.y, gui.z), m_Node.GetRotationAdjustmentMatrix()));
    float x, y, z;
    m_Node.GetLastRotationSetForCalculations(x, y, z);
    EXPECT_EQ(Imath::V3f(x, y, z), Imath::V3f(0.3f, 0.5f, -0.2f));
}

TEST_F(LightNodeRotationsTest, EulerAnglesOfRotationMatrices)
{
    // The Y angles stay within a quarter turn either way, where the split into three angles is
    // unique and the input can be expected back.
    const struct { Imath::M44f matrix; Imath::V3f angles; } cases[] = {
        {Euler(0.3f, -0.2f, 1.1f), Imath::V3f(0.3f, -0.2f, 1.1f)},
        {Euler(-1.0f, 0.7f, -2.5f), Imath::V3f(-1.0f, 0.7f, -2.5f)},
        {Imath::M44f(), Imath::V3f(0, 0, 0)},
    };
    for (const auto& c : cases) {
        Imath::V3f angles;
        CLightNodeBase::CalcEulerAngles(c.matrix, angles);
        EXPECT_TRUE(angles.equalWithAbsError(c.angles, 1e-5f)) << angles;
    }

    Imath::M44f gimbal;
    // In an XYZ rotation this element is minus the sine of Y, so 1 means minus a quarter turn. X
    // and Z then turn about the same axis, and the extraction settles the tie by setting Z to 0.
    gimbal[0][2] = 1.0f;
    Imath::V3f angles;
    CLightNodeBase::CalcEulerAngles(gimbal, angles);
    EXPECT_EQ(angles.y, -g_fPi / 2);
    EXPECT_EQ(angles.z, 0.0f);

    gimbal[0][2] = -1.0f;
    CLightNodeBase::CalcEulerAngles(gimbal, angles);
    EXPECT_EQ(angles.y, g_fPi / 2);

    // Rounding can push an element slightly past 1, where an arcsine would give NaN; the angles
    // have to stay finite.
    gimbal[0][2] = 1.0000001f;
    CLightNodeBase::CalcEulerAngles(gimbal, angles);
    EXPECT_TRUE(std::isfinite(angles.x) && std::isfinite(angles.y) && std::isfinite(angles.z));
}

TEST(MatrixCompareTest, ElementsMustDifferByLessThanAThousandth)
{
    const struct { float delta; bool equal; } cases[] = {
        {0.0f, true}, {0.0009f, true}, {0.001f, false}, {-0.001f, false}, {0.5f, false},
    };
    // Steps of 5 visit the diagonal elements 0, 5, 10 and 15; element 10, for instance, is row 2,
    // column 2.
    for (int element = 0; element < 16; element += 5) {
        for (const auto& c : cases) {
            Imath::M44f a, b;
            // The diagonal of a fresh matrix is 1, so both sides are set explicitly. Starting from
            // 0 makes the difference exactly delta, which the limit case 0.001 needs, and the
            // negative delta shows that the sign does not matter.
            a[element / 4][element % 4] = 0.0f;
            b[element / 4][element % 4] = c.delta;
            EXPECT_EQ(MatrixCompare(a, b), c.equal) << element << " " << c.delta;
        }
    }
}

} // namespace

/*
 * Exercises the base behaviour of a light node through a test subclass and fakes for its
 * collaborators: defaults, stored placement, change notifications, dirty flags, area-light
 * geometry and the visibility buffer. The fixture hands each test a node already set to its
 * default parameters, with the counters cleared afterwards, so the counts a test reads come from
 * its own calls. Several tests are tables of cases run through one loop, where a case holds an
 * operation or inputs beside the expected outcome. Many expectations rest on the default values,
 * so changing a default breaks tests well beyond the one that lists the defaults.
 */
#include "LightNodeFakes.h"

#include "scene/lightnode/CBitmaskBuffer.h"
#include "scene/lightnode/CNodeCreationParams.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Kept as float because some tests compare stored angles with exact equality; a double constant
// would not match the value held by the node.
constexpr float g_fPi = 3.1415927f;
constexpr float g_fTwoPi = 6.2831855f;

class LightNodeBaseTest : public ::testing::Test
{
protected:
    // Initialising the node notifies and changes matrices by itself, so the counters are cleared
    // after that call and not before it. With the order swapped, tests that expect a count of 1
    // would also see the notifications from setup.
    LightNodeBaseTest()
        : m_Node(m_Notifier, m_Controller)
    {
        m_Node.InitialiseFromDefaultParameters();
        m_Notifier.Reset();
        m_Node.m_nMatricesChanged = 0;
    }

    CFakeProjectSettings m_Project;
    // Members are built in declaration order and m_Node takes the notifier and the controller in
    // its constructor, so both must stay declared above it.
    CFakeLightNotifier m_Notifier;
    CFakeGlobalDataController m_Controller;
    CTestLightNode m_Node;
};

TEST_F(LightNodeBaseTest, ConstructionGivesTheDocumentedDefaults)
{
    // A separate notifier isolates the count: a total of 0 at the end shows that construction
    // alone reports nothing, whatever the fixture's node has done.
    CFakeLightNotifier notifier;
    CTestLightNode fresh(notifier, m_Controller);
    EXPECT_EQ(fresh.m_nNodeId, 0xFFFFFFFFu);
    EXPECT_EQ(fresh.GetNodeType(), eLNT_None);
    EXPECT_EQ(fresh.GetScaleX(), 1.0f);
    // The constructor's value differs from the one default initialisation sets: 1000 here, but 1
    // once InitialiseFromDefaultParameters has run.
    EXPECT_EQ(fresh.GetDAScaler(), 1000.0f) << "the project's default DA scaler";
    EXPECT_EQ(fresh.GetLastUsedLightPaintMode(), eLPM_Never);
    // A new node starts with both flags set, so its matrices count as out of date until something
    // validates them.
    EXPECT_TRUE(fresh.AreMatricesDirty());
    EXPECT_TRUE(fresh.IsRotationDirty());
    EXPECT_EQ(fresh.GetVisibilityBuffer(), nullptr);
    EXPECT_EQ(notifier.Total(), 0);
}

TEST_F(LightNodeBaseTest, DefaultInitialisationPlacesAnUnnamedLightAtTheCanvasCentre)
{
    EXPECT_EQ(std::wstring(m_Node.GetName()), L"Light");
    float u = 0, v = 0;
    // The default direction is longitude pi and latitude pi / 2, the middle of the ranges 2 pi and
    // pi, which gives 0.5 on both axes. The small tolerance absorbs float rounding.
    EXPECT_TRUE(m_Node.CalculateCanvasUVAnchorPos(u, v));
    EXPECT_NEAR(u, 0.5f, 1e-6f);
    EXPECT_NEAR(v, 0.5f, 1e-6f);
    // Scale is stored as half the size: the node holds 0.2 and the light spans 0.4. Doubling a
    // float is exact, so plain equality works here.
    EXPECT_EQ(m_Node.GetScaleX() * 2, 0.4f);
    EXPECT_EQ(m_Node.GetScaleY() * 2, 0.4f);
    EXPECT_EQ(m_Node.m_nNodeId, 0xFFFFFFFFu);
    EXPECT_TRUE(m_Node.IsLightOn());
    EXPECT_TRUE(m_Node.m_bPickable);
    EXPECT_FALSE(m_Node.IsSolo());
    EXPECT_FALSE(m_Node.m_bLocked);
    EXPECT_EQ(m_Node.GetDAScaler(), 1.0f);
    EXPECT_EQ(m_Node.GetNodeType(), eLNT_SuperLight);

    CTestLightNode named(m_Notifier, m_Controller);
    // The base name has to be set before default initialisation, since that step turns it into the
    // node's name.
    named.InitialiseBase(L"SuperLight");
    named.InitialiseFromDefaultParameters();
    EXPECT_EQ(std::wstring(named.GetName()), L"SuperLight");

    CTestLightNode nameless(m_Notifier, m_Controller);
    // A null base name is accepted and ends in the same fallback name as never calling
    // InitialiseBase.
    nameless.InitialiseBase(nullptr);
    nameless.InitialiseFromDefaultParameters();
    EXPECT_EQ(std::wstring(nameless.GetName()), L"Light");
}

TEST_F(LightNodeBaseTest, InitialisationClearsTheHighlightAndTellsTheNotifierTwice)
{
    m_Node.m_bHighlight = true;
    m_Node.InitialiseFromDefaultParameters();
    EXPECT_FALSE(m_Node.m_bHighlight);
    // The fixture cleared the counters, so these are the calls of a single initialisation: one
    // transform notification and one property notification.
    EXPECT_EQ(m_Notifier.m_nTransformed, 1);
    EXPECT_EQ(m_Notifier.m_nProperty, 1);
}

TEST_F(LightNodeBaseTest, LongitudeIsWrappedOnceByEveryStore)
{
    // One turn is added below 0 or subtracted above 2 pi: -0.5 becomes about 5.783 and 7 becomes
    // about 0.717. Both ends are left alone, so 0 stays 0 and exactly 2 pi is not folded to 0. The
    // expected values use the same single float operation, which allows exact comparison.
    const struct { float given; float stored; } cases[] = {
        {-0.5f, -0.5f + g_fTwoPi},
        {7.0f, 7.0f - g_fTwoPi},
        {13.0f, 13.0f - g_fTwoPi},
        {1.0f, 1.0f},
        {0.0f, 0.0f},
        {g_fTwoPi, g_fTwoPi},
    };
    // Three ways to store a longitude run through the same cases, so a wrap dropped from one of
    // them fails even if the others keep it.
    const std::function<void(CTestLightNode&, float)> stores[] = {
        [](CTestLightNode& n, float l) { n.UpdatePosition(l, 1.0f); },
        [](CTestLightNode& n, float l) { n.SetPosition(l, 1.0f); },
        [](CTestLightNode& n, float l) {
            const Imath::V3f zero(0, 0, 0);
            n.InitialiseFromParameters(eLNT_SuperLight, nullptr, l, 1.0f, 0.2f, 0.2f, {},
                                       eLNB_Default, false, true, true, false, zero, zero, 1, 1,
                                       eLPM_Never, false, Imath::V2f(0, 0), eRS_Free, false, 0);
        },
    };
    for (const auto& store : stores) {
        for (const auto& c : cases) {
            store(m_Node, c.given);
            EXPECT_EQ(m_Node.GetLongitude(), c.stored) << c.given;
            EXPECT_EQ(m_Node.GetLatitude(), 1.0f);
        }
    }
    // 13 - 6.283 is about 6.717, still above a full turn. Callers must therefore not assume that a
    // stored longitude lies within 0 to 2 pi when the input is more than one turn out.
    m_Node.UpdatePosition(13.0f, 1.0f);
    EXPECT_GT(m_Node.GetLongitude(), g_fTwoPi) << "one step only";
}

// One operation with the exact number of notifications of each kind that a single call must cause.
struct CNotifyCase
{
    const char* name;
    std::function<void(CTestLightNode&)> operation;
    int transformed;
    int property;
    int visibility;
};

// The rule is that Update calls notify while plain Set calls store silently, leaving the caller to
// notify. The table also fixes the exceptions to it.
TEST_F(LightNodeBaseTest, OnlyUpdateOperationsTellTheNotifier)
{
    const Imath::V3f p(1, 2, 3);
    // Cases that don't follow from the names: UpdateDimensions reports two transforms for one
    // call, SetToSolo and SetToLightOn notify despite their prefix, and the light-paint mode and
    // reflection-size updates stay silent unless the node renders to a card.
    const CNotifyCase cases[] = {
        {"UpdatePosition(2)", [](CTestLightNode& n) { n.UpdatePosition(1, 1); }, 1, 0, 0},
        {"UpdatePosition(4)", [&](CTestLightNode& n) { n.UpdatePosition(1, 1, p, eLPM_Rim); },
         1, 0, 0},
        {"UpdatePosition(5)",
         [&](CTestLightNode& n) { n.UpdatePosition(1, 1, p, p, eLPM_Rim); }, 1, 0, 0},
        {"UpdateDimensions", [](CTestLightNode& n) { n.UpdateDimensions(0.5f, 0.6f); }, 2, 0,
         0},
        {"UpdateCenterOffset", [](CTestLightNode& n) { n.UpdateCenterOffset({0.1f, 0.2f}); },
         1, 0, 0},
        {"UpdateLightPaintPos", [&](CTestLightNode& n) { n.UpdateLightPaintPos(p, p); }, 1, 0,
         0},
        {"UpdateDolly", [](CTestLightNode& n) { n.UpdateDolly(2); }, 1, 0, 0},
        {"UpdateDAScaler", [](CTestLightNode& n) { n.UpdateDAScaler(2); }, 1, 0, 0},
        {"UpdateLastUsedLightPaintMode (no card)",
         [](CTestLightNode& n) { n.UpdateLastUsedLightPaintMode(eLPM_Rim); }, 0, 0, 0},
        {"UpdateMaintainReflectionSize (no card)",
         [](CTestLightNode& n) { n.UpdateMaintainReflectionSize(true); }, 0, 0, 0},
        {"UpdateLastUsedLightPaintMode (card)",
         [](CTestLightNode& n) {
             // The flag is set inside the operation because the loop builds a new node for each
             // case; it can't be prepared outside.
             n.m_bRenderToCard = true;
             n.UpdateLastUsedLightPaintMode(eLPM_Rim);
         },
         1, 0, 0},
        {"UpdateMaintainReflectionSize (card)",
         [](CTestLightNode& n) {
             n.m_bRenderToCard = true;
             n.UpdateMaintainReflectionSize(true);
         },
         1, 0, 0},
        {"UpdateName", [](CTestLightNode& n) { n.UpdateName(L"Key"); }, 0, 1, 0},
        {"SetToSolo", [](CTestLightNode& n) { n.SetToSolo(true); }, 0, 0, 1},
        {"SetToLightOn", [](CTestLightNode& n) { n.SetToLightOn(false); }, 0, 1, 0},
        {"SetPosition", [](CTestLightNode& n) { n.SetPosition(1, 1); }, 0, 0, 0},
        {"SetScale", [](CTestLightNode& n) { n.SetScale(1, 1); }, 0, 0, 0},
        {"SetEulerRotation", [](CTestLightNode& n) { n.SetEulerRotation(1); }, 0, 0, 0},
        {"SetCenterOffset", [](CTestLightNode& n) { n.SetCenterOffset({1, 1}); }, 0, 0, 0},
        {"SetLightPaintPos", [&](CTestLightNode& n) { n.SetLightPaintPos(p); }, 0, 0, 0},
        {"SetLightPaintCameraPos", [&](CTestLightNode& n) { n.SetLightPaintCameraPos(p); }, 0,
         0, 0},
        {"SetDolly", [](CTestLightNode& n) { n.SetDolly(3); }, 0, 0, 0},
        {"SetDAScaler", [](CTestLightNode& n) { n.SetDAScaler(3); }, 0, 0, 0},
        {"SetLastUsedLightPaintMode",
         [](CTestLightNode& n) { n.SetLastUsedLightPaintMode(eLPM_Rim); }, 0, 0, 0},
        {"SetMaintainReflectionSize", [](CTestLightNode& n) { n.SetMaintainReflectionSize(1); },
         0, 0, 0},
        {"SetRotationSpace", [](CTestLightNode& n) { n.SetRotationSpace(eRS_Fixed); }, 0, 0, 0},
        {"SetUseAdvancedRotations", [](CTestLightNode& n) { n.SetUseAdvancedRotations(true); },
         0, 0, 0},
    };
    for (const auto& c : cases) {
        // A new notifier and node per case keep one operation's state, such as the card flag, from
        // changing the counts of the next.
        CFakeLightNotifier notifier;
        CTestLightNode node(notifier, m_Controller);
        node.InitialiseFromDefaultParameters();
        notifier.Reset();
        c.operation(node);
        EXPECT_EQ(notifier.m_nTransformed, c.transformed) << c.name;
        EXPECT_EQ(notifier.m_nProperty, c.property) << c.name;
        EXPECT_EQ(notifier.m_nVisibility, c.visibility) << c.name;
        // Silent setters are held to this as well: skipping the notification must not mean
        // skipping the matrix update.
        EXPECT_FALSE(node.AreMatricesDirty()) << c.name << ": matrices left stale";
    }
}

// A pair of calls to one setter: the first repeats the default value, the second changes it.
struct CSetterCase
{
    const char* name;
    // Must equal what InitialiseFromDefaultParameters stores. If a default changes, this call
    // becomes a real change and the case fails on the dirty flags.
    std::function<void(CTestLightNode&)> sameValue;
    std::function<void(CTestLightNode&)> newValue;
};

// Setting an equal value must cost nothing, while a real change must mark both flags and trigger
// one matrix update, even for values such as the dolly that are not rotations.
TEST_F(LightNodeBaseTest, SettersMarkBothDirtyFlagsOnlyOnAChange)
{
    const Imath::V3f zero(0, 0, 0);
    const CSetterCase cases[] = {
        {"SetPosition", [](CTestLightNode& n) { n.SetPosition(g_fPi, g_fPi / 2); },
         [](CTestLightNode& n) { n.SetPosition(1, g_fPi / 2); }},
        {"SetScale", [](CTestLightNode& n) { n.SetScale(0.2f, 0.2f); },
         [](CTestLightNode& n) { n.SetScale(0.2f, 0.3f); }},
        {"SetEulerRotation", [](CTestLightNode& n) { n.SetEulerRotation(0); },
         [](CTestLightNode& n) { n.SetEulerRotation(0.1f); }},
        {"SetCenterOffset", [](CTestLightNode& n) { n.SetCenterOffset({0, 0}); },
         [](CTestLightNode& n) { n.SetCenterOffset({0, 0.5f}); }},
        {"SetLightPaintPos", [&](CTestLightNode& n) { n.SetLightPaintPos(zero); },
         [](CTestLightNode& n) { n.SetLightPaintPos({0, 0, 1}); }},
        {"SetLightPaintCameraPos", [&](CTestLightNode& n) { n.SetLightPaintCameraPos(zero); },
         [](CTestLightNode& n) { n.SetLightPaintCameraPos({1, 0, 0}); }},
        {"SetDolly", [](CTestLightNode& n) { n.SetDolly(1); },
         [](CTestLightNode& n) { n.SetDolly(1.5f); }},
        {"SetDAScaler", [](CTestLightNode& n) { n.SetDAScaler(1); },
         [](CTestLightNode& n) { n.SetDAScaler(10); }},
        {"SetLastUsedLightPaintMode",
         [](CTestLightNode& n) { n.SetLastUsedLightPaintMode(eLPM_Never); },
         [](CTestLightNode& n) { n.SetLastUsedLightPaintMode(eLPM_Reflection); }},
        {"SetMaintainReflectionSize",
         [](CTestLightNode& n) { n.SetMaintainReflectionSize(false); },
         [](CTestLightNode& n) { n.SetMaintainReflectionSize(true); }},
        {"SetRotationSpace", [](CTestLightNode& n) { n.SetRotationSpace(eRS_Free); },
         [](CTestLightNode& n) { n.SetRotationSpace(eRS_HLock); }},
        {"SetUseAdvancedRotations", [](CTestLightNode& n) { n.SetUseAdvancedRotations(false); },
         [](CTestLightNode& n) { n.SetUseAdvancedRotations(true); }},
        {"UpdateDolly", [](CTestLightNode& n) { n.UpdateDolly(1); },
         [](CTestLightNode& n) { n.UpdateDolly(2); }},
        {"UpdateCenterOffset", [](CTestLightNode& n) { n.UpdateCenterOffset({0, 0}); },
         [](CTestLightNode& n) { n.UpdateCenterOffset({0.1f, 0}); }},
    };
    // With validation left on, the node would bring its matrices up to date within the setter and
    // the flags would be clear again before the test could read them.
    m_Node.m_bValidate = false;
    for (const auto& c : cases) {
        // The order matters: initialising restores the defaults and dirties the node, Validate
        // clears the flags, and the counter is zeroed last so that neither step is counted. This
        // also undoes the change made by the previous case.
        m_Node.InitialiseFromDefaultParameters();
        m_Node.Validate();
        m_Node.m_nMatricesChanged = 0;
        // The unchanged value goes first, while the node is still clean; after newValue the flags
        // would be set whatever this call did.
        c.sameValue(m_Node);
        EXPECT_FALSE(m_Node.AreMatricesDirty()) << c.name;
        EXPECT_FALSE(m_Node.IsRotationDirty()) << c.name;
        EXPECT_EQ(m_Node.m_nMatricesChanged, 0) << c.name;
        c.newValue(m_Node);
        EXPECT_TRUE(m_Node.AreMatricesDirty()) << c.name;
        EXPECT_TRUE(m_Node.IsRotationDirty()) << c.name;
        // Exactly one update is expected for the two calls together, so a setter that reported its
        // change twice would fail too.
        EXPECT_EQ(m_Node.m_nMatricesChanged, 1) << c.name << ": matrices not brought up to date";
    }
}

// Turning advanced rotations off and switching the rotation space through the setters must keep
// the entry already in the list, so the rotation is still there afterwards.
TEST_F(LightNodeBaseTest, SettersOfRotationDoNotTouchTheRotationList)
{
    m_Node.UpdateUseAdvancedRotations(true);
    m_Node.UpdateRotation(0.5f, eRot_Y);
    m_Node.SetUseAdvancedRotations(false);
    m_Node.SetRotationSpace(eRS_VLock);
    ASSERT_EQ(m_Node.GetRotationList().size(), 1u);
}

TEST_F(LightNodeBaseTest, PlacementFromCreationParameters)
{
    // New parameters start out invalid, so filling in the angles is not enough: the first
    // UpdatePosition leaves the longitude at its default pi and notifies nobody.
    CNodeCreationParams params;
    params.m_fLongitude = 1.0f;
    params.m_fLatitude = 0.5f;
    m_Node.UpdatePosition(params);
    EXPECT_EQ(m_Notifier.Total(), 0) << "invalid parameters are ignored";
    EXPECT_EQ(m_Node.GetLongitude(), g_fPi);

    // Valid parameters with the light-paint mode left at its default take the two-step route,
    // which accounts for two transform notifications from one call.
    params.m_bValid = true;
    params.m_vLightPaintPos = Imath::V3f(1, 2, 3);
    m_Node.UpdatePosition(params);
    EXPECT_EQ(m_Node.GetLongitude(), 1.0f);
    EXPECT_EQ(m_Node.GetLatitude(), 0.5f);
    EXPECT_EQ(m_Node.GetLightPaintPos(), Imath::V3f(1, 2, 3));
    EXPECT_EQ(m_Notifier.m_nTransformed, 2) << "placed by angles first, then in full";

    m_Notifier.Reset();
    // With a light-paint mode given, the node is placed in one step: the mode and the camera
    // position are stored too, and a single notification goes out.
    params.m_nLightPaintMode = eLPM_Rim;
    params.m_vLightPaintCameraPos = Imath::V3f(4, 5, 6);
    m_Node.UpdatePosition(params);
    EXPECT_EQ(m_Node.GetLastUsedLightPaintMode(), eLPM_Rim);
    EXPECT_EQ(m_Node.GetLightPaintCameraPos(), Imath::V3f(4, 5, 6));
    EXPECT_EQ(m_Notifier.m_nTransformed, 1);
}

TEST_F(LightNodeBaseTest, NamesAreCutToThirtyOneCharacters)
{
    // 40 characters go in and 31 come out. The shorter name set next must replace the long one
    // completely, with no leftover characters behind it.
    m_Node.UpdateName(std::wstring(40, L'x'));
    EXPECT_EQ(std::wstring(m_Node.GetName()), std::wstring(31, L'x'));
    m_Node.UpdateName(L"Rim");
    EXPECT_EQ(std::wstring(m_Node.GetName()), L"Rim");
}

TEST_F(LightNodeBaseTest, InitialiseFromOtherCopiesEverythingButTheId)
{
    CTestLightNode other(m_Notifier, m_Controller);
    // The values read back below differ from the fixture node's defaults, the four flags included,
    // so a field missed by the copy keeps its default and fails the test.
    other.InitialiseFromParameters(eLNT_Photo, L"Copy me", 1.0f, 2.0f, 0.3f, 0.4f,
                                   {{eRot_Y, 0.5f}, {eRot_X, 0.25f}}, eLNB_Default, true, false,
                                   false, true, {1, 2, 3}, {4, 5, 6}, 2.0f, 3.0f, eLPM_Rim, true,
                                   {0.1f, 0.2f}, eRS_HLock, true, 0.0f);
    // Distinct ids on both sides make an accidental copy visible: the target has to keep 7.
    other.m_nNodeId = 42;
    m_Node.m_nNodeId = 7;
    m_Node.InitialiseFromOther(other);
    EXPECT_EQ(m_Node.m_nNodeId, 7u);
    EXPECT_EQ(std::wstring(m_Node.GetName()), L"Copy me");
    EXPECT_EQ(m_Node.GetNodeType(), eLNT_Photo);
    EXPECT_EQ(m_Node.GetLongitude(), 1.0f);
    EXPECT_EQ(m_Node.GetScaleY(), 0.4f);
    EXPECT_EQ(m_Node.GetRotationList(), other.GetRotationList());
    EXPECT_TRUE(m_Node.IsSolo());
    EXPECT_FALSE(m_Node.IsLightOn());
    EXPECT_FALSE(m_Node.m_bPickable);
    EXPECT_TRUE(m_Node.m_bLocked);
    EXPECT_EQ(m_Node.GetLightPaintCameraPos(), Imath::V3f(4, 5, 6));
    EXPECT_EQ(m_Node.GetDAScaler(), 3.0f);
    EXPECT_EQ(m_Node.GetLastUsedLightPaintMode(), eLPM_Rim);
    EXPECT_TRUE(m_Node.GetMaintainReflectionSize());
    EXPECT_EQ(m_Node.GetCenterOffset(), Imath::V2f(0.1f, 0.2f));
    EXPECT_EQ(m_Node.GetRotationSpace(), eRS_HLock);
    EXPECT_TRUE(m_Node.GetUseAdvancedRotations());
    // Copying the rotation settings alone is not enough; the adjustment matrix has to agree with
    // the source as well.
    EXPECT_TRUE(MatrixCompare(m_Node.GetRotationAdjustmentMatrix(),
                              other.GetRotationAdjustmentMatrix()));
}

// The context selects how an area light is placed. Keeping the reflection size matters just for
// the reflection mode, where it moves the result from 1 to 2; the other modes give the same
// context either way, and a raw mode value of 0 is treated like eLPM_Never.
TEST_F(LightNodeBaseTest, AreaLightContextFollowsTheLastLightPaintMode)
{
    const struct { eLightPaintMode mode; bool keepSize; int context; } cases[] = {
        {eLPM_Never, false, 0},        {eLPM_Never, true, 0},
        {eLPM_Reflection, false, 1},   {eLPM_Reflection, true, 2},
        {eLPM_Rim, false, 3},          {eLPM_Rim, true, 3},
        {eLPM_Illumination, false, 1}, {eLPM_Illumination, true, 1},
        {static_cast<eLightPaintMode>(0), false, 0},
    };
    for (const auto& c : cases) {
        m_Node.SetLastUsedLightPaintMode(c.mode);
        m_Node.SetMaintainReflectionSize(c.keepSize);
        EXPECT_EQ(m_Node.CalcualteALTContext(), c.context) << c.mode << " " << c.keepSize;
    }
}

// Calls the area-light step directly with a unit direction, so each expected position reads as a
// distance along d plus the origin used: none for eLPM_Never, the paint position for illumination
// and reflection, and the camera position for rim.
TEST_F(LightNodeBaseTest, AreaLightPlacementByContext)
{
    const Imath::V3f d(0, 0, 1);
    const Imath::V3f paint(1, 1, 1);
    // Lies 4 units from the paint position along z; that distance is the 4 in the reflection cases
    // that keep their size.
    const Imath::V3f camera(1, 1, 5);
    m_Node.m_bRenderToCard = true;
    m_Node.SetLightPaintPos(paint);
    m_Node.SetLightPaintCameraPos(camera);
    const struct
    {
        eLightPaintMode mode;
        bool keepSize;
        // Distance along d is the product of these values. For dolly 2, DA scaler 3 and smart
        // dolly 5 it is 2 * 3 * 5 = 30, while the size grows by 3 * 5 = 15 because the dolly
        // doesn't enter it.
        float dolly, daScaler, smartDolly;
        // A negative answer from the controller makes the node ignore the smart dolly scale: with
        // answer -1 the scale of 5 has no effect and the distance stays 2 * 3 = 6.
        int smartAnswer;
        // Multiplies both axes of the size. When a reflection keeps its size, the factor depends
        // on the dolly: with a DA scaler of 1 it is (4 + 1 + 1) / 1 = 6 at dolly 1 and (4 + 2 + 2)
        // / 2 = 4 at dolly 2.
        float sizeFactor;
        Imath::V3f position;
    } cases[] = {
        {eLPM_Never, false, 2, 3, 1, 2, 3, d * 6},
        {eLPM_Never, false, 2, 3, 5, -1, 3, d * 6},
        {eLPM_Never, false, 2, 3, 5, 2, 15, d * 30},
        {eLPM_Illumination, false, 1, 2, 1, 2, 2, d * 2 + paint},
        {eLPM_Reflection, false, 1, 2, 1, 2, 2, d * 2 + paint},
        {eLPM_Reflection, true, 1, 1, 1, 2, 6, d + paint},
        {eLPM_Reflection, true, 2, 1, 1, 2, (4 + 2 + 2) / 2.0f, d * 2 + paint},
        {eLPM_Rim, false, 1, 2, 1, 2, 2, d * 2 + camera},
    };
    for (const auto& c : cases) {
        m_Node.SetLastUsedLightPaintMode(c.mode);
        m_Node.SetMaintainReflectionSize(c.keepSize);
        m_Node.SetDolly(c.dolly);
        m_Node.SetDAScaler(c.daScaler);
        m_Controller.m_fSmartDollyScale = c.smartDolly;
        m_Controller.m_nSmartDollyAnswer = c.smartAnswer;
        Imath::V3f position;
        // The size is scaled in place, so it has to be reset for each case. Unequal sides show
        // that both axes get the same factor.
        Imath::V2f size(0.4f, 0.2f);
        m_Node.AdjustGeometicDetailsForAreaLight(d, position, size);
        EXPECT_NEAR(size.x, 0.4f * c.sizeFactor, 1e-5f) << c.mode;
        EXPECT_NEAR(size.y, 0.2f * c.sizeFactor, 1e-5f) << c.mode;
        EXPECT_TRUE(position.equalWithAbsError(c.position, 1e-5f)) << c.mode;
    }
}

TEST_F(LightNodeBaseTest, GeometryIsTheAnchorDirectionUnlessTheNodeIsACard)
{
    Imath::V3f position;
    Imath::V2f size;
    // Longitude pi and latitude pi / 2 point along -x. The position needs a tolerance since the
    // float pi is not exact, but the size is simply twice the stored scale.
    m_Node.CalcGeometicDetails(position, size);
    EXPECT_TRUE(position.equalWithAbsError(Imath::V3f(-1, 0, 0), 1e-6f));
    EXPECT_EQ(size, Imath::V2f(0.4f, 0.4f));

    m_Node.m_bRenderToCard = true;
    // The DA scaler counts once the node is a card: with dolly 1 the distance becomes 10 and the
    // size 0.4 * 10 = 4.
    m_Node.SetDAScaler(10);
    m_Node.CalcGeometicDetails(position, size);
    EXPECT_TRUE(position.equalWithAbsError(Imath::V3f(-10, 0, 0), 1e-5f));
    EXPECT_NEAR(size.x, 4.0f, 1e-5f);
}

// Each call compares the node with the values it last recorded, takes over one differing field and
// returns true. Callers must repeat it until it returns false to catch up fully.
TEST_F(LightNodeBaseTest, ChangeDetectorReportsOneFieldAtATime)
{
    CTestLightNode node(m_Notifier, m_Controller);
    node.InitialiseFromDefaultParameters();
    int changes = 0;
    // The bound of 20 ends the test if the detector never settles, instead of looping forever.
    while (node.UpdateTransformsForAreaLightChange())
        ASSERT_LT(++changes, 20);
    // position, light-paint position, dolly, DA scaler and scale start out different.
    EXPECT_EQ(changes, 5);

    node.UpdatePosition(node.GetLongitude() + 0.0005f, node.GetLatitude());
    EXPECT_FALSE(node.UpdateTransformsForAreaLightChange()) << "below the tolerance";
    // The longitude is now 0.0025 from the first recorded value, or 0.002 from the small step just
    // before it. Either distance has to exceed the tolerance that 0.0005 stayed under.
    node.UpdatePosition(node.GetLongitude() + 0.002f, node.GetLatitude());
    EXPECT_TRUE(node.UpdateTransformsForAreaLightChange());

    const std::function<void(CTestLightNode&)> changesToNotice[] = {
        [](CTestLightNode& n) { n.SetLightPaintCameraPos({0, 0, 1e-6f}); },
        [](CTestLightNode& n) { n.SetLastUsedLightPaintMode(eLPM_Rim); },
        [](CTestLightNode& n) { n.SetMaintainReflectionSize(true); },
        [](CTestLightNode& n) { n.SetScale(0.2f, 0.25f); },
        [](CTestLightNode& n) { n.SetEulerRotation(0.5f); },
        [](CTestLightNode& n) { n.SetCenterOffset({0, 0.01f}); },
        [](CTestLightNode& n) { n.SetRotationSpace(eRS_VLock); },
        [](CTestLightNode& n) {
            n.SetUseAdvancedRotations(true);
            n.UpdateRotation(0.3f, eRot_X, false);
        },
    };
    // Each entry relies on the earlier ones being used up by a single call. The entry that alters
    // two fields must stay last, or its leftover change would make the next entry pass without
    // being noticed itself.
    for (const auto& change : changesToNotice) {
        change(node);
        EXPECT_TRUE(node.UpdateTransformsForAreaLightChange());
    }
    // The last change altered two fields: the list, then the advanced flag.
    EXPECT_TRUE(node.UpdateTransformsForAreaLightChange());
    EXPECT_FALSE(node.UpdateTransformsForAreaLightChange());

    // The name has its own detector. Draining the transform changes above left it untouched, so
    // the first call still reports a difference.
    EXPECT_TRUE(node.UpdateNameForAreaLightChange());
    EXPECT_FALSE(node.UpdateNameForAreaLightChange());
    node.UpdateName(L"Other");
    EXPECT_TRUE(node.UpdateNameForAreaLightChange());
}

TEST_F(LightNodeBaseTest, VisibilityBufferIsKeptWhileItsSizeIsUnchanged)
{
    m_Node.InitialiseVisibilityBuffer(2 * 512 * 512, 512);
    CBitmaskBuffer* buffer = m_Node.GetVisibilityBuffer();
    ASSERT_NE(buffer, nullptr);
    // 2 * 512 * 512 is 524288 bits, and (524288 + 32) / 32 gives 16385 words, one more than the
    // bits strictly fill.
    EXPECT_EQ(buffer->GetWordCount(), 16385u);
    EXPECT_TRUE(buffer->SetBit(1000));
    // The extra word does not widen the valid range: the limit is the pixel count, so index 524288
    // is refused though a word exists for it.
    EXPECT_FALSE(buffer->SetBit(2 * 512 * 512)) << "past the last pixel";

    // Repeating the same size must keep both the object and its contents, so bit 1000 survives and
    // pointers already handed out stay usable.
    m_Node.InitialiseVisibilityBuffer(2 * 512 * 512, 512);
    EXPECT_EQ(m_Node.GetVisibilityBuffer(), buffer);
    EXPECT_TRUE(buffer->IsBitSet(1000));
    EXPECT_FALSE(buffer->IsBitSet(999));

    // A different size starts from cleared bits: (131072 + 32) / 32 gives 4097 words, and bit 1000
    // is gone although it still fits. The buffer is fetched again from here on, because the old
    // pointer is only expected to hold across calls with an equal size.
    m_Node.InitialiseVisibilityBuffer(2 * 256 * 256, 256);
    EXPECT_EQ(m_Node.GetVisibilityBuffer()->GetWordCount(), (2u * 256 * 256 + 32) / 32);
    EXPECT_FALSE(m_Node.GetVisibilityBuffer()->IsBitSet(1000));

    // Size 0 is a special case: the formula would give one word, but none are kept. The buffer
    // object still exists, and it rejects even bit 0.
    m_Node.InitialiseVisibilityBuffer(0, 0);
    EXPECT_EQ(m_Node.GetVisibilityBuffer()->GetWordCount(), 0u);
    EXPECT_FALSE(m_Node.GetVisibilityBuffer()->SetBit(0));
}

TEST_F(LightNodeBaseTest, TheBaseOffersOneLightPaintOperation)
{
    // The stale entries show that the list is replaced and not appended to; appending would leave
    // three.
    std::vector<std::pair<std::string, int>> operations{{"stale", 3}, {"stale", 4}};
    m_Node.GetAvailableLightPaintOperations(operations);
    ASSERT_EQ(operations.size(), 1u);
    EXPECT_EQ(operations[0].first, "Position Node");
    EXPECT_EQ(operations[0].second, 0);
}

} // namespace

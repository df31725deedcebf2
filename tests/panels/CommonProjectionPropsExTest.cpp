/*
 * Operates the extended projection panel by clicks, drags, typing and direct setters, then checks
 * what reached its two receivers. Rotations, undo steps and completed changes go to m_Fake, which
 * can also turn a light node so that the resulting orientation can be measured. The light paint
 * position, reflection size, rotation mode and advanced rotation box go to the slots of
 * m_Properties. SetUp starts, activates and shows the panel and clears the fake's records last, so
 * a test counts its own calls. Controls are looked up by their text, tooltip or type, so a changed
 * caption makes a lookup return null.
 */
#include "FakeController.h"
#include "LightPanelTestSupport.h"

#include "kit/CDragButton.h"
#include "kit/CFloatingPointEditBox.h"
#include "kit/CSlider.h"
#include "kit/CSliderSet.h"
#include "kit/CVector3EntryCtrl.h"
#include "kit/CZarimComboBox.h"
#include "kit/CZarimLineSpacer.h"
#include "kit/CZarimPushButton.h"
#include "panels/CSLCommonProjectionPropsEx.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;
// RotateDelta works in radians; this factor lets the expected angles be written in degrees.
constexpr float kDegree = kPi / 180.0f;

// The slots the properties panel offers the extended panel's controls.
class CFakePropertiesPanel : public QWidget
{
    Q_OBJECT

public:
    // The slots share one list, so the order of calls across different controls can be checked.
    std::vector<std::string> m_vecCalls;
    Imath::V3f m_vLightPaintPos{0.0f, 0.0f, 0.0f};

public slots:
    // The panel starts with this class as its receiver but not with a plain QWidget, so the slots'
    // names and parameter types must match what the panel connects to.
    void slotLightPaintPosChanged(const Imath::V3f& position)
    {
        // The log holds just the name of the call; the position is kept here, and a later call
        // replaces it.
        m_vLightPaintPos = position;
        m_vecCalls.push_back("LightPaintPos");
    }
    void slotMaintainReflectionSizeChanged(bool on)
    {
        m_vecCalls.push_back(std::string("MaintainReflectionSize ") + (on ? "1" : "0"));
    }
    void slotRotationSpaceChanged(int index)
    {
        m_vecCalls.push_back("RotationSpace " + std::to_string(index));
    }
    void slotEnableAdvancedRotations(bool on)
    {
        m_vecCalls.push_back(std::string("AdvancedRotations ") + (on ? "1" : "0"));
    }
};

// Keeps the rotations it is asked for and, given a node, turns it as the controller does.
class CRotationRecorder : public CFakeController
{
public:
    void RotateDelta(eRotations axis, float radians) override
    {
        // The base class writes the call into m_vecCalls as text with a rounded angle, such as
        // 3.14159. The pair stored next keeps the full float for close comparison.
        CFakeController::RotateDelta(axis, radians);
        m_vecDeltas.emplace_back(axis, radians);
        // Without a node the call is merely recorded, which is enough for the drag tests.
        if (!m_pNode)
            return;
        float angles[3] = {};
        m_pNode->GetLastRotationSetForCalculations(angles[0], angles[1], angles[2]);
        // The axis serves as an index, so the values of eRotations must be 0, 1 and 2 in the order
        // of the three angles. A sum outside 0 to 2 pi is brought back by one turn: 350 + 25
        // degrees gives 15, and 0 - 10 gives 350. One correction suffices while the old angle is
        // in range and the step is at most a full turn.
        float angle = angles[axis] + radians;
        if (angle > 2 * kPi)
            angle -= 2 * kPi;
        else if (angle < 0.0f)
            angle += 2 * kPi;
        // UpdateRotation takes the new angle of the axis, not the difference.
        m_pNode->UpdateRotation(angle, axis);
    }

    std::vector<std::pair<eRotations, float>> m_vecDeltas;
    // Not owned. The test that sets it must keep the node alive for as long as rotations can
    // arrive.
    CLightNodeBase* m_pNode = nullptr;
};

void DragTo(QWidget& widget, const QPoint& position)
{
    // A move is not caused by a button, hence NoButton, while LeftButton among the held buttons
    // makes it a drag. sendEvent delivers it at once, so its effects are visible on return.
    QMouseEvent move(QEvent::MouseMove, position, widget.mapToGlobal(position), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

void Drag(QWidget& widget, int dx)
{
    // Press, move and release start from the same point, so the distance dragged is exactly dx.
    // The whole distance comes in a single move event.
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    DragTo(widget, QPoint(5 + dx, 5));
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(5 + dx, 5));
}

class CommonProjectionPropsExTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running on a panel that has no controls.
        ASSERT_TRUE(m_Panel.Startup());
        m_Panel.resize(420, 320);
        m_Panel.SetActive(true);
        m_Panel.SetAdvancedRotationStates(true, true, true);
        // Startup leaves the panel hidden, so it has to be shown before the mouse and keyboard
        // tests can use it.
        m_Panel.show();
        QApplication::processEvents();
        // Done last, so that calls caused by the setup above don't count in a test.
        m_Fake.ClearLog();
        m_Fake.ResetUndo();
    }

    template <typename T> T* Child(const char* text) const
    {
        // The first child with exactly this text wins. The search also finds subclasses, so asking
        // for QPushButton can return one of the kit's own buttons.
        for (T* child : m_Panel.findChildren<T*>()) {
            if (child->text() == text)
                return child;
        }
        return nullptr;
    }
    // The label of a labelled row (labels carry three trailing spaces).
    QLabel* RowLabel(const char* name) const
    {
        return Child<QLabel>((std::string(name) + "   ").c_str());
    }
    CDragButton* Button(int axis) const
    {
        // The tooltip tells the three drag buttons apart. The order x, y, z is also the order of
        // the axis numbers that the drag test casts to eRotations.
        const char* tips[] = {"Adjust local x-rotation of light node",
                              "Adjust local y-rotation of light node",
                              "Adjust local z-rotation of light node"};
        for (CDragButton* button : m_Panel.findChildren<CDragButton*>()) {
            if (button->toolTip() == tips[axis])
                return button;
        }
        return nullptr;
    }
    // Takes the first drop-down found, which is unambiguous only while the panel has a single one.
    CZarimComboBox* Combo() const { return m_Panel.findChild<CZarimComboBox*>(); }

    CRotationRecorder m_Fake;
    CFakePropertiesPanel m_Properties;
    // Declared after the two receivers it is given, so it is destroyed before them.
    CSLCommonProjectionPropsEx m_Panel{m_Fake, m_Fake, &m_Properties};
};

} // namespace

TEST(CommonProjectionPropsExStartup, NeedsThePropertiesPanelsSlotsAndStartsHidden)
{
    CFakeController fake;
    CSLCommonProjectionPropsEx orphan(fake, fake, nullptr);
    // Before Startup the getters must give defaults and the setters must be harmless, although the
    // panel has not been started.
    EXPECT_EQ(orphan.GetCenterOffset(), Imath::V2f(0.0f, 0.0f));
    EXPECT_FALSE(orphan.GetMaintainReflectionSize());
    orphan.SetCenterOffset(Imath::V2f(0.5f, 0.5f));
    orphan.SetRotationSpace(eRS_Fixed);
    orphan.SetAdvancedRotationStates(true, true, true);
    // Startup refuses both a missing receiver and, below, a receiver without the slots.
    EXPECT_FALSE(orphan.Startup());

    QWidget plain;
    CSLCommonProjectionPropsEx unconnected(fake, fake, &plain);
    EXPECT_FALSE(unconnected.Startup());

    CFakePropertiesPanel properties;
    CSLCommonProjectionPropsEx panel(fake, fake, &properties);
    EXPECT_EQ(panel.focusPolicy(), Qt::NoFocus);
    ASSERT_TRUE(panel.Startup());
    EXPECT_TRUE(panel.isHidden());
    EXPECT_FALSE(panel.GetHandleSet()->m_bActive);
    EXPECT_EQ(panel.palette().color(QPalette::Active, QPalette::Window), QColor(30, 30, 30));
    // The three panels share this fake, so the check covers the setters called before Startup as
    // well as the startups themselves.
    EXPECT_TRUE(fake.m_vecCalls.empty());
}

TEST_F(CommonProjectionPropsExTest, ControlsCarryTheirTextsAndItems)
{
    for (const char* row :
         {"Options", "LightPaint Pos", "Rotations", "Rotation Mode", "Adjustments"})
        EXPECT_NE(RowLabel(row), nullptr) << row;
    ASSERT_NE(Child<QCheckBox>("Maintain Reflection Size"), nullptr);
    ASSERT_NE(Child<QCheckBox>("Enable Advanced Rotations"), nullptr);
    ASSERT_NE(Child<QPushButton>("Flip"), nullptr);
    EXPECT_EQ(Child<QPushButton>("Reset")->width(), 50);
    for (int axis = 0; axis < 3; ++axis) {
        ASSERT_NE(Button(axis), nullptr);
        EXPECT_FALSE(Button(axis)->icon().isNull()) << axis;
    }
    CZarimComboBox* combo = Combo();
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 4);
    const char* items[] = {"Free", "V-Lock", "H-Lock", "Fixed"};
    // An item's position is its value: \"Fixed\" is 3, the number that the rotation space slot
    // reports when it is chosen.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(combo->m_pMenu->actions()[i]->text(), items[i]);
        EXPECT_EQ(combo->itemData(i).toInt(), i);
    }
    const CSliderSet& handles = *m_Panel.GetHandleSet();
    ASSERT_EQ(handles.m_nSliderCount, 2u);
    EXPECT_EQ(handles.m_ppLabels[0]->text(), "Handle U");
    EXPECT_EQ(handles.m_ppLabels[1]->text(), "Handle V");
}

// 25 pixels are five steps of one degree; the z button turns the other way; the release
// completes the change.
TEST_F(CommonProjectionPropsExTest, DragButtonsTurnOneDegreePerFivePixels)
{
    // Negative pixels turn back: -10 on the y button is two steps, -2 degrees. On the z button a
    // positive drag of 25 gives -5 degrees.
    struct
    {
        int m_nAxis;
        int m_nPixels;
        float m_fRadians;
    } const cases[] = {{0, 25, 5 * kDegree}, {1, -10, -2 * kDegree}, {2, 25, -5 * kDegree}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_nAxis);
        m_Fake.m_vecDeltas.clear();
        m_Fake.ClearLog();
        Drag(*Button(c.m_nAxis), c.m_nPixels);
        // The one move event must give one rotation of five degrees, not five rotations of one.
        // The assertion also protects the access to element 0.
        ASSERT_EQ(m_Fake.m_vecDeltas.size(), 1u);
        EXPECT_EQ(m_Fake.m_vecDeltas[0].first, static_cast<eRotations>(c.m_nAxis));
        EXPECT_NEAR(m_Fake.m_vecDeltas[0].second, c.m_fRadians, 1e-6f);
        // The completion must be the last call, after the rotation it closes.
        EXPECT_EQ(m_Fake.m_vecCalls.back(), "ChangesComplete()");
    }
}

TEST_F(CommonProjectionPropsExTest, StepsFromAnotherSenderAreIgnored)
{
    // Called directly, the slot has no signal sender from which an axis could be told, so the four
    // steps must be dropped.
    m_Panel.slotRotationStep(4);
    EXPECT_TRUE(m_Fake.m_vecDeltas.empty());
}

// "Flip" is half a turn about the local y axis in one complete change; twice restores the node.
TEST_F(CommonProjectionPropsExTest, FlipTwiceRestoresTheOrientation)
{
    auto light = MakeLight(m_Fake, 1);
    light->UpdateUseAdvancedRotations(true);
    // Starting from 30 degrees about x keeps the orientation from being the identity, so a flip
    // that merely reset the node would not pass.
    light->UpdateRotation(30 * kDegree, eRot_X);
    // From here on, the rotations requested by the panel also turn this light.
    m_Fake.m_pNode = light.get();
    const Imath::M44f before = light->GetRotationAdjustmentMatrix();

    QTest::mouseClick(Child<QPushButton>("Flip"), Qt::LeftButton);
    EXPECT_EQ(m_Fake.CallsOf({"RotateDelta", "ChangesComplete"}),
              (std::vector<std::string>{"RotateDelta(1,3.14159)", "ChangesComplete()"}));
    const Imath::M44f flipped = light->GetRotationAdjustmentMatrix();
    // A half turn: the rotation between the two has the trace 1 + 2 cos(pi) = -1.
    const Imath::M44f turn = before.inverse() * flipped;
    EXPECT_NEAR(turn[0][0] + turn[1][1] + turn[2][2], -1.0f, 1e-4f);

    QTest::mouseClick(Child<QPushButton>("Flip"), Qt::LeftButton);
    // Two half turns add up to a full one only within float precision, hence the tolerance.
    EXPECT_TRUE(light->GetRotationAdjustmentMatrix().equalWithAbsError(before, 1e-5f));
    EXPECT_EQ(m_Fake.Count("ChangesComplete"), 2);
}

TEST_F(CommonProjectionPropsExTest, ResetClearsTheLocalRotations)
{
    // Reset must be one request of its own, not a series of rotations back to zero.
    QTest::mouseClick(Child<QPushButton>("Reset"), Qt::LeftButton);
    EXPECT_EQ(m_Fake.CallsOf({"ResetRotations", "RotateDelta"}),
              std::vector<std::string>{"ResetRotations()"});
}

// The handle rows form the centre offset, stay within -1..1 and wrap when stepped past an end;
// each typed edit is one closed undo step.
TEST_F(CommonProjectionPropsExTest, HandleRowsFormTheCentreOffsetAndWrap)
{
    CSliderSet& set = *m_Panel.GetHandleSet();
    m_Panel.SetCenterOffset(Imath::V2f(0.25f, -0.5f));
    EXPECT_EQ(m_Panel.GetCenterOffset(), Imath::V2f(0.25f, -0.5f));
    // Values set by the program are clamped, 3 to 1 and -3 to -1, unlike the key steps below,
    // which wrap.
    m_Panel.SetCenterOffset(Imath::V2f(3.0f, -3.0f));
    EXPECT_EQ(m_Panel.GetCenterOffset(), Imath::V2f(1.0f, -1.0f));
    EXPECT_TRUE(m_Fake.m_vecCalls.empty());

    CFloatingPointEditBox& u = *set.m_ppEditBoxes[0];
    u.setFocus();
    // The selected text is replaced by the typing; without this the digits would be added to the
    // old number.
    u.selectAll();
    QTest::keyClicks(&u, "0.5");
    QTest::keyClick(&u, Qt::Key_Return);
    EXPECT_FLOAT_EQ(m_Panel.GetCenterOffset().x, 0.5f);
    EXPECT_EQ(m_Fake.m_nUndoDepth, 0);
    EXPECT_EQ(m_Fake.m_nUndoStepsClosed, 1);

    // V starts at its upper end, so one step up leaves the range and must come out at -1 instead
    // of staying at 1.
    m_Panel.SetCenterOffset(Imath::V2f(0.0f, 1.0f));
    CFloatingPointEditBox& v = *set.m_ppEditBoxes[1];
    v.setFocus();
    QTest::keyClick(&v, Qt::Key_Up);
    QTest::keyClick(&v, Qt::Key_Return);
    EXPECT_FLOAT_EQ(m_Panel.GetCenterOffset().y, -1.0f);
}

// Program-set values emit nothing; the user's changes reach the properties panel's slots.
TEST_F(CommonProjectionPropsExTest, UserChangesReachThePropertiesPanelAndProgramSetsDoNot)
{
    m_Panel.SetMaintainReflectionSize(true);
    m_Panel.SetCheckAdvancedRotations(true);
    m_Panel.SetRotationSpace(eRS_HLock);
    m_Panel.SetLightPaintPosition(Imath::V3f(1.5f, -2.0f, 3.25f));
    EXPECT_TRUE(m_Panel.GetMaintainReflectionSize());
    EXPECT_TRUE(Child<QCheckBox>("Enable Advanced Rotations")->isChecked());
    EXPECT_EQ(Combo()->m_strCurrentText, "H-Lock");
    auto* position = m_Panel.findChild<CVector3EntryCtrl*>();
    ASSERT_NE(position, nullptr);
    EXPECT_FLOAT_EQ(position->m_pEditZ->GetValue(), 3.25f);
    EXPECT_TRUE(m_Properties.m_vecCalls.empty());
    EXPECT_TRUE(m_Fake.m_vecCalls.empty());
    // The greatest depth is checked because a step that was opened and closed again would leave
    // the current depth at 0.
    EXPECT_EQ(m_Fake.m_nMaxUndoDepth, 0);

    // Both boxes were checked by the setters above, so a click clears them and the slots report 0.
    QTest::mouseClick(Child<QCheckBox>("Maintain Reflection Size"), Qt::LeftButton);
    QTest::mouseClick(Child<QCheckBox>("Enable Advanced Rotations"), Qt::LeftButton);
    Combo()->m_pMenu->actions()[3]->trigger();
    position->m_pEditX->setFocus();
    position->m_pEditX->selectAll();
    QTest::keyClicks(position->m_pEditX, "4");
    QTest::keyClick(position->m_pEditX, Qt::Key_Return);
    // Typing may report the position more than once, so the count is a lower bound and the
    // position is looked for at the end of the list.
    ASSERT_GE(m_Properties.m_vecCalls.size(), 4u);
    EXPECT_EQ(m_Properties.m_vecCalls[0], "MaintainReflectionSize 0");
    EXPECT_EQ(m_Properties.m_vecCalls[1], "AdvancedRotations 0");
    EXPECT_EQ(m_Properties.m_vecCalls[2], "RotationSpace 3");
    EXPECT_EQ(m_Properties.m_vecCalls.back(), "LightPaintPos");
    // Only x was typed; y and z must still be the values set by the program.
    EXPECT_EQ(m_Properties.m_vLightPaintPos, Imath::V3f(4.0f, -2.0f, 3.25f));
}

// The states the properties panel applies per projection, for an area light or not and with
// advanced rotations on or off.
TEST_F(CommonProjectionPropsExTest, StatesPerProjection)
{
    // The first row switches everything on and the later ones take states away. Area light
    // settings are hidden when off, while the other controls stay in place and are disabled.
    struct
    {
        const char* m_szCase;
        bool m_bArea, m_bOffsets, m_bRotationsRow, m_bMode, m_bAdvanced;
    } const cases[] = {
        {"3D area light, advanced", true, true, true, true, true},
        {"3D, basic rotations", false, true, true, false, false},
        {"planar", false, true, false, false, false},
        {"spherical", false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_szCase);
        m_Panel.ShowAreaLightSettings(c.m_bArea);
        m_Panel.ShowOffsets(c.m_bOffsets);
        m_Panel.EnableAdvancedRotationStates(c.m_bRotationsRow);
        m_Panel.SetRotationSpaceState(c.m_bMode);
        m_Panel.SetAdvancedRotationStates(c.m_bAdvanced, c.m_bAdvanced, c.m_bAdvanced);

        for (const char* row : {"Options", "LightPaint Pos"})
            EXPECT_EQ(RowLabel(row)->isVisibleTo(&m_Panel), c.m_bArea) << row;
        EXPECT_EQ(Child<QCheckBox>("Maintain Reflection Size")->isVisibleTo(&m_Panel), c.m_bArea);
        EXPECT_EQ(m_Panel.findChild<CVector3EntryCtrl*>()->isVisibleTo(&m_Panel), c.m_bArea);
        int visibleSeparators = 0;
        // The separators have no text to search by, so they are picked out by type. The area light
        // settings bring one of the two with them.
        for (QWidget* child : m_Panel.findChildren<QWidget*>()) {
            if (dynamic_cast<CZarimLineSpacer*>(child))
                visibleSeparators += child->isVisibleTo(&m_Panel) ? 1 : 0;
        }
        EXPECT_EQ(visibleSeparators, c.m_bArea ? 2 : 1);
        EXPECT_EQ(m_Panel.GetHandleSet()->m_bActive, c.m_bOffsets);
        EXPECT_EQ(m_Panel.GetHandleSet()->m_ppEditBoxes[0]->isEnabled(), c.m_bOffsets);
        EXPECT_EQ(RowLabel("Rotations")->isEnabled(), c.m_bRotationsRow);
        EXPECT_EQ(Child<QCheckBox>("Enable Advanced Rotations")->isEnabled(), c.m_bRotationsRow);
        EXPECT_EQ(RowLabel("Rotation Mode")->isEnabled(), c.m_bMode);
        EXPECT_EQ(Combo()->isEnabled(), c.m_bMode);
        EXPECT_EQ(RowLabel("Adjustments")->isEnabled(), c.m_bAdvanced);
        EXPECT_EQ(Child<QPushButton>("Flip")->isEnabled(), c.m_bAdvanced);
        EXPECT_EQ(Child<QPushButton>("Reset")->isEnabled(), c.m_bAdvanced);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(Button(axis)->isEnabled(), c.m_bAdvanced) << axis;
        // The panel itself stays visible.
        EXPECT_TRUE(m_Panel.isVisible());
    }
}

TEST_F(CommonProjectionPropsExTest, EachDragButtonFollowsItsOwnFlag)
{
    // With just the y flag set, \"Flip\" and the rotation mode must remain usable, so they can't
    // depend on the x and z flags.
    m_Panel.SetAdvancedRotationStates(false, true, false);
    EXPECT_FALSE(Button(0)->isEnabled());
    EXPECT_TRUE(Button(1)->isEnabled());
    EXPECT_FALSE(Button(2)->isEnabled());
    EXPECT_TRUE(Child<QPushButton>("Flip")->isEnabled());
    EXPECT_TRUE(Combo()->isEnabled());
    // A drag on the disabled x button must not reach the controller.
    Drag(*Button(0), 25);
    EXPECT_TRUE(m_Fake.m_vecDeltas.empty());
}

#include "CommonProjectionPropsExTest.moc"

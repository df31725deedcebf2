/*
 * Checks the transform controls of the super light panel from an edit through to the node:
 * projection panels, sizes, rotation, reflection size and light paint position. The editing tests
 * set up the node, have Show pull it into the panel and clear the undo counters, then make an edit
 * and read the node back. ExpectOneStep counts from the last reset, so two edits in one test need
 * a Show between them.
 */
#include "NodeGuiHandlerFixture.h"

#include "kit/CFloatingPointEditBox.h"
#include "kit/CSliderSet.h"
#include "kit/CZarimComboBox.h"
#include "panels/CSLCommonProjectionPropsEx.h"
#include "panels/CSLPatchProjectionProps.h"
#include "panels/CSLPolarProjectionProps.h"
#include "panels/CSLWorldProjectionProps.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace
{
void Type(CSliderSet& set, unsigned row, const char* text)
{
    // Selecting the old text first makes the typed text replace it; Return then commits the entry.
    CFloatingPointEditBox& box = *set.m_ppEditBoxes[row];
    box.setFocus();
    box.selectAll();
    QTest::keyClicks(&box, text);
    QTest::keyClick(&box, Qt::Key_Return);
}

const float kPi = 3.14159265358979f;
} // namespace

class LightPropertiesTransformTest : public NodeGuiHandlerFixture
{
protected:
    void SetUp() override
    {
        NodeGuiHandlerFixture::SetUp();
        m_Window.resize(700, 1600);
        m_Window.show();
        QApplication::processEvents();
    }

    void Show()
    {
        // The reset comes last so that calls made while the panel is filled do not count towards
        // the edit under test.
        m_pHandler->UpdateProperties();
        QApplication::processEvents();
        Reset();
    }
};

TEST_F(LightPropertiesTransformTest, EachProjectionShowsItsOwnPanels)
{
    struct SCase
    {
        eProjectionTypes projection;
        bool world, planar, spherical, extended;
    };
    for (const SCase& c : {SCase{ePT_3D, true, false, false, true},
                           SCase{ePT_Planar, false, true, false, true},
                           SCase{ePT_Spherical, false, false, true, true}}) {
        m_pNode->SetMasterProjection(c.projection);
        Show();
        CSuperLightProperties& p = Panel();
        EXPECT_EQ(p.GetWorldPanel()->isVisibleTo(&p), c.world);
        EXPECT_EQ(p.GetPlanarPanel()->isVisibleTo(&p), c.planar);
        EXPECT_EQ(p.GetSphericalPanel()->isVisibleTo(&p), c.spherical);
        EXPECT_EQ(p.GetExtendedTransformPanel()->isVisibleTo(&p), c.extended);
    }
}

// A typed size is one step; the rows the user left alone keep the node's exact values, which
// the rows only show rounded.
TEST_F(LightPropertiesTransformTest, ATypedSizeChangesOnlyThatSize)
{
    m_pNode->UpdatePosition(1.2345678f, 0.7654321f);
    m_pNode->UpdateRotation(0.3333333f);
    m_pNode->UpdateDimensions(0.123457f, 0.2f);
    Show();
    // Read back from the node so that the exact comparisons below test against what it really
    // stored.
    const float longitude = m_pNode->GetLongitude();
    const float latitude = m_pNode->GetLatitude();
    const float rotation = m_pNode->GetEulerZRotation();
    // World sizes are the node scale times 100, so 50 in row 2 becomes a ScaleX of 0.5.
    Type(*Panel().GetWorldPanel()->GetMainSet(), 2, "50");
    EXPECT_FLOAT_EQ(m_pNode->GetScaleX(), 0.5f);
    EXPECT_EQ(m_pNode->GetScaleY(), 0.2f);
    EXPECT_EQ(m_pNode->GetLongitude(), longitude);
    EXPECT_EQ(m_pNode->GetLatitude(), latitude);
    EXPECT_EQ(m_pNode->GetEulerZRotation(), rotation);
    ExpectOneStep();
}

TEST_F(LightPropertiesTransformTest, PlanarAndSphericalRowsWriteTheNode)
{
    m_pNode->SetMasterProjection(ePT_Planar);
    Show();
    // Planar sizes are the node scale times 10.
    Type(*Panel().GetPlanarPanel()->GetSliderSet(), 3, "5");
    EXPECT_FLOAT_EQ(m_pNode->GetScaleY(), 0.5f);
    // The width was not typed, so it must keep the 1.5 the node already had.
    EXPECT_FLOAT_EQ(m_pNode->GetScaleX(), 1.5f);
    ExpectOneStep();

    m_pNode->SetMasterProjection(ePT_Spherical);
    Show();
    Type(*Panel().GetSphericalPanel()->GetMainSet(), 4, "90");
    // The row takes degrees and the node holds radians: 90 becomes about 1.5708.
    EXPECT_NEAR(m_pNode->GetEulerZRotation(), kPi / 2.0f, 1e-5);
    EXPECT_FALSE(m_pNode->GetUseAdvancedRotations());
    ExpectOneStep();
}

TEST_F(LightPropertiesTransformTest, ExtendedPanelEditsAreOneStepEach)
{
    CSLCommonProjectionPropsEx& ex = *Panel().GetExtendedTransformPanel();
    QCheckBox* advanced = nullptr;
    // The box is found by its label; if no text contains "Advanced", the pointer stays null and
    // the assertion ends the test before the click.
    for (QCheckBox* box : ex.findChildren<QCheckBox*>()) {
        if (box->text().contains("Advanced"))
            advanced = box;
    }
    ASSERT_NE(advanced, nullptr);
    advanced->click();
    EXPECT_TRUE(m_pNode->GetUseAdvancedRotations());
    ExpectOneStep();

    Show();
    CZarimComboBox* space = ex.findChild<CZarimComboBox*>();
    ASSERT_NE(space, nullptr);
    // Triggering the last menu entry picks it without opening the menu; that entry has to be the
    // fixed space.
    space->m_pMenu->actions().back()->trigger();
    EXPECT_EQ(m_pNode->GetRotationSpace(), eRS_Fixed);
    ExpectOneStep();

    Show();
    const bool maintain = m_pNode->GetMaintainReflectionSize();
    // Created after Show, so the spy counts just the signal sent by the slot call below.
    QSignalSpy spy(&Panel(), &CSuperLightProperties::itemSuperLightPropertyChanged);
    // Passing the opposite of the node's current value makes this a real change whatever the
    // default is.
    Panel().slotMaintainReflectionSizeChanged(!maintain);
    EXPECT_EQ(m_pNode->GetMaintainReflectionSize(), !maintain);
    ExpectOneStep();
    EXPECT_EQ(spy.count(), 1);
    Show();
    Panel().slotLightPaintPosChanged(Imath::V3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(m_pNode->GetLightPaintPos(), Imath::V3f(1.0f, 2.0f, 3.0f));
    ExpectOneStep();
}

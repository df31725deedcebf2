/*
 * Tests the sky properties panel from both sides. A sky record pushed in through UpdateProperties
 * must show in the sliders, check boxes and colour ramps without raising a signal or a controller
 * call. A user's action goes the other way: slider edits reach the fake controller as reports in
 * one undo step, while check boxes, graph buttons and ramps call slots on a recorder that notes
 * each call with its sender. The shared fixture supplies the started panel, the recorder, the fake
 * and the handler.
 */
#include "ContentPanelRecorder.h"

#include "colour/CGradientColourBar.h"
#include "kit/CButtonsGraph.h"
#include "panels/CSLSkyProps.h"
#include "panels/CSkyNodeSliders.h"
#include "scene/shading/CSkyLightData.h"

#include <QCheckBox>
#include <QSignalSpy>

#include <cmath>

namespace {

using SkyPanelTest = ContentPanelFixture<CSLSkyProps>;

// A sky of turbidity 3, albedo 0.5, the sun at 45 degrees with a disc twice the size and four
// times the energy, the disc hidden and the sky shown; each ramp with pegs of its own.
std::unique_ptr<CSkyLightData> Record()
{
    // The ramps get different numbers of pegs, one for the sun and two for the horizon, so a test
    // can tell whether each reached its own control.
    auto data = std::make_unique<CSkyLightData>();
    data->m_pSkyModel->Initialise(3.0f, 0.5f, 45.0f, 2.0f, 4.0f, false, true);
    data->m_SolarDiskData.m_LuminosityGradient.AddPeg(0xFF808080, 0.5f);
    data->m_HorizonData.m_LuminosityGradient.AddPeg(0xFF404040, 0.25f);
    data->m_HorizonData.m_LuminosityGradient.AddPeg(0xFFC0C0C0, 0.75f);
    return data;
}

} // namespace

TEST_F(SkyPanelTest, DiscSizeAndEnergyBoostRowsStartAtOneAndResetToIt)
{
    struct
    {
        CSliderSet* m_pSet;
        const char* m_szLabel;
        const char* m_szToolTip;
        float m_fMax;
        bool m_bSplit;
        float m_fUpper;
        // A pointer to the panel's getter, so one loop can read either multiplier.
        float (CSLSkyProps::*m_pGet)() const;
    } const rows[] = {
        {m_pContent->GetDiscSizeSet(), "Disc Size", "Set solar disk radius multiplier", 50, false,
         0, &CSLSkyProps::GetSolarRadiusMultiplier},
        {m_pContent->GetEnergyBoostSet(), "Energy Boost", "Set solar energy boost multiplier", 1,
         true, 10, &CSLSkyProps::GetSolarEnergyMultiplier},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.m_szLabel);
        const CSlider& row = r.m_pSet->m_pSliders[0];
        ASSERT_EQ(r.m_pSet->m_nSliderCount, 1u);
        EXPECT_EQ(r.m_pSet->m_ppLabels[0]->text(), r.m_szLabel);
        EXPECT_STREQ(row.m_pszToolTip, r.m_szToolTip);
        EXPECT_EQ(row.m_fMinValue, 0.0f);
        EXPECT_EQ(row.m_fMaxValue, r.m_fMax);
        EXPECT_EQ(row.m_bSplitRange, r.m_bSplit);
        // The upper value has a meaning for a split row alone; the 0 in the disc size case is a
        // filler and is not compared.
        if (r.m_bSplit) {
            EXPECT_EQ(row.m_fUpperValue, r.m_fUpper);
        }
        EXPECT_EQ(row.m_nDecimals, 2);
        EXPECT_TRUE(row.m_bPropertyChangeFlag);
        EXPECT_FLOAT_EQ((m_pContent->*r.m_pGet)(), 1.0f);
        // Moves the row off 1 so that the double click has to bring it back. The undo count is
        // then cleared, leaving the double click's own step to be counted.
        r.m_pSet->Initialise(0, 0.5f);
        m_Fake.ResetUndo();
        DoubleClickLabel(*r.m_pSet, 0);
        EXPECT_FLOAT_EQ((m_pContent->*r.m_pGet)(), 1.0f);
        EXPECT_EQ(m_Fake.m_nUndoDepth, 0);
        EXPECT_EQ(m_Fake.m_nUndoStepsClosed, 1);
    }
    // The elevation and turbidity rows reset to their own defaults.
    CSliderSet& sky = *m_pContent->GetSkySliders()->m_pSliderSet;
    // These rows share one slider set, so resetting them one after the other shows that each label
    // restores its own row: 15 for the elevation and 1 for the turbidity.
    m_pContent->GetSkySliders()->SetSolarElevation(60);
    m_pContent->GetSkySliders()->SetTurbidity(7);
    DoubleClickLabel(sky, 0);
    DoubleClickLabel(sky, 1);
    EXPECT_FLOAT_EQ(m_pContent->GetSkySliders()->GetSolarElevation(), 15);
    EXPECT_FLOAT_EQ(m_pContent->GetSkySliders()->GetTurbidity(), 1);
}

TEST_F(SkyPanelTest, TypedValuesAreHeldInRangeAndRerenderInOneUndoStep)
{
    struct
    {
        CSliderSet* m_pSet;
        double m_dTyped;
        float (CSLSkyProps::*m_pGet)() const;
        float m_fValue;
    } const cases[] = {
        {m_pContent->GetDiscSizeSet(), 7.5, &CSLSkyProps::GetSolarRadiusMultiplier, 7.5f},
        {m_pContent->GetDiscSizeSet(), 60, &CSLSkyProps::GetSolarRadiusMultiplier, 50},
        {m_pContent->GetEnergyBoostSet(), 0.25, &CSLSkyProps::GetSolarEnergyMultiplier, 0.25f},
        {m_pContent->GetEnergyBoostSet(), 5, &CSLSkyProps::GetSolarEnergyMultiplier, 5},
        {m_pContent->GetEnergyBoostSet(), 12, &CSLSkyProps::GetSolarEnergyMultiplier, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_dTyped);
        m_Fake.ClearLog();
        m_Fake.ResetUndo();
        TypeInto(*c.m_pSet, 0, c.m_dTyped);
        EXPECT_FLOAT_EQ((m_pContent->*c.m_pGet)(), c.m_fValue);
        EXPECT_EQ(m_Fake.CallsOf({"SliderPropertyChanged"}),
                  std::vector<std::string>{"SliderPropertyChanged(2,1)"});
        // One edit must ask for one preview update, not one for the key strokes and another for
        // the confirmation.
        EXPECT_EQ(m_Fake.CallsOf({"UpdateNodePreview"}).size(), 1u);
        EXPECT_EQ(m_Fake.m_nUndoDepth, 0);
        EXPECT_EQ(m_Fake.m_nUndoStepsClosed, 1);
    }
    // On the split track 1 sits in the middle and 10 at the end, so 5 lies 4 / 9 of the way
    // through the right half, at about 0.72.
    m_pContent->SetSolarEnergyMultiplier(5);
    EXPECT_NEAR(HandleFraction(m_pContent->GetEnergyBoostSet()->m_pSliders[0]),
                0.5 + 4.0 / 9.0 * 0.5, 0.02);
}

TEST_F(SkyPanelTest, ARecordIsShownInDegreesWithoutAnySignal)
{
    std::unique_ptr<CSkyLightData> data = Record();
    QSignalSpy disc(m_pContent, &CSLSkyProps::itemSolarDiskVisibilitySelected);
    QSignalSpy sky(m_pContent, &CSLSkyProps::itemAtmosphereVisibilitySelected);
    m_pContent->UpdateProperties(data.get());
    EXPECT_NEAR(m_pContent->GetSkySliders()->GetSolarElevation(), 45, 1e-3);
    EXPECT_FLOAT_EQ(m_pContent->GetSkySliders()->GetTurbidity(), 3);
    EXPECT_FLOAT_EQ(m_pContent->GetSkySliders()->GetAlbedo(), 0.5f);
    EXPECT_FLOAT_EQ(m_pContent->GetSolarRadiusMultiplier(), 2);
    EXPECT_FLOAT_EQ(m_pContent->GetSolarEnergyMultiplier(), 4);
    EXPECT_FALSE(m_pContent->IsSolarDiskVisibilitySelected());
    EXPECT_TRUE(m_pContent->IsAtmosphereVisibilitySelected());
    // One peg here and two in the horizon ramp match the record, so the two gradients were not
    // swapped.
    EXPECT_EQ(m_pContent->GetSunGradientCtrl()->AccessCurrentNodeGradient().GetPegCount(), 1);
    EXPECT_EQ(m_pContent->GetHorizonGradientCtrl()->AccessCurrentNodeGradient().GetPegCount(), 2);

    // The opposite state from the node raises nothing either.
    data->m_pSkyModel->Initialise(3.0f, 0.5f, 30.0f, 2.0f, 4.0f, true, false);
    // Both boxes change state in this update. QCheckBox emits its change signals for changes made
    // by code too, so the panel has to keep them from going out as a user's choice.
    m_pContent->UpdateProperties(data.get());
    EXPECT_FLOAT_EQ(m_pContent->GetSkySliders()->GetSolarElevation(), 30);
    EXPECT_TRUE(m_pContent->IsSolarDiskVisibilitySelected());
    EXPECT_FALSE(m_pContent->IsAtmosphereVisibilitySelected());

    // A missing record or model changes nothing.
    m_pContent->UpdateProperties(nullptr);
    data->m_pSkyModel.reset();
    // The record is there but its model is gone. The disc box must keep its state from the last
    // full update, and the panel must not touch the empty model.
    m_pContent->UpdateProperties(data.get());
    EXPECT_TRUE(m_pContent->IsSolarDiskVisibilitySelected());
    EXPECT_EQ(disc.count(), 0);
    EXPECT_EQ(sky.count(), 0);
    EXPECT_TRUE(m_Recorder.m_vecCalls.empty());
    EXPECT_TRUE(m_Fake.m_vecCalls.empty());
}

TEST_F(SkyPanelTest, ControlsSignalThePropertiesPanelOnce)
{
    QSignalSpy disc(m_pContent, &CSLSkyProps::itemSolarDiskVisibilitySelected);
    // The box starts unchecked, so one click selects the disc and must emit the panel's signal
    // once.
    QTest::mouseClick(m_pContent->GetDiscVisibilityBox(), Qt::LeftButton);
    EXPECT_EQ(disc.count(), 1);
    EXPECT_TRUE(m_pContent->IsSolarDiskVisibilitySelected());
    QTest::mouseClick(m_pContent->GetSkyVisibilityBox(), Qt::LeftButton);
    ClickPictureButton(m_pContent->GetSunGraphButton());
    ClickPictureButton(m_pContent->GetHorizonGraphButton());
    for (CColourGradientCtrl* ramp :
         {m_pContent->GetSunGradientCtrl(), m_pContent->GetHorizonGradientCtrl()}) {
        CGradientColourBar* bar = ramp->GetBar();
        SendDoubleClick(bar, QPoint(bar->width() / 2, 5));
    }
    EXPECT_EQ(m_Recorder.m_vecCalls,
              (std::vector<std::string>{"slotSolarDiskVisibilitySelected()",
                                        "slotAtmosphereVisibilitySelected()",
                                        "slotEditFalloffClicked()", "slotEditFalloffClicked()",
                                        "slotLinearGradientUpdated(1)",
                                        "slotLinearGradientUpdated(1)"}));
    // Runs parallel to the recorded calls. The check boxes are relayed by the panel, which is
    // therefore the sender, while the buttons and ramps appear as themselves. Sun and horizon
    // share their slots, so the sender is what tells the receiver which of the two was used.
    const std::vector<const QObject*> senders = {
        m_pContent,
        m_pContent,
        m_pContent->GetSunGraphButton(),
        m_pContent->GetHorizonGraphButton(),
        m_pContent->GetSunGradientCtrl(),
        m_pContent->GetHorizonGradientCtrl()};
    EXPECT_EQ(m_Recorder.m_vecSenders, senders);
}

TEST_F(SkyPanelTest, TellsItsSunAndHorizonControlsApart)
{
    // A second panel of the same type with the same parent, handler and recorder, so ownership
    // must be decided by the object itself and not by its class or its surroundings.
    CSLSkyProps other(m_pParent.get(), m_Core.m_Core, *m_pHandler);
    ASSERT_TRUE(other.Startup(&m_Recorder));
    struct
    {
        const QObject* m_pObject;
        bool m_bSun, m_bHorizon;
    } const cases[] = {
        {m_pContent->GetSunGradientCtrl(), true, false},
        {m_pContent->GetSunGraphButton(), true, false},
        {m_pContent->GetHorizonGradientCtrl(), false, true},
        {m_pContent->GetHorizonGraphButton(), false, true},
        {m_pContent->GetSkySliders(), false, false},
        {m_pContent->GetSkySliders()->m_pSliderSet, false, false},
        {m_pContent->GetDiscSizeSet(), false, false},
        {m_pContent->GetEnergyBoostSet(), false, false},
        {m_pContent->GetDiscVisibilityBox(), false, false},
        {m_pContent->GetSkyVisibilityBox(), false, false},
        {m_pContent, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pObject->metaObject()->className());
        EXPECT_EQ(m_pContent->IsSunGradient(c.m_pObject), c.m_bSun);
        EXPECT_EQ(m_pContent->IsHorizonGradient(c.m_pObject), c.m_bHorizon);
        // Holds for the panel itself and also for the slider set inside the sky sliders, which is
        // not a direct part of the panel. A null object or a foreign one is refused below.
        EXPECT_TRUE(m_pContent->OriginatedHere(c.m_pObject));
        EXPECT_FALSE(other.OriginatedHere(c.m_pObject));
        EXPECT_FALSE(other.IsSunGradient(c.m_pObject));
    }
    EXPECT_FALSE(m_pContent->OriginatedHere(nullptr));
    EXPECT_FALSE(m_pContent->OriginatedHere(&m_Recorder));
}

TEST_F(SkyPanelTest, RefreshReloadsTheFalloffEditorOfTheRampThatOpenedIt)
{
    std::unique_ptr<CSkyLightData> data = Record();
    m_Fake.m_bCustomFalloffPickerShown = true;
    for (CButtonsGraph* button :
         {m_pContent->GetHorizonGraphButton(), m_pContent->GetSunGraphButton()}) {
        m_Fake.ClearLog();
        // The handler has to know which button opened the editor before the update, because the
        // refresh passes that button on as the opener.
        m_pHandler->SetFalloffInstigator(button);
        m_pContent->UpdateProperties(data.get());
        EXPECT_EQ(m_Fake.CallsOf({"UpdateCustomFalloffPicker"}).size(), 1u);
        EXPECT_EQ(m_Fake.m_pLastOpener, button);
    }
    m_Fake.ClearLog();
    // The sun button is still set as the instigator here, so the hidden picker is what stops the
    // call.
    m_Fake.m_bCustomFalloffPickerShown = false;
    m_pContent->UpdateProperties(data.get());
    EXPECT_TRUE(m_Fake.CallsOf({"UpdateCustomFalloffPicker"}).empty());
}

// Covers the nested sky sliders as well as the panel's own rows and boxes, since SetActive has to
// pass the state on to them.
TEST_F(SkyPanelTest, SetActiveCoversEveryControl)
{
    m_pContent->SetActive(false);
    EXPECT_FALSE(m_pContent->GetDiscVisibilityBox()->isEnabled());
    EXPECT_FALSE(m_pContent->GetSkyVisibilityBox()->isEnabled());
    EXPECT_FALSE(m_pContent->GetDiscSizeSet()->m_bActive);
    EXPECT_FALSE(m_pContent->GetEnergyBoostSet()->m_bActive);
    EXPECT_FALSE(m_pContent->GetSkySliders()->m_pSliderSet->m_bActive);
    m_pContent->SetActive(true);
    EXPECT_TRUE(m_pContent->GetDiscVisibilityBox()->isEnabled());
    EXPECT_TRUE(m_pContent->GetEnergyBoostSet()->m_bActive);
}

TEST(SkyPanelStartup, FailsWithoutThePropertiesPanelsSlots)
{
    CTestCore core;
    CFakeController fake;
    // One fake fills each controller argument. The handler is declared after the core and the fake
    // and before the panel, so the panel goes first when the test ends.
    CSuperLightNodeGuiHandler handler(fake, fake, fake, fake, fake, fake, fake, fake, fake, fake,
                                      fake, fake, fake, core.m_Core, fake, fake);
    QWidget plain;
    CSLSkyProps panel(nullptr, core.m_Core, handler);
    // A plain QWidget has none of the slots that the recorder offers, so Startup must report
    // failure, as it must for a null target.
    EXPECT_FALSE(panel.Startup(&plain));
    EXPECT_FALSE(panel.Startup(nullptr));
    // A panel that was never started answers 0, not the 1 its row would start with.
    EXPECT_EQ(CSLSkyProps(nullptr, core.m_Core, handler).GetSolarEnergyMultiplier(), 0.0f);
}

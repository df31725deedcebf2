/*
 * Drives the bulb content panel through its widgets and through UpdateProperties, then compares
 * what two recorders have logged. Slider edits, undo steps and picker requests arrive at m_Fake on
 * the controller side, while the option boxes, drop-downs, graph button and ramp edits arrive as
 * slot calls at m_Recorder. Values set by the program must leave the logs empty, and a user's
 * gesture must leave exactly the expected calls. Tests that load a light take it from Record and
 * change single fields before passing it on. The startup test builds its own panels, because a
 * successful Startup can't be repeated on the same panel.
 */
#include "ContentPanelRecorder.h"

#include "colour/CColourPickerSwatch.h"
#include "colour/CGradientColourBar.h"
#include "kit/CButtonsGraph.h"
#include "kit/CZarimComboBox.h"
#include "kit/CZarimNamedGuiItem.h"
#include "panels/CBulbSynthesisOptionStrip.h"
#include "panels/CBulbSynthesisSliders.h"
#include "panels/CSLSynthetricProps.h"
#include "panels/CStaticColourSwatch.h"
#include "scene/shading/CSynthLightData.h"

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QMenu>

namespace {

using BulbPanelTest = ContentPanelFixture<CSLSynthetricProps>;

// A record of colour mode mode with every control's field set to a value of its own.
CSynthLightData Record(unsigned mode)
{
    CSynthLightData data;
    // The four slider values are non-zero and differ from one another, while the rows start at 0.
    // A row that isn't loaded, or that takes another row's field, therefore shows a wrong number.
    data.m_fPeakLuminosity = 2500;
    data.m_fBulbExtent = 12.5f;
    data.m_fBulbOffset = -20;
    data.m_fOpacity = 60;
    data.m_bRenderHalfNode = true;
    data.m_bOutsideFalloff = false;
    // Packed as red, green, blue from the high byte down: 0x80, 0x40, 0x20 is 128, 64, 32. Three
    // different channels make a swapped order visible in the swatch test.
    data.m_nGelColour = 0x00804020;
    // The mode is stored unchecked, so a test can also pass a value that the panel doesn't know,
    // such as 7.
    data.m_nColourMode = mode;
    data.m_nInterpolationSpace = 2;
    data.m_nInterpolationType = 1;
    // With no view bit set the panel hides no row; the view bit test overwrites this field for its
    // cases.
    data.m_nPropertyView = 0;
    // One peg here and two in the falloff ramp let the peg counts tell the two gradients apart.
    data.m_ColourGradient.AddPeg(0xFFFF0000, 0.25f);
    data.m_FalloffGradient.AddPeg(0xFF808080, 0.5f);
    data.m_FalloffGradient.AddPeg(0xFF404040, 0.75f);
    return data;
}

// Chooses the item of the kit drop-down as the user does.
void Choose(CZarimComboBox& combo, int index)
{
    // Triggering the menu's action takes the same route as a click, so the change is signalled.
    // The index is the position in the menu and must exist, as at() requires a valid index.
    combo.m_pMenu->actions().at(index)->trigger();
}

} // namespace

TEST_F(BulbPanelTest, RowsCarryTheirLabelsRangesAndTracks)
{
    CBulbSynthesisSliders& sliders = *m_pContent->GetBulbSliders();
    // m_fUpper is compared only where m_bSplit is set, so the 0 in the other rows has no meaning.
    // The rows with m_bRefresh set are the two that must rerender when edited in the next test.
    struct
    {
        CSliderSet* m_pSet;
        unsigned m_nRow;
        const char* m_szLabel;
        const char* m_szToolTip;
        float m_fMin, m_fMax;
        bool m_bSplit;
        float m_fUpper;
        int m_nDecimals;
        bool m_bRefresh;
    } const rows[] = {
        {sliders.GetBrightnessSet(), 0, "Value", "Set peak wattage of light node", 0, 1000, true,
         10000, 0, false},
        {sliders.GetBulbSet(), 0, "Bulb Width", "Set bulb width of light node", 0, 100, false, 0,
         2, true},
        {sliders.GetBulbSet(), 1, "Bulb Position", "Set vertical bulb position of light node",
         -50, 50, false, 0, 2, true},
        {sliders.GetOpacitySet(), 0, "Opacity", "Set overall opacity to light node", 0, 100,
         false, 0, 0, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.m_szLabel);
        // One row index serves both arrays: m_pSliders[n] is the track that belongs to the label
        // m_ppLabels[n].
        const CSlider& row = r.m_pSet->m_pSliders[r.m_nRow];
        EXPECT_EQ(r.m_pSet->m_ppLabels[r.m_nRow]->text(), r.m_szLabel);
        EXPECT_STREQ(row.m_pszToolTip, r.m_szToolTip);
        EXPECT_EQ(row.m_fMinValue, r.m_fMin);
        EXPECT_EQ(row.m_fMaxValue, r.m_fMax);
        EXPECT_EQ(row.m_bSplitRange, r.m_bSplit);
        if (r.m_bSplit) {
            EXPECT_EQ(row.m_fUpperValue, r.m_fUpper);
        }
        EXPECT_EQ(row.m_nDecimals, r.m_nDecimals);
        EXPECT_EQ(row.m_bPropertyChangeFlag, r.m_bRefresh);
        // No record has been loaded yet, so this is the starting value. For \"Bulb Position\" it
        // lies in the middle of -50 to 50, not at the lower end.
        EXPECT_EQ(row.GetCurrentValue(), 0.0f);
    }
    // The counts catch an additional row, which the table above would not notice.
    EXPECT_EQ(sliders.GetBrightnessSet()->m_nSliderCount, 1u);
    EXPECT_EQ(sliders.GetBulbSet()->m_nSliderCount, 2u);
    EXPECT_EQ(sliders.GetOpacitySet()->m_nSliderCount, 1u);
}

TEST_F(BulbPanelTest, TypedValuesAreHeldInRangeEachOneUndoStepAndOnlyBulbRowsRerender)
{
    CBulbSynthesisSliders& sliders = *m_pContent->GetBulbSliders();
    // m_pGet is a pointer to the getter that belongs to the edited row, so one loop can serve them
    // all. Brightness is held at its upper value and not at the 1000 where the track splits: 5000
    // is kept, 12000 becomes 10000.
    struct
    {
        CSliderSet* m_pSet;
        unsigned m_nRow;
        double m_dTyped;
        float (CBulbSynthesisSliders::*m_pGet)() const;
        float m_fValue;
        bool m_bRerender;
    } const cases[] = {
        {sliders.GetBrightnessSet(), 0, 600, &CBulbSynthesisSliders::GetBulbWattage, 600, false},
        {sliders.GetBrightnessSet(), 0, 5000, &CBulbSynthesisSliders::GetBulbWattage, 5000, false},
        {sliders.GetBrightnessSet(), 0, 12000, &CBulbSynthesisSliders::GetBulbWattage, 10000,
         false},
        {sliders.GetBulbSet(), 0, 33.25, &CBulbSynthesisSliders::GetBulbLength, 33.25f, true},
        {sliders.GetBulbSet(), 0, 150, &CBulbSynthesisSliders::GetBulbLength, 100, true},
        {sliders.GetBulbSet(), 1, -12.5, &CBulbSynthesisSliders::GetBulbPosition, -12.5f, true},
        {sliders.GetBulbSet(), 1, -80, &CBulbSynthesisSliders::GetBulbPosition, -50, true},
        {sliders.GetOpacitySet(), 0, 45, &CBulbSynthesisSliders::GetBulbOpacity, 45, false},
        {sliders.GetOpacitySet(), 0, 140, &CBulbSynthesisSliders::GetBulbOpacity, 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_dTyped);
        // The log and undo counters are cleared for each case, so the exact counts below belong to
        // one edit. The slider values themselves carry over from case to case.
        m_Fake.ClearLog();
        m_Fake.ResetUndo();
        TypeInto(*c.m_pSet, c.m_nRow, c.m_dTyped);
        EXPECT_FLOAT_EQ((sliders.*c.m_pGet)(), c.m_fValue);
        // Comparing the whole list means that a second notification for the same edit fails too.
        // The last argument is 1 for the bulb rows and 0 for brightness and opacity, matching the
        // rerender calls expected next.
        EXPECT_EQ(m_Fake.CallsOf({"SliderPropertyChanged"}),
                  std::vector<std::string>{std::string("SliderPropertyChanged(2,") +
                                           (c.m_bRerender ? "1)" : "0)")});
        EXPECT_EQ(m_Fake.CallsOf({"UpdateNodePreview"}).size(), c.m_bRerender ? 1u : 0u);
        EXPECT_EQ(m_Fake.CallsOf({"UpdateLightListNodeThumbnail"}).size(),
                  c.m_bRerender ? 1u : 0u);
        // Depth 0 alone would also hold if no undo step had been opened; together with the count
        // of 1 it shows that a step was opened and closed once.
        EXPECT_EQ(m_Fake.m_nUndoDepth, 0);
        EXPECT_EQ(m_Fake.m_nUndoStepsClosed, 1);
    }
    // Slider edits go to the controller and must not appear as slots of the properties panel as
    // well.
    EXPECT_TRUE(m_Recorder.m_vecCalls.empty());
}

TEST_F(BulbPanelTest, ValueUsesTheSplitTrackAndADoubleClickResetsIt)
{
    CBulbSynthesisSliders& sliders = *m_pContent->GetBulbSliders();
    CSliderSet& set = *sliders.GetBrightnessSet();
    // Half of the track covers 0 to 1000 and the other half 1000 to 10000. So 500 sits at 500 /
    // 1000 * 0.5 = 0.25, and 5000 at 0.5 + 4000 / 9000 * 0.5, about 0.72. The tolerance of 0.02
    // leaves room for whole pixel positions.
    struct
    {
        float m_fValue;
        double m_dFraction;
    } const cases[] = {{500, 0.25}, {1000, 0.5}, {5000, 0.5 + 4000.0 / 9000.0 * 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_fValue);
        sliders.SetBulbWattage(c.m_fValue);
        EXPECT_NEAR(HandleFraction(set.m_pSliders[0]), c.m_dFraction, 0.02);
    }
    EXPECT_GT(HandleFraction(set.m_pSliders[0]), 0.5);
    // Checked before the double click, since SetBulbWattage must be silent and the reset that
    // follows is a user's edit.
    EXPECT_TRUE(m_Fake.m_vecCalls.empty());
    DoubleClickLabel(set, 0);
    EXPECT_EQ(sliders.GetBulbWattage(), 0.0f);
    EXPECT_EQ(m_Fake.m_nUndoDepth, 0);
    // The counters are not reset in this test, so a count of 1 also proves that the three
    // program-set values above closed no undo step.
    EXPECT_EQ(m_Fake.m_nUndoStepsClosed, 1);
}

TEST_F(BulbPanelTest, ViewBitsHideTheirRows)
{
    CBulbSynthesisSliders& sliders = *m_pContent->GetBulbSliders();
    // A set bit hides: 6 the options, 7 the colour mode, 8 the bulb rows, 10 brightness together
    // with opacity. 0xC00 is bits 10 and 11 and must give the same result as bit 10 alone.
    struct
    {
        unsigned m_nView;
        bool m_bOptions, m_bColourMode, m_bBulb, m_bBrightness;
    } const cases[] = {
        {0, true, true, true, true},
        {1u << 6, false, true, true, true},
        {1u << 7, true, false, true, true},
        {1u << 8, true, true, false, true},
        {1u << 10, true, true, true, false},
        {(1u << 8) | (1u << 10), true, true, false, false},
        {0xC00, true, true, true, false},
        {0xFFFFFFFF, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_nView);
        // The same panel takes the cases in turn, so a row hidden by one case must come back in
        // the next. The options row, for example, is hidden for bit 6 and shown again for bit 7.
        CSynthLightData data = Record(0);
        data.m_nPropertyView = c.m_nView;
        m_pContent->UpdateProperties(&data);
        EXPECT_EQ(Shown(m_pContent->GetOptionStrip()), c.m_bOptions);
        // The label is a widget separate from its control, and a row counts as hidden only when
        // both are gone.
        EXPECT_EQ(Shown(m_pContent->GetOptionsRow()->m_pLabel), c.m_bOptions);
        EXPECT_EQ(Shown(m_pContent->GetColourModeCombo()), c.m_bColourMode);
        EXPECT_EQ(Shown(m_pContent->GetColourModeRow()->m_pLabel), c.m_bColourMode);
        EXPECT_EQ(Shown(sliders.GetBulbSet()), c.m_bBulb);
        EXPECT_EQ(Shown(sliders.GetBrightnessSet()), c.m_bBrightness);
        // Opacity has no column of its own, as it follows the brightness bit.
        EXPECT_EQ(Shown(sliders.GetOpacitySet()), c.m_bBrightness);
        // Colour and ramps are never hidden by the view bits.
        EXPECT_TRUE(Shown(m_pContent->GetColourSwatch()));
        EXPECT_TRUE(Shown(m_pContent->GetFalloffGradientCtrl()));
        EXPECT_TRUE(Shown(m_pContent->GetGraphButton()));
    }
}

TEST_F(BulbPanelTest, ARecordIsShownWithoutAnySignal)
{
    CSynthLightData data = Record(1);
    m_pContent->UpdateProperties(&data);
    CBulbSynthesisSliders& sliders = *m_pContent->GetBulbSliders();
    EXPECT_FLOAT_EQ(sliders.GetBulbWattage(), 2500);
    EXPECT_FLOAT_EQ(sliders.GetBulbLength(), 12.5f);
    EXPECT_FLOAT_EQ(sliders.GetBulbPosition(), -20);
    EXPECT_FLOAT_EQ(sliders.GetBulbOpacity(), 60);
    EXPECT_EQ(m_pContent->GetColourModeCombo()->m_strCurrentText, "Ramp");
    EXPECT_EQ(m_pContent->GetInterpolationSpaceCombo()->m_strCurrentText, "HSV -ve");
    EXPECT_EQ(m_pContent->GetInterpolationTypeCombo()->m_strCurrentText, "Linear");
    EXPECT_EQ(m_pContent->GetFalloffGradientCtrl()->AccessCurrentNodeGradient().GetPegCount(), 2);
    EXPECT_EQ(m_pContent->GetColourGradientCtrl()->AccessCurrentNodeGradient().GetPegCount(), 1);
    // The record sets one box and clears the other, so exchanged boxes would fail here.
    EXPECT_TRUE(m_pContent->GetOptionStrip()->IsHalfSelected());
    EXPECT_FALSE(m_pContent->GetOptionStrip()->IsOutsideSelected());
    EXPECT_TRUE(Shown(m_pContent->GetRampContainer()));
    EXPECT_FALSE(Shown(m_pContent->GetFlatContainer()));
    // Loading must stay silent in both logs and in the undo count. Otherwise showing a light would
    // look like an edit of that light by the user.
    EXPECT_TRUE(m_Recorder.m_vecCalls.empty());
    EXPECT_TRUE(m_Fake.m_vecCalls.empty());
    EXPECT_EQ(m_Fake.m_nUndoStepsClosed, 0);
}

TEST_F(BulbPanelTest, FlatModeShowsThePackedGelColourAndRampModeTheRamp)
{
    CSynthLightData data = Record(0);
    data.m_nGelColour = 0x00804020;
    m_pContent->UpdateProperties(&data);
    EXPECT_TRUE(Shown(m_pContent->GetFlatContainer()));
    EXPECT_FALSE(Shown(m_pContent->GetRampContainer()));
    CStaticColourSwatch& swatch = *m_pContent->GetColourSwatch();
    // In RGB32 the pixel's alpha reads as 255, which is also what qRgb gives, so the two can be
    // compared directly. The centre is read to keep clear of the swatch's edges.
    const QImage image = swatch.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2), qRgb(128, 64, 32));

    // Another record in ramp mode brings its own ramp and interpolation.
    CSynthLightData ramp = Record(1);
    ramp.m_nInterpolationSpace = 1;
    ramp.m_nInterpolationType = 2;
    // A second peg on top of the one from Record makes the expected count 2, which the ramp of the
    // record shown before, with one peg, could not give.
    ramp.m_ColourGradient.AddPeg(0xFF00FF00, 0.75f);
    m_pContent->UpdateProperties(&ramp);
    EXPECT_FALSE(Shown(m_pContent->GetFlatContainer()));
    EXPECT_TRUE(Shown(m_pContent->GetRampContainer()));
    EXPECT_EQ(m_pContent->GetColourGradientCtrl()->AccessCurrentNodeGradient().GetPegCount(), 2);
    EXPECT_EQ(m_pContent->GetInterpolationSpaceCombo()->m_strCurrentText, "HSV +ve");
    EXPECT_EQ(m_pContent->GetInterpolationTypeCombo()->m_strCurrentText, "Step");

    // An unknown colour mode leaves both containers as they are.
    CSynthLightData odd = Record(7);
    // The ramp container is showing at this point. Treating mode 7 as flat would fail the first
    // check, and hiding both containers would fail the second.
    m_pContent->UpdateProperties(&odd);
    EXPECT_FALSE(Shown(m_pContent->GetFlatContainer()));
    EXPECT_TRUE(Shown(m_pContent->GetRampContainer()));
    // A null record must be accepted and raise no signal.
    m_pContent->UpdateProperties(nullptr);
    EXPECT_TRUE(m_Recorder.m_vecCalls.empty());
}

TEST_F(BulbPanelTest, ControlsSignalThePropertiesPanel)
{
    CBulbSynthesisOptionStrip& strip = *m_pContent->GetOptionStrip();
    QTest::mouseClick(strip.GetHalfBox(), Qt::LeftButton);
    EXPECT_TRUE(strip.IsHalfSelected());
    QTest::mouseClick(strip.GetOutsideBox(), Qt::LeftButton);
    EXPECT_TRUE(strip.IsOutsideSelected());
    Choose(*m_pContent->GetColourModeCombo(), 1);
    Choose(*m_pContent->GetInterpolationSpaceCombo(), 2);
    Choose(*m_pContent->GetInterpolationTypeCombo(), 1);
    ClickPictureButton(m_pContent->GetGraphButton());
    CGradientColourBar* bar = m_pContent->GetFalloffGradientCtrl()->GetBar();
    // Double-clicking the middle of the falloff bar edits that ramp. The sender must be the
    // gradient control, not the bar inside it, as the last check of this test shows.
    SendDoubleClick(bar, QPoint(bar->width() / 2, bar->height() / 2));

    const std::vector<std::string> expected = {
        "slotHalfSelected()",
        "slotOutsideSelected()",
        "slotColourTypeChanged(1)",
        "slotInterpolationSpaceChanged(2)",
        "slotInterpolationTypeChanged(1)",
        "slotEditFalloffClicked()",
        "slotLinearGradientUpdated(1)",
    };
    // This has to stop the test on a mismatch, because the loop and the fixed indices below read
    // the senders by position and would run past the end of a shorter log.
    ASSERT_EQ(m_Recorder.m_vecCalls, expected);
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_Recorder.m_vecCalls[i], expected[i]);
        EXPECT_TRUE(m_pContent->OriginatedHere(m_Recorder.m_vecSenders[i]));
    }
    // 5 and 6 are positions in the expected list, so a gesture inserted before them shifts these
    // indices.
    EXPECT_EQ(m_Recorder.m_vecSenders[5], m_pContent->GetGraphButton());
    EXPECT_EQ(m_Recorder.m_vecSenders[6], m_pContent->GetFalloffGradientCtrl());
}

TEST_F(BulbPanelTest, OwnsItsControlsAndNoOtherPanels)
{
    // The second panel has the same class, parent, handler and receiver. Ownership must therefore
    // depend on the control itself and not on something the two panels share.
    CSLSynthetricProps other(m_pParent.get(), m_Core.m_Core, *m_pHandler);
    ASSERT_TRUE(other.Startup(&m_Recorder));
    CBulbSynthesisSliders& sliders = *m_pContent->GetBulbSliders();
    // The list also holds nested controls, such as the slider sets and the swatches inside the
    // gradient controls, so ownership must reach below the panel's direct controls.
    const QObject* own[] = {&sliders,
                            sliders.GetBrightnessSet(),
                            sliders.GetBulbSet(),
                            sliders.GetOpacitySet(),
                            m_pContent->GetOptionStrip(),
                            m_pContent->GetColourModeCombo(),
                            m_pContent->GetInterpolationSpaceCombo(),
                            m_pContent->GetInterpolationTypeCombo(),
                            m_pContent->GetColourGradientCtrl(),
                            m_pContent->GetColourGradientCtrl()->GetSwatch(),
                            m_pContent->GetFalloffGradientCtrl(),
                            m_pContent->GetFalloffGradientCtrl()->GetSwatch(),
                            m_pContent->GetGraphButton(),
                            m_pContent->GetColourSwatch()};
    for (const QObject* object : own) {
        SCOPED_TRACE(object->metaObject()->className());
        EXPECT_TRUE(m_pContent->OriginatedHere(object));
        EXPECT_FALSE(other.OriginatedHere(object));
    }
    EXPECT_FALSE(m_pContent->OriginatedHere(other.GetGraphButton()));
    EXPECT_FALSE(m_pContent->OriginatedHere(&m_Recorder));
    EXPECT_FALSE(m_pContent->OriginatedHere(nullptr));
}

TEST_F(BulbPanelTest, RefreshReloadsTheFalloffEditorOnlyWhenThisGraphButtonOpenedIt)
{
    CSLSynthetricProps other(m_pParent.get(), m_Core.m_Core, *m_pHandler);
    ASSERT_TRUE(other.Startup(&m_Recorder));
    CSynthLightData data = Record(0);
    // A reload needs two things at once: the picker is shown, and this panel's graph button is its
    // instigator. The later rows each break one of them, the last with no instigator at all.
    struct
    {
        bool m_bShown;
        const QObject* m_pOpener;
        size_t m_nReloads;
    } const cases[] = {
        {true, m_pContent->GetGraphButton(), 1},
        {false, m_pContent->GetGraphButton(), 0},
        {true, other.GetGraphButton(), 0},
        {true, nullptr, 0},
    };
    for (const auto& c : cases) {
        m_Fake.ClearLog();
        m_Fake.m_bCustomFalloffPickerShown = c.m_bShown;
        // Must be set before UpdateProperties, which is the call that decides whether to reload.
        m_pHandler->SetFalloffInstigator(c.m_pOpener);
        m_pContent->UpdateProperties(&data);
        EXPECT_EQ(m_Fake.CallsOf({"UpdateCustomFalloffPicker"}).size(), c.m_nReloads);
        if (c.m_nReloads) {
            EXPECT_EQ(m_Fake.m_pLastOpener, m_pContent->GetGraphButton());
        }
    }
}

TEST_F(BulbPanelTest, TheSwatchOpensThePickerAsItsOpener)
{
    CSynthLightData data = Record(0);
    // Mode 0 shows the flat container, which makes the swatch available for the click.
    m_pContent->UpdateProperties(&data);
    QTest::mouseClick(m_pContent->GetColourSwatch(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(5, 5));
    EXPECT_EQ(m_Fake.m_vecCalls, std::vector<std::string>{"ShowColourPicker(obj,null)"});
    EXPECT_EQ(m_Fake.m_pLastOpener, m_pContent->GetColourSwatch());
    // Deactivating the panel must reach both the swatch and the boxes within the option strip.
    m_pContent->SetActive(false);
    EXPECT_FALSE(m_pContent->GetColourSwatch()->isEnabled());
    EXPECT_FALSE(m_pContent->GetOptionStrip()->GetHalfBox()->isEnabled());
}

TEST(BulbPanelStartup, FailsWithoutThePropertiesPanelsSlotsOrTwice)
{
    CTestCore core;
    CFakeController fake;
    // One fake serves as each of the controller arguments. The handler and the core are declared
    // before the panels, so they outlive them.
    CSuperLightNodeGuiHandler handler(fake, fake, fake, fake, fake, fake, fake, fake, fake, fake,
                                      fake, fake, fake, core.m_Core, fake, fake);
    // A plain QWidget has none of the slots the panel connects to, so Startup must report failure
    // instead of leaving dead controls.
    QWidget plain;
    CSLSynthetricProps panel(nullptr, core.m_Core, handler);
    EXPECT_FALSE(panel.Startup(&plain));
    CSLSynthetricProps none(nullptr, core.m_Core, handler);
    EXPECT_FALSE(none.Startup(nullptr));
    // After a failed Startup these calls must still return normally.
    none.UpdateProperties(nullptr);
    EXPECT_FALSE(none.OriginatedHere(&plain));
    CContentPanelRecorder recorder;
    CSLSynthetricProps twice(nullptr, core.m_Core, handler);
    EXPECT_TRUE(twice.Startup(&recorder));
    // The receiver is the one just accepted, so this refusal is due to the repeated call alone.
    EXPECT_FALSE(twice.Startup(&recorder));
}

TEST_F(BulbPanelTest, DropDownsListTheirItemsWithTheirValues)
{
    // The item data must equal the position, since that number is what the record stores and the
    // slot receives: \"Step\" is item 2, as in the ramp test's m_nInterpolationType of 2.
    struct
    {
        CZarimComboBox* m_pCombo;
        const char* m_szToolTip;
        std::vector<std::string> m_vecTexts;
    } const cases[] = {
        {m_pContent->GetColourModeCombo(), "Color mode", {"Flat", "Ramp"}},
        {m_pContent->GetInterpolationSpaceCombo(), "Interpolation space",
         {"RGB", "HSV +ve", "HSV -ve"}},
        {m_pContent->GetInterpolationTypeCombo(), "Interpolation type",
         {"Cosine", "Linear", "Step"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_szToolTip);
        EXPECT_EQ(c.m_pCombo->toolTip(), c.m_szToolTip);
        EXPECT_EQ(c.m_pCombo->width(), 100);
        // Stops here on a wrong count, because the loop uses the combo's count to index the
        // expected texts.
        ASSERT_EQ(c.m_pCombo->count(), static_cast<int>(c.m_vecTexts.size()));
        for (int i = 0; i < c.m_pCombo->count(); ++i) {
            EXPECT_EQ(c.m_pCombo->m_pMenu->actions().at(i)->text().toStdString(),
                      c.m_vecTexts[static_cast<size_t>(i)]);
            EXPECT_EQ(c.m_pCombo->itemData(i).toInt(), i);
        }
    }
}

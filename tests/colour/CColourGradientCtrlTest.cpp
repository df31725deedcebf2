/*
 * Checks a gradient editing control by feeding it mouse and keyboard input and comparing the
 * working gradient, the widgets shown and the calls it makes with what is expected. The fixture
 * prepares a gradient, Make builds a control from it, and the tests then click, drag, type or call
 * the control directly. Results come back by three routes: the control's own state, the lists kept
 * by the recording picker and sync handler, and the final flags gathered from itemGradientUpdated.
 * A test may change the gradient or the fakes before Make, but needs Make before it touches the
 * control or its bar.
 */
#include "GradientToolFakes.h"

#include "colour/CColourGradientCtrl.h"
#include "colour/CColourPickerSwatch.h"
#include "colour/CGradientColourBar.h"
#include "kit/CButtonsDelete.h"
#include "kit/CButtonsSync.h"
#include "kit/CFloatingPointEditBox.h"
#include "kit/CSlider.h"
#include "kit/CSliderSet.h"
#include "kit/CSingleToggleButtonStrip.h"
#include "kit/CWidgetStandin.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>

#include <memory>

namespace {

// A colour ramp (red at 0.25, blue at 0.5, linear) in an editor with a colour picker and a sync
// handler that lets Sync show.
class RampEditorFixture : public ::testing::Test
{
protected:
    // Prepares the gradient without building the control, so a test can still alter pegs or fakes
    // before it calls Make. Red is peg 0 and blue is peg 1, since pegs are numbered by position;
    // the start and end pegs have constants of their own and are not in the count.
    void SetUp() override
    {
        m_Gradient.SetInterpolationMethod(CGradient::IM_LINEAR);
        m_Gradient.AddPeg(0x00FF0000ul, 0.25f);
        m_Gradient.AddPeg(0x000000FFul, 0.5f);
    }

    // Builds and starts a control, and may be called again in one test: the new control replaces
    // the old one, and the bar pointer and the flag list are renewed with it. Without a colour
    // picker the control gets null there and has the luminosity picker to work with. It returns
    // void because ASSERT_TRUE cannot be used in a function that returns a value.
    void Make(CColourGradientCtrl::eSwatchStyle style, bool syncDisabled = false,
              bool withColourPicker = true)
    {
        m_pCtrl = std::make_unique<CColourGradientCtrl>(
            nullptr, QPoint(0, 0), m_Gradient, withColourPicker ? &m_Pickers : nullptr,
            &m_Pickers, m_Sync, syncDisabled, style);
        ASSERT_TRUE(m_pCtrl->Startup("Color Ramp"));
        // The bar belongs to the control, so this pointer has to be fetched again whenever the
        // control is replaced.
        m_pBar = m_pCtrl->GetBar();
        m_vecFinals.clear();
        // Connected after Startup, so the list holds what a test's own actions cause and nothing
        // from the set-up of the control.
        QObject::connect(m_pCtrl.get(), &CColourGradientCtrl::itemGradientUpdated,
                         [this](CColourGradientCtrl& instigator, bool final) {
                             EXPECT_EQ(&instigator, m_pCtrl.get());
                             m_vecFinals.push_back(final);
                         });
    }

    const CGradient& Working() { return m_pCtrl->GetCurrentNodeGradient(); }
    // Presses and releases at one point with no move between, which selects the peg without
    // emitting an update. The index is the peg's current place in the sorted order, so after a peg
    // has passed another the same number means a different peg.
    void ClickPeg(int i)
    {
        const QPoint centre = m_pBar->GetPegRect(i).center();
        Press(m_pBar, centre);
        Release(m_pBar, centre);
    }
    // The final flags of the updates so far.
    const std::vector<bool>& Finals() const { return m_vecFinals; }
    // Whether a button is shown as usable (a hidden button keeps its place, disabled).
    static bool Usable(QWidget* button) { return !button->isHidden() && button->isEnabled(); }
    // Whether the Sync sprite button shows (hidden, it keeps its place and draws nothing).
    bool SyncShown() const
    {
        // The strip is a child of the button and carries the flag for hiding while keeping the
        // space, so isHidden on the button alone cannot tell whether Sync is drawn. A missing
        // strip counts as not shown.
        const auto* strip = m_pCtrl->GetSyncButton()->findChild<CSingleToggleButtonStrip*>();
        return !m_pCtrl->GetSyncButton()->isHidden() && strip && !strip->m_bHideButMaintainFootprint;
    }

    // Input for Make. The control edits a gradient of its own, so this one keeps its starting
    // values and can serve for comparison afterwards.
    CGradient m_Gradient;
    RecordingPickers m_Pickers;
    RecordingSyncHandler m_Sync;
    // Declared after the fakes it is built on, so it is destroyed before them.
    std::unique_ptr<CColourGradientCtrl> m_pCtrl;
    CGradientColourBar* m_pBar = nullptr;
    std::vector<bool> m_vecFinals;
};

TEST_F(RampEditorFixture, StartsInTheStartPegStateWithTheColourRow)
{
    Make(CColourGradientCtrl::SS_COLOUR);
    // The pixel positions used in the drags and double clicks rest on this width: x = 158 is 158 /
    // 316 = 0.5 and x = 237 is 0.75.
    EXPECT_EQ(m_pBar->size(), QSize(316, 35));
    EXPECT_EQ(m_pCtrl->GetSwatch()->size(), QSize(20, 20));
    EXPECT_EQ(m_pCtrl->GetPlaceholder()->size(), QSize(70, 20));
    EXPECT_FALSE(m_pCtrl->GetSwatch()->isHidden());
    EXPECT_TRUE(m_pCtrl->GetValueSlider()->isHidden());
    // Delete and Sync keep their places, looking hidden; the field gives way to the placeholder.
    EXPECT_FALSE(m_pCtrl->GetDeleteButton()->isHidden());
    EXPECT_FALSE(Usable(m_pCtrl->GetDeleteButton()));
    EXPECT_TRUE(m_pCtrl->GetPegLocationBox()->isHidden());
    EXPECT_FALSE(m_pCtrl->GetPlaceholder()->isHidden());
    EXPECT_FALSE(m_pCtrl->GetSyncButton()->isHidden());
    EXPECT_FALSE(SyncShown());
    // The handler has been told exactly once, during Startup, that there is nothing to sync.
    EXPECT_EQ(m_Sync.m_vecAvailable, std::vector<bool>{false});
    EXPECT_FALSE(m_pCtrl->IsSyncAvailable());
    EXPECT_EQ(m_pCtrl->GetPegLocationBox()->toolTip(), "Current peg value");
    QStringList labels;
    for (QLabel* label : m_pCtrl->findChildren<QLabel*>())
        labels << label->text().trimmed();
    EXPECT_TRUE(labels.contains("Color Ramp"));
    EXPECT_TRUE(labels.contains("Color"));
    EXPECT_TRUE(labels.contains("Peg Location"));
    EXPECT_TRUE(labels.contains("Peg Value"));
    EXPECT_TRUE(Finals().empty());
}

TEST_F(RampEditorFixture, ValueStyleShowsTheSliderInsteadOfTheSwatch)
{
    // Both widgets exist in either style; the style decides which of them is visible.
    Make(CColourGradientCtrl::SS_VALUE);
    EXPECT_TRUE(m_pCtrl->GetSwatch()->isHidden());
    EXPECT_FALSE(m_pCtrl->GetValueSlider()->isHidden());
    EXPECT_TRUE(m_pCtrl->GetValueSlider()->m_bActive);
}

TEST_F(RampEditorFixture, ClickingPegsSwitchesThePegWidgetsAndOpensThePicker)
{
    Make(CColourGradientCtrl::SS_COLOUR);
    ClickPeg(1);
    EXPECT_EQ(m_pCtrl->GetCurrentSelection(), 1);
    EXPECT_TRUE(Usable(m_pCtrl->GetDeleteButton()));
    EXPECT_FALSE(m_pCtrl->GetPegLocationBox()->isHidden());
    EXPECT_TRUE(m_pCtrl->GetPlaceholder()->isHidden());
    // The field takes the position of the peg just selected, here blue at 0.5.
    EXPECT_FLOAT_EQ(m_pCtrl->GetPegLocationBox()->GetValue(), 0.5f);
    EXPECT_TRUE(m_pCtrl->IsSyncAvailable());
    EXPECT_EQ(m_Sync.m_vecAvailable.back(), true);
    EXPECT_TRUE(SyncShown());
    // The swatch updates an open picker, then the control opens it on itself.
    const RecordingPickers::Call* update = m_Pickers.Last("UpdateColourPicker");
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->m_pOpener, m_pCtrl->GetSwatch());
    EXPECT_EQ(update->m_pSource, m_pCtrl.get());
    const RecordingPickers::Call* show = m_Pickers.Last("ShowColourPicker");
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->m_pOpener, m_pCtrl.get());
    EXPECT_EQ(show->m_pSource, m_pCtrl.get());
    EXPECT_EQ(m_pCtrl->GetCurrentNodeSolidColour(), 0x000000FFul);

    // A press alone is enough to change the selection. The start peg cannot be deleted or given a
    // position, so Delete, the location field and Sync all withdraw.
    Press(m_pBar, m_pBar->GetStartPegRect().center());
    EXPECT_EQ(m_pCtrl->GetCurrentSelection(), CGradient::sm_nStartPeg);
    EXPECT_FALSE(Usable(m_pCtrl->GetDeleteButton()));
    EXPECT_FALSE(m_pCtrl->GetDeleteButton()->isHidden());
    EXPECT_TRUE(m_pCtrl->GetPegLocationBox()->isHidden());
    EXPECT_FALSE(m_pCtrl->IsSyncAvailable());
    EXPECT_EQ(m_Sync.m_vecAvailable.back(), false);
    EXPECT_FALSE(SyncShown());
    Press(m_pBar, m_pBar->GetEndPegRect().center());
    EXPECT_EQ(m_pCtrl->GetCurrentSelection(), CGradient::sm_nEndPeg);
    EXPECT_EQ(m_Pickers.Names().back(), "ShowColourPicker");
    // Selecting pegs and opening pickers changes no colour or position, so no update is sent.
    EXPECT_TRUE(Finals().empty());
}

TEST_F(RampEditorFixture, SyncShowsOnlyWhenTheHandlerAgreesAndNeverWhenDisabled)
{
    // Two conditions are kept apart here: IsSyncAvailable tells whether the selection can be
    // synced, and the handler's answer decides whether the button is then drawn.
    m_Sync.m_bAnswer = false;
    Make(CColourGradientCtrl::SS_COLOUR);
    ClickPeg(0);
    EXPECT_TRUE(m_pCtrl->IsSyncAvailable());
    EXPECT_FALSE(SyncShown());

    m_Sync.m_bAnswer = true;
    // Cleared before the second Make so that the list holds just what the second control reports.
    m_Sync.m_vecAvailable.clear();
    Make(CColourGradientCtrl::SS_COLOUR, true);
    ClickPeg(0);
    EXPECT_FALSE(m_pCtrl->IsSyncAvailable());
    EXPECT_FALSE(SyncShown());
    // With sync disabled the handler hears the one false from Startup, and selecting a peg adds
    // nothing.
    EXPECT_EQ(m_Sync.m_vecAvailable, std::vector<bool>{false});
}

TEST_F(RampEditorFixture, SyncButtonAndSyncToValue)
{
    Make(CColourGradientCtrl::SS_COLOUR);
    ClickPeg(0);
    // Sets the field to something other than the peg's starting 0.25, which shows that the button
    // sends the value standing in the field.
    m_pCtrl->GetPegLocationBox()->SetValue(0.125f);
    m_pCtrl->slotSyncButtonPressed();
    ASSERT_EQ(m_Sync.m_vecSyncs.size(), 1u);
    EXPECT_FLOAT_EQ(m_Sync.m_vecSyncs[0], 0.125f);

    // Moved past the blue peg, the red peg is peg 1 and stays selected; nothing is emitted.
    m_pCtrl->SyncToValue(0.75f);
    EXPECT_EQ(m_pCtrl->GetCurrentSelection(), 1);
    EXPECT_EQ(Working().GetPeg(1).m_nColour, 0x00FF0000ul);
    EXPECT_FLOAT_EQ(Working().GetPeg(1).m_fPosition, 0.75f);
    EXPECT_FLOAT_EQ(m_pCtrl->GetPegLocationBox()->GetValue(), 0.75f);
    EXPECT_TRUE(Finals().empty());

    Press(m_pBar, m_pBar->GetEndPegRect().center());
    // With the end peg selected there is no position to change, so the call is ignored and the
    // inner pegs stay at 0.5 and 0.75.
    m_pCtrl->SyncToValue(0.1f);
    EXPECT_FLOAT_EQ(Working().GetPeg(0).m_fPosition, 0.5f);
    EXPECT_FLOAT_EQ(Working().GetPeg(1).m_fPosition, 0.75f);
}

TEST_F(RampEditorFixture, ADragSendsLiveStepsThenOneFinalAndResortsThePegs)
{
    Make(CColourGradientCtrl::SS_COLOUR);
    // Watches that refreshing the field during a drag does not count as an edit; the field follows
    // the peg but must not report a typed position.
    QSignalSpy boxEdits(m_pCtrl->GetPegLocationBox(), &CFloatingPointEditBox::itemEditBoxUpdated);
    Press(m_pBar, m_pBar->GetPegRect(0).center());
    Move(m_pBar, QPoint(158, 30));
    Move(m_pBar, QPoint(237, 30));
    // The red peg passed the blue one: it is peg 1 now, keeps its colour and stays selected.
    EXPECT_EQ(m_pCtrl->GetCurrentSelection(), 1);
    EXPECT_EQ(Working().GetPeg(1).m_nColour, 0x00FF0000ul);
    EXPECT_FLOAT_EQ(Working().GetPeg(1).m_fPosition, 0.75f);
    EXPECT_FLOAT_EQ(m_pCtrl->GetPegLocationBox()->GetValue(), 0.75f);
    // Far beyond the bar: 500 / 316 is about 1.58, which is limited to 1.0.
    Move(m_pBar, QPoint(500, 30));
    Release(m_pBar, QPoint(500, 30));
    EXPECT_FLOAT_EQ(Working().GetPeg(1).m_fPosition, 1.0f);
    // One live update for each of the three moves and one final for the release; the press sends
    // none.
    EXPECT_EQ(Finals(), (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(boxEdits.count(), 0);

    // Peg 0 is now blue, left at 0.5 when red passed it. Dragging it to a negative x checks the
    // lower limit, 0.0.
    Press(m_pBar, m_pBar->GetPegRect(0).center());
    Move(m_pBar, QPoint(-30, 30));
    Release(m_pBar, QPoint(-30, 30));
    EXPECT_FLOAT_EQ(Working().GetPeg(0).m_fPosition, 0.0f);
    // The gradient handed in is untouched.
    EXPECT_FLOAT_EQ(m_Gradient.GetPeg(0).m_fPosition, 0.25f);
}

TEST_F(RampEditorFixture, DoubleClickAddsAPegOfTheRampsColourAndCommitsIt)
{
    Make(CColourGradientCtrl::SS_COLOUR);
    // Worked out from the untouched input gradient, which still equals the control's gradient
    // before the click. The spot, 100 / 316 or about 0.3165, lies between red and blue, so the new
    // peg becomes peg 1.
    const unsigned long there = m_Gradient.ColourFromPosition(100.0f / 316.0f);
    DoubleClick(m_pBar, QPoint(100, 10));
    ASSERT_EQ(Working().GetPegCount(), 3);
    EXPECT_EQ(m_pCtrl->GetCurrentSelection(), 1);
    EXPECT_FLOAT_EQ(Working().GetPeg(1).m_fPosition, 100.0f / 316.0f);
    EXPECT_EQ(Working().GetPeg(1).m_nColour, there);
    // The field shows three decimals, while the peg keeps the full 0.31645...
    EXPECT_FLOAT_EQ(m_pCtrl->GetPegLocationBox()->GetValue(), 0.316f);
    EXPECT_TRUE(Usable(m_pCtrl->GetDeleteButton()));
    EXPECT_EQ(m_Pickers.Names().back(), "ShowColourPicker");
    EXPECT_EQ(Finals(), std::vector<bool>{true});
}

TEST_F(RampEditorFixture, AFullRampTakesNoThirtyThirdPeg)
{
    // Fills the gradient up to the limit. The added pegs share position 0.9, and the loop ends
    // because equal positions still count as separate pegs.
    while (m_Gradient.GetPegCount() < CGradient::sm_nMaxPegCount)
        m_Gradient.AddPeg(0x00808080ul, 0.9f);
    Make(CColourGradientCtrl::SS_COLOUR);
    // The picker may already have been called while the control was built, so the test compares
    // counts instead of expecting an empty list.
    const size_t calls = m_Pickers.m_vecCalls.size();
    DoubleClick(m_pBar, QPoint(100, 10));
    EXPECT_EQ(Working().GetPegCount(), CGradient::sm_nMaxPegCount);
    EXPECT_TRUE(Finals().empty());
    EXPECT_EQ(m_pCtrl->GetCurrentSelection(), CGradient::sm_nStartPeg);
    EXPECT_EQ(m_Pickers.m_vecCalls.size(), calls);
}

TEST_F(RampEditorFixture, DeleteRemovesTheSelectedPegAndCommits)
{
    Make(CColourGradientCtrl::SS_COLOUR);
    ClickPeg(0);
    m_pCtrl->GetDeleteButton()->click();
    ASSERT_EQ(Working().GetPegCount(), 1);
    // Blue moves down from index 1 to 0. The selection goes back to the start peg and does not
    // pass to the peg that took the freed index.
    EXPECT_EQ(Working().GetPeg(0).m_nColour, 0x000000FFul);
    EXPECT_EQ(m_pCtrl->GetCurrentSelection(), CGradient::sm_nStartPeg);
    EXPECT_FALSE(Usable(m_pCtrl->GetDeleteButton()));
    EXPECT_TRUE(m_pCtrl->GetPegLocationBox()->isHidden());
    EXPECT_EQ(Finals(), std::vector<bool>{true});
}

TEST_F(RampEditorFixture, TypingAPositionMovesThePegWithOneFinalUpdate)
{
    Make(CColourGradientCtrl::SS_COLOUR);
    // The control is shown so that the field can take the focus and the keys.
    m_pCtrl->show();
    ClickPeg(1);
    CFloatingPointEditBox* box = m_pCtrl->GetPegLocationBox();
    box->setFocus();
    // Selects the old text so that the typed digits replace it.
    box->selectAll();
    QTest::keyClicks(box, "0.125");
    QTest::keyClick(box, Qt::Key_Return);
    // 0.125 lies before red at 0.25, so blue becomes peg 0 and the selection follows it. The
    // keystrokes send no live updates; Return commits once.
    EXPECT_EQ(m_pCtrl->GetCurrentSelection(), 0);
    EXPECT_EQ(Working().GetPeg(0).m_nColour, 0x000000FFul);
    EXPECT_FLOAT_EQ(Working().GetPeg(0).m_fPosition, 0.125f);
    EXPECT_EQ(Finals(), std::vector<bool>{true});
}

TEST_F(RampEditorFixture, PickedColoursGoToTheSelectedPegOnly)
{
    Make(CColourGradientCtrl::SS_COLOUR);
    Press(m_pBar, m_pBar->GetEndPegRect().center());
    m_pCtrl->CurrentNodeSolidColourChange(0xFF00FF00ul, false);
    // The same colour again, live, changes nothing; final always reports.
    m_pCtrl->CurrentNodeSolidColourChange(0xFF00FF00ul, false);
    m_pCtrl->CurrentNodeSolidColourChange(0xFF00FF00ul, true);
    // The colours are compared without their top byte, which the picked colour has set to FF.
    EXPECT_EQ(Working().GetPeg(CGradient::sm_nEndPeg).m_nColour & 0xFFFFFFu, 0x00FF00u);
    EXPECT_EQ(Working().GetPeg(CGradient::sm_nStartPeg).m_nColour & 0xFFFFFFu, 0u);
    EXPECT_EQ(Working().GetPeg(0).m_nColour, 0x00FF0000ul);
    EXPECT_EQ(Working().GetPeg(1).m_nColour, 0x000000FFul);
    // Three calls give two updates: the first live change and the final one. The repeated live
    // colour is dropped.
    EXPECT_EQ(Finals(), (std::vector<bool>{false, true}));
    EXPECT_EQ(m_pCtrl->GetLastUsedGradientPegColour() & 0xFFFFFFu, 0x00FF00u);
}

TEST_F(RampEditorFixture, ValueRampClicksMoveTheSliderAndOpenNoPicker)
{
    m_Gradient.SetPeg(0, 0x00666666ul, 0.25f);
    Make(CColourGradientCtrl::SS_VALUE, false, false);
    m_Pickers.m_vecCalls.clear();
    ClickPeg(0);
    // The slider shows a grey level as a fraction of 255: 0x66 is 102, and 102 / 255 = 0.4.
    EXPECT_FLOAT_EQ(m_pCtrl->GetValueSlider()->GetSliderPos(0), 102.0f / 255.0f);
    EXPECT_EQ(m_Pickers.Last("ShowColourPicker"), nullptr);
    EXPECT_EQ(m_Pickers.Last("ShowLuminosityPicker"), nullptr);
    EXPECT_TRUE(Finals().empty());
}

TEST_F(RampEditorFixture, DraggingTheValueSliderTurnsThePegGreyAsOneFinalChange)
{
    Make(CColourGradientCtrl::SS_VALUE);
    // Size and visibility come first, because the pixel positions below are computed from the
    // slider's laid out track.
    m_pCtrl->resize(500, 200);
    m_pCtrl->show();
    ClickPeg(0);
    CSliderSet* slider = m_pCtrl->GetValueSlider();
    const CSlider& row = slider->m_pSliders[0];
    // Aims at the middle of the handle's height, so that the press lands on the row.
    const int y = row.m_nScreenY + row.m_nHandleHeight / 2;
    const int left = slider->m_nTrackLeft + row.m_nTrackStart;
    const int right = slider->m_nTrackLeft + row.m_nTrackEnd;
    Press(slider, QPoint(left + (right - left) / 4, y));
    Move(slider, QPoint(left + (right - left) / 2, y));
    Release(slider, QPoint(left + (right - left) / 2, y));
    const std::vector<bool> finals = Finals();
    // Needs at least one live update and the final one; it also guards the call to back() below.
    ASSERT_GE(finals.size(), 2u);
    EXPECT_TRUE(finals.back());
    for (size_t i = 0; i + 1 < finals.size(); ++i)
        EXPECT_FALSE(finals[i]);
    const unsigned long colour = Working().GetPeg(0).m_nColour;
    // Repeats the conversion by truncation: a slider at 0.5 gives 127.5 and so 127. The tolerance
    // of 8 below allows for whole pixels on the track.
    const unsigned grey = static_cast<unsigned>(static_cast<int>(slider->GetSliderPos(0) * 255.0f));
    EXPECT_EQ(colour, Grey(grey));
    EXPECT_NEAR(static_cast<int>(grey), 127, 8);
}

TEST_F(RampEditorFixture, UpdateGradientTakesTheSelectionAndEmitsNothing)
{
    Make(CColourGradientCtrl::SS_COLOUR);
    CGradient other;
    other.AddPeg(0x00123456ul, 0.4f);
    // The selected peg travels inside the gradient, which is how the control learns it from
    // UpdateGradient.
    other.SetCurrentlySelectedPeg(0);
    m_Pickers.m_vecCalls.clear();
    m_pCtrl->UpdateGradient(other, false);
    EXPECT_EQ(m_pCtrl->GetCurrentSelection(), 0);
    EXPECT_FLOAT_EQ(m_pCtrl->GetPegLocationBox()->GetValue(), 0.4f);
    EXPECT_TRUE(Usable(m_pCtrl->GetDeleteButton()));
    EXPECT_EQ(m_pCtrl->GetCurrentNodeSolidColour(), 0x00123456ul);
    EXPECT_TRUE(m_Pickers.m_vecCalls.empty());
    // The second argument decides whether an open picker is told about the new colour; the
    // editor's own widgets are refreshed either way.
    m_pCtrl->UpdateGradient(other, true);
    EXPECT_EQ(m_Pickers.Names(), std::vector<std::string>{"UpdateColourPicker"});
    EXPECT_TRUE(Finals().empty());
}

TEST_F(RampEditorFixture, AsAColourSourceAndPickerItAnswersForTheSelectedPeg)
{
    Make(CColourGradientCtrl::SS_COLOUR, false, false);
    ClickPeg(0);
    EXPECT_EQ(m_pCtrl->GetCurrentNodeColourMode(), 1);
    EXPECT_EQ(m_pCtrl->GetLastUsedGradientPegColour(), 0x00FF0000ul);
    EXPECT_EQ(&m_pCtrl->AccessCurrentNodeGradient(), &m_pCtrl->GetCurrentNodeGradient());
    // The control edits single colours and ignores a whole gradient offered to it; taking this
    // empty one would have left no pegs.
    m_pCtrl->CurrentNodeGradientColourChange(CGradient(), true);
    EXPECT_EQ(Working().GetPegCount(), 2);
    // The control and its swatch both count as the origin of a picker call, because either can be
    // the opener; the bar does not.
    EXPECT_TRUE(m_pCtrl->OriginatedHere(m_pCtrl.get()));
    EXPECT_TRUE(m_pCtrl->OriginatedHere(m_pCtrl->GetSwatch()));
    EXPECT_FALSE(m_pCtrl->OriginatedHere(m_pBar));
    // Without a colour picker every picker call goes to the luminosity picker.
    EXPECT_EQ(m_Pickers.Last("ShowLuminosityPicker")->m_pSource, m_pCtrl.get());
    m_pCtrl->HideColourPicker();
    EXPECT_FALSE(m_pCtrl->IsColourPickerShown());
    EXPECT_EQ(m_Pickers.Names().back(), "HideLuminosityPicker");
    // A dialog instigator opens the picker through the swatch for whoever opened the dialog.
    QObject dialog;
    // From here the swatch passes this object as the opener, in place of the control itself.
    m_pCtrl->SetCurrentDlgInstigator(&dialog);
    Press(m_pCtrl->GetSwatch(), QPoint(5, 5));
    EXPECT_EQ(m_Pickers.Last("ShowLuminosityPicker")->m_pOpener, &dialog);
}

} // namespace

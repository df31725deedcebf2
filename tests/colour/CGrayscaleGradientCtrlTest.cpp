/*
 * Tests the falloff editor's peg bar, a control that joins a gradient bar, a delete button and a
 * position box, and edits the caller's gradient in place. Input goes to the child widgets; the
 * results are read from m_Gradient, from the box and from two signals, one for the selected peg
 * and one for gradient changes with a final flag. Pegs stay sorted by position, so an edit can
 * give a peg a new index, and the selection has to follow it. The control also acts as a colour
 * source, through which a grey value bar recolours the selected peg.
 */
#include "GradientToolFakes.h"

#include "colour/CGradientColourBar.h"
#include "colour/CGrayscaleGradientCtrl.h"
#include "kit/CButtonsDelete.h"
#include "kit/CFloatingPointEditBox.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>

namespace {

// The falloff editor's peg bar: 450 pixels wide, over a grey gradient with pegs at 0.2 and 0.6.
class GreyPegBarFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Gradient.SetInterpolationMethod(CGradient::IM_LINEAR);
        m_Gradient.AddPeg(Grey(60), 0.2f);
        m_Gradient.AddPeg(Grey(180), 0.6f);
        m_pCtrl = std::make_unique<CGrayscaleGradientCtrl>(
            nullptr, QRect(QPoint(50, 324), QPoint(499, 353)), m_Gradient);
        ASSERT_TRUE(m_pCtrl->Startup());
        m_pBar = m_pCtrl->GetBar();
        m_pDelete = m_pCtrl->GetDeleteButton();
        m_pBox = m_pCtrl->GetPegValueBox();
        // isVisible() is true only for a widget whose parents are shown as well, so without this
        // the visibility checks on the children would fail.
        m_pCtrl->show();
    }

    // Clicks the mark of ordinary peg i.
    void ClickPeg(int i)
    {
        // Looked up at each call, because marks move whenever pegs are dragged, added or removed.
        const QPoint centre = m_pBar->GetPegRect(i).center();
        Press(m_pBar, centre);
        // Ends the grab, so that later moves don't drag this peg.
        Release(m_pBar, centre);
    }

    CGradient m_Gradient;
    // Declared after m_Gradient and so destroyed first, since it works on that gradient by
    // reference.
    std::unique_ptr<CGrayscaleGradientCtrl> m_pCtrl;
    CGradientColourBar* m_pBar = nullptr;
    CButtonsDelete* m_pDelete = nullptr;
    CFloatingPointEditBox* m_pBox = nullptr;
};

TEST_F(GreyPegBarFixture, DeleteAndTheBoxFormACentredRowUnderTheBar)
{
    EXPECT_EQ(m_pBar->geometry(), QRect(0, 0, 450, 50));
    EXPECT_FALSE(m_pBar->IsVertical());
    // A = 100 + 70 + 10; Delete's left 225 - 90, the box 10 pixels after it, both at 50 + 11.
    EXPECT_EQ(m_pDelete->pos(), QPoint(135, 61));
    EXPECT_EQ(m_pBox->pos(), QPoint(245, 61));
    EXPECT_EQ(m_pCtrl->width(), 450);
    // The height follows from the row, 61 plus the taller widget, and not from the 30 pixels of
    // the rectangle passed in.
    EXPECT_EQ(m_pCtrl->height(), 61 + std::max(m_pDelete->height(), m_pBox->height()));
    EXPECT_EQ(m_pBox->toolTip(), "Current peg value");
    EXPECT_EQ(m_pBox->decimals(), 3);
    EXPECT_DOUBLE_EQ(m_pBox->maximum(), 1.0);
    // The start peg is selected: Delete and the box are hidden.
    EXPECT_FALSE(m_pDelete->isVisible());
    EXPECT_FALSE(m_pBox->isVisible());
}

TEST_F(GreyPegBarFixture, SelectingPegsShowsOrHidesDeleteAndTheBox)
{
    QSignalSpy clicked(m_pCtrl.get(), &CGrayscaleGradientCtrl::itemPegClicked);
    ClickPeg(1);
    EXPECT_TRUE(m_pDelete->isVisible());
    EXPECT_TRUE(m_pBox->isVisible());
    EXPECT_FLOAT_EQ(m_pBox->GetValue(), 0.6f);
    EXPECT_EQ(m_Gradient.GetCurrentlySelectedPeg(), 1);
    EXPECT_EQ(m_pCtrl->GetCurrentNodeSolidColour(), Grey(180));

    Press(m_pBar, m_pBar->GetEndPegRect().center());
    EXPECT_FALSE(m_pDelete->isVisible());
    EXPECT_FALSE(m_pBox->isVisible());
    // The end peg's white comes back as stored, with a zero top byte, unlike the pegs made with
    // Grey().
    EXPECT_EQ(m_pCtrl->GetCurrentNodeSolidColour(), 0x00FFFFFFul);
    Press(m_pBar, m_pBar->GetStartPegRect().center());
    EXPECT_EQ(m_Gradient.GetCurrentlySelectedPeg(), CGradient::sm_nStartPeg);
    ASSERT_EQ(clicked.count(), 3);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 1);
    // Start and end pegs report through the same signal as ordinary ones, told apart by their
    // index constants.
    EXPECT_EQ(clicked.at(1).at(0).toInt(), CGradient::sm_nEndPeg);
    EXPECT_EQ(clicked.at(2).at(0).toInt(), CGradient::sm_nStartPeg);
}

TEST_F(GreyPegBarFixture, DraggingPastANeighbourResortsAndCommitsOnRelease)
{
    QSignalSpy updated(m_pCtrl.get(), &CGrayscaleGradientCtrl::itemGradientUpdated);
    const QPoint start = m_pBar->GetPegRect(0).center();
    Press(m_pBar, start);
    Move(m_pBar, QPoint(225, 30));
    // 360 / 450 = 0.8 takes the peg past its neighbour at 0.6 while it is still held.
    Move(m_pBar, QPoint(360, 30));
    // Peg 0 (grey 60) now lies at 0.8, after the 0.6 peg: it is peg 1 and stays selected.
    EXPECT_EQ(m_Gradient.GetCurrentlySelectedPeg(), 1);
    EXPECT_FLOAT_EQ(m_Gradient.GetPeg(1).m_fPosition, 0.8f);
    EXPECT_EQ(m_Gradient.GetPeg(1).m_nColour, Grey(60));
    EXPECT_FLOAT_EQ(m_pBox->GetValue(), 0.8f);
    // The grab has to follow the peg to its new index: if it still meant index 0, this move would
    // carry the 0.6 peg away. x 600 is beyond the 450 pixels and clamps to 1.
    Move(m_pBar, QPoint(600, 30));
    Release(m_pBar, QPoint(600, 30));
    EXPECT_FLOAT_EQ(m_Gradient.GetPeg(1).m_fPosition, 1.0f);
    // Three live updates for the moves and a final one for the release; the press changes no
    // gradient and adds none.
    ASSERT_EQ(updated.count(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(updated.at(i).at(0).toBool());
    EXPECT_TRUE(updated.at(3).at(0).toBool());

    // Beyond the left end: position 0.
    Press(m_pBar, m_pBar->GetPegRect(0).center());
    // Index 0 is now the grey 180 peg left at 0.6, not the one dragged before.
    Move(m_pBar, QPoint(-40, 30));
    Release(m_pBar, QPoint(-40, 30));
    EXPECT_FLOAT_EQ(m_Gradient.GetPeg(0).m_fPosition, 0.0f);
}

TEST_F(GreyPegBarFixture, DoubleClickAddsAPegInTheGradientsGreyThere)
{
    QSignalSpy updated(m_pCtrl.get(), &CGrayscaleGradientCtrl::itemGradientUpdated);
    QSignalSpy clicked(m_pCtrl.get(), &CGrayscaleGradientCtrl::itemPegClicked);
    // Read before the double click, so that the expected colour comes from the gradient without
    // the new peg.
    const unsigned long there = m_Gradient.ColourFromPosition(0.4f);
    DoubleClick(m_pBar, QPoint(180, 10));
    ASSERT_EQ(m_Gradient.GetPegCount(), 3);
    // At 180 / 450 = 0.4, half way from grey 60 to grey 180.
    EXPECT_EQ(m_Gradient.GetPeg(1).m_fPosition, 0.4f);
    EXPECT_EQ(m_Gradient.GetPeg(1).m_nColour, there);
    // Halfway between 60 and 180 is 120; the tolerance of 1 allows for truncation in the
    // interpolation.
    EXPECT_NEAR(static_cast<int>(there & 0xFFu), 120, 1);
    EXPECT_EQ(m_Gradient.GetCurrentlySelectedPeg(), 1);
    EXPECT_TRUE(m_pDelete->isVisible());
    EXPECT_FLOAT_EQ(m_pBox->GetValue(), 0.4f);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 1);
    // Adding a peg is complete in one step, so its single update is already final.
    ASSERT_EQ(updated.count(), 1);
    EXPECT_TRUE(updated.at(0).at(0).toBool());
}

TEST_F(GreyPegBarFixture, AFullGradientTakesNoThirtyThirdPeg)
{
    while (m_Gradient.GetPegCount() < CGradient::sm_nMaxPegCount)
        m_Gradient.AddPeg(Grey(90), 0.9f);
    // The pegs were added behind the control's back, so it is handed the gradient again before the
    // input. The spies come after this and count the double click alone.
    m_pCtrl->UpdateGradient(m_Gradient);
    QSignalSpy updated(m_pCtrl.get(), &CGrayscaleGradientCtrl::itemGradientUpdated);
    QSignalSpy clicked(m_pCtrl.get(), &CGrayscaleGradientCtrl::itemPegClicked);
    DoubleClick(m_pBar, QPoint(100, 10));
    EXPECT_EQ(m_Gradient.GetPegCount(), CGradient::sm_nMaxPegCount);
    EXPECT_EQ(updated.count() + clicked.count(), 0);
}

TEST_F(GreyPegBarFixture, DeleteRemovesTheSelectedPegAndSelectsTheStart)
{
    ClickPeg(0);
    QSignalSpy updated(m_pCtrl.get(), &CGrayscaleGradientCtrl::itemGradientUpdated);
    QSignalSpy clicked(m_pCtrl.get(), &CGrayscaleGradientCtrl::itemPegClicked);
    m_pDelete->click();
    ASSERT_EQ(m_Gradient.GetPegCount(), 1);
    // The former peg 1 has moved down to index 0. The selection goes to the start peg instead of
    // staying at 0, which would now mean this other peg.
    EXPECT_FLOAT_EQ(m_Gradient.GetPeg(0).m_fPosition, 0.6f);
    EXPECT_EQ(m_Gradient.GetCurrentlySelectedPeg(), CGradient::sm_nStartPeg);
    EXPECT_FALSE(m_pDelete->isVisible());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), CGradient::sm_nStartPeg);
    ASSERT_EQ(updated.count(), 1);
    EXPECT_TRUE(updated.at(0).at(0).toBool());
}

TEST_F(GreyPegBarFixture, ATypedPositionIsOneCommittedMove)
{
    ClickPeg(0);
    QSignalSpy updated(m_pCtrl.get(), &CGrayscaleGradientCtrl::itemGradientUpdated);
    QSignalSpy clicked(m_pCtrl.get(), &CGrayscaleGradientCtrl::itemPegClicked);
    m_pBox->setFocus();
    // Selecting the old text first makes the typed digits replace it instead of being added to it.
    m_pBox->selectAll();
    QTest::keyClicks(m_pBox, "0.75");
    // Return commits the value. The four characters typed before it cause no updates of their own,
    // which is why one is expected in all.
    QTest::keyClick(m_pBox, Qt::Key_Return);
    EXPECT_FLOAT_EQ(m_Gradient.GetPeg(1).m_fPosition, 0.75f);
    EXPECT_EQ(m_Gradient.GetPeg(1).m_nColour, Grey(60));
    EXPECT_EQ(m_Gradient.GetCurrentlySelectedPeg(), 1);
    ASSERT_EQ(updated.count(), 1);
    EXPECT_TRUE(updated.at(0).at(0).toBool());
    // 0.75 lies past the peg at 0.6, so the edited peg changes from index 0 to 1; the signal
    // passes the new index on to listeners.
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 1);
}

TEST_F(GreyPegBarFixture, GreyValuesFromTheValueBarColourTheSelectedPeg)
{
    QSignalSpy updated(m_pCtrl.get(), &CGrayscaleGradientCtrl::itemGradientUpdated);
    // The start peg is selected: it takes the grey.
    m_pCtrl->CurrentNodeSolidColourChange(Grey(40), false);
    EXPECT_EQ(m_Gradient.GetPeg(CGradient::sm_nStartPeg).m_nColour, Grey(40));
    ClickPeg(1);
    m_pCtrl->CurrentNodeSolidColourChange(Grey(100), false);
    // The same grey again, live: nothing; final: reported.
    m_pCtrl->CurrentNodeSolidColourChange(Grey(100), false);
    m_pCtrl->CurrentNodeSolidColourChange(Grey(100), true);
    EXPECT_EQ(m_Gradient.GetPeg(1).m_nColour, Grey(100));
    EXPECT_FLOAT_EQ(m_Gradient.GetPeg(1).m_fPosition, 0.6f);
    ASSERT_EQ(updated.count(), 3);
    EXPECT_FALSE(updated.at(0).at(0).toBool());
    EXPECT_FALSE(updated.at(1).at(0).toBool());
    EXPECT_TRUE(updated.at(2).at(0).toBool());
    // The grey of a peg without alpha counts as the same colour.
    m_Gradient.SetPeg(1, 0x00646464ul, 0.6f);
    m_pCtrl->CurrentNodeSolidColourChange(Grey(100), false);
    EXPECT_EQ(updated.count(), 3);
}

TEST_F(GreyPegBarFixture, AsAColourSourceItIsASolidColourWithADummyGradient)
{
    ClickPeg(0);
    // Mode 0 makes a grey value bar read the solid colour, here that of the selected peg.
    EXPECT_EQ(m_pCtrl->GetCurrentNodeColourMode(), 0);
    EXPECT_EQ(m_pCtrl->GetCurrentNodeSolidColour(), Grey(60));
    EXPECT_EQ(m_pCtrl->GetLastUsedGradientPegColour(), 0ul);
    // The gradient offered to colour source users is a separate, empty one, not the two-peg
    // gradient being edited.
    EXPECT_EQ(m_pCtrl->GetCurrentNodeGradient().GetPegCount(), 0);
    EXPECT_EQ(&m_pCtrl->AccessCurrentNodeGradient(), &m_pCtrl->GetCurrentNodeGradient());
    CGradient other;
    other.AddPeg(Grey(1), 0.5f);
    m_pCtrl->CurrentNodeGradientColourChange(other, true);
    // The gradient passed in had one peg; still counting two shows that the call left the edited
    // gradient alone.
    EXPECT_EQ(m_Gradient.GetPegCount(), 2);
}

TEST_F(GreyPegBarFixture, UpdateGradientFollowsTheNewGradientsSelection)
{
    CGradient other;
    other.AddPeg(Grey(10), 0.3f);
    other.SetCurrentlySelectedPeg(0);
    // The control now edits other and takes over its selection, so peg 0 fills the box without a
    // click.
    m_pCtrl->UpdateGradient(other);
    EXPECT_TRUE(m_pDelete->isVisible());
    EXPECT_FLOAT_EQ(m_pBox->GetValue(), 0.3f);
    EXPECT_EQ(m_pCtrl->GetCurrentNodeSolidColour(), Grey(10));
    m_pCtrl->ForcePegSelection(0);
    EXPECT_EQ(other.GetCurrentlySelectedPeg(), 0);
    other.SetCurrentlySelectedPeg(CGradient::sm_nEndPeg);
    // A selection set directly on the gradient reaches the button and the box through this
    // refresh.
    m_pCtrl->RefreshCurrentGradient();
    EXPECT_FALSE(m_pDelete->isVisible());
    EXPECT_FALSE(m_pBox->isVisible());
}

} // namespace

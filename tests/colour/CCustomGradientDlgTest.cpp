/*
 * Exercises CCustomGradientDlg on a recording source, with fake settings and a fixed scaler in
 * place of the real ones. RefreshFromSource copies the source's gradient into a working copy, and
 * the graph, the peg bar and the grey-value bar all edit that copy and follow one another. A drag
 * changes only the copy until the mouse is released; then the whole gradient goes to the source as
 * one change with undo and log flags. Interpolation buttons, the log box and a double click that
 * adds a peg send theirs directly. OK sends nothing and stores the window position.
 */
#include "../kit/FakeSettings.h"
#include "GradientToolFakes.h"

#include "colour/CCustomGradientDlg.h"
#include "colour/CFalloffInterpolationStrip.h"
#include "colour/CGradientColourBar.h"
#include "colour/CGraphCtrl.h"
#include "colour/CGrayScaleControl.h"
#include "colour/CGrayscaleGradientCtrl.h"
#include "kit/CButtonsDelete.h"
#include "kit/CButtonsOK.h"
#include "kit/CCheckBox.h"
#include "kit/CFloatingPointEditBox.h"
#include "kit/CSingleToggleButtonStrip.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <memory>

namespace {

// The editor as the controller makes it, loaded from a source whose falloff has pegs at 0.25
// (grey 64) and 0.75 (grey 191), linear.
class CustomGradientFixture : public ::testing::Test
{
protected:
    // The pegs have to be in the source before RefreshFromSource, because the dialog works on a
    // copy and does not see later additions until the next refresh. The control pointers are
    // fetched after Startup has succeeded.
    void SetUp() override
    {
        m_Source.m_Gradient.SetInterpolationMethod(CGradient::IM_LINEAR);
        m_Source.m_Gradient.AddPeg(Grey(64), 0.25f);
        m_Source.m_Gradient.AddPeg(Grey(191), 0.75f);
        m_pDlg = std::make_unique<CCustomGradientDlg>("WM_CGP", nullptr, m_Settings, m_Scaler);
        ASSERT_TRUE(m_pDlg->Startup());
        m_pDlg->RefreshFromSource(m_Source);
        m_pGraph = m_pDlg->GetGraph();
        m_pPegBar = m_pDlg->GetPegBar();
        m_pGrey = m_pDlg->GetGrayScale();
    }

    const CGradient& Working() const { return m_pDlg->GetWorkingGradient(); }
    // The graph's point for a position and grey level.
    static QPoint GraphPoint(float position, unsigned grey)
    {
        // The graph is 450 by 280 with white at the top, and both coordinates are cut to whole
        // pixels: position 0.25 and grey 64 give x 112 and y 280 - 70 = 210.
        return QPoint(static_cast<int>(450.0f * position), 280 - static_cast<int>(280 * grey / 255));
    }

    FakeSettings m_Settings;
    FixedScaler m_Scaler{100.0f};
    RecordingFalloffSource m_Source;
    // Comes after the settings, the scaler and the source, so it is destroyed before them.
    std::unique_ptr<CCustomGradientDlg> m_pDlg;
    // These three pointers are borrowed from the dialog and are valid only as long as m_pDlg is.
    CGraphCtrl* m_pGraph = nullptr;
    CGrayscaleGradientCtrl* m_pPegBar = nullptr;
    CGrayScaleControl* m_pGrey = nullptr;
};

TEST_F(CustomGradientFixture, BuildsTheCustomGradientWindow)
{
    EXPECT_EQ(m_pDlg->windowTitle(), "Custom Gradient");
    EXPECT_EQ(m_pDlg->objectName(), QString());
    const int s = m_pDlg->GetInterpolationStrip()->height();
    EXPECT_EQ(m_pDlg->GetInterpolationStrip()->pos(), QPoint(0, 0));
    EXPECT_EQ(m_pGraph->geometry(), QRect(50, s, 450, 280));
    // The grey-value bar reaches 2 pixels beyond the graph at both ends, 284 against 280.
    EXPECT_EQ(m_pGrey->geometry(), QRect(4, s - 2, 45, 284));
    EXPECT_TRUE(m_pGrey->IsVertical());
    EXPECT_EQ(m_pPegBar->pos(), QPoint(50, s + 290));
    EXPECT_EQ(m_pPegBar->width(), 450);
    const QRect ok = m_pDlg->GetOkButton()->geometry();
    // The graph ends at 50 + 450 - 1 = 499; OK and the log box align with that edge, and the width
    // of 510 leaves 10 pixels to its right.
    EXPECT_EQ(ok.right(), 499);
    EXPECT_EQ(ok.top(), m_pPegBar->geometry().bottom() + 1);
    const QRect log = m_pDlg->GetLogBox()->geometry();
    EXPECT_EQ(log.right(), 499);
    EXPECT_EQ(log.top(), 0);
    // Equal minimum and maximum sizes keep the user from resizing the window, whose children sit
    // at fixed places.
    EXPECT_EQ(m_pDlg->minimumSize(), m_pDlg->maximumSize());
    EXPECT_EQ(m_pDlg->size(), QSize(510, ok.bottom() + 1));
    EXPECT_EQ(m_pDlg->palette().color(QPalette::Active, QPalette::Window), QColor(60, 60, 61));
    const Qt::WindowFlags flags = m_pDlg->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
}

TEST_F(CustomGradientFixture, LoadingCopiesTheFalloffAndSendsNothing)
{
    // The count covers the two added pegs; the start peg is reached through its own index,
    // sm_nStartPeg.
    EXPECT_EQ(Working().GetPegCount(), 2);
    EXPECT_EQ(m_pDlg->GetInterpolationStrip()->GetCurrentItem(), 2);
    EXPECT_FALSE(m_pDlg->GetLogBox()->IsChecked());
    // Codes 0, 1, 4 and 10 choose linear, step, cosine and Bezier; others leave the strip.
    struct Case
    {
        int code;
        int item;
    };
    // The order matters, as the cases share one dialog. Code 7 must leave the cosine item 0 set
    // just before it, and code 2 the linear item 2. Only code 10 comes with the log flag, so the
    // case after it also checks that the box is cleared again.
    for (const Case& c : {Case{1, 3}, Case{10, 1}, Case{4, 0}, Case{7, 0}, Case{0, 2}, Case{2, 2}}) {
        SCOPED_TRACE(c.code);
        m_Source.m_Gradient.SetInterpolationMethod(static_cast<CGradient::InterpolationMethod>(c.code));
        m_Source.m_bLog = c.code == 10;
        m_pDlg->RefreshFromSource(m_Source);
        EXPECT_EQ(m_pDlg->GetInterpolationStrip()->GetCurrentItem(), c.item);
        EXPECT_EQ(m_pDlg->GetLogBox()->IsChecked(), c.code == 10);
    }
    // Setting the strip and the box from the source must not be taken for user input, or loading
    // would send the gradient straight back.
    EXPECT_TRUE(m_Source.m_vecChanges.empty());
    EXPECT_TRUE(m_Source.m_vecLogChanges.empty());
}

TEST_F(CustomGradientFixture, InterpolationButtonsWriteTheirCodesAsOneUndoStepEach)
{
    auto* toggles = m_pDlg->GetInterpolationStrip()->findChild<CSingleToggleButtonStrip*>();
    struct Case
    {
        int x;
        int code;
    };
    // The dialog starts as linear, so linear is pressed last and each press picks a button that is
    // not already the current one.
    for (const Case& c : {Case{60, 4}, Case{100, 10}, Case{170, 1}, Case{135, 0}}) {
        SCOPED_TRACE(c.code);
        const size_t before = m_Source.m_vecChanges.size();
        Press(toggles, QPoint(c.x, 15));
        ASSERT_EQ(m_Source.m_vecChanges.size(), before + 1);
        const auto& change = m_Source.m_vecChanges.back();
        EXPECT_EQ(change.m_Gradient.GetInterpolationMethod(), c.code);
        EXPECT_TRUE(change.m_bUndo);
        EXPECT_FALSE(change.m_bLog);
        EXPECT_EQ(Working().GetInterpolationMethod(), c.code);
    }
}

TEST_F(CustomGradientFixture, TheLogBoxSendsTheGradientWithItsNewState)
{
    CCheckBox* box = m_pDlg->GetLogBox();
    auto* toggle = box->findChild<QWidget*>();
    ASSERT_NE(toggle, nullptr);
    Press(toggle, QPoint(10, 15));
    ASSERT_EQ(m_Source.m_vecChanges.size(), 1u);
    EXPECT_TRUE(m_Source.m_vecChanges[0].m_bLog);
    EXPECT_TRUE(m_Source.m_vecChanges[0].m_bUndo);
    EXPECT_EQ(m_Source.m_vecChanges[0].m_Gradient.GetPegCount(), 2);
    Press(toggle, QPoint(10, 15));
    ASSERT_EQ(m_Source.m_vecChanges.size(), 2u);
    EXPECT_FALSE(m_Source.m_vecChanges[1].m_bLog);
    // The box travels as a flag of the full gradient change; the source's separate log
    // notification stays unused.
    EXPECT_TRUE(m_Source.m_vecLogChanges.empty());
}

TEST_F(CustomGradientFixture, AGraphDragMovesTheWorkingCopyAndCommitsOnceOnRelease)
{
    Press(m_pGraph, GraphPoint(0.25f, 64));
    Move(m_pGraph, GraphPoint(0.5f, 128));
    // Past the 0.75 peg: the dragged peg becomes peg 1 and stays highlighted.
    Move(m_pGraph, QPoint(360, 28));
    EXPECT_TRUE(m_Source.m_vecChanges.empty());
    EXPECT_EQ(Working().GetCurrentlySelectedPeg(), 1);
    EXPECT_EQ(m_pGraph->GetHighlightedControlPoint(), 1);
    EXPECT_FLOAT_EQ(Working().GetPeg(1).m_fPosition, 0.8f);
    EXPECT_EQ(Working().GetPeg(1).m_nColour, CGrayScaleControl::GreyColour(0.9f));
    EXPECT_FLOAT_EQ(m_pPegBar->GetPegValueBox()->GetValue(), 0.8f);
    Release(m_pGraph, QPoint(360, 28));
    ASSERT_EQ(m_Source.m_vecChanges.size(), 1u);
    const auto& change = m_Source.m_vecChanges[0];
    EXPECT_TRUE(change.m_bUndo);
    // The other peg has moved down to index 0 with its position unchanged.
    EXPECT_FLOAT_EQ(change.m_Gradient.GetPeg(0).m_fPosition, 0.75f);
    EXPECT_FLOAT_EQ(change.m_Gradient.GetPeg(1).m_fPosition, 0.8f);
    EXPECT_EQ(change.m_Gradient.GetCurrentlySelectedPeg(), 1);
    // The grey-value bar shows the dragged peg's grey.
    EXPECT_EQ(m_pGrey->GetCurrentColour(), CGrayScaleControl::GreyColour(0.9f));
}

TEST_F(CustomGradientFixture, AGraphDoubleClickAddsAPegAndSendsItAtOnce)
{
    // A double click on an existing peg adds none and sends nothing.
    DoubleClick(m_pGraph, GraphPoint(0.25f, 64));
    EXPECT_TRUE(m_Source.m_vecChanges.empty());
    // x 225 gives 225 / 450 = 0.5 and y 70 gives 210 / 280 = 0.75, which is 191.25 and is cut to
    // grey 191.
    DoubleClick(m_pGraph, QPoint(225, 70));
    ASSERT_EQ(Working().GetPegCount(), 3);
    EXPECT_FLOAT_EQ(Working().GetPeg(1).m_fPosition, 0.5f);
    EXPECT_EQ(Working().GetPeg(1).m_nColour, Grey(191));
    EXPECT_EQ(Working().GetCurrentlySelectedPeg(), 1);
    EXPECT_EQ(m_pGraph->GetHighlightedControlPoint(), 1);
    // The dialog has not been shown, so isVisible() would be false for all its children;
    // isVisibleTo tells whether the button itself has been hidden.
    EXPECT_TRUE(m_pPegBar->GetDeleteButton()->isVisibleTo(m_pPegBar));
    ASSERT_EQ(m_Source.m_vecChanges.size(), 1u);
    EXPECT_TRUE(m_Source.m_vecChanges[0].m_bUndo);
    EXPECT_EQ(m_Source.m_vecChanges[0].m_Gradient.GetPegCount(), 3);
}

TEST_F(CustomGradientFixture, AFullGradientTakesNoPegFromTheGraphOrThePegBar)
{
    // Repeated pegs at 0.9 all count, so equal positions are accepted; the loop depends on that to
    // end.
    while (m_Source.m_Gradient.GetPegCount() < CGradient::sm_nMaxPegCount)
        m_Source.m_Gradient.AddPeg(Grey(200), 0.9f);
    m_pDlg->RefreshFromSource(m_Source);
    DoubleClick(m_pGraph, QPoint(100, 20));
    DoubleClick(m_pPegBar->GetBar(), QPoint(100, 10));
    EXPECT_EQ(Working().GetPegCount(), CGradient::sm_nMaxPegCount);
    EXPECT_TRUE(m_Source.m_vecChanges.empty());
}

TEST_F(CustomGradientFixture, APegBarDragCommitsOnceOnRelease)
{
    CGradientColourBar* bar = m_pPegBar->GetBar();
    const QPoint mark = bar->GetPegRect(0).center();
    Press(bar, mark);
    Move(bar, QPoint(180, 30));
    Move(bar, QPoint(225, 30));
    EXPECT_TRUE(m_Source.m_vecChanges.empty());
    // The graph follows the peg bar during the drag, before the source hears of it: x 225 of 450
    // is position 0.5.
    EXPECT_EQ(m_pGraph->GetControlPoint(0).x(), 225);
    Release(bar, QPoint(225, 30));
    ASSERT_EQ(m_Source.m_vecChanges.size(), 1u);
    EXPECT_FLOAT_EQ(m_Source.m_vecChanges[0].m_Gradient.GetPeg(0).m_fPosition, 0.5f);
}

TEST_F(CustomGradientFixture, TheGreyValueBarSetsTheSelectedPegLiveAndCommitsOnRelease)
{
    CGradientColourBar* bar = m_pPegBar->GetBar();
    Press(bar, bar->GetPegRect(1).center());
    // A plain click selects the peg without sending a change, which the empty list checked before
    // the last release confirms.
    Release(bar, bar->GetPegRect(1).center());
    EXPECT_EQ(m_pGraph->GetHighlightedControlPoint(), 1);
    EXPECT_EQ(m_pGrey->GetCurrentColour(), Grey(191));
    // y 3 is the top of the vertical bar's ramp (white), y 142 half way.
    Press(m_pGrey, QPoint(20, 3));
    EXPECT_EQ(Working().GetPeg(1).m_nColour, Grey(255));
    Move(m_pGrey, QPoint(20, 142));
    // The ramp runs from white at y 3 to black at y 281, so y 142 is (281 - 142) / 278 = 0.5, and
    // 127.5 is cut to 127.
    EXPECT_EQ(Working().GetPeg(1).m_nColour, Grey(127));
    EXPECT_EQ(m_pGraph->GetControlPoint(1).y(), 280 - 280 * 127 / 255);
    EXPECT_TRUE(m_Source.m_vecChanges.empty());
    Release(m_pGrey, QPoint(20, 142));
    ASSERT_EQ(m_Source.m_vecChanges.size(), 1u);
    EXPECT_EQ(m_Source.m_vecChanges[0].m_Gradient.GetPeg(1).m_nColour, Grey(127));
    EXPECT_TRUE(m_Source.m_vecChanges[0].m_bUndo);
}

TEST_F(CustomGradientFixture, SelectingTheStartPegLetsTheGreyBarSetIt)
{
    CGradientColourBar* bar = m_pPegBar->GetBar();
    // An ordinary peg is selected first, so the checks on the delete button and the value box
    // follow a change of selection from such a peg to the start peg.
    Press(bar, bar->GetPegRect(0).center());
    Press(bar, bar->GetStartPegRect().center());
    EXPECT_FALSE(m_pPegBar->GetDeleteButton()->isVisibleTo(m_pPegBar));
    EXPECT_FALSE(m_pPegBar->GetPegValueBox()->isVisibleTo(m_pPegBar));
    EXPECT_EQ(m_pGraph->GetHighlightedControlPoint(), CGradient::sm_nStartPeg);
    Press(m_pGrey, QPoint(20, 281));
    Release(m_pGrey, QPoint(20, 281));
    EXPECT_EQ(Working().GetPeg(CGradient::sm_nStartPeg).m_nColour, Grey(0));
    ASSERT_EQ(m_Source.m_vecChanges.size(), 1u);
    EXPECT_EQ(m_Source.m_vecChanges[0].m_Gradient.GetCurrentlySelectedPeg(), CGradient::sm_nStartPeg);
}

TEST_F(CustomGradientFixture, OkClosesAndStoresThePositionWithoutSending)
{
    // The position is taken relative to the primary screen's corner, which need not be (0, 0).
    const QPoint stored = QGuiApplication::primaryScreen()->geometry().topLeft() + QPoint(120, 80);
    // The settings key is the name given to the constructor with _CG added, and both coordinates
    // are packed into one unsigned value.
    m_Settings.m_unsigned["WM_CGP_CG"] = CZarimGui::PackPosition(stored);
    m_pDlg->ShowDlg();
    EXPECT_TRUE(m_pDlg->isVisible());
    EXPECT_EQ(m_pDlg->pos(), stored);
    m_pDlg->move(stored + QPoint(40, 10));
    m_pDlg->GetOkButton()->click();
    EXPECT_FALSE(m_pDlg->isVisible());
    EXPECT_EQ(m_pDlg->result(), 1);
    EXPECT_EQ(CZarimGui::UnpackPosition(m_Settings.m_unsigned["WM_CGP_CG"]),
              stored + QPoint(40, 10));
    EXPECT_TRUE(m_Source.m_vecChanges.empty());

    m_pDlg->ShowDlg();
    m_pDlg->move(stored + QPoint(10, 10));
    // HideDlg stores the position just as OK does, so either way of closing brings the window back
    // to the same place.
    m_pDlg->HideDlg();
    EXPECT_FALSE(m_pDlg->isVisible());
    EXPECT_EQ(CZarimGui::UnpackPosition(m_Settings.m_unsigned["WM_CGP_CG"]),
              stored + QPoint(10, 10));
}

TEST_F(CustomGradientFixture, GrabShowsCurvePointsAndBars)
{
    const QImage image = m_pDlg->grab().toImage();
    const int s = m_pDlg->GetInterpolationStrip()->height();
    // The curve at position 0.5 (grey 127): its top pixel, grey below, black above.
    const int top = s + 280 - 280 * 127 / 255;
    EXPECT_EQ(image.pixelColor(50 + 225, top), QColor(255, 100, 100));
    EXPECT_EQ(image.pixelColor(50 + 225, s + 279), QColor(127, 127, 127));
    EXPECT_EQ(image.pixelColor(50 + 225, top - 3), QColor(Qt::black));
    // Control point of the 0.25 peg framed in orange.
    const QPoint point = GraphPoint(0.25f, 64) + QPoint(50, s);
    // Two pixels up and left of the control point is the corner of its frame, clear of whatever is
    // drawn at the centre.
    EXPECT_EQ(image.pixelColor(point - QPoint(2, 2)), QColor(245, 132, 18));
    // Dialog background beside the grey-value bar, and the bar's own dark fill.
    EXPECT_EQ(image.pixelColor(1, s + 100), QColor(60, 60, 61));
    // The bar starts at x 4, so x 5 is already inside it while x 1 is still dialog background.
    EXPECT_EQ(image.pixelColor(5, s + 100), QColor(30, 30, 30));
}

} // namespace

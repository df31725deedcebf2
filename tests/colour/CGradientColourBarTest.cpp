#include "GradientToolFakes.h"

#include "colour/CGradientColourBar.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>

namespace {

// The editor's 316 x 35 bar over a gradient with pegs at the given positions.
class GradientBarFixture : public ::testing::Test
{
protected:
    void MakeBar(std::initializer_list<float> positions)
    {
        for (float position : positions)
            m_Gradient.AddPeg(0x00FF0000ul, position);
        m_pBar = std::make_unique<CGradientColourBar>(nullptr, QRect(QPoint(0, 0), QPoint(315, 34)),
                                                      m_Gradient, false);
        ASSERT_TRUE(m_pBar->Startup());
    }

    CGradient m_Gradient;
    std::unique_ptr<CGradientColourBar> m_pBar;
};

TEST_F(GradientBarFixture, GeometryOfTheEditorsBarAndAfterAResize)
{
    MakeBar({});
    EXPECT_EQ(m_pBar->size(), QSize(316, 35));
    EXPECT_EQ(m_pBar->GetBarRect(), QRect(QPoint(1, 1), QPoint(314, 18)));
    EXPECT_EQ(m_pBar->GetStartPegRect(), QRect(QPoint(2, 22), QPoint(8, 28)));
    EXPECT_EQ(m_pBar->GetEndPegRect(), QRect(QPoint(307, 22), QPoint(313, 28)));
    EXPECT_TRUE(m_pBar->hasMouseTracking());

    // The height is fixed; a wider bar moves the bar's right edge and the end square only.
    m_pBar->show();
    m_pBar->resize(400, 80);
    EXPECT_EQ(m_pBar->size(), QSize(400, 35));
    EXPECT_EQ(m_pBar->GetBarRect(), QRect(QPoint(1, 1), QPoint(398, 18)));
    EXPECT_EQ(m_pBar->GetStartPegRect(), QRect(QPoint(2, 22), QPoint(8, 28)));
    EXPECT_EQ(m_pBar->GetEndPegRect(), QRect(QPoint(391, 22), QPoint(397, 28)));
}

TEST_F(GradientBarFixture, PegMarksSitUnderTheBarAndCrowdedOnesZigzag)
{
    // Bar 1..314: x = 1 + (int)(p * 313) - 1; the marks' top row is bar bottom + 2 = 20.
    MakeBar({0.1f, 0.5f, 0.505f, 0.51f, 1.0f});
    const std::vector<QRect> marks = m_pBar->GetPegRects();
    ASSERT_EQ(marks.size(), 5u);
    EXPECT_EQ(marks[0], QRect(31, 20, 4, 4));
    EXPECT_EQ(marks[4], QRect(313, 20, 4, 4));
    // 0.51 (peg 3) keeps its place, 0.505 (peg 2, even) moves 3 above it, 0.5 (peg 1, odd)
    // 3 below that.
    EXPECT_EQ(marks[3], QRect(159, 20, 4, 4));
    EXPECT_EQ(marks[2], QRect(158, 17, 4, 4));
    EXPECT_EQ(marks[1], QRect(156, 20, 4, 4));
}

TEST_F(GradientBarFixture, TwoCloseMarksStandAboveOneAnother)
{
    MakeBar({0.50f, 0.51f});
    EXPECT_EQ(m_pBar->GetPegRect(1), QRect(159, 20, 4, 4));
    EXPECT_EQ(m_pBar->GetPegRect(0), QRect(156, 17, 4, 4));
}

TEST_F(GradientBarFixture, PressesSelectStartEndAndOrdinaryPegs)
{
    MakeBar({0.25f, 0.75f});
    QSignalSpy start(m_pBar.get(), &CGradientColourBar::itemStartPegClicked);
    QSignalSpy end(m_pBar.get(), &CGradientColourBar::itemEndPegClicked);
    QSignalSpy peg(m_pBar.get(), &CGradientColourBar::itemPegClicked);

    Press(m_pBar.get(), QPoint(5, 25));
    Release(m_pBar.get(), QPoint(5, 25));
    EXPECT_EQ(start.count(), 1);
    EXPECT_EQ(m_pBar->GetCurrentSelection(), CGradient::sm_nStartPeg);

    Press(m_pBar.get(), QPoint(313, 28));
    Release(m_pBar.get(), QPoint(313, 28));
    EXPECT_EQ(end.count(), 1);
    EXPECT_EQ(m_Gradient.GetCurrentlySelectedPeg(), CGradient::sm_nEndPeg);

    // Peg 1 at 0.75: mark from x 234 (1 + 234 - 1); its grown mark reaches 2 pixels around it.
    const QRect mark = m_pBar->GetPegRect(1);
    EXPECT_EQ(mark, QRect(234, 20, 4, 4));
    Press(m_pBar.get(), mark.topLeft() - QPoint(2, 2));
    Release(m_pBar.get(), mark.topLeft() - QPoint(2, 2));
    ASSERT_EQ(peg.count(), 1);
    EXPECT_EQ(peg.at(0).at(0).toInt(), 1);
    EXPECT_EQ(m_pBar->GetCurrentSelection(), 1);

    // Outside every grown mark, and other buttons: nothing.
    Press(m_pBar.get(), mark.topLeft() - QPoint(3, 0));
    SendMouse(m_pBar.get(), QEvent::MouseButtonPress, mark.topLeft(), Qt::RightButton);
    EXPECT_EQ(peg.count(), 1);
    EXPECT_EQ(start.count() + end.count(), 2);
}

TEST_F(GradientBarFixture, OverlappingMarksAreEachReportedAndTheLastStaysSelected)
{
    MakeBar({0.50f, 0.51f});
    QSignalSpy peg(m_pBar.get(), &CGradientColourBar::itemPegClicked);
    Press(m_pBar.get(), QPoint(158, 19));
    ASSERT_EQ(peg.count(), 2);
    EXPECT_EQ(peg.at(0).at(0).toInt(), 0);
    EXPECT_EQ(peg.at(1).at(0).toInt(), 1);
    EXPECT_EQ(m_pBar->GetCurrentSelection(), 1);
}

TEST_F(GradientBarFixture, ADragReportsEveryMoveAndOneReleaseWithTheLastPoint)
{
    MakeBar({0.5f});
    QSignalSpy drag(m_pBar.get(), &CGradientColourBar::itemDragPeg);
    QSignalSpy release(m_pBar.get(), &CGradientColourBar::itemReleasePeg);

    // Moves and releases without a grabbed peg do nothing.
    Move(m_pBar.get(), QPoint(100, 21));
    Press(m_pBar.get(), QPoint(20, 5));
    Release(m_pBar.get(), QPoint(20, 5));
    EXPECT_EQ(drag.count() + release.count(), 0);

    const QRect mark = m_pBar->GetPegRect(0);
    Press(m_pBar.get(), mark.center());
    Move(m_pBar.get(), QPoint(200, 21));
    Move(m_pBar.get(), QPoint(250, 30));
    ASSERT_EQ(drag.count(), 2);
    EXPECT_EQ(drag.at(1).at(0).toInt(), 0);
    EXPECT_EQ(drag.at(1).at(1).toPoint(), QPoint(250, 30));
    Release(m_pBar.get(), QPoint(260, 30));
    ASSERT_EQ(release.count(), 1);
    EXPECT_EQ(release.at(0).at(0).toInt(), 0);
    EXPECT_EQ(release.at(0).at(1).toPoint(), QPoint(250, 30));

    // The grab ends with the release; a press and release on the peg alone is not a drag.
    Move(m_pBar.get(), QPoint(100, 21));
    Press(m_pBar.get(), mark.center());
    Release(m_pBar.get(), mark.center());
    EXPECT_EQ(drag.count(), 2);
    EXPECT_EQ(release.count(), 1);
}

TEST_F(GradientBarFixture, DoubleClicksCountOnlyInsideTheBar)
{
    MakeBar({});
    QSignalSpy spy(m_pBar.get(), &CGradientColourBar::itemDoubleClicked);
    DoubleClick(m_pBar.get(), QPoint(100, 10));
    SendMouse(m_pBar.get(), QEvent::MouseButtonDblClick, QPoint(314, 18), Qt::RightButton);
    DoubleClick(m_pBar.get(), QPoint(100, 19));
    DoubleClick(m_pBar.get(), QPoint(0, 10));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toPoint(), QPoint(100, 10));
    EXPECT_EQ(spy.at(1).at(0).toPoint(), QPoint(314, 18));
}

TEST_F(GradientBarFixture, PaintsTheRampSquaresAndSelection)
{
    // Black to white, linear: column x of the ramp is position (x - 2) / 312.
    m_Gradient.SetInterpolationMethod(CGradient::IM_LINEAR);
    MakeBar({});
    m_pBar->UpdateCurrentSelection(CGradient::sm_nEndPeg);
    const QImage image = m_pBar->grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(30, 30, 30));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(2, 10), QColor(0, 0, 0));
    const int grey = static_cast<int>(156.0f / 312.0f * 255.0f);
    EXPECT_EQ(image.pixelColor(158, 10), QColor(grey, grey, grey));
    EXPECT_EQ(image.pixelColor(314, 10), QColor(255, 255, 255));
    // Start square outlined white; the selected end square framed orange and filled white.
    EXPECT_EQ(image.pixelColor(2, 25), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(8, 25), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(306, 25), QColor(255, 128, 0));
    EXPECT_EQ(image.pixelColor(310, 25), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(5, 25), QColor(30, 30, 30));
}

TEST_F(GradientBarFixture, ASelectedPegIsFilledWithItsColour)
{
    MakeBar({0.5f});
    m_pBar->UpdateCurrentSelection(0);
    const QRect mark = m_pBar->GetPegRect(0);
    const QColor centre = m_pBar->grab().toImage().pixelColor(mark.center() + QPoint(1, 1));
    EXPECT_GT(centre.red() - centre.green(), 60);
    m_pBar->UpdateCurrentSelection(CGradient::sm_nStartPeg);
    const QColor plain = m_pBar->grab().toImage().pixelColor(mark.center() + QPoint(1, 1));
    EXPECT_LT(plain.red() - plain.green(), 10);
}

TEST_F(GradientBarFixture, ABezierRampFollowsPegsMovedSinceItsCurveWasBuilt)
{
    m_Gradient.SetInterpolationMethod(CGradient::BezierGrayscale);
    MakeBar({});
    const int index = m_Gradient.AddPeg(Grey(0), 0.5f);
    // Moved to the far right: the curve through (0, 0), (1, 0) and the end peg (1, 255) stays
    // black across the middle, where the curve built before the move is half grey.
    m_Gradient.SetPeg(index, Grey(0), 1.0f);
    const QColor middle = m_pBar->grab().toImage().pixelColor(158, 10);
    EXPECT_EQ(middle, QColor(CGradientColourBar::ColourAt(m_Gradient, 156.0f / 312.0f)));
    EXPECT_LT(middle.red(), 40);
}

} // namespace

/*
 * Draws and operates the falloff graph over a linear gradient, where the grey at position p is
 * about 255 * p, so expected pixel rows can be worked out by hand. Pegs and selection go into the
 * gradient first; MakeGraph() then builds, starts and refreshes the graph. Painting is checked on
 * a grabbed image, input through the two signals. Both use the same mapping: x / 450 is the
 * position and 1 - y / 280 the grey.
 */
#include "GradientToolFakes.h"

#include "colour/CGraphCtrl.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>

namespace {

// The falloff editor's 450 x 280 graph over a linear black-to-white gradient.
class GraphFixture : public ::testing::Test
{
protected:
    void SetUp() override { m_Gradient.SetInterpolationMethod(CGradient::IM_LINEAR); }

    // The tests set up pegs and selection before this call, so that the closing refresh sees them.
    void MakeGraph(bool readOnly)
    {
        m_pGraph = std::make_unique<CGraphCtrl>(nullptr, QRect(50, 34, 450, 280), m_Gradient);
        ASSERT_TRUE(m_pGraph->Startup(readOnly));
        m_pGraph->RefreshFromSource(m_Gradient);
    }

    CGradient m_Gradient;
    // Declared after m_Gradient and so destroyed before it: the graph is built over that gradient
    // and must not outlive it.
    std::unique_ptr<CGraphCtrl> m_pGraph;
};

TEST_F(GraphFixture, CurveImageFillsEachColumnUpToItsGrey)
{
    MakeGraph(false);
    EXPECT_EQ(m_pGraph->geometry(), QRect(50, 34, 450, 280));
    EXPECT_EQ(m_pGraph->minimumSize(), QSize(450, 280));
    EXPECT_EQ(m_pGraph->focusPolicy(), Qt::NoFocus);
    const QImage image = m_pGraph->grab().toImage();
    struct Column
    {
        int x;
        int grey;
    };
    // Column x shows position x / 450; its height is (int)(280 * grey / 255).
    for (const Column& c : {Column{0, 0}, Column{225, 127}, Column{300, 170}, Column{449, 254}}) {
        SCOPED_TRACE(c.x);
        // Integer division truncates the height: grey 127 gives 280 - 139 = 141, so row 141 is the
        // red edge and row 140 still background.
        const int top = 280 - 280 * c.grey / 255;
        // Grey 0 puts top at 280, one below the last row 279, where there is no pixel to read.
        if (top < 280) {
            EXPECT_EQ(image.pixelColor(c.x, top), QColor(255, 100, 100));
            EXPECT_EQ(image.pixelColor(c.x, 279), QColor(c.grey, c.grey, c.grey));
        }
        if (top > 0) {
            EXPECT_EQ(image.pixelColor(c.x, top - 1), QColor(Qt::black));
        }
    }
    // Grey 0 has no column at all.
    EXPECT_EQ(image.pixelColor(0, 279), QColor(Qt::black));
}

TEST_F(GraphFixture, ReadOnlyGraphDrawsAWhiteTopAndNoPoints)
{
    m_Gradient.AddPeg(Grey(128), 0.5f);
    MakeGraph(true);
    const QImage image = m_pGraph->grab().toImage();
    // Column 225 sits on the peg: grey 128, 140 pixels high.
    EXPECT_EQ(image.pixelColor(225, 140), QColor(Qt::white));
    // Where an editable graph frames the control point (225, 280 - 140) nothing is drawn.
    EXPECT_NE(image.pixelColor(223, 138), QColor(245, 132, 18));
}

TEST_F(GraphFixture, ControlPointsAreFramedAndTheHighlightedOneGetsGuides)
{
    m_Gradient.AddPeg(Grey(128), 0.5f);
    // Added second but lying further left, this peg becomes index 0 and the 0.5 peg moves to index
    // 1, which is the one selected next.
    m_Gradient.AddPeg(Grey(51), 0.2f);
    m_Gradient.SetCurrentlySelectedPeg(1);
    MakeGraph(false);
    // Peg 1 (0.5, grey 128): px 225, py = 280 - (int)(280 * 128 / 255) = 140.
    EXPECT_EQ(m_pGraph->GetControlPoint(1), QPoint(225, 140));
    EXPECT_EQ(m_pGraph->GetControlPoint(0), QPoint(90, 280 - 56));
    EXPECT_EQ(m_pGraph->GetHighlightedControlPoint(), 1);
    const QImage image = m_pGraph->grab().toImage();
    const QColor orange(245, 132, 18);
    // The frame runs from 2 pixels before the point to 1 after it, so (223, 138) and (226, 141)
    // are opposite corners. The next two pixels lie far from the point on its horizontal and
    // vertical guides; peg 0 is framed too but has no guide in row 224.
    EXPECT_EQ(image.pixelColor(223, 138), orange);
    EXPECT_EQ(image.pixelColor(226, 141), orange);
    EXPECT_EQ(image.pixelColor(10, 140), orange);
    EXPECT_EQ(image.pixelColor(225, 200), orange);
    EXPECT_EQ(image.pixelColor(88, 222), orange);
    EXPECT_NE(image.pixelColor(10, 224), orange);
}

TEST_F(GraphFixture, PegUnderPointUsesASixPixelSquare)
{
    m_Gradient.AddPeg(Grey(128), 0.5f);
    MakeGraph(false);
    struct Case
    {
        QPoint point;
        int peg;
    };
    // The square reaches 3 pixels left and up but 2 right and down: 222 to 227 by 137 to 142
    // around (225, 140). The misses lie one pixel outside it.
    for (const Case& c : {Case{{225, 140}, 0}, Case{{222, 137}, 0}, Case{{227, 142}, 0},
                          Case{{221, 140}, -1}, Case{{228, 140}, -1}, Case{{225, 143}, -1}}) {
        SCOPED_TRACE(c.point.x() * 1000 + c.point.y());
        EXPECT_EQ(m_pGraph->GetPegUnderPoint(c.point), c.peg);
    }
    EXPECT_FLOAT_EQ(m_pGraph->PositionFromPoint(QPoint(90, 0)), 0.2f);
    EXPECT_FLOAT_EQ(m_pGraph->GreyFromPoint(QPoint(0, 70)), 0.75f);
    // Points outside the widget clamp to 0 or 1, which a drag relies on once the pointer leaves
    // the graph.
    EXPECT_FLOAT_EQ(m_pGraph->PositionFromPoint(QPoint(-10, 0)), 0.0f);
    EXPECT_FLOAT_EQ(m_pGraph->PositionFromPoint(QPoint(600, 0)), 1.0f);
    EXPECT_FLOAT_EQ(m_pGraph->GreyFromPoint(QPoint(0, 400)), 0.0f);
    EXPECT_FLOAT_EQ(m_pGraph->GreyFromPoint(QPoint(0, -5)), 1.0f);
}

TEST_F(GraphFixture, DraggingAPointReportsLiveStepsAndOneFinalRelease)
{
    m_Gradient.AddPeg(Grey(128), 0.5f);
    MakeGraph(false);
    QSignalSpy updated(m_pGraph.get(), &CGraphCtrl::itemGraphUpdated);
    QSignalSpy added(m_pGraph.get(), &CGraphCtrl::itemGraphDoubleClicked);

    // A press away from the points does nothing; a press on one reports it at once.
    Press(m_pGraph.get(), QPoint(100, 100));
    Release(m_pGraph.get(), QPoint(100, 100));
    EXPECT_EQ(updated.count(), 0);
    // One pixel off the peg's centre on purpose: the report carries the pointer's own 226 / 450,
    // not the peg's stored 0.5.
    Press(m_pGraph.get(), QPoint(226, 141));
    Move(m_pGraph.get(), QPoint(315, 70));
    // y 700 is far below the graph, so the grey clamps to 0, while x gives 360 / 450 = 0.8.
    Release(m_pGraph.get(), QPoint(360, 700));
    ASSERT_EQ(updated.count(), 3);
    EXPECT_FLOAT_EQ(updated.at(0).at(0).toFloat(), 226.0f / 450.0f);
    EXPECT_FLOAT_EQ(updated.at(0).at(1).toFloat(), 1.0f - 141.0f / 280.0f);
    EXPECT_EQ(updated.at(0).at(2).toInt(), 0);
    // The fourth argument is true while the drag is live and false for the release that ends it.
    EXPECT_TRUE(updated.at(0).at(3).toBool());
    EXPECT_FLOAT_EQ(updated.at(1).at(0).toFloat(), 0.7f);
    EXPECT_FLOAT_EQ(updated.at(1).at(1).toFloat(), 0.75f);
    EXPECT_TRUE(updated.at(1).at(3).toBool());
    EXPECT_FLOAT_EQ(updated.at(2).at(0).toFloat(), 0.8f);
    EXPECT_FLOAT_EQ(updated.at(2).at(1).toFloat(), 0.0f);
    EXPECT_FALSE(updated.at(2).at(3).toBool());
    EXPECT_EQ(added.count(), 0);

    // After the release moves report nothing.
    Move(m_pGraph.get(), QPoint(20, 20));
    EXPECT_EQ(updated.count(), 3);
}

TEST_F(GraphFixture, DoubleClickAddsOnlyAwayFromThePoints)
{
    m_Gradient.AddPeg(Grey(128), 0.5f);
    MakeGraph(false);
    QSignalSpy added(m_pGraph.get(), &CGraphCtrl::itemGraphDoubleClicked);
    DoubleClick(m_pGraph.get(), QPoint(225, 140));
    EXPECT_EQ(added.count(), 0);
    DoubleClick(m_pGraph.get(), QPoint(90, 210));
    ASSERT_EQ(added.count(), 1);
    EXPECT_FLOAT_EQ(added.at(0).at(0).toFloat(), 0.2f);
    EXPECT_FLOAT_EQ(added.at(0).at(1).toFloat(), 0.25f);
}

TEST_F(GraphFixture, ReadOnlyGraphIgnoresTheMouse)
{
    m_Gradient.AddPeg(Grey(128), 0.5f);
    MakeGraph(true);
    QSignalSpy updated(m_pGraph.get(), &CGraphCtrl::itemGraphUpdated);
    QSignalSpy added(m_pGraph.get(), &CGraphCtrl::itemGraphDoubleClicked);
    // On an editable graph this press would grab the peg and the double click at (90, 210) would
    // add one, so both kinds of input are covered.
    Press(m_pGraph.get(), QPoint(225, 140));
    Release(m_pGraph.get(), QPoint(225, 140));
    DoubleClick(m_pGraph.get(), QPoint(90, 210));
    EXPECT_EQ(updated.count() + added.count(), 0);
}

} // namespace

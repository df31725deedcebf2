/*
 * Drives two slider panels, one with wattage and opacity rows and one with elevation, turbidity
 * and albedo rows, against a fake controller that logs calls and counts undo steps. The fixture
 * starts and activates a panel inside a parent widget, then empties the log, so a test sees just
 * what it causes itself. Input goes in through number fields, labels or setters, and results are
 * read back from the getters, the handle positions and the fake. A user's edit must end in one
 * closed undo step, while values set by the program must leave the log empty.
 */
#include "FakeController.h"
#include "kit/CFloatingPointEditBox.h"
#include "kit/CSlider.h"
#include "kit/CSliderSet.h"
#include "panels/CSkyNodeSliders.h"
#include "panels/CSolidNodeSliders.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace {

// A double click on the row's label restores its default.
void DoubleClickLabel(CSliderSet& set, unsigned row)
{
    QTest::mouseDClick(set.m_ppLabels[row], Qt::LeftButton, Qt::NoModifier, QPoint(20, 7));
}

// Types the value into the row's number field and confirms it.
void Type(CSliderSet& set, unsigned row, double value)
{
    // Setting the value and pressing Return together yield one report, which the typed-value tests
    // count. The row indexes the array unchecked, so it must be below m_nSliderCount.
    set.m_ppEditBoxes[row]->setValue(value);
    QTest::keyClick(set.m_ppEditBoxes[row], Qt::Key_Return);
}

// Where the row's handle sits along its track, 0 at the start and 1 at the end.
double HandleFraction(const CSlider& row)
{
    return double(row.m_nScreenX) / double(row.m_nTrackEnd - row.m_nTrackStart);
}

struct RowText
{
    const char* m_szLabel;
    const char* m_szToolTip;
};

// One body serves both panel types, which share the constructor arguments, Startup, SetActive and
// m_pSliderSet used here. GoogleTest builds a fresh fixture for each test, so no slider value
// carries over.
template <typename Sliders>
class NodeSlidersFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(360, 120);
        m_sliders = new Sliders(m_parent.get(), QPoint(0, 0), m_fake);
        // A fatal failure here makes GoogleTest skip the test body, so tests use the slider set
        // without checking it first.
        ASSERT_TRUE(m_sliders->Startup());
        m_sliders->resize(360, 100);
        m_sliders->SetActive(true);
        m_parent->show();
        // Drops whatever starting, activating and showing may have logged. Tests that expect an
        // empty log without clearing it themselves depend on this.
        m_fake.ClearLog();
        m_fake.ResetUndo();
    }
    CSliderSet& Set() { return *m_sliders->m_pSliderSet; }
    std::vector<std::string> Changes() const
    {
        return m_fake.CallsOf({"SliderPropertyChanged"});
    }

    // Declared before m_parent so that it is destroyed after it, since the panel inside the parent
    // was built on this controller.
    CFakeController m_fake;
    std::unique_ptr<QWidget> m_parent;
    Sliders* m_sliders = nullptr;
};

using SolidSlidersTest = NodeSlidersFixture<CSolidNodeSliders>;
using SkySlidersTest = NodeSlidersFixture<CSkyNodeSliders>;

// Without Startup the getters answer 0, SetBulbWattage(5) leaves that answer at 0, and the
// controller hears nothing. The position given to the constructor already applies.
TEST(NodeSlidersBeforeStartup, AnswerZero)
{
    CFakeController fake;
    CSolidNodeSliders solid(nullptr, QPoint(3, 4), fake);
    CSkyNodeSliders sky(nullptr, QPoint(0, 0), fake);
    EXPECT_EQ(solid.pos(), QPoint(3, 4));
    EXPECT_EQ(solid.GetBulbWattage(), 0.0f);
    EXPECT_EQ(solid.GetBulbOpacity(), 0.0f);
    EXPECT_EQ(sky.GetSolarElevation(), 0.0f);
    EXPECT_EQ(sky.GetTurbidity(), 0.0f);
    EXPECT_EQ(sky.GetAlbedo(), 0.0f);
    solid.SetBulbWattage(5);
    sky.SetTurbidity(5);
    solid.SetActive(true);
    EXPECT_EQ(solid.GetBulbWattage(), 0.0f);
    EXPECT_TRUE(fake.m_vecCalls.empty());
}

TEST_F(SolidSlidersTest, RowsShowTheirLabelsAndTips)
{
    const RowText rows[] = {{"Value", "Set peak wattage of picture light node"},
                            {"Alpha", "Set overall opacity of picture light node"}};
    ASSERT_EQ(Set().m_nSliderCount, 2u);
    for (unsigned i = 0; i < 2; ++i) {
        EXPECT_EQ(Set().m_ppLabels[i]->text(), rows[i].m_szLabel);
        EXPECT_STREQ(Set().m_pSliders[i].m_pszToolTip, rows[i].m_szToolTip);
    }
}

TEST_F(SolidSlidersTest, TypedValuesReachTheNodeWithinTheirRanges)
{
    struct
    {
        unsigned m_nRow;
        double m_dTyped;
        float m_fValue;
    } const cases[] = {
        {0, 100, 100}, {0, 2500, 2500}, {0, 12000, 10000}, {0, 10000, 10000},
        {1, 40, 40},   {1, 100, 100},   {1, 250, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.m_nRow) + " " + std::to_string(c.m_dTyped));
        // Both rows start from 0, a value no case types, so a result cannot be left over from the
        // case before. The clearing comes after the setters so that just the typing is counted.
        m_sliders->SetBulbWattage(0);
        m_sliders->SetBulbOpacity(0);
        m_fake.ClearLog();
        m_fake.ResetUndo();
        Type(Set(), c.m_nRow, c.m_dTyped);
        const float value = c.m_nRow == 0 ? m_sliders->GetBulbWattage() : m_sliders->GetBulbOpacity();
        EXPECT_FLOAT_EQ(value, c.m_fValue);
        EXPECT_EQ(Changes(), std::vector<std::string>{"SliderPropertyChanged(2,0)"});
        EXPECT_EQ(m_fake.m_nUndoDepth, 0);
        EXPECT_EQ(m_fake.m_nUndoStepsClosed, 1);
    }
}

// The left half of the track covers 0 to 1000 and the right half 1000 to 10000. So 500 sits at 500
// / 1000 * 0.5 = 0.25, and 5500 at 0.5 + 4500 / 9000 * 0.5 = 0.75.
TEST_F(SolidSlidersTest, ValueRunsOnASplitTrackUpToTenThousand)
{
    struct
    {
        float m_fValue;
        double m_dFraction;
    } const cases[] = {{0, 0.0}, {500, 0.25}, {1000, 0.5}, {5500, 0.75}, {10000, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_fValue);
        m_sliders->SetBulbWattage(c.m_fValue);
        EXPECT_FLOAT_EQ(m_sliders->GetBulbWattage(), c.m_fValue);
        EXPECT_NEAR(HandleFraction(Set().m_pSliders[0]), c.m_dFraction, 0.02);
    }
    EXPECT_TRUE(m_fake.m_vecCalls.empty());
}

TEST_F(SolidSlidersTest, DoubleClickSetsZeroInOneUndoStep)
{
    m_sliders->SetBulbOpacity(70);
    m_sliders->SetBulbWattage(300);
    for (unsigned row : {1u, 0u}) {
        SCOPED_TRACE(row);
        m_fake.ClearLog();
        m_fake.ResetUndo();
        DoubleClickLabel(Set(), row);
        // A typed edit reports once, with 2. The double click reports twice, 3 and then 6, yet
        // both fall in one undo step.
        EXPECT_EQ(Changes(), (std::vector<std::string>{"SliderPropertyChanged(3,0)",
                                                       "SliderPropertyChanged(6,0)"}));
        EXPECT_EQ(m_fake.m_nUndoDepth, 0);
        EXPECT_EQ(m_fake.m_nUndoStepsClosed, 1);
    }
    EXPECT_EQ(m_sliders->GetBulbOpacity(), 0.0f);
    EXPECT_EQ(m_sliders->GetBulbWattage(), 0.0f);
}

TEST_F(SolidSlidersTest, ToggleHidesBothRows)
{
    m_sliders->ToggleBrightnessOpacitySliders(false);
    // isVisibleTo asks whether the set would show if the parent did, so the answer does not depend
    // on the window being on screen.
    EXPECT_FALSE(Set().isVisibleTo(m_parent.get()));
    m_sliders->ToggleBrightnessOpacitySliders(true);
    EXPECT_TRUE(Set().isVisibleTo(m_parent.get()));
    m_sliders->SetActive(false);
    EXPECT_FALSE(Set().m_ppEditBoxes[0]->isEnabled());
}

TEST_F(SkySlidersTest, RowsShowTheirLabelsTipsAndStartingValues)
{
    const RowText rows[] = {{"Elevation", "Set solar elevation"},
                            {"Turbidity", "Set turbidity"},
                            {"Albedo", "Set albedo"}};
    ASSERT_EQ(Set().m_nSliderCount, 3u);
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(Set().m_ppLabels[i]->text(), rows[i].m_szLabel);
        EXPECT_STREQ(Set().m_pSliders[i].m_pszToolTip, rows[i].m_szToolTip);
    }
    EXPECT_FLOAT_EQ(m_sliders->GetSolarElevation(), 15);
    EXPECT_FLOAT_EQ(m_sliders->GetTurbidity(), 1);
    EXPECT_FLOAT_EQ(m_sliders->GetAlbedo(), 0);
}

TEST_F(SkySlidersTest, TypedValuesReachTheNodeWithinTheirRangesAndRerender)
{
    struct
    {
        unsigned m_nRow;
        double m_dTyped;
        float m_fValue;
    } const cases[] = {
        {0, 45, 45},  {0, 90, 90},    {0, 120, 90}, {1, 2.5, 2.5}, {1, 0.5, 1},
        {1, 12, 10},  {2, 0.25, 0.25}, {2, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.m_nRow) + " " + std::to_string(c.m_dTyped));
        // These starting values differ from the expected results, so a field that ignored the
        // typing would fail.
        m_sliders->SetSolarElevation(30);
        m_sliders->SetTurbidity(5);
        m_sliders->SetAlbedo(0.5f);
        m_fake.ClearLog();
        m_fake.ResetUndo();
        Type(Set(), c.m_nRow, c.m_dTyped);
        // Indexed by row number below, so the order must match the rows.
        const float values[] = {m_sliders->GetSolarElevation(), m_sliders->GetTurbidity(),
                                m_sliders->GetAlbedo()};
        EXPECT_FLOAT_EQ(values[c.m_nRow], c.m_fValue);
        EXPECT_EQ(Changes(), std::vector<std::string>{"SliderPropertyChanged(2,1)"});
        EXPECT_EQ(m_fake.m_nUndoDepth, 0);
        EXPECT_EQ(m_fake.m_nUndoStepsClosed, 1);
    }
}

TEST_F(SkySlidersTest, DoubleClickRestoresTheDefaults)
{
    m_sliders->SetSolarElevation(60);
    m_sliders->SetTurbidity(7);
    m_sliders->SetAlbedo(0.8f);
    for (unsigned row : {0u, 1u, 2u})
        DoubleClickLabel(Set(), row);
    EXPECT_FLOAT_EQ(m_sliders->GetSolarElevation(), 15);
    EXPECT_FLOAT_EQ(m_sliders->GetTurbidity(), 1);
    EXPECT_FLOAT_EQ(m_sliders->GetAlbedo(), 0);
    // The counter is not reset between the rows, so three double clicks add up to three steps.
    EXPECT_EQ(m_fake.m_nUndoStepsClosed, 3);
    EXPECT_EQ(m_fake.m_nUndoDepth, 0);
}

TEST_F(SkySlidersTest, ProgramSetValuesRaiseNothing)
{
    m_sliders->SetSolarElevation(45);
    m_sliders->SetTurbidity(3);
    m_sliders->SetAlbedo(0.3f);
    EXPECT_FLOAT_EQ(m_sliders->GetSolarElevation(), 45);
    EXPECT_FLOAT_EQ(m_sliders->GetTurbidity(), 3);
    EXPECT_FLOAT_EQ(m_sliders->GetAlbedo(), 0.3f);
    // The elevation row runs from 0 to 90, which puts 45 half way along.
    EXPECT_NEAR(HandleFraction(Set().m_pSliders[0]), 0.5, 0.02);
    EXPECT_TRUE(m_fake.m_vecCalls.empty());
}

} // namespace

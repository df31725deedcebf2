/*
 * Checks the slider groups CPhotoNodeSliders and CGradientNodeSliders against expected row tables,
 * then by typing and double-clicking. Startup() has to run before a group holds values: until then
 * getters answer zero and setters do nothing. The gradient group keeps its value row in its own
 * slider set and the four placement rows in a nested one, yet its getters and setters reach both.
 */
#include "FakeController.h"

#include "kit/CFloatingPointEditBox.h"
#include "kit/CSlider.h"
#include "kit/CSliderSet.h"
#include "panels/CGradientDescSliders.h"
#include "panels/CGradientNodeSliders.h"
#include "panels/CPhotoNodeSliders.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QTest>

#include <string>

namespace {

struct RowCase
{
    const char* m_szLabel;
    const char* m_szToolTip;
    float m_fMin, m_fMax, m_fDefault;
    // A split row has a second range above m_fMax. m_fUpper is its end and is compared only when
    // this is set.
    bool m_bSplit;
    float m_fUpper;
    int m_nDecimals;
    float m_fStep;
    bool m_bRefresh;
};

void ExpectRows(const CSliderSet& set, std::initializer_list<RowCase> rows)
{
    // Leaves the helper when the counts differ, so the loop never indexes past the rows the set
    // has.
    ASSERT_EQ(set.m_nSliderCount, rows.size());
    unsigned i = 0;
    for (const RowCase& c : rows) {
        const CSlider& row = set.m_pSliders[i];
        SCOPED_TRACE(c.m_szLabel);
        // A row's id is its position in the set.
        EXPECT_EQ(row.m_nId, int(i));
        EXPECT_STREQ(row.m_pszLabel, c.m_szLabel);
        EXPECT_STREQ(row.m_pszToolTip, c.m_szToolTip);
        EXPECT_FLOAT_EQ(row.m_fMinValue, c.m_fMin);
        EXPECT_FLOAT_EQ(row.m_fMaxValue, c.m_fMax);
        EXPECT_FLOAT_EQ(row.m_fDefaultValue, c.m_fDefault);
        EXPECT_EQ(row.m_bSplitRange, c.m_bSplit);
        if (c.m_bSplit) {
            EXPECT_FLOAT_EQ(row.m_fUpperValue, c.m_fUpper);
        }
        EXPECT_EQ(row.m_nDecimals, c.m_nDecimals);
        EXPECT_FLOAT_EQ(row.m_fStepSize, c.m_fStep);
        EXPECT_EQ(row.m_bPropertyChangeFlag, c.m_bRefresh);
        ++i;
    }
}

void DoubleClickLabel(CSliderSet& set, unsigned row)
{
    // The point is relative to the label and must lie inside it for the double click to arrive.
    QTest::mouseDClick(set.m_ppLabels[row], Qt::LeftButton, Qt::NoModifier, QPoint(20, 7));
}

void Type(CSliderSet& set, unsigned row, double value)
{
    set.m_ppEditBoxes[row]->setValue(value);
    // The Return key confirms the entry, which setValue() alone does not do the way a user would.
    QTest::keyClick(set.m_ppEditBoxes[row], Qt::Key_Return);
}

} // namespace

TEST(ImageGradientSliders, AnswerZeroBeforeStartup)
{
    CFakeController fake;
    CPhotoNodeSliders photo(nullptr, QPoint(2, 3), fake);
    CGradientNodeSliders node(nullptr, QPoint(0, 0), fake);
    EXPECT_EQ(photo.pos(), QPoint(2, 3));
    EXPECT_EQ(photo.GetBulbWattage(), 0.0f);
    EXPECT_EQ(photo.GetBulbOpacity(), 0.0f);
    EXPECT_EQ(node.GetBulbWattage(), 0.0f);
    EXPECT_EQ(node.GetRotation(), 0.0f);
    EXPECT_EQ(node.GetGradLength(), 0.0f);
    // Setting before start-up must be harmless: there is no row yet to take the value, and the
    // length still reads 0 afterwards.
    photo.SetBulbWattage(5.0f);
    node.SetGradLength(5.0f);
    EXPECT_EQ(node.GetGradLength(), 0.0f);
}

TEST(ImageGradientSliders, RowsMatchTheirTables)
{
    CFakeController fake;
    CPhotoNodeSliders photo(nullptr, QPoint(0, 0), fake);
    CGradientNodeSliders node(nullptr, QPoint(0, 0), fake);
    ASSERT_TRUE(photo.Startup());
    ASSERT_TRUE(node.Startup());
    // Both groups share this row: the first range ends at 1000 and the upper one at 10000.
    const RowCase value = {"Value", "Set peak wattage of picture light node", 0, 1000, 0, true,
                           10000, 0, 10, false};
    ExpectRows(*photo.m_pSliderSet,
               {value, {"Alpha", "Set overall opacity of picture light node", 0, 100, 0, false, 0,
                        0, 1, false}});
    ExpectRows(*node.m_pSliderSet, {value});
    // The placement rows sit in the nested set. Extent is the one row here whose default is not 0.
    ExpectRows(*node.GetDescSliders()->m_pSliderSet,
               {{"Rotation", "Set rotation of gradient", 0, 360, 0, false, 0, 2, 10, true},
                {"Origin X", "Set origin pos x", 0, 1, 0, false, 0, 2, 0.05f, true},
                {"Origin Y", "Set origin pos y", 0, 1, 0, false, 0, 2, 0.05f, true},
                {"Extent", "Gradient length", 0, 2, 1, false, 0, 2, 0.1f, true}});
}

TEST(ImageGradientSliders, TypedValuesAndDefaultsReachTheGetters)
{
    CFakeController fake;
    QWidget parent;
    // Owned by the parent, which is declared after the fake. The widget is therefore gone before
    // the controller it calls.
    auto* node = new CGradientNodeSliders(&parent, QPoint(0, 0), fake);
    ASSERT_TRUE(node->Startup());
    node->SetActive(true);
    parent.resize(400, 160);
    node->resize(400, 150);
    parent.show();
    CSliderSet& desc = *node->GetDescSliders()->m_pSliderSet;

    // 360 and 1.0 are the ends of their rows and must be kept, so a full turn does not wrap to 0.
    struct
    {
        unsigned m_nRow;
        double m_dTyped;
        float m_fShown;
    } const typed[] = {{0, 360.0, 360.0f}, {1, 0.35, 0.35f}, {2, 1.0, 1.0f}, {3, 0.25, 0.25f}};
    for (const auto& t : typed) {
        // Resetting for each row makes the count below mean one closed step per typed value.
        fake.ResetUndo();
        Type(desc, t.m_nRow, t.m_dTyped);
        EXPECT_EQ(fake.m_nUndoStepsClosed, 1) << t.m_nRow;
        EXPECT_EQ(fake.m_nUndoDepth, 0);
    }
    EXPECT_FLOAT_EQ(node->GetRotation(), 360.0f);
    EXPECT_FLOAT_EQ(node->GetPosX(), 0.35f);
    EXPECT_FLOAT_EQ(node->GetPosY(), 1.0f);
    EXPECT_FLOAT_EQ(node->GetGradLength(), 0.25f);

    // 5000 lies beyond the first range but within the upper one, so it is not clamped to 1000.
    Type(*node->m_pSliderSet, 0, 5000.0);
    EXPECT_FLOAT_EQ(node->GetBulbWattage(), 5000.0f);

    // Extent returns from 0.25 to its default 1, and Origin X from 0.35 to 0.
    DoubleClickLabel(desc, 3);
    DoubleClickLabel(desc, 1);
    EXPECT_FLOAT_EQ(node->GetGradLength(), 1.0f);
    EXPECT_FLOAT_EQ(node->GetPosX(), 0.0f);

    // Program-set values announce nothing.
    fake.ClearLog();
    node->SetRotation(90.0f);
    node->SetBulbWattage(20.0f);
    EXPECT_FLOAT_EQ(node->GetRotation(), 90.0f);
    EXPECT_TRUE(fake.m_vecCalls.empty());

    // Hides the value row alone; the nested placement rows stay.
    node->ToggleBrightnessOpacitySliders(false);
    EXPECT_FALSE(node->m_pSliderSet->isVisibleTo(node));
    EXPECT_TRUE(desc.isVisibleTo(node));
}

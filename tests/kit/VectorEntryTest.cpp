/*
 * Checks a three-box vector entry control in its two stages: built first, then given its boxes and
 * start values by Startup. The first test reads the boxes, their limits and the grid they sit in
 * directly through the control's members. The second records what itemVectorChanged sends, to tell
 * values set by the program, which stay silent, from changes in a box, which send all three
 * components.
 */
#include "kit/CFloatingPointEditBox.h"
#include "kit/CVector3EntryCtrl.h"
#include "kit/CZarimGridLayoutSpacer.h"

#include <gtest/gtest.h>

#include <QGridLayout>
#include <QTest>

#include <limits>
#include <vector>

namespace {

TEST(VectorEntryTest, StartsFromTheVectorOrZero)
{
    CVector3EntryCtrl none(nullptr);
    // Before Startup there are no boxes to fill, so Initialise refuses and the pointers stay null.
    EXPECT_FALSE(none.Initialise(Imath::V3f(1, 2, 3)));
    EXPECT_EQ(none.m_pEditX, nullptr);
    ASSERT_TRUE(none.Startup(nullptr));
    for (CFloatingPointEditBox* box : {none.m_pEditX, none.m_pEditY, none.m_pEditZ})
        EXPECT_FLOAT_EQ(box->GetValue(), 0);

    const Imath::V3f start(1.5f, -2.25f, 3);
    CVector3EntryCtrl given(nullptr);
    ASSERT_TRUE(given.Startup(&start));
    EXPECT_FLOAT_EQ(given.m_pEditX->GetValue(), 1.5f);
    EXPECT_FLOAT_EQ(given.m_pEditY->GetValue(), -2.25f);
    EXPECT_FLOAT_EQ(given.m_pEditZ->GetValue(), 3);
    EXPECT_EQ(given.m_pEditX->toolTip(), "X-Value");
    EXPECT_EQ(given.m_pEditY->toolTip(), "Y-Value");
    EXPECT_EQ(given.m_pEditZ->toolTip(), "Z-Value");
    EXPECT_EQ(given.m_pEditY->decimals(), 2);
    EXPECT_DOUBLE_EQ(given.m_pEditY->singleStep(), 1);
    EXPECT_FALSE(given.m_pEditY->wrapping());
    // The box keeps its limits as doubles, so they are narrowed before being compared with the
    // float range.
    EXPECT_FLOAT_EQ(static_cast<float>(given.m_pEditZ->maximum()),
                    std::numeric_limits<float>::max());
    EXPECT_FLOAT_EQ(static_cast<float>(given.m_pEditZ->minimum()),
                    std::numeric_limits<float>::lowest());

    auto* grid = qobject_cast<QGridLayout*>(given.layout());
    ASSERT_NE(grid, nullptr);
    // The boxes take the even columns 0, 2 and 4; the columns after them hold gaps.
    EXPECT_EQ(grid->itemAtPosition(0, 0)->widget(), given.m_pEditX);
    EXPECT_EQ(grid->itemAtPosition(0, 2)->widget(), given.m_pEditY);
    EXPECT_EQ(grid->itemAtPosition(0, 4)->widget(), given.m_pEditZ);
    EXPECT_EQ(grid->itemAtPosition(0, 1)->widget()->minimumSize(), QSize(2, 23));
    auto* spacer = dynamic_cast<CZarimGridLayoutSpacer*>(grid->itemAtPosition(0, 5)->widget());
    ASSERT_NE(spacer, nullptr);
    EXPECT_EQ(spacer->m_nSize, 18u);
    EXPECT_EQ(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
}

TEST(VectorEntryTest, UserEditsReportTheWholeVector)
{
    const Imath::V3f start(1, 2, 3);
    CVector3EntryCtrl entry(nullptr);
    ASSERT_TRUE(entry.Startup(&start));
    std::vector<Imath::V3f> reported;
    QObject::connect(&entry, &CVector3EntryCtrl::itemVectorChanged,
                     [&](const Imath::V3f& vector) { reported.push_back(vector); });

    EXPECT_TRUE(entry.Initialise(Imath::V3f(4, 5, 6)));
    EXPECT_TRUE(reported.empty());
    EXPECT_FLOAT_EQ(entry.m_pEditY->GetValue(), 5);

    entry.m_pEditY->setValue(-7.5);
    ASSERT_EQ(reported.size(), 1u);
    // X and Z come from Initialise (4 and 6), not from the start vector (1 and 3), so the report
    // reflects the boxes' current contents.
    EXPECT_EQ(reported[0], Imath::V3f(4, -7.5f, 6));

    // A large finite value is taken as it is.
    entry.m_pEditZ->setValue(1e30);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_FLOAT_EQ(reported[1].z, 1e30f);
}

} // namespace

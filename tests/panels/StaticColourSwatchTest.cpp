/*
 * Drives a swatch widget against a fake controller that logs its calls as strings, and checks
 * geometry, painting, clicks and refreshes. The fixture hands the swatch a stub colour source, yet
 * the controller is expected to be told of a null source. Each test calls Startup before it
 * paints, clicks or refreshes.
 */
#include "FakeController.h"

#include "interfaces/ICurrentNodeColourChange.h"
#include "panels/CStaticColourSwatch.h"
#include "scene/shading/CGradient.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

namespace
{
// Exists only to satisfy the swatch's constructor: getters answer 0 or the one gradient, and
// changes are dropped.
class CNoSource final : public ICurrentNodeColourChange
{
public:
    int GetCurrentNodeColourMode() override { return 0; }
    unsigned long GetCurrentNodeSolidColour() override { return 0; }
    const CGradient& GetCurrentNodeGradient() override { return m_Gradient; }
    unsigned long GetLastUsedGradientPegColour() override { return 0; }
    CGradient& AccessCurrentNodeGradient() override { return m_Gradient; }
    void CurrentNodeSolidColourChange(unsigned long, bool) override {}
    void CurrentNodeGradientColourChange(const CGradient&, bool) override {}

    CGradient m_Gradient;
};
} // namespace

class StaticSwatchFixture : public ::testing::Test
{
protected:
    // The swatch's initialiser uses the fake and the source, so both must stay declared before it.
    CFakeController m_Fake;
    CNoSource m_Source;
    // A QRect made from two corners includes both: 21 - 4 + 1 = 18 wide, 17 - 6 + 1 = 12 high.
    CStaticColourSwatch m_Swatch{nullptr, QRect(QPoint(4, 6), QPoint(21, 17)), m_Source, m_Fake};
};

TEST_F(StaticSwatchFixture, TakesTheRectangleAsItsFixedSizeAndPaintsOpaqueInABlackFrame)
{
    EXPECT_EQ(m_Swatch.pos(), QPoint(4, 6));
    EXPECT_EQ(m_Swatch.size(), QSize(18, 12));
    EXPECT_EQ(m_Swatch.minimumSize(), m_Swatch.maximumSize());
    ASSERT_TRUE(m_Swatch.Startup());
    // A top byte of 0 still paints opaque.
    m_Swatch.RefreshFromSource(0x00C08040, false);
    const QImage image = m_Swatch.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The frame is two pixels thick: columns 0, 1, 16 and 17, rows 0, 1, 10 and 11.
            const bool frame = x < 2 || y < 2 || x > 15 || y > 9;
            ASSERT_EQ(image.pixel(x, y), frame ? qRgb(0, 0, 0) : qRgb(0xC0, 0x80, 0x40))
                << x << "," << y;
        }
    EXPECT_TRUE(m_Fake.m_vecCalls.empty());
}

TEST_F(StaticSwatchFixture, LeftClickOpensThePickerForTheSwatchWithoutASource)
{
    ASSERT_TRUE(m_Swatch.Startup());
    // The right click goes first, while the log is still empty.
    QTest::mouseClick(&m_Swatch, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(m_Fake.m_vecCalls.empty());
    QTest::mouseClick(&m_Swatch, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(m_Fake.m_vecCalls, std::vector<std::string>{"ShowColourPicker(obj,null)"});
    EXPECT_EQ(m_Fake.m_pLastOpener, &m_Swatch);
    EXPECT_EQ(m_Fake.m_pLastSource, nullptr);
}

TEST_F(StaticSwatchFixture, RefreshUpdatesThePickerOnlyWhenAsked)
{
    ASSERT_TRUE(m_Swatch.Startup());
    m_Swatch.RefreshFromSource(0xFF112233, false);
    EXPECT_TRUE(m_Fake.m_vecCalls.empty());
    EXPECT_EQ(m_Swatch.GetColour(), 0xFF112233ul);
    m_Swatch.RefreshFromSource(0xFF445566, true);
    // The whole log is compared, so an entry from the first refresh would fail here too.
    EXPECT_EQ(m_Fake.m_vecCalls, std::vector<std::string>{"UpdateColourPicker(obj,null)"});
    EXPECT_EQ(m_Fake.m_pLastOpener, &m_Swatch);
    m_Swatch.SetActive(false);
    EXPECT_FALSE(m_Swatch.isEnabled());
}

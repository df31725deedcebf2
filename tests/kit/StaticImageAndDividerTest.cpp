/*
 * Checks a fixed-size picture widget and a foldable section by running real widgets. The image
 * test writes coloured files through TestImages and reads pixels back with ColourAt, so size and
 * picture are checked apart. The section tests share Divider, which puts one label into the
 * section, shows the panel and looks up the title. Clicks on the title or inside an arrow are then
 * compared with the collapsed flag and with what is visible.
 */
#include "KitTestSupport.h"

#include "kit/CButtonsCollapse.h"
#include "kit/CButtonsExpand.h"
#include "kit/CCollapsibleDivider.h"
#include "kit/CSingleToggleButtonStrip.h"
#include "kit/CStaticImage.h"
#include "kit/CZarimClickableLabel.h"
#include "kit/CZarimGridLayout.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

TEST(StaticImageTest, TakesItsImageSizeAndKeepsItOnUpdate)
{
    TestImages images;
    const std::string small =
        images.Write("small.png", QSize(12, 8), {{QRect(0, 0, 12, 8), Qt::red}});
    const std::string large =
        images.Write("large.png", QSize(30, 30), {{QRect(0, 0, 30, 30), Qt::green}});
    QWidget parent;
    auto* image = new CStaticImage(&parent, small.c_str(), QPoint(4, 6));
    EXPECT_EQ(image->geometry(), QRect(4, 6, 12, 8));
    EXPECT_EQ(image->m_rect, QRect(4, 6, 12, 8));
    EXPECT_EQ(image->minimumSize(), QSize(12, 8));
    EXPECT_EQ(image->maximumSize(), QSize(12, 8));
    EXPECT_EQ(ColourAt(image, QPoint(11, 7)), QColor(Qt::red));

    EXPECT_TRUE(image->UpdateImage(large.c_str()));
    EXPECT_EQ(image->size(), QSize(12, 8));
    // The new file is 30 by 30 while the widget stays 12 by 8. Green at both opposite corners, (0,
    // 0) and (11, 7), shows that no red is left.
    EXPECT_EQ(ColourAt(image, QPoint(0, 0)), QColor(Qt::green));
    EXPECT_EQ(ColourAt(image, QPoint(11, 7)), QColor(Qt::green));
    EXPECT_FALSE(image->UpdateImage(":/no/such.png"));

    // A child of a hidden parent reports itself as not visible, so the parent must be shown before
    // SetActive can be checked.
    parent.show();
    image->SetActive(false);
    EXPECT_FALSE(image->isVisible());
    image->SetActive(true);
    EXPECT_TRUE(image->isVisible());

    CStaticImage kitImage(nullptr, ":/res/IconWarning.bmp", QPoint(0, 0));
    EXPECT_EQ(kitImage.size(), QSize(32, 32));
}

struct Divider
{
    // m_panel is declared before m_divider, so it already exists when the divider is created with
    // it as parent. As the parent, it also deletes the divider.
    explicit Divider(bool collapsible)
        : m_divider(new CCollapsibleDivider(&m_panel, collapsible))
    {
        auto* content = new CZarimGridLayout(nullptr);
        m_control = new QLabel("Exposure");
        content->addWidget(m_control, 0, 0);
        EXPECT_TRUE(m_divider->Startup("Shading", content));
        auto* grid = new CZarimGridLayout(&m_panel);
        grid->addWidget(m_divider, 0, 0);
        m_panel.show();
        m_title = m_divider->findChild<CZarimClickableLabel*>();
    }

    QWidget m_panel;
    CCollapsibleDivider* m_divider;
    QLabel* m_control;
    CZarimClickableLabel* m_title = nullptr;
};

TEST(CollapsibleDividerTest, TitleAndArrowsFoldAndUnfold)
{
    Divider d(true);
    ASSERT_NE(d.m_title, nullptr);
    EXPECT_EQ(d.m_title->text(), "Shading");
    EXPECT_EQ(d.m_title->styleSheet(),
              "QLabel { background-color : #414141; border-radius: 0px; }");
    EXPECT_EQ(d.m_title->alignment(), Qt::AlignCenter);
    EXPECT_EQ(d.m_title->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(d.m_title->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(d.m_divider->m_pExpandButton->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);

    // Checks one state as a whole: content and collapse arrow show together, the expand arrow
    // shows only when folded, and the spacer shows in neither state.
    auto expectOpen = [&](bool open) {
        EXPECT_EQ(d.m_divider->m_bCollapsed, !open);
        EXPECT_EQ(d.m_control->isVisible(), open);
        EXPECT_EQ(d.m_divider->m_pCollapseButton->isVisible(), open);
        EXPECT_EQ(d.m_divider->m_pExpandButton->isVisible(), !open);
        EXPECT_FALSE(d.m_divider->m_pSpacer->isVisible());
    };
    expectOpen(true);
    QTest::mouseClick(d.m_title, Qt::LeftButton);
    expectOpen(false);
    QTest::mouseClick(d.m_title, Qt::LeftButton);
    expectOpen(true);

    // The arrows: a click inside the visible one toggles.
    auto* collapseStrip = d.m_divider->m_pCollapseButton->findChild<CSingleToggleButtonStrip*>();
    // The strip tests a press one pixel left of and three above its position, so (11, 13) counts
    // as (10, 10).
    QTest::mouseClick(collapseStrip, Qt::LeftButton, Qt::NoModifier, QPoint(11, 13));
    expectOpen(false);
    auto* expandStrip = d.m_divider->m_pExpandButton->findChild<CSingleToggleButtonStrip*>();
    QTest::mouseClick(expandStrip, Qt::LeftButton, Qt::NoModifier, QPoint(11, 13));
    expectOpen(true);
}

TEST(CollapsibleDividerTest, NonCollapsibleShowsNoArrowAndAlwaysItsContent)
{
    Divider d(false);
    EXPECT_FALSE(d.m_divider->m_pCollapseButton->isVisible());
    EXPECT_FALSE(d.m_divider->m_pExpandButton->isVisible());
    EXPECT_TRUE(d.m_control->isVisible());
    EXPECT_TRUE(d.m_divider->m_pSpacer->isVisible());
    // The click still sets the collapsed flag, but content and arrows stay as they were. For a
    // non-collapsible divider the flag therefore does not tell whether the content shows.
    QTest::mouseClick(d.m_title, Qt::LeftButton);
    EXPECT_TRUE(d.m_divider->m_bCollapsed);
    EXPECT_TRUE(d.m_control->isVisible());
    EXPECT_FALSE(d.m_divider->m_pExpandButton->isVisible());
}

} // namespace

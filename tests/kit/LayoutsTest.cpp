/*
 * Checks the sizes, positions and painting of the kit's grid, padding, spacers, line, colour
 * square and layout holder. Geometry tests lay out a real parent widget and compare exact pixels;
 * painting tests grab the widget into an image and read single pixels from it.
 */
#include "kit/CZarimColourSquare.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutPadding.h"
#include "kit/CZarimGridLayoutSpacer.h"
#include "kit/CZarimLayoutHolder.h"
#include "kit/CZarimLineSpacer.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QImage>
#include <QWidget>

namespace {

// Lays out a parent of the given size and returns it shown.
void LayOut(QWidget& parent, const QSize& size)
{
    parent.resize(size);
    parent.show();
    // Applies the geometry at once, so positions can be read without running the event loop.
    parent.layout()->activate();
}

TEST(LayoutsTest, PaddingSizes)
{
    struct Case
    {
        unsigned width, height;
        QSize expected;
    };
    // A zero stands for 23, separately for width and height: 10 by 0 gives 10 by 23, and 0 by 4
    // gives 23 by 4.
    const Case cases[] = {{10, 0, {10, 23}}, {0, 0, {23, 23}}, {0, 4, {23, 4}}, {7, 9, {7, 9}}};
    for (const Case& c : cases) {
        CZarimGridLayoutPadding padding(nullptr, c.width, c.height);
        EXPECT_EQ(padding.minimumSize(), c.expected);
        EXPECT_EQ(padding.maximumSize(), c.expected);
        EXPECT_EQ(padding.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        EXPECT_EQ(padding.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    }
}

TEST(LayoutsTest, GridCellsTouchWithoutMargins)
{
    QWidget parent;
    auto* grid = new CZarimGridLayout(&parent);
    auto* first = new CZarimGridLayoutPadding(nullptr, 30, 20);
    auto* second = new CZarimGridLayoutPadding(nullptr, 40, 20);
    auto* below = new CZarimGridLayoutPadding(nullptr, 30, 15);
    grid->addWidget(first, 0, 0);
    grid->addWidget(second, 0, 1);
    grid->addWidget(below, 1, 0);
    // Without margins or gaps the sizes simply add up: 30 + 40 wide and 20 + 15 high.
    EXPECT_EQ(grid->sizeHint(), QSize(70, 35));
    LayOut(parent, grid->sizeHint());
    EXPECT_EQ(first->geometry(), QRect(0, 0, 30, 20));
    EXPECT_EQ(second->geometry(), QRect(30, 0, 40, 20));
    EXPECT_EQ(below->geometry(), QRect(0, 20, 30, 15));
}

TEST(LayoutsTest, GridWithChildPlacesItFirst)
{
    QWidget parent;
    auto* child = new QWidget;
    auto* grid = new CZarimGridLayout(&parent, child);
    EXPECT_EQ(grid->itemAtPosition(0, 0)->widget(), child);
    EXPECT_EQ(grid->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(grid->spacing(), 0);
}

TEST(LayoutsTest, SpacersShareRoomWhateverTheirSize)
{
    QWidget parent;
    auto* grid = new CZarimGridLayout(&parent);
    // Sizes 1 and 999 still split the 200 pixels evenly; m_nSize is kept but does not weigh in the
    // layout.
    auto* small = new CZarimGridLayoutSpacer(nullptr, 1, false);
    auto* large = new CZarimGridLayoutSpacer(nullptr, 999, false);
    auto* tall = new CZarimGridLayoutSpacer(nullptr, 5, true);
    grid->addWidget(small, 0, 0);
    grid->addWidget(large, 0, 1);
    grid->addWidget(tall, 1, 0, 1, 2);
    LayOut(parent, QSize(200, 100));
    EXPECT_EQ(large->m_nSize, 999u);
    EXPECT_EQ(small->width(), 100);
    EXPECT_EQ(large->width(), 100);
    EXPECT_EQ(small->height(), large->height());
    EXPECT_EQ(tall->width(), 200);
    // The two rows fill the parent's height exactly, and the spacer created with true gets the
    // larger share.
    EXPECT_EQ(tall->height(), 100 - small->height());
    EXPECT_GT(tall->height(), small->height());
}

TEST(LayoutsTest, LineSpacerDrawsThreeLines)
{
    QWidget parent;
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    // A background unlike the line's greys shows that rows 2 and 6 are left unpainted.
    palette.setColor(QPalette::Window, QColor(200, 0, 200));
    parent.setPalette(palette);
    auto* line = new CZarimLineSpacer(&parent);
    // The parent owns the new grid, so the pointer need not be kept.
    new CZarimGridLayout(&parent, line);
    LayOut(parent, QSize(50, 11));
    ASSERT_EQ(line->size(), QSize(50, 11));
    const QImage image = parent.grab().toImage();
    // Both edges and the middle are sampled, since the lines must run across the full width.
    for (int x : {0, 25, 49}) {
        EXPECT_EQ(image.pixelColor(x, 3), QColor(20, 20, 20));
        EXPECT_EQ(image.pixelColor(x, 4), QColor(30, 30, 30));
        EXPECT_EQ(image.pixelColor(x, 5), QColor(64, 64, 64));
        EXPECT_EQ(image.pixelColor(x, 2), QColor(200, 0, 200));
        EXPECT_EQ(image.pixelColor(x, 6), QColor(200, 0, 200));
    }
}

TEST(LayoutsTest, ColourSquareIgnoresAlpha)
{
    CZarimColourSquare square;
    square.resize(24, 24);
    const QImage black = square.grab().toImage();
    EXPECT_EQ(black.pixelColor(12, 12), QColor(0, 0, 0));
    // The top byte, 0x80, would make the red half transparent; the pixels are expected fully
    // opaque. Two opposite corners show that the fill reaches the edges.
    square.m_nColour = 0x80FF0000u;
    square.update();
    const QImage red = square.grab().toImage();
    EXPECT_EQ(red.pixelColor(0, 0), QColor(255, 0, 0, 255));
    EXPECT_EQ(red.pixelColor(23, 23), QColor(255, 0, 0, 255));
}

TEST(LayoutsTest, HolderShowsAndHidesItsLayout)
{
    auto* inner = new QHBoxLayout;
    auto* child = new QWidget;
    inner->addWidget(child);
    // Taking the layout makes the holder the parent of its widgets, so they follow when it is
    // shown or hidden.
    CZarimLayoutHolder holder(inner);
    holder.show();
    EXPECT_TRUE(child->isVisible());
    EXPECT_EQ(child->parentWidget(), &holder);
    holder.hide();
    EXPECT_FALSE(child->isVisible());
}

} // namespace

/*
 * Exercises a list row for a light through what it returns and what it paints, with a fake
 * controller behind the node. A fixture owns the controller and one light, builds rows around a
 * node or around null, and paints them into an image whose pixels are then counted. Click ids go
 * in through the row's constructor and come back out of its hit tests. Ticks are held by the row
 * itself and need a refresh to follow the node, while tooltips, names and the card colour are read
 * from the node when asked for.
 */
#include "LightNodeFakes.h"
#include "LightPanelTestSupport.h"

#include "panels/CLightNodeListItem.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <cstdlib>
#include <vector>

namespace {

// The six ids differ from each other and from 0, so a hit test that returns the wrong box's id
// cannot pass by chance. The value 0 is what the tests expect where no message applies.
constexpr unsigned kClick = 4096;
constexpr unsigned kDblClick = 4097;
constexpr unsigned kSolo = 4098;
constexpr unsigned kOnOff = 4099;
constexpr unsigned kPickable = 4100;
constexpr unsigned kLock = 4101;

class LightNodeListItemFixture : public ::testing::Test
{
protected:
    LightNodeListItemFixture()
        : m_pLight(MakeLight(m_Controller, 5, L"Key"))
    {
    }

    // The ids are all plain unsigned values passed by position, so a swapped pair would still
    // compile and would show up only in the hit tests. A null node is allowed and gives an empty
    // row.
    std::unique_ptr<CLightNodeListItem> MakeRow(CLightNodeBase* node)
    {
        return std::make_unique<CLightNodeListItem>(node, kClick, kDblClick, kSolo, kOnOff,
                                                    kPickable, kLock);
    }

    // The row painted on a grey ground, 300 wide, as the list hands it over.
    QImage Paint(const CLightNodeListItem& row, bool selected = false)
    {
        QImage image(300, 25, QImage::Format_RGB32);
        image.fill(QColor(30, 30, 30));
        QPainter painter(&image);
        // This QRect constructor takes both corners as inclusive. With a row width of 300 the
        // rectangle runs from x 2 to 297 and from y 0 to 22, so the 25 high image keeps two
        // unpainted lines below it.
        const QRect rect(QPoint(2, 0), QPoint(row.m_nWidth - 3, 22));
        if (selected)
            row.RenderItemSelected(painter, rect);
        else
            row.RenderItem(painter, rect);
        return image;
    }

    // Declared before the light because members are built in this order and the light is made from
    // the controller. Destruction runs the other way, so the controller outlives the light.
    CFakeController m_Controller;
    std::unique_ptr<CLNSuperLight> m_pLight;
};

// Pixels of text drawn in the colour: every channel within 40 of it (text is antialiased).
int CountNear(const QImage& image, const QRect& area, QColor colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            // The limit of 40 still tells the two text colours apart: white and khaki (189, 183,
            // 107) differ by 66 in red alone, so a pure pixel of one never counts as the other.
            const QColor c = image.pixelColor(x, y);
            count += std::abs(c.red() - colour.red()) < 40 &&
                             std::abs(c.green() - colour.green()) < 40 &&
                             std::abs(c.blue() - colour.blue()) < 40
                         ? 1
                         : 0;
        }
    return count;
}

// Unlike the count above, this needs an exact match, which suits unscaled pictures and flat fills.
// The mask drops the alpha byte, so a colour compares equal whatever alpha it carries.
int CountPixels(const QImage& image, const QRect& area, QRgb colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
    return count;
}

} // namespace

TEST_F(LightNodeListItemFixture, HitTestsOfTheTickBoxesAndTheRow)
{
    struct CCase
    {
        QPoint m_ptRow;
        unsigned m_nClick;
        unsigned m_nDblClick;
        bool m_bDrag;
    };
    // The points sit on the edges of the boxes. For the first box, x 5 and 18 and y 5 and 19 are
    // inside, while x 19, y 4 and y 20 already belong to the row. The last box ends the same way,
    // with 78 inside and 79 outside.
    const CCase cases[] = {
        {{5, 5}, kOnOff, 0, false},       {{18, 19}, kOnOff, 0, false},
        {{19, 10}, kClick, kDblClick, true}, {{5, 20}, kClick, kDblClick, true},
        {{5, 4}, kClick, kDblClick, true},  {{25, 12}, kSolo, 0, false},
        {{38, 5}, kSolo, 0, false},       {{45, 19}, kPickable, 0, false},
        {{58, 10}, kPickable, 0, false},  {{65, 10}, kLock, 0, false},
        {{78, 10}, kLock, 0, false},      {{79, 10}, kClick, kDblClick, true},
        {{150, 12}, kClick, kDblClick, true},
    };
    auto row = MakeRow(m_pLight.get());
    for (const CCase& c : cases) {
        QPoint point = c.m_ptRow;
        EXPECT_EQ(row->GetClickMsg(point), c.m_nClick) << point.x() << "," << point.y();
        EXPECT_EQ(row->GetDblClickMsg(point), c.m_nDblClick) << point.x() << "," << point.y();
        EXPECT_EQ(row->CanDragFromThisLocation(point), c.m_bDrag) << point.x() << "," << point.y();
        // A start value that is none of the ids, so the check below notices if the call writes to
        // the message although the point is on no box.
        unsigned message = 12345;
        const bool onBox = row->CheckForClickMessageOnTickbox(point, message);
        EXPECT_EQ(onBox, !c.m_bDrag);
        EXPECT_EQ(message, onBox ? c.m_nClick : 12345u);
    }
}

// The text names what a click would do, not the present state: a light that is on offers to turn
// it off. The row is built before the flags are set and is never refreshed here, so the tooltips
// have to come from the node itself.
TEST_F(LightNodeListItemFixture, TooltipsFollowTheNodeFlags)
{
    auto row = MakeRow(m_pLight.get());
    QPoint solo(30, 10), onOff(10, 10), pickable(50, 10), lock(70, 10), name(150, 10);
    m_pLight->SetToSolo(false);
    m_pLight->SetToLightOn(true);
    m_pLight->m_bPickable = false;
    m_pLight->m_bLocked = true;
    EXPECT_EQ(row->GetTooltip(solo), "Solo light");
    EXPECT_EQ(row->GetTooltip(onOff), "Turn light off");
    EXPECT_EQ(row->GetTooltip(pickable), "Set light pickable");
    EXPECT_EQ(row->GetTooltip(lock), "Unlock light");
    EXPECT_EQ(row->GetTooltip(name), "");
    m_pLight->SetToSolo(true);
    m_pLight->SetToLightOn(false);
    m_pLight->m_bPickable = true;
    m_pLight->m_bLocked = false;
    EXPECT_EQ(row->GetTooltip(solo), "Unsolo light");
    EXPECT_EQ(row->GetTooltip(onOff), "Turn light on");
    EXPECT_EQ(row->GetTooltip(pickable), "Set light not pickable");
    EXPECT_EQ(row->GetTooltip(lock), "Lock light properties");

    // The point lies on the solo box, so the empty text is due to the missing node and not to the
    // position.
    auto empty = MakeRow(nullptr);
    EXPECT_EQ(empty->GetTooltip(solo), "");
}

TEST_F(LightNodeListItemFixture, TickBoxesMirrorTheNodeAndWriteItOnlyWhenAsked)
{
    // The flags are set before the row is built, because the row takes its ticks from the node at
    // construction and the checks below follow without a refresh.
    m_pLight->SetToLightOn(true);
    m_pLight->SetToSolo(false);
    m_pLight->m_bPickable = true;
    m_pLight->m_bLocked = false;
    auto row = MakeRow(m_pLight.get());
    EXPECT_TRUE(row->GetCheckedState(CLightNodeListItem::eTIT_LightOn));
    EXPECT_FALSE(row->GetCheckedState(CLightNodeListItem::eTIT_Solo));
    EXPECT_TRUE(row->GetCheckedState(CLightNodeListItem::eTIT_Pickable));
    EXPECT_FALSE(row->GetCheckedState(CLightNodeListItem::eTIT_Locked));

    // The last argument decides whether the node is written too. With false the row and the node
    // disagree from here on.
    row->SetCheckedState(CLightNodeListItem::eTIT_Locked, true, false);
    EXPECT_TRUE(row->GetCheckedState(CLightNodeListItem::eTIT_Locked));
    EXPECT_FALSE(m_pLight->m_bLocked);

    row->SetCheckedState(CLightNodeListItem::eTIT_LightOn, false, true);
    row->SetCheckedState(CLightNodeListItem::eTIT_Solo, true, true);
    row->SetCheckedState(CLightNodeListItem::eTIT_Pickable, false, true);
    // The row's tick is already set while the node's flag is still false, so the write must reach
    // the node even when the tick itself does not change.
    row->SetCheckedState(CLightNodeListItem::eTIT_Locked, true, true);
    EXPECT_FALSE(m_pLight->IsLightOn());
    EXPECT_TRUE(m_pLight->IsSolo());
    EXPECT_FALSE(m_pLight->m_bPickable);
    EXPECT_TRUE(m_pLight->m_bLocked);

    // A flag changed elsewhere shows after the next refresh.
    m_pLight->m_bLocked = false;
    EXPECT_TRUE(row->GetCheckedState(CLightNodeListItem::eTIT_Locked));
    row->RefreshVisualState();
    EXPECT_FALSE(row->GetCheckedState(CLightNodeListItem::eTIT_Locked));

    // This works in the opposite direction to the refresh: the row's solo tick is set, the node's
    // flag is cleared, and the second call puts the flag back on the node.
    row->ResetCheckStates();
    m_pLight->SetToSolo(false);
    row->ResetCheckStates();
    EXPECT_TRUE(m_pLight->IsSolo());
    EXPECT_TRUE(row->GetCheckedState(CLightNodeListItem::eTIT_Solo));

    // Another value is no tick box: nothing changes.
    row->SetCheckedState(static_cast<CLightNodeListItem::eToggleItemTypes>(3), false, true);
    EXPECT_TRUE(m_pLight->IsSolo());
    EXPECT_TRUE(row->GetCheckedState(CLightNodeListItem::eTIT_Solo));

    // A row without a node ignores every operation but painting.
    auto empty = MakeRow(nullptr);
    empty->SetCheckedState(CLightNodeListItem::eTIT_Solo, true, true);
    empty->RefreshVisualState();
    empty->ResetCheckStates();
    EXPECT_FALSE(empty->GetCheckedState(CLightNodeListItem::eTIT_Solo));
    // Asks for the same id 5 that the fixture gave its light and that the other row matches, so
    // the refusal comes from the missing node.
    EXPECT_FALSE(empty->MatchItemViaId(5));
    EXPECT_TRUE(row->MatchItemViaId(5));
    EXPECT_FALSE(row->MatchItemViaId(6));
}

TEST_F(LightNodeListItemFixture, ThumbnailIsBlackUntilAPictureArrivesRowByRow)
{
    auto row = MakeRow(m_pLight.get());
    QImage black = row->GetThumbnail().toImage();
    ASSERT_EQ(black.size(), QSize(19, 19));
    EXPECT_EQ(black.pixel(9, 9) & 0xFFFFFF, 0u);

    // A 3 x 2 picture: every row's three pixels in a row of its own.
    const unsigned char pixels[] = {10, 20, 30, 40, 50, 60, 70, 80, 90,
                                    11, 21, 31, 41, 51, 61, 71, 81, 91};
    // The rows are packed at 9 bytes without padding. Pixel (1, 1) therefore starts at byte 9 + 3
    // = 12, which holds 41, 51, 61. Reading with lines aligned to 12 bytes would start at 15 and
    // give 71, 81, 91.
    row->UpdateThumbnail(pixels, 3, 2);
    QImage image = row->GetThumbnail().toImage();
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, qRgb(10, 20, 30) & 0xFFFFFFu);
    EXPECT_EQ(image.pixel(2, 0) & 0xFFFFFF, qRgb(70, 80, 90) & 0xFFFFFFu);
    EXPECT_EQ(image.pixel(1, 1) & 0xFFFFFF, qRgb(41, 51, 61) & 0xFFFFFFu);

    // A null buffer or a zero width is ignored, so the earlier 3 x 2 picture stays.
    row->UpdateThumbnail(nullptr, 3, 2);
    row->UpdateThumbnail(pixels, 0, 2);
    EXPECT_EQ(row->GetThumbnail().size(), QSize(3, 2));
}

TEST_F(LightNodeListItemFixture, NamesAreShownFromTheirUnicodeText)
{
    auto row = MakeRow(m_pLight.get());
    // The last character lies outside the 16-bit range and takes two units where wchar_t is 16
    // bits wide, so a conversion that handles one unit at a time would break it.
    m_pLight->UpdateName(L"Kreis \u00e9t\u00e9 \u5149 \U0001F4A1");
    EXPECT_EQ(row->GetDisplayName(), QString::fromUtf8("Kreis \u00e9t\u00e9 \u5149 \U0001F4A1"));
    m_pLight->UpdateName(L"");
    EXPECT_EQ(row->GetDisplayName(), QStringLiteral("<unknown>"));
}

TEST_F(LightNodeListItemFixture, PaintingShowsBoxesThumbnailNameCardColourAndWattage)
{
    CTestLightNode node(m_Controller, m_Controller);
    node.m_nNodeId = 9;
    node.UpdateName(L"Key");
    node.SetToLightOn(true);
    node.SetToSolo(false);
    auto row = MakeRow(&node);
    row->m_nWidth = 300;
    std::vector<unsigned char> red;
    for (int i = 0; i < 19 * 19; ++i)
        red.insert(red.end(), {200, 0, 0});
    // The picture has the thumbnail's own size of 19 x 19, so it is drawn without scaling and all
    // 361 pixels can be expected in the exact red.
    row->UpdateThumbnail(red.data(), 19, 19);

    QImage image = Paint(*row);
    // The thumbnail at (x + 88, y + 2) of the rectangle whose left edge is 2.
    EXPECT_EQ(CountPixels(image, QRect(90, 2, 19, 19), qRgb(200, 0, 0)), 19 * 19);
    EXPECT_EQ(CountPixels(image, QRect(89, 2, 1, 19), qRgb(200, 0, 0)), 0);
    // The on/off box is ticked and the solo box is not: the ticked sprite lies a box lower.
    QImage sheet(":/res/ListGraphics.bmp");
    ASSERT_FALSE(sheet.isNull());
    // The boxes start 4 and 24 pixels right of the rectangle's left edge, at x 6 and 26. Both
    // sides are converted because QImage treats images of different formats as unequal.
    EXPECT_EQ(image.copy(6, 4, 15, 15).convertToFormat(QImage::Format_RGB32),
              sheet.copy(105, 15, 15, 15).convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(image.copy(26, 4, 15, 15).convertToFormat(QImage::Format_RGB32),
              sheet.copy(90, 0, 15, 15).convertToFormat(QImage::Format_RGB32));
    // White name text right of the thumbnail, none of it left of x + 111.
    EXPECT_GT(CountNear(image, QRect(113, 0, 150, 25), Qt::white), 10);
    EXPECT_EQ(CountNear(image, QRect(109, 0, 4, 25), Qt::white), 0);

    // A card light writes its name in khaki with the suffix.
    node.m_bRenderToCard = true;
    EXPECT_EQ(row->GetDisplayName(), QStringLiteral("Key [AreaLight]"));
    // Painting again is enough to pick up the card flag; the row needs no refresh for it.
    image = Paint(*row);
    EXPECT_EQ(CountNear(image, QRect(113, 0, 187, 25), Qt::white), 0);
    EXPECT_GT(CountNear(image, QRect(113, 0, 187, 25), QColor(189, 183, 107)), 10);

    // A selected row sits on (60, 60, 60).
    image = Paint(*row, true);
    EXPECT_EQ(image.pixel(280, 12) & 0xFFFFFF, qRgb(60, 60, 60) & 0xFFFFFFu);
}

TEST_F(LightNodeListItemFixture, DraggedCopyShowsThumbnailNameAndWattageButNoBoxes)
{
    CTestLightNode node(m_Controller, m_Controller);
    node.m_nNodeId = 9;
    node.UpdateName(L"");
    auto row = MakeRow(&node);
    row->m_nWidth = 300;
    QImage image(300, 40, QImage::Format_RGB32);
    image.fill(QColor(30, 30, 30));
    {
        // The inner scope ends the painter before the image is copied and its pixels are read.
        QPainter painter(&image);
        // The rectangle moved to the mouse plus offset, (0, 8).
        row->RenderItemDragged(painter, QRect(QPoint(2, 0), QPoint(298, 22)), QPoint(0, 10),
                               QPoint(0, -2));
    }
    // No tick boxes: the box area holds only the drag band.
    const QImage sheet(":/res/ListGraphics.bmp");
    // The moved top is 8, so a box would start at y 8 + 4 = 12, the same 4 pixels down as in a
    // plain row.
    EXPECT_NE(image.copy(6, 12, 15, 15).convertToFormat(QImage::Format_RGB32),
              sheet.copy(105, 0, 15, 15).convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(CountPixels(image, QRect(4, 12, 78, 15), qRgb(255, 255, 255)), 0);
    // "<unknown>" on the first line and "100W" below it, the second line half transparent.
    QFont small(QStringLiteral("Tahoma"));
    small.setPixelSize(9);
    QFont name(QStringLiteral("Tahoma"));
    name.setPixelSize(11);
    // The lines are placed by measured font heights, so the areas follow whichever font stands in
    // for Tahoma. With heights of 13 and 11 the baselines would be 8 + 13 - 1 = 20 and 20 + 11 - 1
    // = 30.
    const int baseline = 8 + QFontMetrics(name).height() - 1;
    const int secondBaseline = baseline + QFontMetrics(small).height() - 1;
    EXPECT_GT(CountNear(image, QRect(112, baseline - 8, 60, 8), Qt::white), 5);
    // Half transparent white over a ground of 30 gives about 142. That is above the 60 needed here
    // but below the 216 that would count as near white, so the two checks together confirm the
    // blending.
    int lit = 0;
    for (int y = secondBaseline - 6; y <= secondBaseline; ++y)
        for (int x = 110; x < 140; ++x)
            lit += qRed(image.pixel(x, y)) > 60 ? 1 : 0;
    EXPECT_GT(lit, 5);
    EXPECT_EQ(CountNear(image, QRect(110, secondBaseline - 8, 30, 9), Qt::white), 0);
}

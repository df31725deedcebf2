/*
 * Checks the list row that stands for an existing light: how it finds its name, how it shortens
 * text and how it paints. The fixture registers one light with id 12 in the fake controller, so a
 * row built with that id finds a name and a row with another id falls back to a placeholder.
 * Painting goes to an off-screen image on a known dark background, which lets tests look for text
 * and selection colours without a list box.
 */
#include "FakeController.h"

#include "colour/CExistingLightListBoxItem.h"
#include "scene/lightnode/CLNSuperLight.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace {

class ExistingLightListBoxItemFixture : public ::testing::Test
{
protected:
    ExistingLightListBoxItemFixture()
        : m_Light(eLNT_SuperLight, m_Controller, m_Controller)
    {
        m_Light.m_nNodeId = 12;
        m_Light.UpdateName(L"Rim \u5149");
        // The controller gets a bare pointer to a fixture member; the row looks the light up by
        // its id.
        m_Controller.m_vecNodes.push_back(&m_Light);
    }

    static QImage Paint(const CExistingLightListBoxItem& row, bool selected)
    {
        QImage image(row.m_nWidth, 25, QImage::Format_RGB32);
        image.fill(QColor(30, 30, 30));
        QPainter painter(&image);
        // Leaves a 2-pixel margin: for a width of 200 the rectangle covers x 2 to 197 and y 2 to
        // 22.
        const QRect rect(QPoint(2, 2), QPoint(row.m_nWidth - 3, 22));
        if (selected)
            row.RenderItemSelected(painter, rect);
        else
            row.RenderItem(painter, rect);
        return image;
    }

    static QFontMetrics Metrics()
    {
        QFont font(QStringLiteral("Tahoma"));
        font.setPixelSize(11);
        return QFontMetrics(font);
    }

    CFakeController m_Controller;
    CLNSuperLight m_Light;
};

// Whether some pixel is near white, as antialiased white text leaves it.
bool HasWhite(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The 215 threshold lies far above the background's 30, and the orange selection fails
            // it on green and blue.
            if (c.red() > 215 && c.green() > 215 && c.blue() > 215)
                return true;
        }
    return false;
}

} // namespace

TEST_F(ExistingLightListBoxItemFixture, NamesComeFromTheAccessorOrReadUnknown)
{
    CExistingLightListBoxItem known(m_Controller, 12);
    CExistingLightListBoxItem unknown(m_Controller, 13);
    // The wide character U+5149 must come back as its three UTF-8 bytes, E5 85 89.
    EXPECT_EQ(known.GetName(), "Rim \xe5\x85\x89");
    EXPECT_EQ(unknown.GetName(), "<Unknown>");
    EXPECT_EQ(known.m_nClickMsg, 0xFFFFFFFFu);
    EXPECT_EQ(known.m_nDblClickMsg, 256u);
    EXPECT_EQ(known.m_pItemData, nullptr);
}

TEST_F(ExistingLightListBoxItemFixture, LongTextsAreCutToFitWithAnEllipsis)
{
    const QFontMetrics metrics = Metrics();
    const QString name = QStringLiteral("A very long light name that cannot fit");
    for (int width : {40, 80, 120}) {
        const QString cut = CExistingLightListBoxItem::CutToWidth(name, metrics, width);
        ASSERT_TRUE(cut.endsWith(QStringLiteral("..."))) << width;
        const QString kept = cut.left(cut.size() - 3);
        EXPECT_TRUE(name.startsWith(kept));
        // The limit applies to the kept text alone, without the dots, and is strict: a text
        // exactly as wide as the limit does not fit.
        EXPECT_LT(metrics.horizontalAdvance(kept), width);
        // One more character would not have fitted.
        EXPECT_GE(metrics.horizontalAdvance(name.left(kept.size() + 1)), width);
    }
    EXPECT_EQ(CExistingLightListBoxItem::CutToWidth(QStringLiteral("Key"), metrics, 200),
              QStringLiteral("Key"));
    // Even a negative width must yield the dots, not an empty string or an endless search.
    EXPECT_EQ(CExistingLightListBoxItem::CutToWidth(QStringLiteral("Key"), metrics, -5),
              QStringLiteral("..."));
    // A character outside the basic plane is dropped whole.
    const QString emoji = QString::fromUtf8("ab\U0001F4A1\U0001F4A1\U0001F4A1");
    // In UTF-16 each emoji takes two units, so left(4) is "ab" plus one whole emoji. One extra
    // pixel lets exactly that pass the strict limit, which puts the cut right before another
    // surrogate pair.
    const QString cut = CExistingLightListBoxItem::CutToWidth(
        emoji, metrics, metrics.horizontalAdvance(emoji.left(4)) + 1);
    const QString kept = cut.left(cut.size() - 3);
    EXPECT_FALSE(kept.at(kept.size() - 1).isHighSurrogate());
}

TEST_F(ExistingLightListBoxItemFixture, RowsPaintWhiteTextAndAnOrangeSelection)
{
    CExistingLightListBoxItem row(m_Controller, 12);
    row.m_nWidth = 200;
    const QImage plain = Paint(row, false);
    EXPECT_TRUE(HasWhite(plain));
    // x 190 lies inside the row's rectangle but past the end of the short name, so it shows the
    // bare background, 30 or 0x1E per channel. The mask drops the alpha byte.
    EXPECT_EQ(plain.pixel(190, 12) & 0xFFFFFF, 0x1E1E1Eu);
    // The text starts at x 5.
    EXPECT_FALSE(HasWhite(plain.copy(0, 0, 5, 25)));

    const QImage selected = Paint(row, true);
    EXPECT_EQ(selected.pixel(190, 12) & 0xFFFFFF, 0xFF7F00u);
    EXPECT_TRUE(HasWhite(selected));

    // An unknown id paints "<Unknown>", which differs from the name.
    CExistingLightListBoxItem unknown(m_Controller, 99);
    unknown.m_nWidth = 200;
    EXPECT_NE(Paint(unknown, false), plain);
}

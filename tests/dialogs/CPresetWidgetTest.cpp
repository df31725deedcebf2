// A preset tile under the program's style sheet: the thumbnail sits at the tile's 3-pixel margin
// and only the selected tile is framed in orange.
#include "dialogs/CPresetWidget.h"
#include "kit/ZarimStyleSheet.h"
#include "scene/project/CPreset.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>

namespace
{
class CTilePreset : public CPreset
{
public:
    bool RequestNew8BitThumbnail(IRenderManager&, IRenderRequester&, unsigned, unsigned) override
    {
        return true;
    }
    void Initialise() override {}
};

const QColor kThumbnail(20, 90, 200);
const QColor kOrange(255, 127, 0);

// Whether a pixel is within a few levels of a colour.
bool Near(const QImage& image, int x, int y, const QColor& colour)
{
    const QColor seen = image.pixelColor(x, y);
    return std::abs(seen.red() - colour.red()) < 8 && std::abs(seen.green() - colour.green()) < 8 &&
           std::abs(seen.blue() - colour.blue()) < 8;
}

QImage Grab(CPresetWidget& tile)
{
    return tile.grab().toImage().convertToFormat(QImage::Format_RGB32);
}
} // namespace

TEST(PresetWidgetTest, ThumbnailAtTheMarginAndSelectionFramesTheTile)
{
    CTilePreset preset;
    QPixmap thumbnail(64, 64);
    thumbnail.fill(kThumbnail);
    QWidget panel;
    panel.setStyleSheet(gpStyleSheet);
    CPresetWidget tile(preset, thumbnail);
    tile.setParent(&panel);
    tile.ensurePolished();

    const QImage plain = Grab(tile);
    ASSERT_EQ(plain.size(), QSize(70, 70));
    // The whole 64-pixel thumbnail from (3, 3) to (66, 66), nothing of it beyond.
    for (const QPoint& inside : {QPoint(3, 3), QPoint(66, 3), QPoint(3, 66), QPoint(66, 66)})
        EXPECT_TRUE(Near(plain, inside.x(), inside.y(), kThumbnail))
            << inside.x() << "," << inside.y();
    for (const QPoint& outside : {QPoint(2, 2), QPoint(67, 67), QPoint(1, 35), QPoint(68, 35)}) {
        EXPECT_FALSE(Near(plain, outside.x(), outside.y(), kThumbnail)) << outside.x();
        EXPECT_FALSE(Near(plain, outside.x(), outside.y(), kOrange)) << outside.x();
    }

    tile.m_bSelected = true;
    const QImage selected = Grab(tile);
    // The margin all round and the thumbnail's outermost pixels are orange; its inside is kept.
    for (const QPoint& frame : {QPoint(0, 0), QPoint(1, 35), QPoint(68, 35), QPoint(35, 69),
                                QPoint(3, 3), QPoint(66, 66)})
        EXPECT_TRUE(Near(selected, frame.x(), frame.y(), kOrange))
            << frame.x() << "," << frame.y();
    EXPECT_TRUE(Near(selected, 4, 4, kThumbnail));
    EXPECT_TRUE(Near(selected, 65, 65, kThumbnail));
}

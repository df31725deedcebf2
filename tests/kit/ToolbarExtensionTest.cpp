// A toolbar too long for its window folds its last buttons behind the extension button, which the
// program's style sheet draws with an arrow of the toolbar's orientation.
#include "kit/CZarimToolbar.h"
#include "kit/KitResources.h"
#include "kit/ZarimStyleSheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QTest>
#include <QToolButton>

namespace {

// The program's style sheet for the life of a test.
class StyleSheetScope
{
public:
    StyleSheetScope()
    {
        RegisterKitResources();
        qApp->setStyleSheet(gpStyleSheet);
    }
    ~StyleSheetScope() { qApp->setStyleSheet(QString()); }
};

// The light pixels of an image, cut to their bounding box, as a mask.
QImage LightMask(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 128 && qAlpha(image.pixel(x, y)) > 128)
                box |= QRect(x, y, 1, 1);
    QImage mask(box.size(), QImage::Format_Mono);
    mask.fill(0);
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x) {
            const QRgb pixel = image.pixel(box.x() + x, box.y() + y);
            mask.setPixel(x, y, qGray(pixel) > 128 && qAlpha(pixel) > 128 ? 1 : 0);
        }
    return mask;
}

// The pixels in which a mask differs from its mirror image, left to right or top to bottom.
int Asymmetry(const QImage& mask, bool leftToRight)
{
    const QImage mirror = mask.mirrored(leftToRight, !leftToRight);
    int count = 0;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            count += mask.pixelIndex(x, y) != mirror.pixelIndex(x, y) ? 1 : 0;
    return count;
}

// The light pixels of a mask.
int Lit(const QImage& mask)
{
    int count = 0;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            count += mask.pixelIndex(x, y);
    return count;
}

} // namespace

TEST(ToolbarExtensionTest, FoldedButtonsShowAnArrowOfTheToolbarsOrientation)
{
    StyleSheetScope sheet;
    QMainWindow window;
    window.setCentralWidget(new QLabel("canvas"));
    auto* toolbar = new CZarimToolbar("Edit Toolbar", 32);
    QPixmap icon(32, 32);
    icon.fill(QColor(40, 60, 90));
    for (int i = 0; i < 12; ++i)
        toolbar->addAction(QIcon(icon), QString("Action %1").arg(i));
    window.addToolBar(Qt::LeftToolBarArea, toolbar);
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // A down arrow is its own mirror image left to right, an arrow to the right top to bottom.
    const struct
    {
        Qt::ToolBarArea m_eArea;
        bool m_bDown;
    } cases[] = {{Qt::LeftToolBarArea, true}, {Qt::TopToolBarArea, false},
                 {Qt::LeftToolBarArea, true}};
    for (const auto& c : cases) {
        window.addToolBar(c.m_eArea, toolbar);
        toolbar->show();
        QTest::qWait(50);
        auto* extension = toolbar->findChild<QToolButton*>("qt_toolbar_ext_button");
        ASSERT_NE(extension, nullptr);
        ASSERT_TRUE(extension->isVisible()) << c.m_eArea;
        const QImage arrow = LightMask(extension->grab().toImage());
        EXPECT_GE(Lit(arrow), 12) << c.m_eArea;
        const int across = Asymmetry(arrow, c.m_bDown);
        const int along = Asymmetry(arrow, !c.m_bDown);
        EXPECT_LT(across, along) << c.m_eArea;
    }
}

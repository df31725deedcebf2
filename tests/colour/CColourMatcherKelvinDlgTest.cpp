#include "ColourPickerTestFakes.h"
#include "ImageTestSupport.h"

#include "colour/CColourMatcherKelvinDlg.h"
#include "colour/CKelvinCtrl.h"
#include "colour/CKelvinListBox.h"
#include "colour/CTemperaturePresetListBoxItem.h"
#include "kit/CButtonsClose.h"
#include "kit/ZarimLook.h"

#include <gtest/gtest.h>

#include <OpenEXR/ImfChromaticities.h>

#include <QFontMetrics>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Rec. 709 bytes of a chromaticity against the white of "Illuminant D65" in the table, pulled
// into gamut by adding white and normalised, computed through OpenEXR's conversion matrix.
void ExpectedBytes(double x, double y, int out[3])
{
    const Imf::Chromaticities rec709(Imath::V2f(0.64f, 0.33f), Imath::V2f(0.30f, 0.60f),
                                     Imath::V2f(0.15f, 0.06f), Imath::V2f(0.31382f, 0.331f));
    Imath::V3f rgb;
    Imf::XYZtoRGB(rec709, 1.0f).multVecMatrix(
        Imath::V3f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(1 - x - y)), rgb);
    const float lowest = std::min({rgb.x, rgb.y, rgb.z, 0.0f});
    rgb -= Imath::V3f(lowest);
    rgb /= std::max({rgb.x, rgb.y, rgb.z});
    for (int i = 0; i < 3; ++i)
        out[i] = std::clamp(static_cast<int>(rgb[i] * 255.0f), 0, 255);
}

class KelvinDlgFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dialog = std::make_unique<CColourMatcherKelvinDlg>("MW_CPCP_K", nullptr, m_settings,
                                                             m_controller);
        ASSERT_TRUE(m_dialog->Startup());
        m_ribbon = m_dialog->GetRibbon();
    }

    // Ribbon points: events go one pixel right of and three below them.
    void PressRibbon(int x, int y)
    {
        SendMouse(m_ribbon, QEvent::MouseButtonPress, {x + 1, y + 3});
    }
    void DragRibbon(int x) { SendDragMove(m_ribbon, {x + 1, 25}); }
    void ReleaseRibbon(int x) { SendMouse(m_ribbon, QEvent::MouseButtonRelease, {x + 1, 25}); }

    CFakeController m_settings;
    FakeMatcherController m_controller;
    std::unique_ptr<CColourMatcherKelvinDlg> m_dialog;
    CKelvinCtrl* m_ribbon = nullptr;
};

} // namespace

TEST(KelvinColours, BlackBodiesMatchThePlanckianLocus)
{
    // Published CIE 1931 chromaticities of black bodies.
    struct Case
    {
        double kelvin, x, y;
    };
    const Case cases[] = {{1000, 0.6528, 0.3444},    {2856, 0.44757, 0.40745},
                          {5000, 0.34510, 0.35162},  {6500, 0.31352, 0.32363},
                          {10000, 0.27998, 0.28807}};
    for (const Case& c : cases) {
        int expected[3];
        ExpectedBytes(c.x, c.y, expected);
        unsigned char r = 0, g = 0, b = 0;
        CKelvinCtrl::GetColourFromTemperature(c.kelvin, r, g, b);
        EXPECT_NEAR(r, expected[0], 2) << c.kelvin;
        EXPECT_NEAR(g, expected[1], 2) << c.kelvin;
        EXPECT_NEAR(b, expected[2], 2) << c.kelvin;
        EXPECT_EQ(std::max({r, g, b}), 255) << "normalised to the largest component";
    }
    EXPECT_EQ(CKelvinCtrl::PackedColourFromTemperature(2856) & 0xFF000000ul, 0xFF000000ul);
}

TEST(KelvinColours, WhitePointsAreTheCieIlluminantsInOrder)
{
    int count = 0;
    const CWhitePoint* table = CKelvinCtrl::GetWhitePoints(count);
    ASSERT_EQ(count, 20);
    EXPECT_STREQ(table[0].m_pszName, "Illuminant A");
    EXPECT_EQ(table[0].m_dTemperature, 2856);
    EXPECT_STREQ(table[5].m_pszName, "Illuminant D65");
    EXPECT_DOUBLE_EQ(table[5].m_dX, 0.31382);
    EXPECT_DOUBLE_EQ(table[5].m_dY, 0.331);
    EXPECT_STREQ(table[19].m_pszName, "Illuminant F12");
    EXPECT_EQ(CTemperaturePresetListBoxItem::RowText(table[5]),
              "Illuminant D65 [6504K] Natural north sky noon daylight (TV, sRGB color space)");
    // The colours are computed in Rec. 709 against the table's D65.
    const CieColourSystem& system = g_ColourSystems[scRec709ColourSystem];
    EXPECT_STREQ(system.m_pszName, "CIE REC 709 (sRGB)");
    EXPECT_EQ(system.m_pWhitePoint, &table[5]);
    EXPECT_DOUBLE_EQ(system.m_dGreenX, 0.30);
}

TEST(KelvinColours, TooNarrowRowsEndInDots)
{
    QFont font(ZarimLook::FontFamily);
    font.setPixelSize(ZarimLook::ControlFontPixelSize);
    const QFontMetrics metrics(font);
    const QString text = QStringLiteral("Illuminant F11 [4000K] Narrowband white fluorescent");
    EXPECT_EQ(CTemperaturePresetListBoxItem::FittedText(text, metrics, 1000), text);
    const QString fitted = CTemperaturePresetListBoxItem::FittedText(text, metrics, 100);
    ASSERT_TRUE(fitted.endsWith(QStringLiteral("...")));
    const QString kept = fitted.left(fitted.size() - 3);
    EXPECT_TRUE(text.startsWith(kept));
    EXPECT_LT(metrics.horizontalAdvance(kept), 100);
    EXPECT_GE(metrics.horizontalAdvance(text.left(kept.size() + 1)), 100);
}

TEST_F(KelvinDlgFixture, DialogLaysOutRibbonListAndClose)
{
    // 460 wide, or as wide as the longest row, D65's, needs in the font in use: its text must be
    // narrower than the painted row less 25 pixels, a row is painted 2 pixels in from either side
    // and the scroll column beside the rows takes 10.
    const int d65 = QFontMetrics(ZarimLook::ControlFont()).horizontalAdvance(QStringLiteral(
        "Illuminant D65 [6504K] Natural north sky noon daylight (TV, sRGB color space)"));
    const int width = std::max(460, d65 + 26 + 4 + 10);
    EXPECT_EQ(m_dialog->windowTitle(), QStringLiteral("Kelvin Temperature Colors"));
    EXPECT_EQ(m_ribbon->size(), QSize(width, 50));
    EXPECT_EQ(m_ribbon->GetRibbonRect(), QRect(QPoint(4, 10), QPoint(width - 5, 39)));
    EXPECT_EQ(m_dialog->GetListBox()->size(), QSize(width, 202));
    m_dialog->adjustSize();
    EXPECT_EQ(m_dialog->width(), width);
    EXPECT_GT(m_dialog->GetCloseButton()->y(), m_dialog->GetListBox()->geometry().bottom());
    EXPECT_EQ(m_ribbon->GetCurrentTemperature(), 1000.5) << "the ribbon starts at 1000 K";
}

TEST_F(KelvinDlgFixture, RibbonDragsRecolourAndTheReleasePicks)
{
    PressRibbon(4, 20);
    EXPECT_TRUE(m_ribbon->IsDragging());
    EXPECT_EQ(m_ribbon->GetPosition(), 0.0f);
    EXPECT_EQ(static_cast<int>(m_ribbon->GetCurrentTemperature()), 1000);
    EXPECT_EQ(m_ribbon->GetBackgroundColour(), CKelvinCtrl::PackedColourFromTemperature(1000.5));

    DragRibbon(230);
    EXPECT_EQ(m_ribbon->GetBackgroundColour(),
              CKelvinCtrl::PackedColourFromTemperature(m_ribbon->GetCurrentTemperature()));
    DragRibbon(900);
    EXPECT_EQ(m_ribbon->GetPosition(), 1.0f);
    EXPECT_EQ(static_cast<int>(m_ribbon->GetCurrentTemperature()), 12000);
    EXPECT_TRUE(m_controller.m_vecSelected.empty()) << "dragging only recolours the ribbon";
    ReleaseRibbon(900);
    ASSERT_EQ(m_controller.m_vecSelected.size(), 1u);
    EXPECT_EQ(m_controller.m_vecSelected[0], CKelvinCtrl::PackedColourFromTemperature(12000.5));
    EXPECT_TRUE(m_controller.m_vecUpdated.empty());

    // The top margin is outside the ribbon: no drag, and its release sends nothing.
    PressRibbon(200, 5);
    EXPECT_FALSE(m_ribbon->IsDragging());
    ReleaseRibbon(200);
    EXPECT_EQ(m_controller.m_vecSelected.size(), 1u);

    // The label shows the temperature in whole kelvins.
    m_ribbon->SetColourTemperature(6504);
    EXPECT_FLOAT_EQ(m_ribbon->GetPosition(), 5504.0f / 11000.0f);
    m_ribbon->SetColourTemperature(50000);
    EXPECT_EQ(m_ribbon->GetPosition(), 1.0f);
}

TEST_F(KelvinDlgFixture, ListClicksSendTheBlackBodyOfTheIlluminant)
{
    CKelvinListBox* list = m_dialog->GetListBox();
    // Rows are 25 pixels high from the top: "Illuminant D65" is the sixth.
    SendMouse(list, QEvent::MouseButtonPress, {61, 5 * 25 + 12 + 3});
    SendMouse(list, QEvent::MouseButtonRelease, {61, 5 * 25 + 12 + 3});
    ASSERT_EQ(m_controller.m_vecSelected.size(), 1u);
    EXPECT_EQ(m_controller.m_vecSelected[0], CKelvinCtrl::PackedColourFromTemperature(6504));
    EXPECT_FLOAT_EQ(m_ribbon->GetPosition(), 5504.0f / 11000.0f);

    // A right click picks nothing.
    SendMouse(list, QEvent::MouseButtonPress, {61, 12 + 3}, Qt::RightButton);
    EXPECT_EQ(m_controller.m_vecSelected.size(), 1u);

    // No selection highlight: the clicked row looks like the others away from the text.
    const QImage image = list->grab().toImage();
    EXPECT_EQ(image.pixelColor(300, 5 * 25 + 22), image.pixelColor(300, 6 * 25 + 22));
}

TEST_F(KelvinDlgFixture, CloseAsksThePickerToCloseTheMatcher)
{
    QTest::mouseClick(m_dialog->GetCloseButton(), Qt::LeftButton);
    EXPECT_EQ(m_controller.m_nCloses, 1);
}

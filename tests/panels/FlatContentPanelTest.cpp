/*
 * Drives a started CSLSolidProps through records, typed values and clicks, then reads its sliders,
 * its swatch and the two logs. Records go in through UpdateProperties(), which must stay silent.
 * User actions come out at the fake controller, not at the recorder. The fixture clears the fake's
 * log after start-up, so what a test finds there was caused by its own steps.
 */
#include "ContentPanelRecorder.h"

#include "panels/CSLSolidProps.h"
#include "panels/CSolidNodeSliders.h"
#include "panels/CStaticColourSwatch.h"
#include "scene/shading/CSolidLightData.h"

#include <QImage>

namespace {

using FlatPanelTest = ContentPanelFixture<CSLSolidProps>;

// Reads the colour from the painted widget, not from its stored value. RGB32 pixels come back with
// alpha 0xFF, as qRgb() values do, so the two compare directly.
QRgb SwatchCentre(CStaticColourSwatch& swatch)
{
    const QImage image = swatch.grab().toImage().convertToFormat(QImage::Format_RGB32);
    return image.pixel(image.width() / 2, image.height() / 2);
}

} // namespace

TEST_F(FlatPanelTest, ShowsValueAlphaAndAnOpaqueColourWithoutAnySignal)
{
    struct
    {
        unsigned long m_nColour;
        // The swatch forces alpha to 0xFF: 0x80804020 is shown as 0xFF804020, which paints as 128,
        // 64, 32.
        unsigned long m_nShown;
        QRgb m_Pixel;
    } const cases[] = {
        {0x00FF8000, 0xFFFF8000, qRgb(255, 128, 0)},
        {0x80804020, 0xFF804020, qRgb(128, 64, 32)},
        {0xFF000000, 0xFF000000, qRgb(0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_nColour);
        CSolidLightData data;
        data.m_fPeakLuminosity = 2500;
        data.m_fOpacity = 35;
        data.m_nColour = c.m_nColour;
        m_pContent->UpdateProperties(&data);
        EXPECT_FLOAT_EQ(m_pContent->GetSolidSliders()->GetBulbWattage(), 2500);
        EXPECT_FLOAT_EQ(m_pContent->GetSolidSliders()->GetBulbOpacity(), 35);
        EXPECT_EQ(m_pContent->GetColourSwatch()->GetColour(), c.m_nShown);
        EXPECT_EQ(SwatchCentre(*m_pContent->GetColourSwatch()), c.m_Pixel);
    }
    // A null record is accepted, and it too must leave both logs empty.
    m_pContent->UpdateProperties(nullptr);
    EXPECT_TRUE(m_Fake.m_vecCalls.empty());
    EXPECT_TRUE(m_Recorder.m_vecCalls.empty());
}

TEST_F(FlatPanelTest, BitTenHidesTheRowsButNeverTheColour)
{
    // Bit 10 alone decides: 0xC00 contains it and hides the rows, while 0x800 and 0xFFFFFBFF lack
    // it and show them.
    struct
    {
        unsigned m_nView;
        bool m_bRows;
    } const cases[] = {{0, true}, {1u << 10, false}, {0xC00, false}, {0x800, true},
                       {0xFFFFFBFF, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_nView);
        CSolidLightData data;
        data.m_nPropertyView = c.m_nView;
        m_pContent->UpdateProperties(&data);
        EXPECT_EQ(Shown(m_pContent->GetSolidSliders()->m_pSliderSet), c.m_bRows);
        EXPECT_TRUE(Shown(m_pContent->GetColourSwatch()));
    }
}

TEST_F(FlatPanelTest, RowsReportToTheHandlerInOneUndoStepAndTheSwatchOpensThePicker)
{
    CSliderSet& set = *m_pContent->GetSolidSliders()->m_pSliderSet;
    // 12000 lies above the row's upper end, so the confirmed value is clamped to 10000.
    TypeInto(set, 0, 12000);
    EXPECT_FLOAT_EQ(m_pContent->GetSolidSliders()->GetBulbWattage(), 10000);
    EXPECT_EQ(m_Fake.CallsOf({"SliderPropertyChanged"}),
              std::vector<std::string>{"SliderPropertyChanged(2,0)"});
    EXPECT_EQ(m_Fake.m_nUndoDepth, 0);
    EXPECT_EQ(m_Fake.m_nUndoStepsClosed, 1);

    m_Fake.ClearLog();
    QTest::mouseClick(m_pContent->GetColourSwatch(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(5, 5));
    EXPECT_EQ(m_Fake.m_vecCalls, std::vector<std::string>{"ShowColourPicker(obj,null)"});
    EXPECT_EQ(m_Fake.m_pLastOpener, m_pContent->GetColourSwatch());
    EXPECT_TRUE(m_Recorder.m_vecCalls.empty());
}

TEST_F(FlatPanelTest, OwnsItsRowsAndSwatchOnly)
{
    // Shares the parent with the fixture's panel, so ownership cannot be judged by the parent. As
    // a local it is destroyed before that parent.
    CSLSolidProps other(m_pParent.get(), m_Core.m_Core, *m_pHandler);
    ASSERT_TRUE(other.Startup(&m_Recorder));
    const QObject* own[] = {m_pContent->GetSolidSliders(),
                            m_pContent->GetSolidSliders()->m_pSliderSet,
                            m_pContent->GetColourSwatch()};
    for (const QObject* object : own) {
        EXPECT_TRUE(m_pContent->OriginatedHere(object));
        EXPECT_FALSE(other.OriginatedHere(object));
    }
    // The panel does not count as one of its own parts.
    EXPECT_FALSE(m_pContent->OriginatedHere(m_pContent));
    EXPECT_FALSE(m_pContent->OriginatedHere(nullptr));
    m_pContent->SetActive(false);
    EXPECT_FALSE(m_pContent->GetColourSwatch()->isEnabled());
    EXPECT_FALSE(m_pContent->GetSolidSliders()->m_pSliderSet->m_bActive);
}

/*
 * Drives a falloff interpolation strip through the toggle button strip found inside it. A press on
 * the inner widget selects a button and surfaces as one of four signals of the outer strip, while
 * a setter selects without a signal. Geometry, sprite offsets and event ids are spelled out as
 * numbers, so a change to the button table has to be repeated here.
 */
#include "GradientToolFakes.h"

#include "colour/CFalloffInterpolationStrip.h"
#include "kit/CErrorDialog.h"
#include "kit/CSingleToggleButtonStrip.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

namespace {

class InterpolationStripFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pStrip = std::make_unique<CFalloffInterpolationStrip>(nullptr, QPoint(0, 0));
        ASSERT_TRUE(m_pStrip->Startup());
        m_pToggles = m_pStrip->findChild<CSingleToggleButtonStrip*>();
        // A fatal failure in SetUp skips the test body, so the tests use m_pToggles without a null
        // check.
        ASSERT_NE(m_pToggles, nullptr);
    }

    std::unique_ptr<CFalloffInterpolationStrip> m_pStrip;
    CSingleToggleButtonStrip* m_pToggles = nullptr;
};

TEST_F(InterpolationStripFixture, FourButtonsFromTheTableCosineChosen)
{
    EXPECT_EQ(m_pStrip->size(), m_pToggles->size());
    // 187 is the last button's right edge, 152 + 35, and 31 its bottom, 3 + 28; the strip may be
    // larger but not cut the buttons off.
    EXPECT_GE(m_pStrip->width(), 187);
    EXPECT_GE(m_pStrip->height(), 31);
    EXPECT_EQ(m_pStrip->GetCurrentItem(), 0);
    EXPECT_TRUE(m_pToggles->m_bActive);
    const int lefts[] = {50, 84, 118, 152};
    // Lefts step by 34 while the buttons are 35 wide, so neighbours share a pixel column: button 0
    // covers 50 to 84 and button 1 starts at 84.
    for (unsigned i = 0; i < CFalloffInterpolationStrip::sm_nItemCount; ++i) {
        const CSingleToggleButtonStripItem& item = m_pStrip->GetItem(i);
        EXPECT_EQ(item.m_nX, static_cast<uint32_t>(lefts[i]));
        EXPECT_EQ(item.m_nY, 3u);
        EXPECT_EQ(item.m_nWidth, 35u);
        EXPECT_EQ(item.m_nHeight, 28u);
        EXPECT_EQ(item.m_nSelectedX, static_cast<int>(34 * i));
        EXPECT_EQ(item.m_nSelectedY, 28);
        EXPECT_EQ(item.m_nHoverY, 0);
        EXPECT_EQ(item.m_nHoverSelectedY, 56);
        EXPECT_EQ(item.m_nEventId, static_cast<int>(256 + i));
    }
    EXPECT_STREQ(m_pStrip->GetItem(3).m_pszToolTip, "No interpolation between control points");
}

TEST_F(InterpolationStripFixture, ClicksRaiseTheirButtonsSignal)
{
    QSignalSpy cosine(m_pStrip.get(), &CFalloffInterpolationStrip::itemClickedCosine);
    QSignalSpy bezier(m_pStrip.get(), &CFalloffInterpolationStrip::itemClickedBezier);
    QSignalSpy linear(m_pStrip.get(), &CFalloffInterpolationStrip::itemClickedLinear);
    QSignalSpy step(m_pStrip.get(), &CFalloffInterpolationStrip::itemClickedStep);
    // x 135 lies in 118 to 152, button 2; the presses at 100, 170 and 60 below land in buttons 1,
    // 3 and 0.
    Press(m_pToggles, QPoint(135, 15));
    EXPECT_EQ(linear.count(), 1);
    EXPECT_EQ(m_pStrip->GetCurrentItem(), 2);
    Press(m_pToggles, QPoint(100, 15));
    Press(m_pToggles, QPoint(170, 15));
    Press(m_pToggles, QPoint(60, 15));
    EXPECT_EQ(bezier.count(), 1);
    EXPECT_EQ(step.count(), 1);
    EXPECT_EQ(cosine.count(), 1);
    // Left of the buttons nothing is hit.
    Press(m_pToggles, QPoint(20, 15));
    EXPECT_EQ(cosine.count() + bezier.count() + linear.count() + step.count(), 4);
}

TEST_F(InterpolationStripFixture, SettersChooseAButtonWithoutASignal)
{
    QSignalSpy bezier(m_pStrip.get(), &CFalloffInterpolationStrip::itemClickedBezier);
    m_pStrip->SetToBezier();
    EXPECT_EQ(m_pStrip->GetCurrentItem(), 1);
    m_pStrip->SetToStep();
    EXPECT_EQ(m_pStrip->GetCurrentItem(), 3);
    m_pStrip->SetToLinear();
    EXPECT_EQ(m_pStrip->GetCurrentItem(), 2);
    m_pStrip->SetToCosine();
    EXPECT_EQ(m_pStrip->GetCurrentItem(), 0);
    EXPECT_EQ(bezier.count(), 0);
    // The chosen button is drawn in its selected look (the sprite sheet's orange frame).
    m_pStrip->SetToStep();
    EXPECT_EQ(Pixel(m_pToggles, QPoint(152, 15)), QColor(255, 140, 26));
    EXPECT_NE(Pixel(m_pToggles, QPoint(50, 15)), QColor(255, 140, 26));
}

TEST_F(InterpolationStripFixture, AnUnknownEventShowsTheUnhandledMessage)
{
    QString shown;
    // Queued before the call because shown is read straight after it: the lambda has to run from
    // an event loop that turns while slotMasterEvent() has not yet returned.
    QTimer::singleShot(0, [&shown] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            QPointer<CErrorDialog> box = qobject_cast<CErrorDialog*>(widget);
            if (box && box->isVisible()) {
                shown = QString::fromStdString(box->m_strMessage);
                box->slotOkButtonPressed();
                return;
            }
        }
    });
    // The buttons own the ids 256 to 259, so 300 matches none of them.
    m_pStrip->slotMasterEvent(300);
    EXPECT_EQ(shown, "Unhandled Master Event Received!");
}

} // namespace

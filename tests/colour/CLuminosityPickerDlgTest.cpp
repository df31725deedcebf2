/*
 * Exercises the luminosity picker dialog against a fake controller and a recording colour source.
 * The fixture builds and starts a fresh dialog for each test, passing the same fake controller for
 * three of the constructor arguments. Tests then drive the dialog through its public calls or
 * through synthetic mouse events on its bar. They read the outcome from the widget itself, the
 * changes the source recorded, the controller's call log or its stored settings.
 */
#include "FakeController.h"
#include "GradientToolFakes.h"

#include "colour/CGrayScaleControl.h"
#include "colour/CLuminosityPickerDlg.h"
#include "kit/CButtonsClose.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <memory>
#include <string>
#include <vector>

namespace {

class LuminosityPickerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Controller.m_fDisplayValueScalar = 100.0f;
        m_pDlg = std::make_unique<CLuminosityPickerDlg>("MW_LP", nullptr, m_Controller,
                                                        m_Controller, m_Controller);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // dialog that did not start.
        ASSERT_TRUE(m_pDlg->Startup(m_Source));
    }

    CFakeController m_Controller;
    RecordingColourSource m_Source;
    // Declared last so that it is destroyed first, while the controller and source handed to the
    // dialog still exist.
    std::unique_ptr<CLuminosityPickerDlg> m_pDlg;
};

TEST_F(LuminosityPickerFixture, BuildsTheLuminosityWindow)
{
    EXPECT_EQ(m_pDlg->windowTitle(), "Luminosity");
    EXPECT_EQ(m_pDlg->size(), QSize(460, 60));
    const Qt::WindowFlags flags = m_pDlg->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_EQ(m_pDlg->palette().color(QPalette::Inactive, QPalette::Window), QColor(60, 60, 61));
    EXPECT_TRUE(m_pDlg->autoFillBackground());
    CGrayScaleControl* bar = m_pDlg->GetGrayScaleControl();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 460, 50));
    EXPECT_FALSE(bar->IsVertical());
}

TEST_F(LuminosityPickerFixture, RefreshPointsTheBarAndAReleaseIsOneFinalChange)
{
    m_Source.m_nSolid = Grey(200);
    m_pDlg->RefreshFromSource(m_Source);
    CGrayScaleControl* bar = m_pDlg->GetGrayScaleControl();
    EXPECT_EQ(bar->GetCurrentColour(), Grey(200));
    Press(bar, QPoint(50, 20));
    Move(bar, QPoint(120, 20));
    EXPECT_TRUE(m_Source.m_vecChanges.empty());
    Release(bar, QPoint(120, 20));
    ASSERT_EQ(m_Source.m_vecChanges.size(), 1u);
    EXPECT_TRUE(m_Source.m_vecChanges[0].m_bFinal);
    // Grey(63) is 0xFF3F3F3F, the level for x 120 where the button came up, not for x 50 where it
    // went down.
    EXPECT_EQ(m_Source.m_vecChanges[0].m_nColour, Grey(63));
}

TEST_F(LuminosityPickerFixture, CloseAsksTheControllerToHide)
{
    m_pDlg->findChild<CButtonsClose*>()->click();
    // Comparing the whole log also requires that building and starting the dialog logged no call.
    EXPECT_EQ(m_Controller.m_vecCalls, std::vector<std::string>{"HideLuminosityPicker()"});
}

TEST_F(LuminosityPickerFixture, ShowingRestoresAndHidingStoresThePosition)
{
    // Taken from the primary screen's corner, so the point lies on that screen even when its
    // origin is not (0, 0).
    const QPoint stored = QGuiApplication::primaryScreen()->geometry().topLeft() + QPoint(140, 90);
    m_Controller.SetSetting("MW_LP", CZarimGui::PackPosition(stored));
    // Starts 200 pixels away from the stored place, so the match below has to come from the
    // restore.
    m_pDlg->move(stored + QPoint(200, 0));
    m_pDlg->ShowWindowAndChildren(true);
    EXPECT_TRUE(m_pDlg->isVisible());
    EXPECT_EQ(m_pDlg->pos(), stored);
    // Shown again while shown, it stays where the user moved it.
    m_pDlg->move(stored + QPoint(30, 20));
    m_pDlg->ShowWindowAndChildren(true);
    EXPECT_EQ(m_pDlg->pos(), stored + QPoint(30, 20));
    m_pDlg->ShowWindowAndChildren(false);
    EXPECT_FALSE(m_pDlg->isVisible());
    unsigned packed = 0;
    ASSERT_TRUE(m_Controller.GetSetting("MW_LP", packed));
    EXPECT_EQ(CZarimGui::UnpackPosition(packed), stored + QPoint(30, 20));
    // Hiding a hidden window stores nothing.
    m_pDlg->move(stored);
    m_pDlg->ShowWindowAndChildren(false);
    ASSERT_TRUE(m_Controller.GetSetting("MW_LP", packed));
    EXPECT_EQ(CZarimGui::UnpackPosition(packed), stored + QPoint(30, 20));
}

} // namespace

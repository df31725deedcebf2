#include "../kit/FakeSettings.h"
#include "GradientToolFakes.h"

#include "colour/CGrayScaleControl.h"
#include "colour/CLuminosityPickerDlg.h"
#include "interfaces/ILuminosityPicker.h"
#include "kit/CButtonsClose.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <memory>
#include <string>
#include <vector>

namespace {

class RecordingLuminosityPicker final : public ILuminosityPicker
{
public:
    void ShowLuminosityPicker(const QObject*, ICurrentNodeColourChange*) override
    {
        m_vecCalls.push_back("show");
    }
    void UpdateLuminosityPicker(const QObject*, ICurrentNodeColourChange*) override
    {
        m_vecCalls.push_back("update");
    }
    void HideLuminosityPicker() override { m_vecCalls.push_back("hide"); }
    bool IsLuminosityPickerShown() const override { return false; }

    std::vector<std::string> m_vecCalls;
};

class LuminosityPickerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pDlg = std::make_unique<CLuminosityPickerDlg>("MW_LP", nullptr, m_Settings, m_Scaler,
                                                        m_Picker);
        ASSERT_TRUE(m_pDlg->Startup(m_Source));
    }

    FakeSettings m_Settings;
    FixedScaler m_Scaler{100.0f};
    RecordingLuminosityPicker m_Picker;
    RecordingColourSource m_Source;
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
    EXPECT_EQ(m_Source.m_vecChanges[0].m_nColour, Grey(63));
}

TEST_F(LuminosityPickerFixture, CloseAsksTheControllerToHide)
{
    m_pDlg->findChild<CButtonsClose*>()->click();
    EXPECT_EQ(m_Picker.m_vecCalls, std::vector<std::string>{"hide"});
}

TEST_F(LuminosityPickerFixture, ShowingRestoresAndHidingStoresThePosition)
{
    const QPoint stored = QGuiApplication::primaryScreen()->geometry().topLeft() + QPoint(140, 90);
    m_Settings.m_unsigned["MW_LP"] = CZarimGui::PackPosition(stored);
    m_pDlg->move(stored + QPoint(200, 0));
    m_pDlg->ShowWindowAndChildren(true);
    EXPECT_TRUE(m_pDlg->isVisible());
    EXPECT_EQ(m_pDlg->pos(), stored);
    m_pDlg->move(stored + QPoint(30, 20));
    m_pDlg->ShowWindowAndChildren(false);
    EXPECT_FALSE(m_pDlg->isVisible());
    EXPECT_EQ(CZarimGui::UnpackPosition(m_Settings.m_unsigned["MW_LP"]), stored + QPoint(30, 20));
    // Hiding a hidden window stores nothing.
    const int writes = m_Settings.m_nWrites;
    m_pDlg->ShowWindowAndChildren(false);
    EXPECT_EQ(m_Settings.m_nWrites, writes);
}

} // namespace

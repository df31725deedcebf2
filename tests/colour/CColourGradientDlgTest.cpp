/*
 * Checks the dialog that wraps the gradient editor, from the source that supplies a gradient to
 * the changes sent back to it. RefreshFromSource loads the source's gradient and its selected peg
 * into the editor; edits then return to the source as gradients with a live or final flag. A fake
 * controller records the picker calls and holds the stored window position. ShowDlg names the
 * object for which the picker is opened, and a dialog that is not visible loads a gradient without
 * opening one.
 */
#include "FakeController.h"
#include "GradientToolFakes.h"

#include "colour/CColourGradientCtrl.h"
#include "colour/CColourGradientDlg.h"
#include "colour/CGradientColourBar.h"
#include "kit/CButtonsOK.h"
#include "kit/CButtonsSync.h"
#include "kit/CSingleToggleButtonStrip.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <memory>

namespace {

// Builds a started but hidden dialog that has not yet loaded the source, so each test chooses
// whether and when to call ShowDlg and RefreshFromSource.
class GradientDialogFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Source.m_nMode = 1;
        m_Source.m_Gradient.SetInterpolationMethod(CGradient::IM_LINEAR);
        m_Source.m_Gradient.AddPeg(0x00FF0000ul, 0.25f);
        m_Source.m_Gradient.AddPeg(0x0000FF00ul, 0.75f);
        // Selects green, the peg at 0.75, so that a load which carries the selection over can be
        // told from the default start peg.
        m_Source.m_Gradient.SetCurrentlySelectedPeg(1);
        // One fake fills all five controller parameters, so the calls made through any of them end
        // up in a single ordered log.
        m_pDlg = std::make_unique<CColourGradientDlg>("MW", nullptr, m_Controller, m_Controller,
                                                      m_Controller, m_Controller, m_Controller,
                                                      m_Source);
        ASSERT_TRUE(m_pDlg->Startup());
        // Fetched after Startup. Both pointers refer to widgets inside the dialog and are valid as
        // long as it lives.
        m_pEditor = m_pDlg->GetEditor();
        m_pBar = m_pEditor->GetBar();
    }

    // The stored place of the dialog's window.
    QPoint StoredPosition() const
    {
        unsigned packed = 0;
        // The key is the name given to the dialog, "MW", followed by "_CGD". EXPECT is used
        // because ASSERT does not compile in a function that returns a value.
        EXPECT_TRUE(m_Controller.GetSetting("MW_CGD", packed));
        return CZarimGui::UnpackPosition(packed);
    }

    // The controller and the source are declared before the dialog, so they outlive it.
    CFakeController m_Controller;
    RecordingColourSource m_Source;
    std::unique_ptr<CColourGradientDlg> m_pDlg;
    CColourGradientCtrl* m_pEditor = nullptr;
    CGradientColourBar* m_pBar = nullptr;
};

TEST_F(GradientDialogFixture, BuildsTheColorGradientWindow)
{
    EXPECT_EQ(m_pDlg->windowTitle(), "Color Gradient");
    // Masks out the window type bits and compares the hints exactly: title, system menu and close
    // button, with no minimise or maximise button.
    EXPECT_EQ(m_pDlg->windowFlags() & ~Qt::WindowType_Mask,
              Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    EXPECT_EQ(m_pDlg->palette().color(QPalette::Disabled, QPalette::Window), QColor(60, 60, 61));
    EXPECT_EQ(m_pEditor->parentWidget(), m_pDlg.get());
    EXPECT_NE(m_pDlg->findChild<CButtonsOK*>(), nullptr);
    // Before the first load the editor shows the dialog's default gradient.
    EXPECT_EQ(m_pEditor->GetCurrentNodeGradient().GetPegCount(), 0);
    EXPECT_TRUE(m_Source.m_vecGradients.empty());
}

TEST_F(GradientDialogFixture, ShowingOpensThePickerForTheInstigatorAtTheStoredPlace)
{
    // Counted from the screen's own corner, since a primary screen need not start at 0,0. The
    // setting is written after Startup, so the dialog has to read it when it is shown.
    const QPoint stored = QGuiApplication::primaryScreen()->geometry().topLeft() + QPoint(150, 70);
    m_Controller.SetSetting("MW_CGD", CZarimGui::PackPosition(stored));
    QObject panel;
    m_pDlg->ShowDlg(&panel);
    m_pDlg->RefreshFromSource(m_Source);
    EXPECT_TRUE(m_pDlg->isVisible());
    EXPECT_EQ(m_pDlg->pos(), stored);
    EXPECT_EQ(m_pEditor->GetCurrentSelection(), 1);
    EXPECT_EQ(m_pEditor->GetCurrentNodeGradient().GetPegCount(), 2);
    // The swatch updates an open picker for the dialog's instigator, then the dialog opens the
    // picker on its editor.
    EXPECT_EQ(m_Controller.CallsOf({"ShowColourPicker", "UpdateColourPicker"}),
              (std::vector<std::string>{"ShowColourPicker(obj,obj)", "UpdateColourPicker(obj,obj)",
                                        "ShowColourPicker(obj,obj)"}));
    EXPECT_TRUE(m_Controller.IsColourPickerShown());
    // Opener and source differ: the picker belongs to the panel that opened the dialog, but it
    // edits through the dialog's editor.
    EXPECT_EQ(m_Controller.m_pLastOpener, &panel);
    EXPECT_EQ(m_Controller.m_pLastSource, m_pEditor);
    EXPECT_EQ(m_pDlg->GetLastUsedGradientPegColour(), 0x0000FF00ul);
    // Loading must not be sent back to the source as if it were an edit.
    EXPECT_TRUE(m_Source.m_vecGradients.empty());
}

TEST_F(GradientDialogFixture, AHiddenDialogRefreshesWithoutOpeningThePicker)
{
    // The same refresh as for a visible dialog, without ShowDlg: the gradient is loaded but no
    // picker appears.
    m_pDlg->RefreshFromSource(m_Source);
    EXPECT_EQ(m_pEditor->GetCurrentNodeGradient().GetPegCount(), 2);
    EXPECT_EQ(m_Controller.Count("ShowColourPicker"), 0);
}

TEST_F(GradientDialogFixture, EditorChangesGoToTheSourceLiveAndFinal)
{
    QObject panel;
    m_pDlg->ShowDlg(&panel);
    m_pDlg->RefreshFromSource(m_Source);
    // The peg's rectangle is asked for after the refresh, because the default gradient has no
    // inner pegs.
    Press(m_pBar, m_pBar->GetPegRect(0).center());
    Move(m_pBar, QPoint(120, 30));
    Move(m_pBar, QPoint(158, 30));
    Release(m_pBar, QPoint(158, 30));
    // Two moves give two live updates and the release gives the final one. Red ends at 158 / 316 =
    // 0.5, short of green at 0.75, so it is still peg 0.
    EXPECT_EQ(m_Source.m_vecGradientFinal, (std::vector<bool>{false, false, true}));
    ASSERT_EQ(m_Source.m_vecGradients.size(), 3u);
    EXPECT_FLOAT_EQ(m_Source.m_vecGradients.back().GetPeg(0).m_fPosition, 0.5f);
    EXPECT_EQ(m_Source.m_vecGradients.back().GetCurrentlySelectedPeg(), 0);
    // The source's own gradient changes only through those calls.
    EXPECT_FLOAT_EQ(m_Source.m_Gradient.GetPeg(0).m_fPosition, 0.25f);

    // A colour picked for the selected peg is a gradient change too.
    m_pEditor->CurrentNodeSolidColourChange(0xFF0000FFul, true);
    EXPECT_EQ(m_Source.m_vecGradients.back().GetPeg(0).m_nColour, 0xFF0000FFul);
    EXPECT_TRUE(m_Source.m_vecGradientFinal.back());
    EXPECT_EQ(m_pDlg->GetLastUsedGradientPegColour(), 0xFF0000FFul);
}

TEST_F(GradientDialogFixture, TheDialogsEditorNeverOffersSync)
{
    m_pDlg->RefreshFromSource(m_Source);
    Press(m_pBar, m_pBar->GetPegRect(0).center());
    // A selected inner peg would normally make sync available, so the false here comes from the
    // dialog's editor having it disabled.
    EXPECT_FALSE(m_pEditor->IsSyncAvailable());
    const auto* strip = m_pEditor->GetSyncButton()->findChild<CSingleToggleButtonStrip*>();
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->m_bHideButMaintainFootprint);
}

TEST_F(GradientDialogFixture, OkAndClosingHideThePickerAndStoreThePosition)
{
    const QPoint place = QGuiApplication::primaryScreen()->geometry().topLeft() + QPoint(90, 60);
    QObject panel;
    m_pDlg->ShowDlg(&panel);
    // Moved after ShowDlg, because showing puts the window at its stored place and would undo an
    // earlier move.
    m_pDlg->move(place);
    m_pDlg->findChild<CButtonsOK*>()->click();
    EXPECT_FALSE(m_pDlg->isVisible());
    EXPECT_EQ(m_pDlg->result(), 1);
    EXPECT_EQ(m_Controller.m_vecCalls.back(), "HideColourPicker()");
    EXPECT_FALSE(m_Controller.IsColourPickerShown());
    EXPECT_EQ(StoredPosition(), place);

    m_pDlg->ShowDlg(&panel);
    // Twenty pixels away from the first place, so the position stored by OK cannot pass for the
    // one stored by closing.
    m_pDlg->move(place + QPoint(20, 0));
    m_pDlg->close();
    EXPECT_FALSE(m_pDlg->isVisible());
    EXPECT_EQ(m_Controller.m_vecCalls.back(), "HideColourPicker()");
    EXPECT_EQ(StoredPosition(), place + QPoint(20, 0));
    // Neither way of leaving the dialog sends a gradient; the source hears of edits as they
    // happen.
    EXPECT_TRUE(m_Source.m_vecGradients.empty());
}

} // namespace

/*
 * Drives the colour picker dialog together with its gamut control, its tool strip and the Kelvin,
 * numeric and image matchers that it opens one at a time. A fake owner shows, refreshes and hides
 * the picker, and a fake source records the colour changes that come out of it. Picks travel from
 * a matcher through the picker and its gamut control to the source, while hiding travels from the
 * picker to its owner and back. The image matcher tests add a real picture file and answer modal
 * dialogs from a callback, since the call that opens such a dialog blocks until it is closed.
 */
#include "ColourPickerTestFakes.h"
#include "ImageTestSupport.h"
#include "ModalAnswer.h"

#include "colour/CColourMatcherImageCtrl.h"
#include "colour/CColourMatcherImageDlg.h"
#include "colour/CColourMatcherKelvinDlg.h"
#include "colour/CColourMatcherNumericDlg.h"
#include "colour/CColourMatcherToolStrip.h"
#include "colour/CColourPickerDlg.h"
#include "interfaces/IColourPicker.h"
#include "kit/CButtonsClose.h"
#include "kit/CErrorDialog.h"
#include "kit/CFloatingPointEditBox.h"
#include "kit/CSingleToggleButtonStrip.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The owner's side of IColourPicker, as the controller drives the picker.
class FakePickerOwner : public IColourPicker
{
public:
    // The windows are shown before the refresh, and a null source leaves the picker with the
    // source it had.
    void ShowColourPicker(const QObject*, ICurrentNodeColourChange* source) override
    {
        m_pDlg->ShowWindowAndChildren(true);
        if (source)
            m_pDlg->RefreshFromSource(*source);
    }
    void UpdateColourPicker(const QObject*, ICurrentNodeColourChange* source) override
    {
        // A hidden picker is not refreshed; it gets its colour when it is next shown with a
        // source.
        if (source && m_pDlg->isVisible())
            m_pDlg->RefreshFromSource(*source);
    }
    void HideColourPicker() override
    {
        // The count lets a test tell that a close went through the owner and did not just hide the
        // window.
        ++m_nHides;
        m_pDlg->ShowWindowAndChildren(false);
    }
    bool IsColourPickerShown() const override { return m_pDlg->isVisible(); }

    // Not owned. It has to be set before the first call through this interface, as the methods use
    // it unchecked.
    CColourPickerDlg* m_pDlg = nullptr;
    int m_nHides = 0;
};

class PickerDlgFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The same fake is passed for four of the arguments, so what the dialog records through
        // them ends up in one object.
        m_dialog = std::make_unique<CColourPickerDlg>("MW_CP", nullptr, m_fake, m_fake, m_owner,
                                                      m_fake, CColourSpacePickerCtrl::DB_NONE,
                                                      m_fake);
        // The owner must exist before the dialog that takes it, so the pointer back can be filled
        // in only now, ahead of the first show.
        m_owner.m_pDlg = m_dialog.get();
        ASSERT_TRUE(m_dialog->Startup());
        m_source.m_nSolid = 0xFF3366CCul;
        // Tests start with the picker visible and on a source of colour 3366CC.
        m_owner.ShowColourPicker(nullptr, &m_source);
    }

    // A usage with one bin, so that a limit shows.
    void LimitTheGamut()
    {
        // The planes have 180 by 180 bins, the side that the image matcher's usage also has, and
        // the same plane serves for both arguments.
        std::vector<float> plane(180 * 180, 0.0f);
        plane[0] = 1.0f;
        CHSVUsage usage;
        usage.Replace(plane, plane, 1.0f);
        m_dialog->LimitGamut(usage, GV_USED, 0.0f);
        ASSERT_EQ(m_dialog->GetGamutCtrl()->GetGamutView(), GV_USED);
    }

    CFakeController m_fake;
    FakePickerOwner m_owner;
    FakeColourSource m_source;
    std::unique_ptr<CColourPickerDlg> m_dialog;
};

} // namespace

TEST_F(PickerDlgFixture, StartupPlacesTheStripLeftOfTheGamut)
{
    EXPECT_EQ(m_dialog->windowTitle(), QStringLiteral("Color Picker"));
    EXPECT_EQ(m_dialog->GetToolStrip()->geometry(), QRect(0, 0, 61, 155));
    // The strip covers x 0 to 60, so the gamut starts at 61, and the minimum width below adds the
    // same 61 to its 430.
    EXPECT_EQ(m_dialog->GetGamutCtrl()->pos(), QPoint(61, 0));
    EXPECT_EQ(m_dialog->minimumSize(), QSize(61 + 430, 300));
    EXPECT_EQ(m_dialog->palette().color(QPalette::Window), QColor(38, 38, 36));
    EXPECT_EQ(m_dialog->GetCurrentMatcher(), nullptr);
    EXPECT_EQ(m_dialog->GetGamutCtrl()->GetSource(), &m_source);
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_FALSE(m_dialog->GetKelvinMatcher()->isVisible());
}

TEST_F(PickerDlgFixture, ToolStripOpensOneMatcherAtATime)
{
    CColourMatcherToolStrip* strip = m_dialog->GetToolStrip();
    // The press picks a button by its place in the strip: y 130 is Kelvin and y 78, further down,
    // is numeric. A change to the button layout has to be followed here.
    SendMouse(strip->GetStrip(), QEvent::MouseButtonPress, {30, 130});
    EXPECT_EQ(m_dialog->GetCurrentMatcher(), m_dialog->GetKelvinMatcher());
    EXPECT_TRUE(m_dialog->GetKelvinMatcher()->isVisible());
    // The limit is set while Kelvin is open, so that the switch to another matcher has something
    // to clear.
    LimitTheGamut();

    // Numeric while Kelvin is open: Kelvin hides, the limit goes, numeric shows the colour.
    SendMouse(strip->GetStrip(), QEvent::MouseButtonPress, {30, 78});
    EXPECT_FALSE(m_dialog->GetKelvinMatcher()->isVisible());
    EXPECT_TRUE(m_dialog->GetNumericMatcher()->isVisible());
    EXPECT_EQ(m_dialog->GetGamutCtrl()->GetGamutView(), GV_FULL);
    EXPECT_EQ(m_dialog->GetNumericMatcher()->GetCurrentNodeSolidColour(), 0xFF3366CCul);
    // The blue byte CC of the source's colour is 204.
    EXPECT_EQ(m_dialog->GetNumericMatcher()
                  ->GetBox(CColourMatcherNumericDlg::BOX_R + 2)
                  ->GetValue(),
              204.0f);
    // Opening a matcher and presetting its colour must not write back to the source.
    EXPECT_TRUE(m_source.m_vecChanges.empty());
}

TEST_F(PickerDlgFixture, HidingThePickerHidesItsMatcherAndShowingBringsItBack)
{
    m_dialog->slotMatcherKelvinClicked();
    CColourMatcherKelvinDlg* kelvin = m_dialog->GetKelvinMatcher();
    // Both windows move before the hide because hiding is what saves their places.
    kelvin->move(120, 140);
    m_dialog->move(300, 200);
    m_owner.HideColourPicker();
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_FALSE(kelvin->isVisible());
    // The hidden matcher stays the current one; that is how the next show knows which to bring
    // back.
    EXPECT_EQ(m_dialog->GetCurrentMatcher(), kelvin);
    EXPECT_EQ(m_fake.m_mapSettings.count("MW_CPCP_K"), 1u) << "saved under the matcher's name";
    EXPECT_EQ(m_fake.m_mapSettings.count("MW_CP"), 1u);

    // Moving both away first proves that the places come from the settings and not from windows
    // that were simply left where they were.
    kelvin->move(0, 0);
    m_dialog->move(0, 0);
    m_owner.ShowColourPicker(nullptr, nullptr);
    EXPECT_TRUE(kelvin->isVisible());
    EXPECT_EQ(kelvin->pos(), QPoint(120, 140));
    EXPECT_EQ(m_dialog->pos(), QPoint(300, 200));

    // With no matcher open, hiding clears a gamut limit.
    kelvin->GetCloseButton()->click();
    EXPECT_EQ(m_dialog->GetCurrentMatcher(), nullptr);
    EXPECT_FALSE(kelvin->isVisible());
    EXPECT_TRUE(m_dialog->isVisible()) << "the picker stays open";
    LimitTheGamut();
    m_owner.HideColourPicker();
    EXPECT_EQ(m_dialog->GetGamutCtrl()->GetGamutView(), GV_FULL);
}

TEST_F(PickerDlgFixture, AMatcherWithoutASavedPlaceOpensBesideThePicker)
{
    // The offscreen screen is 800 pixels wide: no room on the right, so on the left.
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().width(), 800);
    // The picker is at least 491 pixels wide, so from x 340 it reaches 831, beyond the right edge
    // of the screen.
    m_dialog->move(340, 50);
    m_dialog->slotMatcherNumericClicked();
    const QRect numeric = m_dialog->GetNumericMatcher()->frameGeometry();
    // Beside it without covering it (a frame that first shows with the window is not known).
    EXPECT_LT(numeric.right(), m_dialog->frameGeometry().left());
    // The gap between the two frames stays below 20 pixels.
    EXPECT_GT(numeric.right(), m_dialog->frameGeometry().left() - 20);
    EXPECT_NEAR(numeric.top(), m_dialog->frameGeometry().top(), 4);
    // At x 0 there is no room on the left, and at most 309 pixels remain on the right, too few for
    // the Kelvin matcher, which is at least 460 wide.
    m_dialog->move(0, 0);
    m_dialog->slotMatcherKelvinClicked();
    EXPECT_GE(m_dialog->GetKelvinMatcher()->x(), 0) << "kept on the screen";
}

TEST_F(PickerDlgFixture, MatcherPicksReachTheSourceThroughTheGamut)
{
    m_dialog->ColourSelected(0xFF00FF00ul);
    ASSERT_EQ(m_source.m_vecChanges.size(), 1u);
    // The flag is true for a finished pick and false for an update while the colour is still
    // changing.
    EXPECT_EQ(m_source.m_vecChanges[0], std::make_pair(0xFF00FF00ul, true));
    m_dialog->ColourUpdated(Imath::V3f(0.0f, 1.0f, 1.0f));
    // The vector form of a colour is HSV with each component from 0 to 1, so hue 0 at full
    // saturation and value is red.
    EXPECT_EQ(m_source.m_vecChanges[1], std::make_pair(0xFFFF0000ul, false));

    // A read-only source: the cursor moves, the source keeps its colour.
    FakeColourSource readOnly;
    readOnly.m_bReadOnly = true;
    m_owner.ShowColourPicker(nullptr, &readOnly);
    m_dialog->ColourSelected(Imath::V3f(2.0f / 3.0f, 1.0f, 1.0f));
    EXPECT_NEAR(m_dialog->GetGamutCtrl()->GetCurrentColour().x, 2.0f / 3.0f, 1e-6f);
    // The source still has the black it started with, although the cursor went to blue.
    EXPECT_EQ(readOnly.m_nSolid, 0xFF000000ul);
}

TEST_F(PickerDlgFixture, ClosingThePickerGoesThroughItsOwner)
{
    // The close request reaches the owner, whose HideColourPicker then hides the windows.
    m_dialog->close();
    EXPECT_EQ(m_owner.m_nHides, 1);
    EXPECT_FALSE(m_dialog->isVisible());
}

TEST_F(PickerDlgFixture, ImageMatcherAsksForAnImageOncePerShowing)
{
    QString caption;
    // Set up before the slot is called, because the slot does not return until the file dialog is
    // answered.
    ModalAnswer cancel([&caption](QWidget* modal) {
        caption = modal->windowTitle();
        static_cast<QDialog*>(modal)->reject();
    });
    m_dialog->slotMatcherImageClicked();
    EXPECT_EQ(cancel.Answered(), 1);
    EXPECT_EQ(caption, QStringLiteral("Load Image"));
    CColourMatcherImageDlg* image = m_dialog->GetImageMatcher();
    EXPECT_TRUE(image->isVisible());
    EXPECT_EQ(image->windowTitle(), QStringLiteral("Image Color Matching Tool []"));
    // The id is 0 as long as no image has been loaded.
    EXPECT_EQ(image->GetDidoDataUniqueId(), 0);

    // Refreshing the picker from its source does not ask again.
    m_owner.UpdateColourPicker(nullptr, &m_source);
    // Running the event loop for a moment gives a dialog opened with a delay the chance to appear
    // and be counted.
    QTest::qWait(30);
    EXPECT_EQ(cancel.Answered(), 1);
    image->GetCloseButton()->click();
    EXPECT_EQ(m_dialog->GetCurrentMatcher(), nullptr);
    EXPECT_FALSE(image->isVisible());
}

namespace {

// The image matcher opened from the picker over a picture the file dialog chooses: cyan on the
// left, blue on the right, a small red block in the corner. Every later file dialog is
// cancelled and counted; error boxes are read and closed.
class ImageMatcherFixture : public PickerDlgFixture
{
protected:
    void SetUp() override
    {
        // The base opens the picker first; the image matcher is then reached through it.
        PickerDlgFixture::SetUp();
        QImage picture(40, 20, QImage::Format_RGB32);
        // Of the 800 pixels 400 are cyan, 375 blue and 25 red, so a threshold can drop the red and
        // keep the halves.
        picture.fill(QColor(0, 255, 255));
        for (int y = 0; y < 20; ++y)
            for (int x = 20; x < 40; ++x)
                picture.setPixelColor(x, y,
                                      x < 25 && y < 5 ? QColor(255, 0, 0) : QColor(0, 0, 255));
        m_path = QFile::encodeName(m_dir.filePath("picture.bmp")).toStdString();
        ASSERT_TRUE(picture.save(m_dir.filePath("picture.bmp")));
        m_answer = std::make_unique<ModalAnswer>(
            [this](QWidget* modal) {
                auto* files = qobject_cast<QFileDialog*>(modal);
                // The counter goes up for file dialogs alone, as the test before it fails for
                // other windows. The first one gets the picture; later ones fall through to the
                // close below.
                if (files && ++m_nFileDialogs == 1) {
                    files->selectFile(QFile::decodeName(m_path.c_str()));
                    // QFileDialog makes accept protected, while QDialog has it public, hence the
                    // cast.
                    static_cast<QDialog*>(files)->accept();
                    return;
                }
                if (auto* box = qobject_cast<CErrorDialog*>(modal))
                    m_vecErrors.push_back(box->m_strMessage);
                modal->close();
            },
            100);
        // Returns after the callback has chosen the file, so the image is loaded when the pointers
        // below are taken.
        m_dialog->slotMatcherImageClicked();
        m_pImage = m_dialog->GetImageMatcher();
        m_pView = m_pImage->GetImageView();
    }

    // Whether the matcher holds the image's pixels and what its view built from them.
    void ExpectHeld(bool held)
    {
        // These four belong together: a picture freed without its analysis, display image or
        // usage, or the reverse, fails here.
        EXPECT_EQ(m_pImage->GetDidoData()->GetPixels() != nullptr, held);
        EXPECT_EQ(m_pView->HasAnalysis(), held);
        EXPECT_EQ(m_pView->GetDisplayImage().isNull(), !held);
        EXPECT_EQ(m_pView->GetHSVUsage().GetSide(), held ? 180 : 0);
    }

    QTemporaryDir m_dir;
    std::string m_path;
    std::unique_ptr<ModalAnswer> m_answer;
    int m_nFileDialogs = 0;
    std::vector<std::string> m_vecErrors;
    // Both are borrowed from m_dialog and are not deleted here.
    CColourMatcherImageDlg* m_pImage = nullptr;
    CColourMatcherImageCtrl* m_pView = nullptr;
};

} // namespace

// Every way of leaving the image matcher frees the picture and what the view built from it;
// opening it again reads the same file and shows the same view, modes and pick.
TEST_F(ImageMatcherFixture, AClosedImageMatcherFreesItsPictureAndShowsItAgainOnReopening)
{
    ASSERT_EQ(m_nFileDialogs, 1);
    ASSERT_EQ(m_pImage->GetDidoWidth(), 40);
    ExpectHeld(true);
    // A pick in point mode on the blue half, then a display mode, threshold and sample mode.
    m_pView->grab();
    // Blue has hue 240 degrees, which is 2/3 on the scale of 0 to 1.
    SendMouse(m_pView, QEvent::MouseButtonPress, {31, 13});
    const Imath::V3f picked = m_pImage->GetCurrentHsv();
    EXPECT_NEAR(picked.x, 2.0f / 3.0f, 1e-6f);
    m_pImage->slotCoverageModeClicked();
    m_pImage->slotExposureUpdated(500);
    m_pImage->slotLassoModeClicked();
    const QImage shown = m_pView->grab().toImage();
    // At threshold 500 coverage shows the halves and blacks out the small red block.
    EXPECT_EQ(shown.pixelColor(30, 10), QColor(0, 0, 255));
    EXPECT_EQ(shown.pixelColor(21, 1), QColor(0, 0, 0));
    // Taken as a copy, since closing the matcher empties the usage it comes from.
    const std::vector<float> coverage = m_pView->GetHSVUsage().GetCoverage();
    const QString title = m_pImage->windowTitle();

    // Each way of closing is paired with the way back that fits it: a hidden picker returns
    // through its owner, the others through the image button's slot.
    const struct
    {
        const char* m_szHow;
        std::function<void()> m_close;
        std::function<void()> m_open;
    } cases[] = {
        {"Close button", [this] { m_pImage->GetCloseButton()->click(); },
         [this] { m_dialog->slotMatcherImageClicked(); }},
        {"window close", [this] { m_pImage->close(); },
         [this] { m_dialog->slotMatcherImageClicked(); }},
        {"another matcher", [this] { m_dialog->slotMatcherKelvinClicked(); },
         [this] { m_dialog->slotMatcherImageClicked(); }},
        {"picker hidden", [this] { m_owner.HideColourPicker(); },
         [this] { m_owner.ShowColourPicker(nullptr, nullptr); }},
    };
    // The cases run one after another on the same dialog, so each also starts from what the
    // previous reopening restored.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_szHow);
        c.m_close();
        EXPECT_FALSE(m_pImage->isVisible());
        ExpectHeld(false);
        // The file name outlives the pixels, and the reopening reads the picture again from it.
        EXPECT_STREQ(m_pImage->GetDidoFilename(), m_path.c_str());

        c.m_open();
        EXPECT_TRUE(m_pImage->isVisible());
        ExpectHeld(true);
        EXPECT_EQ(m_nFileDialogs, 1) << "the file is read again without asking";
        EXPECT_EQ(m_pView->grab().toImage(), shown);
        EXPECT_EQ(m_pView->GetHSVUsage().GetCoverage(), coverage);
        EXPECT_EQ(m_pView->GetRenderMode(), CColourMatcherImageCtrl::RM_COVERAGE);
        EXPECT_EQ(m_pView->GetSampleMode(), CColourMatcherImageCtrl::SM_LASSO);
        EXPECT_EQ(m_pImage->GetThreshold(), 500.0f);
        EXPECT_EQ(m_pImage->GetCurrentHsv(), picked);
        EXPECT_EQ(m_pImage->windowTitle(), title);
        // The gamut limit is built from the image, so it has to return along with the coverage
        // mode.
        EXPECT_EQ(m_dialog->GetGamutCtrl()->GetGamutView(), GV_COVERAGE_THRESHOLD);
    }
    EXPECT_TRUE(m_vecErrors.empty());
}

// A picture gone while the matcher was closed: the reopened matcher says why, shows no image,
// limits no gamut, and asks for a file at its next opening.
TEST_F(ImageMatcherFixture, APictureGoneWhileClosedIsReportedOnReopening)
{
    ASSERT_EQ(m_pImage->GetDidoWidth(), 40);
    m_pImage->GetCloseButton()->click();
    // The file is removed while the matcher is closed and holds no pixels, so the reopening has to
    // go to the disk and fails.
    ASSERT_TRUE(QFile::remove(QFile::decodeName(m_path.c_str())));
    m_dialog->slotMatcherImageClicked();
    ASSERT_EQ(m_vecErrors.size(), 1u);
    EXPECT_EQ(m_vecErrors[0], "Failed to load image: no such file: " + m_path);
    // The failed reopening reports its error without asking for another file.
    EXPECT_EQ(m_nFileDialogs, 1);
    ExpectHeld(false);
    EXPECT_EQ(m_pImage->windowTitle(), QStringLiteral("Image Color Matching Tool []"));
    EXPECT_EQ(m_dialog->GetGamutCtrl()->GetGamutView(), GV_FULL);

    m_pImage->GetCloseButton()->click();
    m_dialog->slotMatcherImageClicked();
    // The failed load leaves no file to go back to, so this opening asks. The callback closes that
    // dialog, which is a cancel and adds no error.
    EXPECT_EQ(m_nFileDialogs, 2);
    EXPECT_EQ(m_vecErrors.size(), 1u);
}

TEST(MatcherToolStrip, UnknownEventsAreReportedInAMessage)
{
    CColourMatcherToolStrip strip(nullptr, QPoint(0, 0));
    ASSERT_TRUE(strip.Startup());
    QString text;
    // The message box is modal and blocks slotMasterEvent, so the callback reads its text and
    // closes it.
    ModalAnswer close([&text](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box)
            text = box->text();
        modal->close();
    });
    QSignalSpy image(&strip, &CColourMatcherToolStrip::itemMatcherImageClicked);
    // 257 is not an event the strip knows: it ends in the message and emits no image signal,
    // whereas 256 emits it once.
    strip.slotMasterEvent(257);
    EXPECT_EQ(text, QStringLiteral("Unhandled Master Event Received!"));
    EXPECT_EQ(image.count(), 0);
    strip.slotMasterEvent(256);
    EXPECT_EQ(image.count(), 1);
}

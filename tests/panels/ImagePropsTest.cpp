/*
 * Tests CSLImageProps, first as a panel and then through its static choice of an image file. The
 * fixture sets a colour configuration, starts the panel and clears the fake's log, so each test
 * begins with nothing recorded. Records enter by UpdateProperties() and are read back from the
 * controls; clicks, drops and emitted signals end in CImageSlotRecorder, slider edits in the fake
 * controller. The source tests need no panel: they write real images to a temporary folder and,
 * for a large one, answer the modal dialog from a timer.
 */
#include "FakeController.h"
#include "NodeGuiHandlerFixture.h"

#include "colour/CColourGradientCtrl.h"
#include "colour/CColourPickerSwatch.h"
#include "dialogs/CImageConversionHelperDlg.h"
#include "kit/CFloatingPointEditBox.h"
#include "kit/CSingleSlider.h"
#include "kit/CSlider.h"
#include "kit/CSliderSet.h"
#include "kit/CZarimComboBox.h"
#include "kit/CZarimPushButton.h"
#include "kit/CZarimTexturePath.h"
#include "panels/CGradientDescSliders.h"
#include "panels/CPhotoNodeOptionStrip.h"
#include "panels/CPhotoNodeSliders.h"
#include "panels/CSLImageProps.h"
#include "panels/CStaticColourSwatch.h"
#include "render/CColorIoControl.h"
#include "scene/shading/CImageLightData.h"

#include <OpenColorIO/OpenColorIO.h>
#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <string>
#include <vector>

namespace {

// The record's rotation is in radians, while the slider answers in degrees.
constexpr float g_fPi = 3.14159265358979f;

// Stands in for the light properties panel: records which of its slots the panel reaches.
class CImageSlotRecorder : public QWidget
{
    Q_OBJECT

public:
    // One short word per call, with the argument added where there is one. Comparing the whole
    // list thus checks the order and the number of calls as well.
    std::vector<std::string> m_vecCalls;

public slots:
    void slotHalfSelected() { m_vecCalls.push_back("half"); }
    void slotFlipSelected() { m_vecCalls.push_back("flip"); }
    void slotUnpremultiplyRGBA() { m_vecCalls.push_back("unpremultiply"); }
    void slotInvertAlpha() { m_vecCalls.push_back("invert"); }
    void slotColourTypeChanged(int value) { m_vecCalls.push_back("mode " + std::to_string(value)); }
    void slotGradientTypeChanged(int value) { m_vecCalls.push_back("type " + std::to_string(value)); }
    void slotLinearGradientUpdated(CColourGradientCtrl&, bool) { m_vecCalls.push_back("ramp"); }
    void slotInterpolationSpaceChanged(int value)
    {
        m_vecCalls.push_back("space " + std::to_string(value));
    }
    void slotInterpolationTypeChanged(int value)
    {
        m_vecCalls.push_back("interpolation " + std::to_string(value));
    }
    // The two overloads record different words: browsing passes no file, while a drop brings its
    // path along.
    void slotChangeLightSource() { m_vecCalls.push_back("browse"); }
    void slotChangeLightSource(const QString& file)
    {
        m_vecCalls.push_back("source " + file.toStdString());
    }
    void slotFitAspectButtonPressed() { m_vecCalls.push_back("restore"); }
    void slotColourSpaceChanged(const char* space)
    {
        m_vecCalls.push_back(std::string("profile ") + space);
    }
};

// Where the row's handle sits along its track, 0 at the start and 1 at the end.
double HandleFraction(const CSlider& row)
{
    // The cast keeps the fraction. With a track from 100 to 300 and a position of 150 the result
    // is 150 / 200 = 0.75, so the position counts from the start of the track.
    return double(row.m_nScreenX) / double(row.m_nTrackEnd - row.m_nTrackStart);
}

} // namespace

class ImagePropsFixture : public NodeGuiHandlerFixture
{
protected:
    void SetUp() override
    {
        NodeGuiHandlerFixture::SetUp();
        // The current configuration is global to the process. It is set before the panel starts,
        // so that the profile control and the tests work from the same colour spaces.
        OCIO_NAMESPACE::SetCurrentConfig(
            OCIO_NAMESPACE::Config::CreateFromFile(LUMERIN_OCIO_CONFIG));
        m_pPanel = std::make_unique<CSLImageProps>(&m_Host, m_Core.m_Core, *m_pHandler, m_Fake);
        ASSERT_TRUE(m_pPanel->Startup(&m_Recorder));
        m_Host.resize(440, 800);
        m_pPanel->resize(440, 800);
        m_Host.show();
        // Start-up and showing may already have made calls, so both the log and the undo counters
        // are cleared last.
        m_Fake.ClearLog();
        m_Fake.ResetUndo();
    }

    CSLImageProps& Panel() { return *m_pPanel; }

    CImageSlotRecorder m_Recorder;
    QWidget m_Host;
    // Declared after the host and the recorder, so the panel is destroyed while its parent and the
    // receiver of its signals still exist.
    std::unique_ptr<CSLImageProps> m_pPanel;
    // GoogleTest builds a new fixture for each test, so a record changed in one test does not
    // carry over to the next.
    CImageLightData m_Record;
};

TEST_F(ImagePropsFixture, ColourModeChoosesTintRampOrTheImageWithSaturation)
{
    struct Case
    {
        unsigned m_nMode;
        bool m_bFlat, m_bRamp, m_bSaturation;
    };
    // The order counts. The last case has an unknown mode and expects the state the tint case
    // left, so the tint case must come directly before it.
    const Case cases[] = {
        {CImageLightData::ICM_IMAGE, false, false, true},
        {CImageLightData::ICM_GRADIENT, false, true, false},
        {CImageLightData::ICM_TINT, true, false, false},
        // Outside 0 to 2: everything stays as the flat record left it.
        {7, true, false, false},
    };
    m_Record.m_nTintColour = 0xFF336699;
    m_Record.m_GradientData.m_ColourGradient.AddPeg(0xFFFF0000, 0.5f);
    for (const Case& c : cases) {
        // The tint and the ramp peg stay in the record throughout. The mode alone decides which of
        // the three controls shows.
        m_Record.m_nColourMode = c.m_nMode;
        Panel().UpdateProperties(&m_Record);
        SCOPED_TRACE(c.m_nMode);
        EXPECT_EQ(Panel().GetFlatContainer()->isVisibleTo(&Panel()), c.m_bFlat);
        EXPECT_EQ(Panel().GetRampContainer()->isVisibleTo(&Panel()), c.m_bRamp);
        EXPECT_EQ(Panel().GetSaturationSlider()->isVisibleTo(&Panel()), c.m_bSaturation);
    }
    EXPECT_EQ(Panel().GetTintSwatch()->GetColour(), 0xFF336699ul);
    EXPECT_EQ(Panel().GetColourGradientCtrl()->GetCurrentNodeGradient().GetPegCount(), 1);
    // Mode 7 does not move the combo either, which still reads "Flat" from the tint case.
    EXPECT_EQ(Panel().GetColourModeCombo()->m_strCurrentText, "Flat");
    EXPECT_TRUE(m_Recorder.m_vecCalls.empty());
    EXPECT_TRUE(m_Fake.m_vecCalls.empty());
}

TEST_F(ImagePropsFixture, RefreshShowsTheRecord)
{
    m_Record.m_GradientData.m_fPeakLuminosity = 1500.0f;
    // A quarter turn, π/2, to be shown as 90 degrees.
    m_Record.m_GradientData.m_fRotation = g_fPi / 2.0f;
    m_Record.m_GradientData.m_vCenterPoint = {0.3f, 0.6f};
    m_Record.m_GradientData.m_fGradLength = 0.5f;
    m_Record.m_GradientData.m_eGradientType = GT_RADIAL;
    // The numbers are positions in the two combos: 1 selects "HSV +ve" here, and 2 selects "Step"
    // below.
    m_Record.m_GradientData.m_nInterpolationSpace = 1;
    m_Record.m_GradientData.m_nInterpolationType = 2;
    m_Record.m_nColourMode = CImageLightData::ICM_GRADIENT;
    m_Record.m_fSaturation = 4.0f;
    // The two escaped bytes are one character in UTF-8. The path field must decode them as such
    // and not as two Latin-1 characters.
    m_Record.m_TextureName = OIIO::ustring("/images/h\xC3\xBCgel.exr");
    // The four options get mixed values, so a panel that set them all alike would fail.
    m_Record.m_bRenderHalfNode = true;
    m_Record.m_bFlipLight = false;
    m_Record.m_bInvertAlpha = true;
    m_Record.m_bSrcHasPremultipledRGB = false;
    m_Record.m_strColourSpace = "Cineon";
    Panel().UpdateProperties(&m_Record);

    EXPECT_FLOAT_EQ(Panel().GetPhotoSliders()->GetBulbWattage(), 1500.0f);
    EXPECT_NEAR(Panel().GetGradientDescSliders()->GetRotation(), 90.0f, 1e-3);
    EXPECT_FLOAT_EQ(Panel().GetGradientDescSliders()->GetPosX(), 0.3f);
    EXPECT_FLOAT_EQ(Panel().GetGradientDescSliders()->GetPosY(), 0.6f);
    EXPECT_FLOAT_EQ(Panel().GetGradientDescSliders()->GetGradLength(), 0.5f);
    EXPECT_EQ(Panel().GetColourModeCombo()->m_strCurrentText, "Ramp");
    EXPECT_EQ(Panel().GetTypeCombo()->m_strCurrentText, "Radial");
    EXPECT_EQ(Panel().GetInterpolationSpaceCombo()->m_strCurrentText, "HSV +ve");
    EXPECT_EQ(Panel().GetInterpolationTypeCombo()->m_strCurrentText, "Step");
    EXPECT_EQ(Panel().GetPathField()->text(), QString::fromUtf8("/images/h\xC3\xBCgel.exr"));
    const CPhotoNodeOptionStrip& options = *Panel().GetOptionStrip();
    EXPECT_TRUE(options.IsHalfSelected());
    EXPECT_FALSE(options.IsFlipSelected());
    EXPECT_TRUE(options.IsAlphaInverted());
    // Follows m_bSrcHasPremultipledRGB: a source without premultiplied colour needs no
    // unpremultiplying.
    EXPECT_FALSE(options.SrcNeedsUnpremultiplying());

    // Saturation 4 lies on the right half of the split track (1 to 10).
    const CSlider& saturation = Panel().GetSaturationSlider()->m_pSliderSet->m_pSliders[0];
    EXPECT_FLOAT_EQ(Panel().GetSaturationSlider()->GetValue(), 4.0f);
    // The first range ends at 1, in the middle of the track. A value of 4 therefore puts the
    // handle past 0.5, although it is less than half of 10.
    EXPECT_GT(HandleFraction(saturation), 0.5);

    std::string space;
    Panel().GetColourProfile()->GetCurrentColourSpace(space);
    EXPECT_EQ(space, "Cineon");
    // A name the configuration does not know falls back to its first colour space, index 0, and
    // does not leave "Cineon" selected.
    m_Record.m_strColourSpace = "no such space";
    Panel().UpdateProperties(&m_Record);
    Panel().GetColourProfile()->GetCurrentColourSpace(space);
    EXPECT_EQ(space, OCIO_NAMESPACE::GetCurrentConfig()->getColorSpaceNameByIndex(0));
    EXPECT_TRUE(m_Recorder.m_vecCalls.empty());
}

TEST_F(ImagePropsFixture, SaturationDoubleClickRestoresOne)
{
    m_Record.m_fSaturation = 6.0f;
    Panel().UpdateProperties(&m_Record);
    CSliderSet& set = *Panel().GetSaturationSlider()->m_pSliderSet;
    QTest::mouseDClick(set.m_ppLabels[0], Qt::LeftButton, Qt::NoModifier, QPoint(20, 7));
    // The neutral value 1 is the default, not the 0 at the start of the track.
    EXPECT_FLOAT_EQ(Panel().GetSaturationSlider()->GetValue(), 1.0f);
    // The double click must close whatever undo step it opened.
    EXPECT_EQ(m_Fake.m_nUndoDepth, 0);
}

TEST_F(ImagePropsFixture, ViewBitsHideOptionsRowAndPhotoSliders)
{
    struct Case
    {
        unsigned m_nView;
        bool m_bOptions, m_bPhoto;
    };
    // Stays set in all cases, so the last check in the loop shows that the flip box keeps its
    // value while the strip is hidden.
    m_Record.m_bFlipLight = true;
    // 0x40 hides the options with their label, and 0x400 the photo sliders. 0xC40 does both, with
    // 0x800 adding nothing. The closing zero proves that hidden rows come back.
    for (const Case& c : {Case{0x0, true, true}, Case{0x40, false, true}, Case{0x400, true, false},
                          Case{0xC40, false, false}, Case{0x0, true, true}}) {
        m_Record.m_nPropertyView = c.m_nView;
        Panel().UpdateProperties(&m_Record);
        SCOPED_TRACE(c.m_nView);
        EXPECT_EQ(Panel().GetOptionStrip()->isVisibleTo(&Panel()), c.m_bOptions);
        EXPECT_EQ(Panel().GetOptionsLabel()->isVisibleTo(&Panel()), c.m_bOptions);
        EXPECT_EQ(Panel().GetPhotoSliders()->isVisibleTo(&Panel()), c.m_bPhoto);
        EXPECT_TRUE(Panel().GetOptionStrip()->IsFlipSelected());
    }
}

TEST_F(ImagePropsFixture, EachControlReportsToItsSlot)
{
    CPhotoNodeOptionStrip& options = *Panel().GetOptionStrip();
    QTest::mouseClick(options.GetHalfBox(), Qt::LeftButton);
    QTest::mouseClick(options.GetFlipBox(), Qt::LeftButton);
    QTest::mouseClick(options.GetUnpremultiplyBox(), Qt::LeftButton);
    QTest::mouseClick(options.GetInvertAlphaBox(), Qt::LeftButton);
    EXPECT_TRUE(options.IsHalfSelected());
    // Setting a box from code must not reach the slots. The list below holds "half" and "invert"
    // once each, from the clicks.
    options.SetHalfSelected(false);
    options.SetSrcInvertAlpha(false);
    // Fires the combo's signal by name with the index a user would have picked.
    QMetaObject::invokeMethod(Panel().GetColourModeCombo(), "activated", Q_ARG(int, 2));
    QMetaObject::invokeMethod(Panel().GetTypeCombo(), "activated", Q_ARG(int, 1));
    QMetaObject::invokeMethod(Panel().GetInterpolationSpaceCombo(), "activated", Q_ARG(int, 0));
    QMetaObject::invokeMethod(Panel().GetInterpolationTypeCombo(), "activated", Q_ARG(int, 2));
    emit Panel().GetColourGradientCtrl()->itemGradientUpdated(*Panel().GetColourGradientCtrl(),
                                                             true);
    QTest::mouseClick(Panel().GetBrowseButton(), Qt::LeftButton);
    QTest::mouseClick(Panel().GetRestoreButton(), Qt::LeftButton);
    // Emitted directly, so this checks the connection to the slot and not the choosing of a
    // profile.
    emit Panel().GetColourProfile()->colourSpaceChanged("Gamma2.2");
    EXPECT_EQ(m_Recorder.m_vecCalls,
              (std::vector<std::string>{"half", "flip", "unpremultiply", "invert", "mode 2",
                                        "type 1", "space 0", "interpolation 2", "ramp", "browse",
                                        "restore", "profile Gamma2.2"}));
    EXPECT_FALSE(options.IsHalfSelected());
    EXPECT_FALSE(options.IsAlphaInverted());
}

TEST_F(ImagePropsFixture, ADroppedFileReachesTheSourceSlotAsBrowsingDoes)
{
    // The events keep only a pointer to this data, so it has to live until both have been
    // delivered.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/dropped image.exr")});
    CZarimTexturePath& path = *Panel().GetPathField();
    // A drop follows a drag-enter in Qt, so the field gets both in that order. They are sent
    // straight to it, without a real drag.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&path, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&path, &drop);
    // The drop takes the overload with a path, so no "browse" is recorded. The blank in the file
    // name arrives unescaped, since the URL is turned back into a local path.
    EXPECT_EQ(m_Recorder.m_vecCalls,
              (std::vector<std::string>{"source /tmp/dropped image.exr"}));
}

TEST_F(ImagePropsFixture, OriginatedHereKnowsEveryControlAndNoOther)
{
    // Started with the same recorder and built from the same kinds of controls, so only the
    // identity of an object can tell the two panels apart.
    CSLImageProps other(nullptr, m_Core.m_Core, *m_pHandler, m_Fake);
    ASSERT_TRUE(other.Startup(&m_Recorder));
    // Mixes direct controls with nested ones, such as the ramp's swatch, the flip box in the
    // option strip and the slider set of the photo sliders.
    const QObject* parts[] = {
        Panel().GetPhotoSliders()->m_pSliderSet, Panel().GetSaturationSlider(),
        Panel().GetBrowseButton(), Panel().GetRestoreButton(), Panel().GetColourModeCombo(),
        Panel().GetTintSwatch(), Panel().GetColourGradientCtrl()->GetSwatch(),
        Panel().GetInterpolationSpaceCombo(), Panel().GetTypeCombo(),
        Panel().GetGradientDescSliders(), Panel().GetOptionStrip()->GetFlipBox(),
        Panel().GetColourProfile(), Panel().GetPathField()};
    for (const QObject* part : parts)
        EXPECT_TRUE(Panel().OriginatedHere(part)) << part->metaObject()->className();
    EXPECT_FALSE(Panel().OriginatedHere(other.GetTypeCombo()));
    EXPECT_FALSE(Panel().OriginatedHere(other.GetColourGradientCtrl()));
    // Being connected to the panel does not make the recorder a part of it.
    EXPECT_FALSE(Panel().OriginatedHere(&m_Recorder));
    EXPECT_FALSE(Panel().OriginatedHere(nullptr));
}

TEST_F(ImagePropsFixture, TypedRowValuesAreOneUndoStepEach)
{
    struct Case
    {
        CSliderSet* m_pSet;
        unsigned m_nRow;
        double m_dTyped;
    };
    // 5000 lies in the upper range of the value row and 0.5 in the lower range of saturation. 360
    // and 2.0 are the upper ends of Rotation and Extent. None of them may be clamped.
    const Case cases[] = {
        {Panel().GetPhotoSliders()->m_pSliderSet, 0, 5000.0},
        {Panel().GetSaturationSlider()->m_pSliderSet, 0, 0.5},
        {Panel().GetGradientDescSliders()->m_pSliderSet, 0, 360.0},
        {Panel().GetGradientDescSliders()->m_pSliderSet, 3, 2.0},
    };
    for (const Case& c : cases) {
        // Counters and log start afresh for each case, so one closed step and at least one
        // property change must come from this row alone.
        m_Fake.ResetUndo();
        m_Fake.ClearLog();
        CFloatingPointEditBox& box = *c.m_pSet->m_ppEditBoxes[c.m_nRow];
        box.setValue(c.m_dTyped);
        QTest::keyClick(&box, Qt::Key_Return);
        EXPECT_FLOAT_EQ(c.m_pSet->m_pSliders[c.m_nRow].GetCurrentValue(), float(c.m_dTyped));
        EXPECT_EQ(m_Fake.m_nUndoDepth, 0);
        EXPECT_EQ(m_Fake.m_nUndoStepsClosed, 1) << c.m_dTyped;
        EXPECT_FALSE(m_Fake.CallsOf({"SliderPropertyChanged"}).empty());
    }
}

// Needs no controller or panel, since ChooseImageSource() is static and also runs with a null
// parent.
class ImageSourceTest : public ::testing::Test
{
protected:
    std::string Path(const char* name) const
    {
        // Goes through QString and back, so that a name with non-ASCII characters stays UTF-8 in
        // the result.
        return QDir(m_Folder.path()).filePath(QString::fromUtf8(name)).toUtf8().toStdString();
    }
    static bool Write(const std::string& path, int width, int height)
    {
        // Three float channels, one for each value of the grey below. The size is what the tests
        // vary.
        OIIO::ImageBuf image(OIIO::ImageSpec(width, height, 3, OIIO::TypeDesc::FLOAT));
        const float grey[3] = {0.5f, 0.5f, 0.5f};
        OIIO::ImageBufAlgo::fill(image, grey);
        return image.write(path);
    }

    // Removes the folder and the images in it when the fixture is destroyed.
    QTemporaryDir m_Folder;
};

TEST_F(ImageSourceTest, ADroppedFileIsUsedAsUtf8AndSmallImagesAreNotOffered)
{
    const std::string small = Path("kl\xC3\xA4in.exr");
    // At 64 by 32 no conversion is offered, so the call returns without a dialog. The path must
    // come back byte for byte.
    ASSERT_TRUE(Write(small, 64, 32));
    const QString dropped = QString::fromUtf8(small.c_str());
    std::string chosen = "unchanged";
    EXPECT_TRUE(CSLImageProps::ChooseImageSource(nullptr, &dropped, chosen));
    EXPECT_EQ(chosen, small);
    const QString empty;
    // Set again, because the first call replaced it. An empty file name must return false and
    // leave the text alone.
    chosen = "unchanged";
    EXPECT_FALSE(CSLImageProps::ChooseImageSource(nullptr, &empty, chosen));
    EXPECT_EQ(chosen, "unchanged");
}

TEST_F(ImageSourceTest, ALargeImageIsOfferedAndCancelKeepsTheOldSource)
{
    const std::string large = Path("large.exr");
    ASSERT_TRUE(Write(large, 2048, 1024));
    QObject owner;
    // Owned by a local object, so the timer is deleted at the end of the test even if the dialog
    // never came up.
    auto* timer = new QTimer(&owner);
    bool offered = false;
    QObject::connect(timer, &QTimer::timeout, [timer, &offered] {
        QPointer<CImageConversionHelperDlg> dialog =
            qobject_cast<CImageConversionHelperDlg*>(QApplication::activeModalWidget());
        // The timer also ticks before the dialog is up, or while another modal widget is active.
        // Such a tick does nothing and the next one looks again.
        if (!dialog)
            return;
        for (auto* button : dialog->findChildren<QPushButton*>())
            if (button->text() == "Cancel") {
                offered = true;
                // Stopped before the click, so that no further tick looks for the dialog while it
                // closes.
                timer->stop();
                button->click();
            }
    });
    // Must start before the call below, which does not return until the dialog is closed. The
    // dialog's own event loop delivers the ticks.
    timer->start(5);
    const QString dropped = QString::fromUtf8(large.c_str());
    std::string chosen = "old";
    EXPECT_FALSE(CSLImageProps::ChooseImageSource(nullptr, &dropped, chosen));
    // Shows that the refusal came from the Cancel button, and not from a failure before the dialog
    // appeared.
    EXPECT_TRUE(offered);
    EXPECT_EQ(chosen, "old");
    // The one file is the image written above, so cancelling left no converted copy behind.
    EXPECT_EQ(QDir(m_Folder.path()).entryList(QDir::Files).size(), 1);
}

#include "ImagePropsTest.moc"

// Converting the render view's backplate into the private folder, on generated EXR and HDR files.
#include "RenderViewFakes.h"

#include "views/CBackplateConversion.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <OpenImageIO/imageio.h>

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {

// Writes a width x height image of one RGB(A) value.
void WriteImage(const std::string& path, int width, int height, int channels, float value)
{
    // The file format follows from the extension of the path, which is how the tests get EXR and
    // Radiance files from one helper. A failed ASSERT leaves only this helper, not the calling
    // test.
    std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(path);
    ASSERT_TRUE(output) << path;
    const OIIO::ImageSpec spec(width, height, channels, OIIO::TypeDesc::FLOAT);
    ASSERT_TRUE(output->open(path, spec)) << output->geterror();
    const std::vector<float> pixels(static_cast<size_t>(width * height * channels), value);
    ASSERT_TRUE(output->write_image(OIIO::TypeDesc::FLOAT, pixels.data()));
    // Finishes the file before a conversion opens it.
    output->close();
}

// The first channel of the first pixel.
float FirstValue(const std::string& path)
{
    // Failure gives -1, a value no test writes, so an unreadable file shows up as a failed
    // comparison.
    std::unique_ptr<OIIO::ImageInput> input = OIIO::ImageInput::open(path);
    if (!input)
        return -1.0f;
    // Room for the whole picture with its channels interleaved: 8 x 4 pixels of 4 channels make
    // 128 floats.
    std::vector<float> pixels(static_cast<size_t>(input->spec().image_pixels()) *
                              static_cast<size_t>(input->spec().nchannels));
    if (!input->read_image(0, 0, 0, input->spec().nchannels, OIIO::TypeDesc::FLOAT,
                           pixels.data()))
        return -1.0f;
    return pixels.front();
}

// Answers the next modal message box with OK, keeping its text.
class CMessageBoxAnswer : public QObject
{
public:
    // Must exist before the conversion that is expected to fail. A modal box runs its own event
    // loop, and the timer keeps firing inside it, so the box is closed while the test itself is
    // still waiting. The timer repeats, so one object answers several boxes in turn.
    CMessageBoxAnswer()
    {
        m_Timer.setInterval(10);
        QObject::connect(&m_Timer, &QTimer::timeout, [this] {
            // The cast gives null for any other modal widget, which is then left alone.
            QPointer<QMessageBox> box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // The texts are copied before the box is accepted, as it may be gone afterwards.
            m_vecTexts.push_back(box->text());
            m_vecDetails.push_back(box->informativeText());
            box->accept();
        });
        m_Timer.start();
    }

    std::vector<QString> m_vecTexts;
    std::vector<QString> m_vecDetails; // the informative texts
    // Declared last, so it is destroyed first and cannot fire into vectors that no longer exist.
    QTimer m_Timer;
};

// Runs the conversion directly on the bridge's project, with the source pictures in a temporary
// folder of their own.
class RenderViewBackplateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Sources.isValid());
        // Mode 2 is the one in which a backplate image is converted; with mode 1 nothing happens.
        Project().m_nGlowvexBackgroundMode = 2;
    }
    RUZOrAvaruziVazoridu& Project() { return m_Bridge.Project(); }
    std::string Source(const QString& name) const
    {
        return QDir(m_Sources.path()).filePath(name).toStdString();
    }
    std::string Converted() const { return Project().m_strGlowvexBackplateConverted; }
    QString ConvertedName() const { return QFileInfo(QString::fromStdString(Converted())).fileName(); }
    const RUZOrAvaruziVazoridu& Project() const { return m_Bridge.m_Project.m_Project; }

    CRenderViewBridge m_Bridge;
    QTemporaryDir m_Sources;
    // Held by pointer so that a test can destroy it early and look at what it cleans up.
    std::unique_ptr<CBackplateConversion> m_pConversion =
        std::make_unique<CBackplateConversion>(nullptr, nullptr);
};

TEST_F(RenderViewBackplateTest, ConvertsExrAndHdrIntoThePrivateFolderAndRemovesItAfter)
{
    const std::string exr = Source("plate.exr");
    const std::string hdr = Source("sky.hdr");
    WriteImage(exr, 8, 4, 4, 0.5f);
    WriteImage(hdr, 8, 4, 3, 0.5f);

    Project().m_strGlowvexBackplate = exr;
    Project().m_strGlowvexBackplateColourSpace = "sRGB";
    m_pConversion->UpdateColourCorrectedBackgroundImage(Project(), "sRGB");
    const QString folder = m_pConversion->GetFolder();
    ASSERT_FALSE(folder.isEmpty());
    // Masks out the group and other bits; none may be set, so only the owner can get into the
    // folder.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::ReadGroup |
                                                 QFile::WriteOther | QFile::WriteGroup |
                                                 QFile::ExeOther | QFile::ExeGroup),
              QFile::Permissions());
    EXPECT_EQ(QFileInfo(QString::fromStdString(Converted())).absolutePath(),
              QFileInfo(folder).absoluteFilePath());
    // The full source name is kept and .exr added, even where it already ends that way.
    EXPECT_EQ(ConvertedName(), "plate.exr.exr");
    // sRGB 0.5 in linear light: ((0.5 + 0.055) / 1.055)^2.4.
    EXPECT_NEAR(FirstValue(Converted()), std::pow(0.555 / 1.055, 2.4), 1e-3);
    EXPECT_EQ(Project().m_strGlowvexBackplateColourSpace, "sRGB");

    Project().m_strGlowvexBackplate = hdr;
    // An empty colour space means no curve: the values go through unchanged.
    Project().m_strGlowvexBackplateColourSpace = "";
    m_pConversion->UpdateColourCorrectedBackgroundImage(Project(), "");
    EXPECT_EQ(ConvertedName(), "sky.hdr.exr");
    // A Radiance pixel reads as the middle of its mantissa step: 0.5 is 128.5 / 256.
    EXPECT_NEAR(FirstValue(Converted()), 0.5f, 0.5f / 128);

    // The folder and file names have to be fetched before the reset, after which there is no
    // object left to ask.
    const QStringList files = m_pConversion->GetTemporaryFiles();
    // Converting a second plate does not drop the first file; both stay until the conversion
    // object is destroyed.
    ASSERT_EQ(files.size(), 2);
    m_pConversion.reset();
    EXPECT_FALSE(QFileInfo::exists(folder));
    for (const QString& file : files)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
}

TEST_F(RenderViewBackplateTest, ColourSpaceChangesNameFilesAfterThePreviousOneAndKeepIt)
{
    const std::string plate = Source("plate.hdr");
    WriteImage(plate, 8, 4, 3, 0.25f);
    Project().m_strGlowvexBackplate = plate;
    m_pConversion->UpdateColourCorrectedBackgroundImage(Project(), "sRGB");
    EXPECT_EQ(ConvertedName(), "plate.hdr.exr");
    Project().m_strGlowvexBackplateColourSpace = "sRGB";
    // The same pair again converts nothing.
    m_pConversion->UpdateColourCorrectedBackgroundImage(Project(), "sRGB");
    // Still one file, so the repeated call was recognised as unchanged.
    EXPECT_EQ(m_pConversion->GetTemporaryFiles().size(), 1);

    Project().m_strGlowvexBackplateColourSpace = "Gamma2.2";
    m_pConversion->UpdateColourCorrectedBackgroundImage(Project(), "Gamma2.2");
    // The new name is the previous file's name up to its first dot with an "a" added:
    // plate.hdr.exr gives platea.exr, and that gives plateaa.exr.
    EXPECT_EQ(ConvertedName(), "platea.exr");
    // The curve is applied to the source plate, not to the earlier result, or the two curves would
    // add up. The Radiance file holds 0.25 as 0.25098, which gives 0.0478 against 0.0474 here,
    // within the tolerance.
    EXPECT_NEAR(FirstValue(Converted()), std::pow(0.25, 2.2), 1e-3);
    Project().m_strGlowvexBackplateColourSpace = "linear";
    m_pConversion->UpdateColourCorrectedBackgroundImage(Project(), "linear");
    EXPECT_EQ(ConvertedName(), "plateaa.exr");
    // Files of earlier colour spaces remain on disk although the project now points to the newest.
    for (const QString& file : m_pConversion->GetTemporaryFiles())
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
}

TEST_F(RenderViewBackplateTest, PlatesOfOneNameFromTwoFoldersGetTwoFiles)
{
    ASSERT_TRUE(QDir(m_Sources.path()).mkpath("a") && QDir(m_Sources.path()).mkpath("b"));
    const std::string first = Source("a/plate.exr");
    const std::string second = Source("b/plate.exr");
    // Different values in the two plates tell whether one file was written over the other.
    WriteImage(first, 4, 2, 4, 0.25f);
    WriteImage(second, 4, 2, 4, 0.75f);
    Project().m_strGlowvexBackplate = first;
    m_pConversion->UpdateColourCorrectedBackgroundImage(Project(), "");
    // Kept as a copy, because the next conversion changes the project's path.
    const std::string firstConverted = Converted();
    Project().m_strGlowvexBackplate = second;
    m_pConversion->UpdateColourCorrectedBackgroundImage(Project(), "");
    EXPECT_NE(Converted(), firstConverted);
    // Read only after the second conversion, so an overwritten first file would show 0.75.
    EXPECT_NEAR(FirstValue(firstConverted), 0.25f, 1e-4);
    EXPECT_NEAR(FirstValue(Converted()), 0.75f, 1e-4);
}

TEST_F(RenderViewBackplateTest, NothingIsConvertedOutsideImageModeOrWithoutAFile)
{
    const std::string plate = Source("plate.exr");
    WriteImage(plate, 4, 2, 4, 0.5f);
    Project().m_strGlowvexBackplate = plate;
    // Here the file exists and only the mode stands in the way.
    Project().m_nGlowvexBackgroundMode = 1;
    m_pConversion->UpdateColourCorrectedBackgroundImage(Project(), "sRGB");
    EXPECT_TRUE(m_pConversion->GetTemporaryFiles().isEmpty());

    Project().m_nGlowvexBackgroundMode = 2;
    Project().m_strGlowvexBackplate.clear();
    Project().m_strGlowvexBackplateColourSpace = "sRGB";
    m_pConversion->UpdateColourCorrectedBackgroundImage(Project(), "sRGB");
    EXPECT_TRUE(m_pConversion->GetTemporaryFiles().isEmpty());
    // Without a file name the colour space is cleared as well, so none is left behind for a plate
    // that is gone.
    EXPECT_EQ(Project().m_strGlowvexBackplateColourSpace, "");
}

TEST_F(RenderViewBackplateTest, FailedConversionClearsThePathRemovesTheFileAndSaysSo)
{
    const std::string plate = Source("plate.exr");
    WriteImage(plate, 4, 2, 4, 0.5f);
    Project().m_strGlowvexBackplate = Source("missing.exr");
    CMessageBoxAnswer answer;
    m_pConversion->UpdateColourCorrectedBackgroundImage(Project(), "");
    // Stops the test before the texts are indexed if no box appeared.
    ASSERT_EQ(answer.m_vecTexts.size(), 1u);
    EXPECT_EQ(answer.m_vecTexts[0], "Conversion Failed!");
    // The details give the backplate's path on the first line and the reason on the second.
    EXPECT_EQ(answer.m_vecDetails[0].toStdString(),
              Source("missing.exr") + "\nno such file: " + Source("missing.exr"));
    EXPECT_EQ(Converted(), "");
    // The name stays in the list of temporary files, but there is no file behind it.
    ASSERT_EQ(m_pConversion->GetTemporaryFiles().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(m_pConversion->GetTemporaryFiles()[0]));

    // An unknown colour space fails the same way, and the next sync tries again.
    Project().m_strGlowvexBackplate = plate;
    m_pConversion->UpdateColourCorrectedBackgroundImage(Project(), "no such space");
    ASSERT_EQ(answer.m_vecTexts.size(), 2u);
    EXPECT_NE(answer.m_vecDetails[1].indexOf("no conversion from the colour space \"no such space\""), -1)
        << answer.m_vecDetails[1].toStdString();
    EXPECT_EQ(Converted(), "");
    m_pConversion->UpdateColourCorrectedBackgroundImage(Project(), "");
    // The count has not moved: the good conversion showed no box.
    EXPECT_EQ(answer.m_vecTexts.size(), 2u);
    EXPECT_NEAR(FirstValue(Converted()), 0.5f, 1e-4);
}

// A backplate that is no picture file says what it is, naming it.
TEST_F(RenderViewBackplateTest, RefusedBackplateSaysWhy)
{
    const std::string pipe = Source("plate.exr");
    // The pipe bears a picture's name, so the refusal must come from the kind of file. Opening a
    // pipe for reading normally waits for a writer, and there is none here, so it has to be
    // refused before such an open.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    Project().m_strGlowvexBackplate = pipe;
    CMessageBoxAnswer answer;
    m_pConversion->UpdateColourCorrectedBackgroundImage(Project(), "");
    ASSERT_EQ(answer.m_vecTexts.size(), 1u);
    EXPECT_EQ(answer.m_vecTexts[0], "Conversion Failed!");
    EXPECT_EQ(answer.m_vecDetails[0].toStdString(),
              pipe + "\nnot a regular file (a pipe (FIFO)): " + pipe);
    EXPECT_EQ(Converted(), "");
}

TEST_F(RenderViewBackplateTest, BackToTheLastGoodProfileAfterAFailureConvertsAgain)
{
    const std::string plate = Source("plate.exr");
    WriteImage(plate, 4, 2, 4, 0.5f);
    Project().m_strGlowvexBackplate = plate;
    Project().m_strGlowvexBackplateColourSpace = "sRGB";
    m_pConversion->UpdateColourCorrectedBackgroundImage(Project(), "sRGB");
    ASSERT_FALSE(Converted().empty());

    CMessageBoxAnswer answer;
    Project().m_strGlowvexBackplateColourSpace = "no such space";
    m_pConversion->UpdateColourCorrectedBackgroundImage(Project(), "no such space");
    ASSERT_EQ(answer.m_vecTexts.size(), 1u);
    EXPECT_EQ(Converted(), "");

    // This is the same plate and profile as in the first, successful conversion. If that pair were
    // still remembered after the failure, the call would count as unchanged and the path would
    // stay empty.
    Project().m_strGlowvexBackplateColourSpace = "sRGB";
    m_pConversion->UpdateColourCorrectedBackgroundImage(Project(), "sRGB");
    // Only the failure in the middle showed a box.
    EXPECT_EQ(answer.m_vecTexts.size(), 1u);
    ASSERT_FALSE(Converted().empty());
    EXPECT_NEAR(FirstValue(Converted()), std::pow(0.555 / 1.055, 2.4), 1e-3);
}

TEST_F(RenderViewBackplateTest, EscapeOnTheBusyDialogDoesNothing)
{
    QDialog dialog;
    // The conversion object itself is the event filter that swallows the key.
    dialog.installEventFilter(m_pConversion.get());
    dialog.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &escape);
    // This is the telling check: a rejected dialog also has the result 0, so the result alone
    // would not show that Escape was held back.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
    // Without the filter the same key closes it.
    dialog.removeEventFilter(m_pConversion.get());
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &again);
    // Shows that the key event does close a plain dialog, so the first half passes because of the
    // filter.
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace

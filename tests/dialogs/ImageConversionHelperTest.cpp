/*
 * Checks the helper that offers to turn large pictures into tiled, MIP-mapped textures: which
 * files it offers, what it writes, and that a refusal, cancel or failure leaves the source and any
 * earlier output alone. Each test writes its files into its own temporary folder, calls the
 * helper's static functions and reads results back from disk, the textures through OpenImageIO.
 * PerformConversionIfNeeded blocks in modal dialogs, so tests that expect dialogs have to queue
 * their answers as polling timers before they call it.
 */
#include "dialogs/CImageConversionHelperDlg.h"
#include "pictures/CPictureDecoder.h"

#include <gtest/gtest.h>
#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <OpenImageIO/imageio.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Dlg = CImageConversionHelperDlg;

// TiledMip alone has both tiles and smaller levels, the pair that makes a file count as converted
// already. Tiled has only the first.
enum class Layout { Scanline, Tiled, TiledMip };

// Writes a ramp image of the given size and layout; the MIP-mapped one through the image
// library's own texture maker.
bool WriteImage(const std::string& path, int width, int height, int channels,
                OIIO::TypeDesc type, Layout layout)
{
    OIIO::ImageSpec spec(width, height, channels, type);
    OIIO::ImageBuf buf(spec);
    // Top and bottom colours of the ramp. Only the first `channels` values are used, so an image
    // may have at most four channels; the fourth stays at 1.
    const float start[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    const float end[4] = {0.9f, 0.7f, 0.5f, 1.0f};
    OIIO::ImageBufAlgo::fill(buf, OIIO::cspan<float>(start, channels),
                             OIIO::cspan<float>(end, channels));
    if (layout == Layout::TiledMip) {
        // The texture maker takes its tile size from this configuration, not from the buffer, so
        // 64 x 64 is set here and again for the plain tiled file below.
        OIIO::ImageSpec config = spec;
        config.tile_width = 64;
        config.tile_height = 64;
        config.tile_depth = 1;
        return OIIO::ImageBufAlgo::make_texture(OIIO::ImageBufAlgo::MakeTxTexture, buf, path,
                                                config);
    }
    if (layout == Layout::Tiled)
        buf.set_write_tiles(64, 64);
    return buf.write(path);
}

// Holds what the tests share: a fresh folder, the polling timers, and ways to find the helper
// dialog and press its buttons by their text.
class ImageConversionHelperTest : public ::testing::Test
{
protected:
    std::string Path(const char* name) const
    {
        return QDir(m_folder.path()).filePath(name).toStdString();
    }
    // Sorted by name, so a test can compare the whole folder with a fixed list and notice any file
    // left behind.
    QStringList Files() const
    {
        return QDir(m_folder.path()).entryList(QDir::Files, QDir::Name);
    }
    // Runs the answer each few milliseconds until it reports that it has answered.
    void Answer(std::function<bool()> answer)
    {
        // The fixture's owner object deletes the timer at the end of the test, even if its dialog
        // never came up.
        auto* timer = new QTimer(&m_owner);
        // The function is copied into the timer's slot, but what it captures by reference has to
        // live until it has answered true.
        QObject::connect(timer, &QTimer::timeout, [timer, answer] {
            if (answer())
                timer->stop();
        });
        timer->start(5);
    }
    // Answers null while no modal widget is up, and also while another one, such as the save
    // dialog, is on top of the helper.
    static QPointer<Dlg> Helper()
    {
        return qobject_cast<Dlg*>(QApplication::activeModalWidget());
    }
    // Finds the button by its exact text. False means that the helper is not active or has no such
    // button, so a polling answer can simply try again.
    static bool Click(const char* text)
    {
        QPointer<Dlg> dialog = Helper();
        if (!dialog)
            return false;
        for (auto* button : dialog->findChildren<QPushButton*>())
            if (button->text() == text) {
                // The handler runs inside click() and may close the dialog, so neither the dialog
                // nor the button is touched afterwards.
                button->click();
                return true;
            }
        return false;
    }

    // The folder and all files in it are deleted at the end of each test.
    QTemporaryDir m_folder;
    QObject m_owner;
};

TEST_F(ImageConversionHelperTest, OffersLargeImagesThatAreNotTiledWithMipLevels)
{
    // The limit lies at 9,000,000 uncompressed bytes and is exclusive. 3000 x 1000 x 3 bytes is
    // exactly that and is not offered; 3001 columns give 9,003,000 and are. Half floats take two
    // bytes: 1500 x 1000 x 3 x 2 is again the limit, and a fourth channel makes 12,000,000. Tiles
    // without levels do not spare a file; tiles with levels do, at any size tested.
    struct
    {
        const char* m_szName;
        int m_nWidth;
        int m_nHeight;
        int m_nChannels;
        OIIO::TypeDesc m_type;
        Layout m_layout;
        bool m_bOffered;
    } const cases[] = {
        {"float.tif", 2048, 1024, 3, OIIO::TypeDesc::FLOAT, Layout::Scanline, true},
        {"small.tif", 1500, 1000, 3, OIIO::TypeDesc::UINT8, Layout::Scanline, false},
        {"exact.tif", 3000, 1000, 3, OIIO::TypeDesc::UINT8, Layout::Scanline, false},
        {"above.tif", 3001, 1000, 3, OIIO::TypeDesc::UINT8, Layout::Scanline, true},
        {"half.exr", 1500, 1000, 3, OIIO::TypeDesc::HALF, Layout::Scanline, false},
        {"half4.exr", 1500, 1000, 4, OIIO::TypeDesc::HALF, Layout::Scanline, true},
        {"tiled.tif", 2048, 1024, 3, OIIO::TypeDesc::FLOAT, Layout::Tiled, true},
        {"tiledmip.exr", 2048, 1024, 3, OIIO::TypeDesc::FLOAT, Layout::TiledMip, false},
        {"tiledmip-rgba.exr", 2048, 2048, 4, OIIO::TypeDesc::FLOAT, Layout::TiledMip, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_szName);
        const std::string path = Path(c.m_szName);
        ASSERT_TRUE(WriteImage(path, c.m_nWidth, c.m_nHeight, c.m_nChannels, c.m_type, c.m_layout));
        bool opened = false;
        EXPECT_EQ(Dlg::ShouldFileBeConverted(path, opened), c.m_bOffered);
        // The flag tells a readable picture that needs no conversion from a file that could not be
        // opened; the result alone is false for both.
        EXPECT_TRUE(opened);
    }
}

TEST_F(ImageConversionHelperTest, SizeUsesTheFullWindowInSixtyFourBits)
{
    // 65536 x 65536 x 3 x 4 bytes is 3 x 2^34: a 32-bit product wraps to 0.
    EXPECT_EQ(Dlg::FullImageByteSize(65536, 65536, 3, 4), 51539607552ull);
    // A data window of 2 x 2 in the largest display window read: the picture is the display
    // window.
    const std::string path = Path("huge-display.exr");
    OIIO::ImageSpec spec(2, 2, 3, OIIO::TypeDesc::FLOAT);
    // The data window holds 2 x 2 x 3 x 4 = 48 bytes, far below the limit. The display window
    // stands for 16384 x 8192 x 3 x 4 = 1,610,612,736, so the file is offered only if the display
    // window is measured.
    spec.full_width = 16384;
    spec.full_height = 8192;
    OIIO::ImageBuf buf(spec);
    OIIO::ImageBufAlgo::zero(buf);
    ASSERT_TRUE(buf.write(path));
    bool opened = false;
    EXPECT_TRUE(Dlg::ShouldFileBeConverted(path, opened));
    EXPECT_TRUE(opened);
}

TEST_F(ImageConversionHelperTest, UnreadableFilesAreNeverOfferedAndKeepTheSource)
{
    const std::string missing = Path("missing.exr");
    // The name promises an EXR, but the content is plain text, so the extension alone must not be
    // enough.
    const std::string garbage = Path("garbage.exr");
    QFile file(QString::fromStdString(garbage));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image at all");
    file.close();
    for (const auto& path : {missing, garbage}) {
        SCOPED_TRACE(path);
        // Starts as true so that the check below proves the function wrote false itself. latLong
        // is set up in the same way.
        bool opened = true;
        EXPECT_FALSE(Dlg::ShouldFileBeConverted(path, opened));
        EXPECT_FALSE(opened);
        bool latLong = true;
        std::string file = path;
        EXPECT_FALSE(Dlg::DoesFileLookLikeLatLongImage(file, latLong));
        EXPECT_FALSE(latLong);
        std::string output = "before";
        // True with the source as output means that the caller carries on with the original file.
        // No answer is queued, so a dialog opened here would block the test.
        EXPECT_TRUE(Dlg::PerformConversionIfNeeded(nullptr, path, output));
        EXPECT_EQ(output, path);
    }
}

// Special files and sizes no reader may allocate are refused before any reader opens the file:
// nothing is offered, nothing converted, and the caller goes on to refuse the file itself.
TEST_F(ImageConversionHelperTest, SpecialFilesAndHugeClaimsAreRefusedBeforeAnyReaderOpensThem)
{
    // Opening a pipe for reading blocks until a writer appears, so a reader that tried it would
    // hang.
    const std::string fifo = Path("pipe.exr");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = Path("zero.exr");
    // The link leads to a device that never reaches an end, so reading it to the end would not
    // finish.
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    // The header claims 30000 x 30000 pixels, about 10.8 GB as three floats each, while only 40 KB
    // of data follow.
    const std::string huge = Path("huge.hdr");
    {
        // The inner scope closes the file, so the data is on disk before the loop looks at it.
        QFile file(QString::fromStdString(huge));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 30000 +X 30000\n");
        file.write(QByteArray(40 * 1024, '\x40'));
    }
    for (const std::string& path : {fifo, zero, huge}) {
        SCOPED_TRACE(path);
        bool opened = true;
        EXPECT_FALSE(Dlg::ShouldFileBeConverted(path, opened));
        EXPECT_FALSE(opened);
        std::string output;
        EXPECT_TRUE(Dlg::PerformConversionIfNeeded(nullptr, path, output));
        EXPECT_EQ(output, path);
        EXPECT_FALSE(Dlg::ConvertFile(path, true, Path("out.tx")));
    }
    // The pattern also catches temporary names that begin with the output's name, and the System
    // flag brings special files into the listing.
    EXPECT_TRUE(QDir(m_folder.path()).entryList({"out.tx*"}, QDir::AllEntries | QDir::System)
                    .isEmpty());
}

TEST_F(ImageConversionHelperTest, TexturesAreTiledMipMappedAndTypedBySource)
{
    // 2000 x 1000 is exactly 2:1 and counts as lat-long; one more row makes it a plain texture.
    // Float sources stay float, while 8-bit and 16-bit integers become half.
    struct
    {
        const char* m_szName;
        int m_nWidth;
        int m_nHeight;
        OIIO::TypeDesc m_source;
        OIIO::TypeDesc m_expected;
        const char* m_szTextureFormat;
    } const cases[] = {
        {"ll.tif", 2000, 1000, OIIO::TypeDesc::FLOAT, OIIO::TypeDesc::FLOAT, "LatLong Environment"},
        {"plain.tif", 2000, 1001, OIIO::TypeDesc::FLOAT, OIIO::TypeDesc::FLOAT, "Plain Texture"},
        {"byte.tif", 300, 200, OIIO::TypeDesc::UINT8, OIIO::TypeDesc::HALF, "Plain Texture"},
        {"short.tif", 300, 200, OIIO::TypeDesc::UINT16, OIIO::TypeDesc::HALF, "Plain Texture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_szName);
        std::string source = Path(c.m_szName);
        const std::string output = source + ".tx";
        ASSERT_TRUE(WriteImage(source, c.m_nWidth, c.m_nHeight, 3, c.m_source, Layout::Scanline));
        bool latLong = false;
        ASSERT_TRUE(Dlg::DoesFileLookLikeLatLongImage(source, latLong));
        ASSERT_TRUE(Dlg::DoConversion(source, output, latLong));

        auto in = OIIO::ImageInput::open(output);
        ASSERT_TRUE(in);
        const OIIO::ImageSpec& spec = in->spec();
        // The texture is an OpenEXR file although its name ends in .tx.
        EXPECT_EQ(in->format_name(), std::string("openexr"));
        EXPECT_EQ(spec.tile_width, 64);
        EXPECT_EQ(spec.tile_height, 64);
        EXPECT_EQ(spec.format, c.m_expected);
        EXPECT_EQ(spec.get_string_attribute("textureformat"), c.m_szTextureFormat);
        EXPECT_EQ(spec.width, c.m_nWidth);
        OIIO::ImageSpec level1;
        // Level 1 is the first one below full size, so seeking to it succeeds only if the file has
        // MIP levels.
        EXPECT_TRUE(in->seek_subimage(0, 1, level1));
        in->close();
        bool opened = false;
        // A finished texture must not be offered again. The first two cases prove this by layout,
        // since 2000 x 1000 x 3 x 4 is 24,000,000 bytes; the small ones are under the size limit
        // anyway.
        EXPECT_FALSE(Dlg::ShouldFileBeConverted(output, opened));
        EXPECT_TRUE(opened);
    }
    EXPECT_EQ(Files().filter("partial").size(), 0);
}

TEST_F(ImageConversionHelperTest, FailedConversionLeavesNoPartialFileAndKeepsTheOutput)
{
    const std::string source = Path("broken.exr");
    ASSERT_TRUE(WriteImage(source, 512, 512, 3, OIIO::TypeDesc::FLOAT, Layout::Scanline));
    QFile file(QString::fromStdString(source));
    const qint64 size = file.size();
    // Cutting the file to a third keeps the start with the header and loses pixel data, so the
    // failure comes only when the pixels are read.
    ASSERT_TRUE(file.resize(size / 3));
    const std::string output = Path("kept.tx");
    QFile kept(QString::fromStdString(output));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    // Stands for a texture from an earlier run, which a failed conversion has to leave byte for
    // byte as it was.
    kept.write("earlier texture");
    kept.close();

    EXPECT_FALSE(Dlg::ConvertFile(source, false, output));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("earlier texture"));
    // The exact list also rules out a temporary file under any visible name.
    EXPECT_EQ(Files(), (QStringList{"broken.exr", "kept.tx"}));

    // No float.exr is written in this test, so this is the case of a missing source. The next call
    // has a target folder that does not exist.
    EXPECT_FALSE(Dlg::ConvertFile(Path("float.exr"), false, output));
    EXPECT_FALSE(Dlg::ConvertFile(source, false, Path("no-such-folder/out.tx")));
    // There is no result to check: a null chunk just has to return without a crash.
    CImageConversionHelperDlg::CImageConversionChunk::ProcessImageConversionChunk(nullptr);
}

TEST_F(ImageConversionHelperTest, FailedConversionsSayWhy)
{
    const std::string source = Path("broken.exr");
    ASSERT_TRUE(WriteImage(source, 512, 512, 3, OIIO::TypeDesc::FLOAT, Layout::Scanline));
    QFile file(QString::fromStdString(source));
    ASSERT_TRUE(file.resize(file.size() / 3));
    // Each entry pairs a way to fail with the start of the message it has to give.
    const struct
    {
        const char* name;
        std::string source;
        std::string output;
        std::string why;
    } cases[] = {
        {"truncated source", source, Path("out.tx"),
         "Cannot read the image " + source +
             ": the image declares 512 x 512 pixels, but its data ends before its pixels do"},
        {"no source", Path("none.exr"), Path("out.tx"), "no such file: " + Path("none.exr")},
        {"no folder", Path("float.exr"), Path("no-such-folder/out.tx"),
         "Cannot write beside " + Path("no-such-folder/out.tx") + ": No such file or directory"},
        {"its own source", source, source, "The texture would replace its own source: " + source},
    };
    // The "no folder" case needs a source that reads well, so that the folder is the only thing
    // that can fail.
    ASSERT_TRUE(WriteImage(Path("float.exr"), 64, 32, 3, OIIO::TypeDesc::FLOAT, Layout::Scanline));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        // The last case uses the truncated file as both source and output and still expects the
        // complaint about replacing it, so that check has to come before the pixels are read.
        EXPECT_FALSE(Dlg::DoConversion(c.source, c.output, false, &why));
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix and lets the message go on with more detail.
        EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
    }
}

// The message box of a failed conversion tells the reason under "Conversion Failed!".
TEST_F(ImageConversionHelperTest, TheFailureMessageShowsTheReason)
{
    const std::string source = Path("big.tif");
    ASSERT_TRUE(WriteImage(source, 2048, 1024, 3, OIIO::TypeDesc::FLOAT, Layout::Scanline));
    // The folder does not exist, so the user's choice is accepted first and the conversion fails
    // afterwards.
    const std::string chosen = Path("no-such-folder/big.tx");
    // All three answers are armed before the call. Each one looks for its own kind of dialog and
    // does nothing until that kind is the active modal widget, so the order of arming does not
    // matter.
    Answer([&] {
        QPointer<QFileDialog> files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!files)
            return false;
        files->selectFile(QString::fromStdString(chosen));
        static_cast<QDialog*>(files.data())->accept();
        return true;
    });
    Answer([&] {
        if (!Helper())
            return false;
        Click("Convert");
        return true;
    });
    QString text;
    QString informative;
    Answer([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return false;
        // Both texts are copied before the box is closed, because the checks run after the call,
        // when the box may be gone.
        text = box->text();
        informative = box->informativeText();
        box->close();
        return true;
    });
    std::string output;
    // A failed conversion answers false, unlike a declined one, which answers true with the
    // source.
    EXPECT_FALSE(Dlg::PerformConversionIfNeeded(nullptr, source, output));
    EXPECT_EQ(text, "Conversion Failed!");
    EXPECT_EQ(informative.toStdString(),
              "Cannot write beside " + chosen + ": No such file or directory");
}

TEST_F(ImageConversionHelperTest, OpenAnywayAndCancelConvertNothing)
{
    const std::string source = Path("big.tif");
    ASSERT_TRUE(WriteImage(source, 2048, 1024, 3, OIIO::TypeDesc::FLOAT, Layout::Scanline));
    // Both buttons leave the output at the source and write nothing. Only the result differs: true
    // to go on with the file as it is, false to give up opening it.
    struct
    {
        const char* m_szButton;
        bool m_bResult;
    } const cases[] = {{"Open Anyway", true}, {"Cancel", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_szButton);
        QString title;
        Answer([&] {
            QPointer<Dlg> dialog = Helper();
            if (!dialog)
                return false;
            title = dialog->windowTitle();
            // Answers false until the button has been found and clicked, so the timer keeps
            // trying.
            return Click(c.m_szButton);
        });
        std::string output;
        EXPECT_EQ(Dlg::PerformConversionIfNeeded(nullptr, source, output), c.m_bResult);
        EXPECT_EQ(output, source);
        EXPECT_EQ(title, "Image Conversion");
        EXPECT_EQ(Files(), QStringList{"big.tif"});
    }
}

TEST_F(ImageConversionHelperTest, ConvertWritesTheChosenTextureAndAnswersItsPath)
{
    const std::string source = Path("sky.tif");
    ASSERT_TRUE(WriteImage(source, 2048, 1024, 3, OIIO::TypeDesc::FLOAT, Layout::Scanline));
    const std::string chosen = Path("sky-texture.tx");
    int fileDialogs = 0;
    QString startName;
    bool helperStillOpen = false;
    // The first save dialog is cancelled, the second answers the chosen path.
    Answer([&] {
        QPointer<QFileDialog> files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!files)
            return false;
        ++fileDialogs;
        // Returning false after the cancel keeps this timer running for the second save dialog,
        // which gets the real answer.
        if (fileDialogs == 1) {
            // Taken before anything is selected, so it is the name the save dialog proposes: the
            // source's name with .tx added, here sky.tif.tx.
            startName = files->selectedFiles().value(0);
            static_cast<QDialog*>(files.data())->reject();
            return false;
        }
        files->selectFile(QString::fromStdString(chosen));
        static_cast<QDialog*>(files.data())->accept();
        return true;
    });
    Answer([&] {
        QPointer<Dlg> helper = Helper();
        if (!helper)
            return false;
        // Reached with a count of 1 only after the first save dialog was cancelled, so it records
        // that the helper came back instead of closing with it.
        if (fileDialogs == 1)
            helperStillOpen = helper->isVisible();
        Click("Convert");
        // Goes on until the second save dialog has been counted, so Convert is clicked again after
        // the first one was cancelled.
        return fileDialogs >= 2;
    });
    std::string output;
    EXPECT_TRUE(Dlg::PerformConversionIfNeeded(nullptr, source, output));
    EXPECT_EQ(output, chosen);
    EXPECT_EQ(fileDialogs, 2);
    EXPECT_TRUE(helperStillOpen);
    EXPECT_EQ(startName.toStdString(), source + ".tx");
    auto in = OIIO::ImageInput::open(chosen);
    ASSERT_TRUE(in);
    // The test never says that the picture is lat-long; the flow has to find that out from its 2:1
    // size, 2048 x 1024.
    EXPECT_EQ(in->spec().get_string_attribute("textureformat"), "LatLong Environment");
    EXPECT_EQ(Files(), (QStringList{"sky-texture.tx", "sky.tif"}));
}

TEST_F(ImageConversionHelperTest, ChoosingTheSourceAsOutputConvertsNothing)
{
    // Named like a texture but written in scanlines, so it is offered all the same: the layout
    // decides, not the extension.
    const std::string source = Path("same.tx");
    ASSERT_TRUE(WriteImage(source, 2048, 1024, 3, OIIO::TypeDesc::FLOAT, Layout::Scanline));
    bool answered = false;
    Answer([&] {
        QPointer<QFileDialog> files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!files)
            return false;
        // The chosen file exists, and a question about overwriting it would be one more modal
        // dialog that no answer here handles.
        files->setOption(QFileDialog::DontConfirmOverwrite);
        files->selectFile(QString::fromStdString(source));
        static_cast<QDialog*>(files.data())->accept();
        answered = true;
        return true;
    });
    Answer([&] {
        if (!Helper())
            return false;
        Click("Convert");
        return true;
    });
    std::string output;
    EXPECT_TRUE(Dlg::PerformConversionIfNeeded(nullptr, source, output));
    // A picture that was never offered would also end with the source as output. This flag proves
    // that the save dialog was really answered.
    EXPECT_TRUE(answered);
    EXPECT_EQ(output, source);
    EXPECT_EQ(Files(), QStringList{"same.tx"});
}

TEST_F(ImageConversionHelperTest, TheSourceIsNeverReplacedThroughAnotherNameForIt)
{
    // The two escaped bytes are one UTF-8 letter. The escape ends at the g because that is no hex
    // digit; a following digit or a letter from a to f would be read as part of it.
    const std::string source = Path("h\xC3\xBCgel.tif");
    ASSERT_TRUE(WriteImage(source, 2048, 1024, 3, OIIO::TypeDesc::FLOAT, Layout::Scanline));
    const std::string link = Path("link.tx");
    ASSERT_TRUE(QFile::link(QString::fromUtf8(source.c_str()), QString::fromUtf8(link.c_str())));
    // The whole content is kept, so that even a rewrite of the same length would be noticed.
    const QByteArray before = [&] {
        QFile file(QString::fromUtf8(source.c_str()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    // Neither output equals the source as text: one is a symbolic link to it, the other a spelling
    // through "./". Both have to be recognised as the same file.
    EXPECT_FALSE(Dlg::ConvertFile(source, true, link));
    EXPECT_FALSE(Dlg::ConvertFile(source, true, Path(".") + "/h\xC3\xBCgel.tif"));

    // Choosing the link as output in the flow uses the source unconverted.
    Answer([&] {
        QPointer<QFileDialog> files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!files)
            return false;
        files->setOption(QFileDialog::DontConfirmOverwrite);
        files->selectFile(QString::fromUtf8(link.c_str()));
        static_cast<QDialog*>(files.data())->accept();
        return true;
    });
    // Helper() is null at first and ends the expression early, so this answers false until the
    // dialog is up and Convert has been clicked.
    Answer([&] { return Helper() && Click("Convert"); });
    std::string output;
    // Clicking Convert and then choosing the link counts as using the source, not as a failure, so
    // the result is true.
    EXPECT_TRUE(Dlg::PerformConversionIfNeeded(nullptr, source, output));
    EXPECT_EQ(output, source);

    QFile file(QString::fromUtf8(source.c_str()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(Files().filter("partial").size(), 0);

    // A UTF-8 name converts like any other.
    const std::string texture = Path("h\xC3\xBCgel.tx");
    EXPECT_TRUE(Dlg::ConvertFile(source, true, texture));
    EXPECT_TRUE(QFile::exists(QString::fromUtf8(texture.c_str())));
}

TEST_F(ImageConversionHelperTest, EscapeIsSwallowedByTheFilter)
{
    Dlg dialog(nullptr);
    ASSERT_TRUE(dialog.Startup("/tmp/a.exr"));
    QObject target;
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // Called through QObject, where eventFilter is public; the virtual call still reaches the
    // dialog's version. True stops the event before its target sees it, so Escape goes no further
    // while other keys pass.
    EXPECT_TRUE(static_cast<QObject&>(dialog).eventFilter(&target, &escape));
    EXPECT_FALSE(static_cast<QObject&>(dialog).eventFilter(&target, &other));
    // The output starts out as the source path, so a dialog left without a conversion still names
    // a usable file.
    EXPECT_EQ(dialog.m_strOutputFile, "/tmp/a.exr");
    EXPECT_EQ(dialog.findChildren<QPushButton*>().size(), 3);
    for (auto* button : dialog.findChildren<QPushButton*>())
        EXPECT_EQ(button->width(), 100);
}

// The largest honest picture, a run-length Radiance gradient of 16384 x 8192, converts in
// lat-long mode (the image library's texture maker died on it); its rows are constant, so pole
// averaging and the closed seam leave the corners as they are. A float TIFF in tiles converts
// too. The texture is read back by the image library.
TEST_F(ImageConversionHelperTest, TheLargestRadianceGradientAndATiledFloatTiffConvert)
{
    const int width = 16384;
    const int height = 8192;
    // The largest picture on a loaded machine: the decoder's time limit is not under test here.
    const CPictureDecoder::Limits limits = CPictureDecoder::GetLimits();
    // Only the time limit is raised; the memory limit is passed on as it was.
    CPictureDecoder::SetLimits({limits.m_nMemoryMegabytes, 600});
    // A scope guard: `this` is merely a non-null pointer that makes the deleter run, and nothing
    // is deleted. The limits are shared by the whole process, so they have to be restored even
    // when an assertion leaves the test early.
    const std::unique_ptr<void, std::function<void(void*)>> restore(
        this, [limits](void*) { CPictureDecoder::SetLimits(limits); });
    // The value depends on the row and the channel, never on x. It grows with the channel: the top
    // row is 0.05, 0.3, 0.55, so the third channel is the largest in each pixel.
    const auto value = [&](int y, int c) {
        return 0.05f + 3.0f * static_cast<float>(y) / height + 0.25f * static_cast<float>(c);
    };
    const std::string source = Path("gradient.hdr");
    {
        auto out = OIIO::ImageOutput::create(source);
        ASSERT_TRUE(out);
        ASSERT_TRUE(out->open(source, OIIO::ImageSpec(width, height, 3, OIIO::TypeFloat)));
        // Holds one row, 16384 x 3 floats or 786,432 bytes. The whole picture in memory would take
        // about 1.6 GB.
        std::vector<float> row(static_cast<size_t>(width) * 3);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    row[static_cast<size_t>(x) * 3 + c] = value(y, c);
            ASSERT_TRUE(out->write_scanline(y, 0, OIIO::TypeFloat, row.data()));
        }
        ASSERT_TRUE(out->close());
    }
    // The corners as the image library reads them, from scanlines or from tiles.
    const auto corners = [&](const std::string& path, int channels) {
        auto in = OIIO::ImageInput::open(path);
        std::vector<float> found;
        if (!in)
            return found;
        const OIIO::ImageSpec& spec = in->spec();
        // Untiled files report a tile size of 0, and the lower bound of 1 keeps it from being used
        // as a divisor.
        const int tile = std::max(spec.tile_width, 1);
        const int rows = std::max(spec.tile_height, 1);
        // Large enough for one tile or, in an untiled file, one full scanline, whichever the reads
        // below deliver.
        std::vector<float> all(static_cast<size_t>(spec.tile_width > 0 ? tile * rows : width) *
                               spec.nchannels);
        for (int y : {0, height - 1}) {
            for (int x : {0, width - 1}) {
                size_t at = static_cast<size_t>(x) * spec.nchannels;
                if (spec.tile_width > 0) {
                    // Tiles are read from their own corner. With 64 x 64 tiles, x 16383 lies in
                    // the tile starting at 16320 and y 8191 in the one starting at 8128, both 63
                    // inside, so the pixel's index in the tile is 63 * 64 + 63 = 4095.
                    in->read_tile(x / tile * tile, y / rows * rows, 0, OIIO::TypeFloat,
                                  all.data());
                    at = (static_cast<size_t>(y % rows) * tile + x % tile) * spec.nchannels;
                } else {
                    in->read_scanline(y, 0, OIIO::TypeFloat, all.data());
                }
                for (int c = 0; c < channels; ++c)
                    found.push_back(all[at + c]);
            }
        }
        return found;
    };
    const std::vector<float> expected = corners(source, 3);
    // Four corners with three channels each. A file that could not be opened gives an empty list
    // and stops the test here.
    ASSERT_EQ(expected.size(), 12u);

    bool latLong = false;
    ASSERT_TRUE(Dlg::DoesFileLookLikeLatLongImage(source, latLong));
    ASSERT_TRUE(latLong);
    const std::string texture = Path("gradient.tx");
    std::string why;
    ASSERT_TRUE(Dlg::ConvertFile(source, true, texture, &why)) << why;
    // Our Radiance reader takes the middle of each mantissa step, the image library its
    // bottom: they differ by at most half a step, 1/256 of the pixel's largest channel.
    const std::vector<float> converted = corners(texture, 3);
    ASSERT_EQ(converted.size(), expected.size());
    // The index in the tolerance picks the third channel of the same corner, its largest: i = 4
    // gives 4 - 1 + 2 = 5. At the top corners that allows 0.55 / 256, about 0.002.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(converted[i], expected[i], expected[i - i % 3 + 2] / 256) << i;
    // The two largest files are deleted as soon as they have been compared, instead of staying
    // until the folder goes.
    std::remove(source.c_str());
    std::remove(texture.c_str());

    const std::string tiff = Path("tiled.tif");
    // 640 x 320 x 4 x 4 is 3,276,800 bytes, below the size that is offered. ConvertFile converts
    // it all the same, since the size limit only governs the offer.
    ASSERT_TRUE(WriteImage(tiff, 640, 320, 4, OIIO::TypeDesc::FLOAT, Layout::Tiled));
    ASSERT_TRUE(Dlg::ConvertFile(tiff, true, Path("tiled.tx"), &why)) << why;
    auto in = OIIO::ImageInput::open(Path("tiled.tx"));
    ASSERT_TRUE(in);
    EXPECT_EQ(in->spec().width, 640);
    EXPECT_EQ(in->spec().format, OIIO::TypeDesc::FLOAT);
}

} // namespace

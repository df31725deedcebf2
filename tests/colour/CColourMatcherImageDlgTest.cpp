/*
 * Runs the image colour-matching dialog from file to controller. Each test writes real pictures
 * into a temporary folder, loads them through the dialog, and checks what it holds, shows and
 * sends on to fake controllers that record it. The tests cover layout, accepted and refused files
 * with their error texts, display and sample modes, the threshold slider, and the way of hovers
 * and picks to the HSV text, the colour display and the picker. A replaced open() counts how often
 * a watched path is opened. A refused file must leave the image, its number and its file name as
 * they were.
 */
#include "ColourPickerTestFakes.h"
#include "ImageTestSupport.h"
#include "ModalAnswer.h"

#include "colour/CColourDisplayCtrl.h"
#include "colour/CColourMatcherImageCtrl.h"
#include "colour/CColourMatcherImageDlg.h"
#include "colour/CHsvTextCtrl.h"
#include "colour/CThresholdSlider.h"
#include "colour/CVisuColourModeStrip.h"
#include "colour/CVisuSelectionModeStrip.h"
#include "kit/CButtonsBrowse.h"
#include "kit/CButtonsClose.h"
#include "kit/CErrorDialog.h"
#include "kit/CSingleToggleButtonStrip.h"
#include "kit/CSliderSet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstring>

#include <OpenEXR/ImfRgbaFile.h>
#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <OpenImageIO/imageio.h>

#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <vector>

// Opens by this process of the path watched (or of any descriptor's name), counted where the C
// library is entered.
std::atomic<int> g_nWatchedOpens{0};
// Borrowed, not copied: the string must live as long as it is watched. Null turns the counting
// off.
const char* g_szWatched = nullptr;

// Defined in the test program, this takes the place of the C library's function for calls that
// resolve to this name, and hands them on. Calls made by another name, such as openat, are not
// counted.
extern "C" int open(const char* path, int flags, ...)
{
    using Open = int (*)(const char*, int, ...);
    // RTLD_NEXT finds the definition after this one; looking the name up in the usual way would
    // lead back here and recurse without end. The lookup is done once and kept.
    static const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open"));
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    const char* watched = g_szWatched;
    // Opening a descriptor by its name under /proc/self/fd/ opens the file behind it a second
    // time, so it counts too. 14 is the length of that prefix.
    if (watched &&
        (std::strcmp(path, watched) == 0 || std::strncmp(path, "/proc/self/fd/", 14) == 0))
        ++g_nWatchedOpens;
    return real(path, flags, mode);
}

namespace {

using ::testing::StartsWith;

// Pictures written at run time into a private folder.
class TestFiles
{
public:
    // Only builds the path, in the bytes the file system uses, so names outside ASCII work.
    // Nothing is created, which lets tests name files that do not exist.
    std::string Path(const QString& name) const
    {
        return QFile::encodeName(m_dir.filePath(name)).toStdString();
    }

    // A width x width/2 EXR whose left half is red and right half blue, at the given level.
    std::string Exr(const QString& name, int width, float level)
    {
        // Half the width makes the picture twice as wide as high, the shape the dialog asks of a
        // lat-long map.
        const int height = width / 2;
        std::vector<Imf::Rgba> pixels(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[static_cast<size_t>(y) * width + x] =
                    x < width / 2 ? Imf::Rgba(level, 0, 0, 1) : Imf::Rgba(0, 0, level, 1);
        const std::string path = Path(name);
        Imf::RgbaOutputFile file(path.c_str(), width, height, Imf::WRITE_RGBA);
        // The strides count pixels, not bytes: 1 to the next column and the width to the next row.
        file.setFrameBuffer(pixels.data(), 1, static_cast<size_t>(width));
        file.writePixels(height);
        return path;
    }

    // A Radiance HDR of one colour.
    std::string Hdr(const QString& name, int width, int height, float r, float g, float b)
    {
        const std::string path = Path(name);
        std::vector<float> pixels(static_cast<size_t>(width) * height * 3);
        for (size_t i = 0; i < pixels.size(); i += 3) {
            pixels[i] = r;
            pixels[i + 1] = g;
            pixels[i + 2] = b;
        }
        // The writer is chosen by the suffix of the path, so the name passed in must end in that
        // of the format wanted.
        auto out = OIIO::ImageOutput::create(path);
        EXPECT_TRUE(out && out->open(path, OIIO::ImageSpec(width, height, 3, OIIO::TypeDesc::FLOAT)));
        out->write_image(OIIO::TypeDesc::FLOAT, pixels.data());
        out->close();
        return path;
    }

    // The suffix of the name decides the format written. JPEG does not keep exact colours, so
    // compare pixels only for lossless formats.
    std::string Picture(const QString& name, const QImage& image)
    {
        const std::string path = Path(name);
        EXPECT_TRUE(image.save(m_dir.filePath(name)));
        return path;
    }

    // An 8-bit RGB TIFF of one colour.
    std::string Tiff(const QString& name, int width, int height, const unsigned char rgb[3])
    {
        const std::string path = Path(name);
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = rgb[i % 3];
        auto out = OIIO::ImageOutput::create(path);
        EXPECT_TRUE(out && out->open(path, OIIO::ImageSpec(width, height, 3, OIIO::TypeDesc::UINT8)));
        out->write_image(OIIO::TypeDesc::UINT8, pixels.data());
        out->close();
        return path;
    }

    // An 8-bit TIFF of the given channels, each pixel holding them in order.
    std::string ChannelTiff(const QString& name, int width, int height,
                            const std::vector<unsigned char>& channels)
    {
        const std::string path = Path(name);
        std::vector<unsigned char> pixels;
        for (int i = 0; i < width * height; ++i)
            pixels.insert(pixels.end(), channels.begin(), channels.end());
        auto out = OIIO::ImageOutput::create(path);
        // The channel count comes from the list, so each pixel is the whole list once,
        // interleaved.
        const OIIO::ImageSpec spec(width, height, static_cast<int>(channels.size()),
                                   OIIO::TypeDesc::UINT8);
        EXPECT_TRUE(out && out->open(path, spec));
        out->write_image(OIIO::TypeDesc::UINT8, pixels.data());
        out->close();
        return path;
    }

    std::string Bytes(const QString& name, const std::string& bytes)
    {
        const std::string path = Path(name);
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete when its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

private:
    // Removes the folder and what is in it when the fixture goes.
    QTemporaryDir m_dir;
};

class ImageDlgFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dialog = std::make_unique<CColourMatcherImageDlg>("MW_CPCP_I", nullptr, m_settings,
                                                            m_controller);
        ASSERT_TRUE(m_dialog->Startup());
        m_view = m_dialog->GetImageView();
    }

    void Load(const std::string& path)
    {
        std::string error;
        ASSERT_TRUE(m_dialog->LoadImageFile(path, error)) << error;
    }
    // Expects the load to be refused and returns the message for the caller to compare. If the
    // load succeeds, the test is marked failed but goes on.
    std::string Fail(const std::string& path)
    {
        std::string error;
        EXPECT_FALSE(m_dialog->LoadImageFile(path, error));
        return error;
    }

    // The dialog is declared after the fakes and the files, so it is destroyed before them while
    // they can still be called.
    CFakeController m_settings;
    FakeMatcherController m_controller;
    TestFiles m_files;
    std::unique_ptr<CColourMatcherImageDlg> m_dialog;
    // Belongs to the dialog; valid as long as the dialog lives.
    CColourMatcherImageCtrl* m_view = nullptr;
};

} // namespace

TEST_F(ImageDlgFixture, StartsEmptyWithItsLayout)
{
    EXPECT_EQ(m_dialog->size(), QSize(700, 500));
    EXPECT_EQ(m_dialog->minimumSize(), QSize(685, 420));
    EXPECT_EQ(m_dialog->GetThreshold(), CColourMatcherImageBaseDlg::BASE_EXPOSURE);
    // The view fills what two bands of 44 pixels at the top and bottom leave: 500 - 88 = 412 high.
    EXPECT_EQ(m_view->geometry(), QRect(0, 44, 700, 500 - 88));
    EXPECT_EQ(m_dialog->GetColourDisplay()->geometry(), QRect(700 - 44, 0, 44, 44));
    EXPECT_EQ(m_dialog->GetHsvText()->geometry(), QRect(700 - 94, 0, 44, 44));
    EXPECT_EQ(m_dialog->GetColourModeStrip()->size(), QSize(217, 40));
    EXPECT_EQ(m_dialog->GetSelectionModeStrip()->geometry(), QRect(20, 500 - 22 - 18, 82, 37));
    const QRect slider = m_dialog->GetThresholdSlider()->geometry();
    EXPECT_EQ(slider.left(), 20 + 82 + 12);
    // QRect::right() is the last column inside the rectangle, so 13 less than the button's x
    // leaves a gap of 12 pixels, the same as on the left.
    EXPECT_EQ(slider.right(), m_dialog->GetCloseButton()->x() - 13);
    EXPECT_EQ(m_dialog->GetBrowseButton()->x(), 700 - m_dialog->GetBrowseButton()->width() - 132);
    // The slider holds whole numbers, so 332.68 becomes 332. It runs from 1000 at the left down to
    // 0, which puts the handle at 1000 - 332 = 668.
    EXPECT_EQ(m_dialog->GetThresholdSlider()->GetValue(), 332);
    // The handle stands 668/1000 along the track from the left.
    EXPECT_FLOAT_EQ(m_dialog->GetThresholdSlider()->GetSliderSet()->GetSliderPos(0), 668.0f);
    std::string title;
    m_dialog->GetTitlebarText(title);
    EXPECT_EQ(title, "Image Color Matching Tool []");

    // Qt holds back resize events of a hidden widget, so the dialog is shown before the new layout
    // is checked.
    m_dialog->show();
    m_dialog->resize(900, 600);
    EXPECT_EQ(m_view->geometry(), QRect(0, 44, 900, 600 - 88));
}

TEST_F(ImageDlgFixture, LoadsExrHdrAndPicturesByTheirSuffix)
{
    // The suffix is compared without regard to case.
    Load(m_files.Exr("map.Exr", 256, 2.0f));
    EXPECT_EQ(m_dialog->GetDidoWidth(), 256);
    EXPECT_EQ(m_dialog->GetDidoHeight(), 128);
    // The number goes up by one with each successful load; after the five loads of this test it is
    // 5.
    EXPECT_EQ(m_dialog->GetDidoDataUniqueId(), 1);
    // A tenth of the way across lies in the red half. The level 2 is above 1 and must come through
    // uncut.
    EXPECT_EQ(m_dialog->GetDidoData()->GetPixelValue(0.1f, 0.5f)->r, 2.0f);
    EXPECT_EQ(m_view->GetHSVUsage().GetSide(), 180) << "a new image is analysed";
    ASSERT_FALSE(m_controller.m_vecLimits.empty());
    EXPECT_EQ(m_controller.m_vecLimits.back().m_eView, GV_USED);

    Load(m_files.Hdr("sky.hDR", 64, 32, 0.5f, 1.0f, 4.0f));
    EXPECT_EQ(m_dialog->GetDidoWidth(), 64);
    // Radiance files store 8-bit mantissas with a shared exponent, so the value is compared
    // loosely.
    EXPECT_NEAR(m_dialog->GetDidoData()->GetPixelValue(0.5f, 0.5f)->b, 4.0f, 0.05f);

    // An 8-bit picture keeps its proportions and its bytes over 255, without a transfer curve.
    QImage picture(30, 20, QImage::Format_RGB32);
    // Divided by 255 these bytes give 0.2, 0.4 and 1. A transfer curve would change the first two.
    picture.fill(QColor(51, 102, 255));
    Load(m_files.Picture("photo.bmp", picture));
    EXPECT_EQ(m_dialog->GetDidoWidth(), 30);
    EXPECT_EQ(m_dialog->GetDidoHeight(), 20);
    const CCacheColour* pixel = m_dialog->GetDidoData()->GetPixelValue(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(pixel->r, 0.2f);
    EXPECT_FLOAT_EQ(pixel->g, 0.4f);
    EXPECT_FLOAT_EQ(pixel->b, 1.0f);
    // JPEG may alter the colours slightly, so only the size is checked.
    Load(m_files.Picture("photo.jpg", picture));
    EXPECT_EQ(m_dialog->GetDidoHeight(), 20);
    const unsigned char rgb[3] = {255, 0, 51};
    Load(m_files.Tiff("photo.tif", 12, 9, rgb));
    EXPECT_EQ(m_dialog->GetDidoWidth(), 12);
    EXPECT_FLOAT_EQ(m_dialog->GetDidoData()->GetPixelValue(0.5f, 0.5f)->b, 0.2f);
    EXPECT_EQ(m_dialog->GetDidoDataUniqueId(), 5);
    std::string title;
    m_dialog->GetTitlebarText(title);
    EXPECT_EQ(title, "Image Color Matching Tool [" + m_files.Path("photo.tif") + "]");
}

// A picture is read for the channels shown, however many it has.
TEST_F(ImageDlgFixture, PicturesAreReadForTheChannelsShown)
{
    // The first four channels become r, g, b and a: 255, 0, 51 and 102 over 255 are 1, 0, 0.2 and
    // 0.4. The other 66 hold 7, which would show as about 0.027 if a wrong channel were read.
    std::vector<unsigned char> channels(70, 7);
    channels[0] = 255;
    channels[1] = 0;
    channels[2] = 51;
    channels[3] = 102;
    Load(m_files.ChannelTiff("many.tif", 8, 4, channels));
    const CCacheColour* pixel = m_dialog->GetDidoData()->GetPixelValue(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(pixel->r, 1.0f);
    EXPECT_FLOAT_EQ(pixel->g, 0.0f);
    EXPECT_FLOAT_EQ(pixel->b, 0.2f);
    EXPECT_FLOAT_EQ(pixel->a, 0.4f);
}

TEST_F(ImageDlgFixture, FailedLoadsKeepThePreviousImage)
{
    const std::string good = m_files.Exr("good.exr", 64, 1.0f);
    // The one load of this test that succeeds. The checks at the end compare against it after all
    // the refusals.
    Load(good);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const std::string png = m_files.Picture("red.png", picture);
    // The picture itself is sound; the suffix alone decides. The same goes for .jpeg below,
    // although .jpg is accepted.
    EXPECT_EQ(Fail(png), "Unhandled file format");
    EXPECT_EQ(Fail(m_files.Picture("red.jpeg", picture)), "Unhandled file format");
    EXPECT_EQ(Fail(m_files.Path("noextension")), "Unhandled file format");
    // Each refusal says why, naming the file.
    const std::string broken = m_files.Bytes("broken.bmp", "BM not a picture");
    EXPECT_THAT(Fail(broken), StartsWith("Failed to load image: Cannot read the image " +
                                         broken + ": "));
    const std::string missing = m_files.Path("missing.tif");
    EXPECT_EQ(Fail(missing), "Failed to load image: no such file: " + missing);
    // A bitmap header that claims 100000 x 100000 pixels is refused before anything is read.
    std::string header("BM", 2);
    // Appends the bytes in the machine's own order. BMP fields are little-endian, so the header
    // comes out right on a little-endian machine.
    auto put32 = [&header](uint32_t v) { header.append(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&header](uint16_t v) { header.append(reinterpret_cast<const char*>(&v), 2); };
    // The size of the real file: 14 bytes of file header, 40 of info header and 16 of pixels.
    put32(54 + 16);
    put32(0);
    put32(54);
    put32(40);
    // At 3 bytes a pixel the two sides claim 30 GB, with 16 bytes behind them.
    put32(100000);
    put32(100000);
    put16(1);
    put16(24);
    // Six zero fields fill the info header to its 40 bytes: 4 for its size, 8 for the sides, 4 for
    // planes and depth, and 24 here.
    for (int i = 0; i < 6; ++i)
        put32(0);
    header.append(16, '\0');
    const std::string huge = m_files.Bytes("huge.bmp", header);
    EXPECT_EQ(Fail(huge), "Failed to load image: Cannot read the image " + huge +
                              ": Invalid image size 100000 x 100000 (3 chans, uint8), is likely "
                              "corrupted");
    // Maps (.exr, .hdr) report under "Error processing file" and pictures (.bmp, .jpg, .tif) under
    // "Failed to load image", so the prefix shows which way a file took.
    const std::string brokenExr = m_files.Bytes("broken.exr", "not an exr file at all");
    EXPECT_THAT(Fail(brokenExr),
                StartsWith("Error processing file: Cannot read the image " + brokenExr + ": "));
    const std::string brokenHdr = m_files.Bytes(
        "broken.hdr", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 99999999 +X 99999999\n");
    EXPECT_EQ(Fail(brokenHdr), "Error processing file: Cannot read the image " + brokenHdr +
                                   ": the image declares 99999999 x 99999999 pixels, a side "
                                   "longer than 65536");
    // Files cut short.
    auto truncated = [this](const std::string& whole, const QString& name) {
        // Keeps the first half of the bytes, so the signature is right and the data ends too
        // early.
        QFile file(QFile::decodeName(whole.c_str()));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        return m_files.Bytes(name, bytes.left(bytes.size() / 2).toStdString());
    };
    const std::string cutExr = truncated(m_files.Exr("whole.exr", 256, 1.0f), "cut.exr");
    EXPECT_THAT(Fail(cutExr),
                StartsWith("Error processing file: Cannot read the image " + cutExr + ": "));
    QImage photo(64, 64, QImage::Format_RGB32);
    photo.fill(QColor(10, 200, 30));
    for (const QString& name : {QString("jpg"), QString("bmp")}) {
        const std::string cut = truncated(m_files.Picture("whole." + name, photo), "cut." + name);
        EXPECT_THAT(Fail(cut),
                    StartsWith("Failed to load image: Cannot read the image " + cut + ": "));
    }
    // A picture that is not a lat-long map is not a map, and the message says so.
    const std::string square = m_files.Hdr("square.hdr", 16, 16, 1, 1, 1);
    EXPECT_EQ(Fail(square), "Cannot use the image " + square +
                                " as a lat-long image: it is 16 x 16 pixels, not twice as wide "
                                "as high");
    // A deep OpenEXR map: refused as deep.
    OIIO::ImageBuf flat(OIIO::ImageSpec(64, 32, 4, OIIO::TypeDesc::FLOAT));
    const float colour[4] = {1, 1, 1, 1};
    OIIO::ImageBufAlgo::fill(flat, colour);
    const std::string deep = m_files.Path("deep.exr");
    // At 64 x 32 the picture has the shape of a map, so its depth is the only thing left to
    // refuse.
    ASSERT_TRUE(OIIO::ImageBufAlgo::deepen(flat).write(deep));
    EXPECT_EQ(Fail(deep), "Error processing file: Cannot read the image " + deep +
                              ": it is a deep image, whose pixels hold many samples each: only "
                              "flat pictures are read");

    // Still the first image: no refusal has raised the number or replaced the size or the file
    // name.
    EXPECT_EQ(m_dialog->GetDidoDataUniqueId(), 1);
    EXPECT_EQ(m_dialog->GetDidoWidth(), 64);
    EXPECT_STREQ(m_dialog->GetDidoFilename(), good.c_str());
}

// Each load opens the file once, whatever its kind; the decoder process reads that descriptor.
TEST_F(ImageDlgFixture, EachLoadOpensTheFileOnce)
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const std::string paths[] = {m_files.Exr("once.exr", 64, 1.0f),
                                 m_files.Picture("once.jpg", picture),
                                 m_files.Picture("once.bmp", picture)};
    for (const std::string& path : paths) {
        g_nWatchedOpens = 0;
        // Watched for the length of the load only, so that writing the files above is not counted.
        // A failed ASSERT inside Load returns here, so the pointer is cleared in that case too.
        g_szWatched = path.c_str();
        Load(path);
        g_szWatched = nullptr;
        EXPECT_EQ(g_nWatchedOpens.load(), 1) << path;
    }
}

// A FIFO would block the open, a link to /dev/zero never end: both are refused unopened, as
// is a folder, each with what it is.
TEST_F(ImageDlgFixture, SpecialFilesAreRefusedUnopened)
{
    const std::string good = m_files.Exr("good.exr", 64, 1.0f);
    Load(good);
    const std::string fifo = m_files.Path("pipe.tif");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The link goes in under a picture suffix and below under a map suffix, since the two kinds
    // report with different prefixes.
    const std::string zeroTiff = m_files.Path("zero.tif");
    ASSERT_EQ(symlink("/dev/zero", zeroTiff.c_str()), 0);
    const std::string zeroHdr = m_files.Path("zero.hdr");
    ASSERT_EQ(symlink("/dev/zero", zeroHdr.c_str()), 0);
    const std::string folder = m_files.Path("folder.exr");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const struct
    {
        std::string m_strPath;
        const char* m_szKind;
    } cases[] = {{fifo, "a pipe (FIFO)"}, {zeroTiff, "a device"}, {zeroHdr, "a device"},
                 {folder, "a folder"}};
    for (const auto& c : cases) {
        // Of the suffixes used here .tif is a picture, while .hdr and .exr are maps; this picks
        // the prefix to expect.
        const bool latLong = c.m_strPath.find(".tif") == std::string::npos;
        EXPECT_EQ(Fail(c.m_strPath),
                  std::string(latLong ? "Error processing file" : "Failed to load image") +
                      ": not a regular file (" + c.m_szKind + "): " + c.m_strPath);
    }
    EXPECT_STREQ(m_dialog->GetDidoFilename(), good.c_str());
}

TEST_F(ImageDlgFixture, BrowseLoadsUtf8PathsAndShowsErrors)
{
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::green);
    // The name holds two letters outside ASCII as UTF-8 bytes. The path must come back from the
    // file dialog byte for byte.
    const std::string path = m_files.Picture(QString::fromUtf8("bild-\xc3\xa4\xce\xbb.bmp"), picture);
    const std::string bad = m_files.Bytes("bad.tif", "nothing");
    // Captured by reference below, so assigning a new path before the second click steers the same
    // handler.
    std::string chosen = path;
    std::string message;
    // The file dialog chooses; an error box that follows is read and closed.
    ModalAnswer answer(
        [&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                dialog->selectFile(QFile::decodeName(chosen.c_str()));
                // accept() is protected in QFileDialog but public in QDialog, hence the cast. The
                // call is virtual and still runs the file dialog's own version.
                static_cast<QDialog*>(dialog)->accept();
            } else {
                if (auto* box = qobject_cast<CErrorDialog*>(modal))
                    message = box->m_strMessage;
                // Without this the modal box would keep its event loop running and the click would
                // not return.
                modal->close();
            }
        },
        3);
    m_dialog->GetBrowseButton()->click();
    EXPECT_EQ(m_dialog->GetDidoDataUniqueId(), 1);
    EXPECT_STREQ(m_dialog->GetDidoFilename(), path.c_str());
    EXPECT_EQ(m_dialog->GetDidoWidth(), 4);

    chosen = bad;
    m_dialog->GetBrowseButton()->click();
    // Three modal windows in all: the file dialog for each of the two clicks and the error box
    // after the second.
    EXPECT_EQ(answer.Answered(), 3);
    EXPECT_THAT(message, StartsWith("Failed to load image: Cannot read the image " + bad + ": "));
    EXPECT_EQ(m_dialog->GetDidoDataUniqueId(), 1);
}

TEST_F(ImageDlgFixture, ModesTellTheViewAndLimitTheGamut)
{
    Load(m_files.Exr("modes.exr", 64, 1.0f));
    // The load has sent a limit of its own; clearing it makes index 0 the first click.
    m_controller.m_vecLimits.clear();
    CSingleToggleButtonStrip* display = m_dialog->GetColourModeStrip()->GetStrip();
    // The buttons are 54 pixels apart, and 28 aims near the middle of one: item 2 is pressed at x
    // 136.
    auto clickDisplay = [&](int item) {
        SendMouse(display, QEvent::MouseButtonPress, {54 * item + 28, 17});
    };
    clickDisplay(1);
    EXPECT_EQ(m_view->GetRenderMode(), CColourMatcherImageCtrl::RM_HS);
    // The threshold has no effect on the colours-only mode, so its slider is hidden there.
    EXPECT_TRUE(m_dialog->GetThresholdSlider()->isHidden());
    clickDisplay(2);
    EXPECT_EQ(m_view->GetRenderMode(), CColourMatcherImageCtrl::RM_DOMINANCE);
    EXPECT_FALSE(m_dialog->GetThresholdSlider()->isHidden());
    clickDisplay(3);
    clickDisplay(0);
    ASSERT_EQ(m_controller.m_vecLimits.size(), 4u);
    EXPECT_EQ(m_controller.m_vecLimits[0].m_eView, GV_USED);
    // The colours-only mode sends threshold 0, while the dominance mode sends the current one.
    EXPECT_EQ(m_controller.m_vecLimits[0].m_fThreshold, 0.0f);
    EXPECT_EQ(m_controller.m_vecLimits[1].m_eView, GV_DOMINANCE_THRESHOLD);
    EXPECT_EQ(m_controller.m_vecLimits[1].m_fThreshold, CColourMatcherImageBaseDlg::BASE_EXPOSURE);
    EXPECT_EQ(m_controller.m_vecLimits[2].m_eView, GV_COVERAGE_THRESHOLD);
    EXPECT_EQ(m_controller.m_vecLimits[3].m_eView, GV_USED);
    EXPECT_EQ(display->m_nCurrentItem, 0);

    CSingleToggleButtonStrip* sample = m_dialog->GetSelectionModeStrip()->GetStrip();
    // Sample buttons are 27 pixels apart, so x 68 falls on the third, the lasso.
    SendMouse(sample, QEvent::MouseButtonPress, {27 * 2 + 14, 17});
    EXPECT_EQ(m_view->GetSampleMode(), CColourMatcherImageCtrl::SM_LASSO);
    // Called directly and not by a click: the slot has to move the strip's current item to 1 as
    // well as tell the view.
    m_dialog->slotRectangleModeClicked();
    EXPECT_EQ(m_view->GetSampleMode(), CColourMatcherImageCtrl::SM_RECTANGLE);
    EXPECT_EQ(sample->m_nCurrentItem, 1);
}

TEST_F(ImageDlgFixture, SliderSetsTheThresholdOnlyWhenItChanges)
{
    Load(m_files.Exr("slider.exr", 64, 1.0f));
    m_dialog->slotExposureUpdated(500);
    EXPECT_EQ(m_dialog->GetThreshold(), 500.0f);
    ASSERT_EQ(m_controller.m_vecThresholds.size(), 1u);
    EXPECT_EQ(m_controller.m_vecThresholds[0], 500.0f);
    m_dialog->slotExposureUpdated(500);
    EXPECT_EQ(m_controller.m_vecThresholds.size(), 1u) << "the same value again sends nothing";

    // A drag on the track reports whole numbers, 1000 at its left end.
    CSliderSet* set = m_dialog->GetThresholdSlider()->GetSliderSet();
    m_dialog->show();
    SendMouse(set, QEvent::MouseButtonPress, {set->width() / 2, 10});
    // x -50 is beyond the left end of the track, and the value must stop at 1000 there.
    SendDragMove(set, {-50, 10});
    SendMouse(set, QEvent::MouseButtonRelease, {-50, 10});
    EXPECT_EQ(m_dialog->GetThreshold(), 1000.0f);

    // Colours only hides the slider; HSV shows it again with its value.
    m_dialog->slotHsModeClicked();
    EXPECT_TRUE(m_dialog->GetThresholdSlider()->isHidden());
    m_dialog->slotHsvModeClicked();
    EXPECT_FALSE(m_dialog->GetThresholdSlider()->isHidden());
    // The value set before hiding is kept while the slider is hidden.
    EXPECT_EQ(m_dialog->GetThresholdSlider()->GetValue(), 1000);
}

TEST_F(ImageDlgFixture, HoverAndPicksReachTheDisplayAndThePicker)
{
    // Cyan (hue 0.5) on the left, blue on the right.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(QColor(0, 255, 255));
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x)
            picture.setPixelColor(x, y, QColor(0, 0, 255));
    Load(m_files.Picture("hover.bmp", picture));
    // Paints the view once, so that the picture is laid out before the events below are mapped to
    // its pixels.
    m_view->grab();
    SendMouse(m_view, QEvent::MouseMove, {5, 8});
    EXPECT_EQ(m_dialog->GetHsvText()->LineText(0), QStringLiteral("h: 0.500"));
    // The bytes are alpha, red, green and blue: opaque cyan.
    EXPECT_EQ(m_dialog->GetColourDisplay()->GetCurrentNodeSolidColour(), 0xFF00FFFFul);
    // x 200 is outside the picture, which is 40 wide, and the text goes back to zeros instead of
    // keeping the last hue.
    SendMouse(m_view, QEvent::MouseMove, {200, 8});
    EXPECT_EQ(m_dialog->GetHsvText()->LineText(0), QStringLiteral("h: 0.000"));

    // x 30 lies in the blue half, which starts at column 20. Blue has hue 2/3.
    SendMouse(m_view, QEvent::MouseButtonPress, {30, 8});
    ASSERT_EQ(m_controller.m_vecSelectedHsv.size(), 1u);
    EXPECT_NEAR(m_controller.m_vecSelectedHsv[0].x, 2.0f / 3.0f, 1e-6f);
    EXPECT_EQ(m_dialog->GetCurrentColour(), 0xFF0000FFu);

    // Loading the same file again analyses it again.
    const int limits = static_cast<int>(m_controller.m_vecLimits.size());
    Load(m_files.Path("hover.bmp"));
    EXPECT_EQ(m_dialog->GetDidoDataUniqueId(), 2);
    // Exactly one more limit is sent, although the path has not changed, because the contents of
    // the file may have.
    EXPECT_EQ(static_cast<int>(m_controller.m_vecLimits.size()), limits + 1);
    m_dialog->close();
    EXPECT_EQ(m_controller.m_nCloses, 1);
}

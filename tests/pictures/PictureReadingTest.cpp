// Pictures come in through the decoder process as the image library reads them: Radiance
// pictures in each of their eight scanline orders, headers long and endless, a four-component
// JPEG whatever channels are asked for, a deep OpenEXR file refused with its reason, and
// OpenEXR display windows larger and smaller than the data, each beside the library's own
// reading of the same file.
#include "CScratchFolder.h"
#include "pictures/CPictureDecoder.h"

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// "-Y 12 +X 24" as "mY_12_pX_24".
std::string TestName(const std::string& resolution)
{
    std::string name;
    for (const char c : resolution) {
        const bool kept = std::isalnum(static_cast<unsigned char>(c));
        name += c == '-' ? 'm' : c == '+' ? 'p' : kept ? c : '_';
    }
    return name;
}

// Our pixels as RGB (alpha dropped) or RGBA, row after row; empty with the reason when refused.
std::vector<float> Decoded(const std::string& path, ePictureChannels channels, int& width,
                           int& height, std::string& error)
{
    CPictureHeader header;
    CImagePixels pixels;
    error.clear();
    if (!CPictureDecoder::Decode(path, channels, header, pixels, error))
        return {};
    width = pixels.m_nWidth;
    height = pixels.m_nHeight;
    return std::vector<float>(pixels.m_pData.get(),
                              pixels.m_pData.get() +
                                  static_cast<size_t>(width) * height * pixels.m_nChannels);
}

// The library's pixels of a picture, every channel as floats, its first channels only.
std::vector<float> Pixels(const OIIO::ImageBuf& picture, int channels)
{
    const OIIO::ROI roi = picture.roi();
    std::vector<float> values(static_cast<size_t>(roi.npixels()) * channels);
    OIIO::ROI wanted = roi;
    wanted.chend = channels;
    picture.get_pixels(wanted, OIIO::TypeFloat, values.data());
    return values;
}

// ---- Radiance scanline orders ----------------------------------------------------------------

// Colour of the stored pixel p of scanline s: mantissas and exponent.
void StoredRecord(int s, int p, uint8_t record[4])
{
    record[0] = static_cast<uint8_t>(8 + p * 9 % 240);
    record[1] = static_cast<uint8_t>(8 + s * 7 % 240);
    record[2] = 100;
    record[3] = 129;
}

// A Radiance picture of the given resolution line, scanlines of length pixels (8 to 32767) each
// coded in the format's run-length planes: literals for red and green, repeats for blue and the
// exponent.
void WriteOrderedRadiance(const std::string& path, const std::string& resolution, int scanlines,
                          int length, const std::string& header = "")
{
    std::ofstream out(path, std::ios::binary);
    out << "#?RADIANCE\n" << header << "FORMAT=32-bit_rle_rgbe\n\n" << resolution << "\n";
    for (int s = 0; s < scanlines; ++s) {
        std::string line = {2, 2, static_cast<char>(length >> 8), static_cast<char>(length)};
        std::vector<uint8_t> planes[4];
        for (int p = 0; p < length; ++p) {
            uint8_t record[4];
            StoredRecord(s, p, record);
            for (int c = 0; c < 4; ++c)
                planes[c].push_back(record[c]);
        }
        for (int c = 0; c < 4; ++c) {
            for (int at = 0; at < length;) {
                const int count = std::min(length - at, c < 2 ? 128 : 127);
                if (c < 2) {
                    line.push_back(static_cast<char>(count));
                    line.append(planes[c].begin() + at, planes[c].begin() + at + count);
                } else {
                    line.push_back(static_cast<char>(128 + count));
                    line.push_back(static_cast<char>(planes[c][0]));
                }
                at += count;
            }
        }
        out << line;
    }
}

// Our reader takes each mantissa's midpoint, the library its floor: half a step of the shared
// exponent apart (exponent 129 here: a step is 2^-7).
void ExpectRadianceNear(const std::vector<float>& ours, const std::vector<float>& library)
{
    ASSERT_EQ(ours.size(), library.size());
    for (size_t i = 0; i < ours.size(); ++i)
        ASSERT_NEAR(ours[i], library[i], 1.0f / 256) << "float " << i;
}

struct COrderCase
{
    const char* m_szResolution;
    bool m_bYMajor, m_bXDecreasing, m_bYDecreasing;
};

class RadianceOrderTest : public ::testing::TestWithParam<COrderCase>
{
protected:
    CScratchFolder m_Scratch;
};

// A picture 24 pixels wide and 12 high stored in each order. Where each stored pixel belongs
// follows Radiance's own placement of scanline s, pixel p: along X (from the left, or the right
// when X decreases) for p in a row (Y-major) or s in a column, along Y (up, or down when Y
// decreases) for the other. The library's reading of the stored pixels is the reference.
TEST_P(RadianceOrderTest, ReadsAsTheFileOrdersItsPixels)
{
    const COrderCase& c = GetParam();
    const int width = 24;
    const int height = 12;
    const int scanlines = c.m_bYMajor ? height : width;
    const int length = c.m_bYMajor ? width : height;
    const std::string path = m_Scratch.File("ordered.hdr");
    WriteOrderedRadiance(path, c.m_szResolution, scanlines, length);

    OIIO::ImageBuf stored(path);
    ASSERT_TRUE(stored.read(0, 0, true, OIIO::TypeFloat)) << stored.geterror();
    ASSERT_EQ(stored.spec().width, length);
    ASSERT_EQ(stored.spec().height, scanlines);
    const std::vector<float> library = Pixels(stored, 3);

    int w = 0, h = 0;
    std::string error;
    const std::vector<float> ours = Decoded(path, ePictureChannels::Rgb, w, h, error);
    ASSERT_FALSE(ours.empty()) << error;
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    std::vector<float> expected(ours.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Rows are counted from the top, Radiance's Y from the bottom.
            const int along = c.m_bXDecreasing ? width - 1 - x : x;
            const int up = c.m_bYDecreasing ? y : height - 1 - y;
            const int s = c.m_bYMajor ? up : along;
            const int p = c.m_bYMajor ? along : up;
            const float* in = &library[(static_cast<size_t>(s) * length + p) * 3];
            std::copy_n(in, 3, &expected[(static_cast<size_t>(y) * width + x) * 3]);
        }
    }
    ExpectRadianceNear(ours, expected);

    // The library shows the rows the same way; scanlines that are columns it shows turned half
    // a turn from where the format's placement puts them (it reads "+X n +Y m" as its
    // orientation 6, a quarter turn clockwise, where the first scanline is the left column
    // read upwards, a quarter turn anticlockwise).
    OIIO::ImageBuf shown = OIIO::ImageBufAlgo::reorient(stored);
    if (!c.m_bYMajor)
        shown = OIIO::ImageBufAlgo::rotate180(shown);
    ASSERT_EQ(shown.spec().width, width);
    EXPECT_EQ(Pixels(shown, 3), expected);
}

INSTANTIATE_TEST_SUITE_P(
    EightOrders, RadianceOrderTest,
    ::testing::Values(COrderCase{"-Y 12 +X 24", true, false, true},
                      COrderCase{"-Y 12 -X 24", true, true, true},
                      COrderCase{"+Y 12 -X 24", true, true, false},
                      COrderCase{"+Y 12 +X 24", true, false, false},
                      COrderCase{"+X 24 -Y 12", false, false, true},
                      COrderCase{"+X 24 +Y 12", false, false, false},
                      COrderCase{"-X 24 +Y 12", false, true, false},
                      COrderCase{"-X 24 -Y 12", false, true, true}),
    [](const ::testing::TestParamInfo<COrderCase>& info) {
        return TestName(info.param.m_szResolution);
    });

// A picture of more than one band: its rows (or columns) come in several parts, each at its
// place, whatever the order.
TEST(RadianceBandsTest, LargePicturesInEveryOrderReadAsTheirRows)
{
    CScratchFolder scratch;
    const int width = 4100;
    const int height = 1100;
    const std::string plain = scratch.File("plain.hdr");
    WriteOrderedRadiance(plain, "-Y 1100 +X 4100", height, width);
    int w = 0, h = 0;
    std::string error;
    const std::vector<float> rows = Decoded(plain, ePictureChannels::Rgba, w, h, error);
    ASSERT_FALSE(rows.empty()) << error;
    // The same pixels stored as columns from the right, each read upwards.
    const std::string columns = scratch.File("columns.hdr");
    {
        std::ofstream out(columns, std::ios::binary);
        out << "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-X 4100 +Y 1100\n";
        for (int x = width - 1; x >= 0; --x)
            for (int y = height - 1; y >= 0; --y) {
                uint8_t record[4];
                StoredRecord(y, x, record);
                out.write(reinterpret_cast<const char*>(record), 4);
            }
    }
    const std::vector<float> turned = Decoded(columns, ePictureChannels::Rgba, w, h, error);
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    EXPECT_TRUE(turned == rows) << error;
}

// ---- Radiance headers ------------------------------------------------------------------------

TEST(RadianceHeaderTest, LongHeadersAreReadAndEndlessOnesRefusedAtTheBound)
{
    CScratchFolder scratch;
    int w = 0, h = 0;
    std::string error;

    // 9 KB of header lines (the library reads about 12 KB at most): the library and we read
    // the same picture.
    const std::string longer = scratch.File("history.hdr");
    std::string history;
    for (int line = 0; line < 9; ++line)
        history += "VIEW=" + std::string(1000, static_cast<char>('0' + line)) + "\n";
    WriteOrderedRadiance(longer, "-Y 12 +X 24", 12, 24, history);
    OIIO::ImageBuf library(longer);
    ASSERT_TRUE(library.read(0, 0, true, OIIO::TypeFloat)) << library.geterror();
    const std::vector<float> ours = Decoded(longer, ePictureChannels::Rgb, w, h, error);
    ASSERT_FALSE(ours.empty()) << error;
    ExpectRadianceNear(ours, Pixels(library, 3));

    // 900 KB of header lines, past what the library reads, are still within the bound.
    std::string lines;
    while (lines.size() < 900000)
        lines += history;
    const std::string large = scratch.File("large.hdr");
    WriteOrderedRadiance(large, "-Y 12 +X 24", 12, 24, lines);
    EXPECT_EQ(Decoded(large, ePictureChannels::Rgb, w, h, error), ours) << error;

    // Past 1 MB of header lines: refused at the bound, with the reason.
    const std::string endless = scratch.File("endless.hdr");
    while (lines.size() <= (1u << 20))
        lines += history;
    WriteOrderedRadiance(endless, "-Y 12 +X 24", 12, 24, lines);
    EXPECT_TRUE(Decoded(endless, ePictureChannels::Rgb, w, h, error).empty());
    EXPECT_NE(error.find("its Radiance header is longer than 1 MB"), std::string::npos) << error;

    // A header that never ends (a sparse file of 64 MB after its first line): the library finds
    // no picture; we stop at the bound, with the reason.
    const std::string sparse = scratch.File("sparse.hdr");
    {
        std::ofstream out(sparse, std::ios::binary);
        out << "#?RADIANCE\nFORMAT=32-bit_rle_rgbe";
    }
    ASSERT_EQ(::truncate(sparse.c_str(), 64 << 20), 0);
    auto in = OIIO::ImageInput::open(sparse);
    EXPECT_FALSE(in && in->spec().width > 0 && in->spec().height > 0);
    OIIO::geterror();
    EXPECT_TRUE(Decoded(sparse, ePictureChannels::Rgb, w, h, error).empty());
    EXPECT_NE(error.find("its Radiance header is longer than 1 MB"), std::string::npos) << error;
}

// ---- A four-component JPEG -------------------------------------------------------------------

// A progressive JPEG of four components (CMYK) of width x height pixels whose one scan holds
// the DC terms only, all zero (one bit a block).
void WriteFourComponentJpeg(const std::string& path, int width, int height)
{
    const auto segment = [](uint8_t marker, const std::string& body) {
        const size_t size = body.size() + 2;
        return std::string{'\xff', static_cast<char>(marker), static_cast<char>(size >> 8),
                           static_cast<char>(size)} +
               body;
    };
    std::string frame = {8, static_cast<char>(height >> 8), static_cast<char>(height),
                         static_cast<char>(width >> 8), static_cast<char>(width), 4};
    for (char c = 1; c <= 4; ++c)
        frame += std::string{c, 0x11, 0};
    std::string scan = {4};
    for (char c = 1; c <= 4; ++c)
        scan += std::string{c, 0};
    scan += std::string(3, '\0');
    std::string out = "\xff\xd8" + segment(0xDB, std::string(1, '\0') + std::string(64, '\1')) +
                      segment(0xC2, frame) +
                      segment(0xC4, std::string(1, '\0') + "\1" + std::string(16, '\0')) +
                      segment(0xDA, scan) +
                      std::string(((width + 7) / 8 * ((height + 7) / 8) * 4 + 7) / 8, '\0') +
                      "\xff\xd9";
    std::ofstream(path, std::ios::binary) << out;
}

// The same JPEG is the same picture whatever channels a path asks for: the light (RGB and
// alpha where there is some), the renderer (RGB) and the image matcher (RGBA).
TEST(FourComponentJpegTest, EveryChannelRequestReadsWhatTheLibraryReads)
{
    CScratchFolder scratch;
    const std::string path = scratch.File("cmyk.jpg");
    WriteFourComponentJpeg(path, 64, 32);
    OIIO::ImageBuf library(path);
    ASSERT_TRUE(library.read(0, 0, true, OIIO::TypeFloat)) << library.geterror();
    ASSERT_EQ(library.spec().nchannels, 3);
    const std::vector<float> expected = Pixels(library, 3);
    for (const ePictureChannels channels :
         {ePictureChannels::Rgb, ePictureChannels::RgbAlpha, ePictureChannels::Rgba}) {
        int w = 0, h = 0;
        std::string error;
        const std::vector<float> ours = Decoded(path, channels, w, h, error);
        ASSERT_FALSE(ours.empty()) << error;
        ASSERT_EQ(w, 64);
        ASSERT_EQ(h, 32);
        const size_t step = ours.size() / (64 * 32);
        for (size_t p = 0; p < 64 * 32; ++p)
            for (size_t c = 0; c < 3; ++c)
                ASSERT_EQ(ours[p * step + c], expected[p * 3 + c]) << "pixel " << p;
    }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// At 16384 x 8192 the decoder holds a gigabyte of coefficients: within the default memory limit
// for RGB, and for RGBA too, the pixels counting as the picture holds them (no alpha).
TEST(FourComponentJpegTest, LargestPictureIsTakenForEveryChannelRequest)
{
    CScratchFolder scratch;
    const std::string path = scratch.File("cmyk-16k.jpg");
    WriteFourComponentJpeg(path, 16384, 8192);
    for (const ePictureChannels channels : {ePictureChannels::Rgb, ePictureChannels::Rgba}) {
        CPictureHeader header;
        CImagePixels pixels;
        std::string error;
        EXPECT_TRUE(CPictureDecoder::Decode(path, channels, header, pixels, error)) << error;
        EXPECT_EQ(pixels.m_nWidth, 16384);
    }
}
#endif

// ---- Refusals --------------------------------------------------------------------------------

// A deep OpenEXR file holds many samples a pixel: the library opens it but has no flat picture
// of it; we say so.
TEST(DeepExrTest, RefusedAsDeep)
{
    CScratchFolder scratch;
    const std::string path = scratch.File("deep.exr");
    OIIO::ImageBuf flat(OIIO::ImageSpec(8, 4, 4, OIIO::TypeFloat));
    const float colour[4] = {0.5f, 0.25f, 1.0f, 1.0f};
    OIIO::ImageBufAlgo::fill(flat, colour);
    OIIO::ImageBuf deep = OIIO::ImageBufAlgo::deepen(flat);
    ASSERT_TRUE(deep.write(path)) << deep.geterror();

    auto in = OIIO::ImageInput::open(path);
    ASSERT_TRUE(in);
    EXPECT_TRUE(in->spec().deep);
    std::vector<float> pixels(8 * 4 * 4);
    EXPECT_FALSE(in->read_image(0, 0, 0, 4, OIIO::TypeFloat, pixels.data()));
    in->geterror();

    int w = 0, h = 0;
    std::string error;
    EXPECT_TRUE(Decoded(path, ePictureChannels::Rgba, w, h, error).empty());
    EXPECT_NE(error.find("Cannot read the image " + path + ": it is a deep image"),
              std::string::npos)
        << error;
}

// ---- OpenEXR display windows -----------------------------------------------------------------

struct CWindowCase
{
    const char* m_szName;
    OIIO::ROI m_Data;
    OIIO::ROI m_Display;
    int m_nTile;
};

class DisplayWindowTest : public ::testing::TestWithParam<CWindowCase>
{
protected:
    // An OpenEXR of the case's windows and tiling in the scratch folder, each pixel's channels
    // telling where it lies; the library's reading of it.
    OIIO::ImageBuf WriteWindowed(const char* name, int channels)
    {
        const CWindowCase& c = GetParam();
        const std::string path = m_Scratch.File(name);
        OIIO::ImageSpec spec(c.m_Data.width(), c.m_Data.height(), channels, OIIO::TypeFloat);
        spec.x = c.m_Data.xbegin;
        spec.y = c.m_Data.ybegin;
        spec.full_x = c.m_Display.xbegin;
        spec.full_y = c.m_Display.ybegin;
        spec.full_width = c.m_Display.width();
        spec.full_height = c.m_Display.height();
        OIIO::ImageBuf written(spec);
        if (c.m_nTile > 0)
            written.set_write_tiles(c.m_nTile, c.m_nTile);
        for (OIIO::ImageBuf::Iterator<float> p(written); !p.done(); ++p)
            for (int ch = 0; ch < channels; ++ch)
                p[ch] = 0.01f * (p.x() + 50) + 0.1f * (p.y() + 50) + ch;
        EXPECT_TRUE(written.write(path)) << written.geterror();
        OIIO::ImageBuf library(path);
        EXPECT_TRUE(library.read(0, 0, true, OIIO::TypeFloat)) << library.geterror();
        return library;
    }

    CScratchFolder m_Scratch;
};

// The display window is the picture: overscan outside it is not part of it, and what the data
// window does not cover is zero, as the library's picture cropped to its display window.
TEST_P(DisplayWindowTest, TheDisplayWindowIsThePicture)
{
    const CWindowCase& c = GetParam();
    const std::string path = m_Scratch.File("window.exr");
    const OIIO::ImageBuf library = WriteWindowed("window.exr", 4);
    ASSERT_FALSE(HasFailure());
    const OIIO::ImageBuf cropped = OIIO::ImageBufAlgo::crop(library, library.roi_full());
    const std::vector<float> expected = Pixels(cropped, 4);

    int w = 0, h = 0;
    std::string error;
    const std::vector<float> ours = Decoded(path, ePictureChannels::Rgba, w, h, error);
    ASSERT_FALSE(ours.empty()) << error;
    EXPECT_EQ(w, c.m_Display.width());
    EXPECT_EQ(h, c.m_Display.height());
    EXPECT_TRUE(ours == expected);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, DisplayWindowTest,
    ::testing::Values(
        CWindowCase{"overscan", OIIO::ROI(-4, 36, -2, 18), OIIO::ROI(0, 32, 0, 16), 0},
        CWindowCase{"inside", OIIO::ROI(5, 15, 3, 9), OIIO::ROI(0, 32, 0, 16), 0},
        CWindowCase{"across_a_corner", OIIO::ROI(20, 40, 10, 20), OIIO::ROI(0, 32, 0, 16), 0},
        CWindowCase{"apart", OIIO::ROI(100, 104, 100, 104), OIIO::ROI(0, 32, 0, 16), 0},
        CWindowCase{"moved_display", OIIO::ROI(0, 40, 0, 20), OIIO::ROI(10, 26, 5, 13), 0},
        CWindowCase{"tiled_overscan", OIIO::ROI(-8, 40, -8, 24), OIIO::ROI(0, 32, 0, 16), 16},
        CWindowCase{"tiled_inside", OIIO::ROI(3, 29, 2, 14), OIIO::ROI(0, 32, 0, 16), 8}),
    [](const ::testing::TestParamInfo<CWindowCase>& info) { return info.param.m_szName; });

// A picture without alpha asked for RGBA is opaque everywhere, where its data window does not
// cover it too: there its colour is the library's zero and its alpha 1.
TEST_P(DisplayWindowTest, APictureWithoutAlphaIsOpaqueOutsideItsDataWindow)
{
    const std::string path = m_Scratch.File("rgb.exr");
    const OIIO::ImageBuf library = WriteWindowed("rgb.exr", 3);
    ASSERT_FALSE(HasFailure());
    const std::vector<float> colour =
        Pixels(OIIO::ImageBufAlgo::crop(library, library.roi_full()), 3);
    std::vector<float> expected;
    for (size_t at = 0; at < colour.size(); at += 3)
        expected.insert(expected.end(), {colour[at], colour[at + 1], colour[at + 2], 1.0f});

    int w = 0, h = 0;
    std::string error;
    EXPECT_TRUE(Decoded(path, ePictureChannels::Rgb, w, h, error) == colour) << error;
    EXPECT_TRUE(Decoded(path, ePictureChannels::Rgba, w, h, error) == expected) << error;
    EXPECT_TRUE(Decoded(path, ePictureChannels::RgbAlpha, w, h, error) == colour) << error;
}

} // namespace

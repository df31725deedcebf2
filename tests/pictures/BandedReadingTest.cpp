// OpenEXR and tiled TIFF pictures large enough to be read in many bands by several readers at
// once come in exactly as the image library reads them on one thread: every compression, odd
// sizes, tiles that stop short of the edge, data windows that leave part of the display window
// uncovered, every line order, channels of mixed types, and the first level of MIP-mapped and
// ripmapped files. A file cut short is refused with the same reason every time.
#include "CScratchFolder.h"
#include "pictures/CPictureDecoder.h"
#include "pictures/decoder/CImageFileReader.h"

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <OpenImageIO/imageio.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfTiledRgbaFile.h>
#include <OpenEXR/openexr.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One picture to write and read back. Both ROIs have exclusive ends, as OpenImageIO defines them.
// The members with defaults stand last so that most cases can leave them out, and a case that sets
// a later one must spell out those before it.
struct CBandCase
{
    const char* m_szName; // the file's name, its extension naming the format
    const char* m_szCompression;
    OIIO::TypeDesc m_Format;
    int m_nChannels;
    int m_nTile; // 0: scanlines
    OIIO::ROI m_Data;
    OIIO::ROI m_Display;
    // What the decoder is asked for. The comparison uses the channel count it actually returns.
    ePictureChannels m_Asked;
    // Null leaves the line order to the library.
    const char* m_szLineOrder = nullptr;
    // Half colour and float alpha.
    bool m_bMixedTypes = false;
    // Written by OpenEXR itself as RGBA half with these levels.
    Imf::LevelMode m_Levels = Imf::ONE_LEVEL;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CBandCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const CBandCase& c, std::ostream* out)
{
    *out << c.m_szName;
}

// A value for every sample that tells where it lies, positive and negative, so that a band
// out of place or a channel moved shows.
float Sample(int x, int y, int c)
{
    // Negative coordinates wrap to large unsigned values, which is well defined, so data windows
    // that start left of or above zero work as well.
    const unsigned hash = static_cast<unsigned>(x) * 2654435761u ^
                          static_cast<unsigned>(y) * 40503u ^ static_cast<unsigned>(c) * 97u;
    // The remainder 0 to 4000 becomes -2.0 to 2.0 in steps of 0.001. At x 0, y 0, channel 1 the
    // hash is 97, which gives -1.903.
    return static_cast<float>(hash % 4001u) / 1000.0f - 2.0f;
}

// Every level of a MIP-mapped or ripmapped RGBA half file, the first level's samples those of
// Sample; false with the library's reason when it cannot.
bool WriteLevels(const CBandCase& c, const std::string& path, std::string& error)
{
    // OpenEXR boxes include their last pixel while a ROI ends one past it, so columns 0 to 1201 of
    // a ROI become 0 to 1200.
    const auto box = [](const OIIO::ROI& roi) {
        return Imath::Box2i(Imath::V2i(roi.xbegin, roi.ybegin),
                            Imath::V2i(roi.xend - 1, roi.yend - 1));
    };
    // Only "piz" is told apart here; a case with levels that names another compression is written
    // as ZIP.
    Imf::Compression compression = Imf::ZIP_COMPRESSION;
    if (std::string(c.m_szCompression) == "piz")
        compression = Imf::PIZ_COMPRESSION;
    // OpenEXR reports failure by throwing. The exception is turned into the false and the reason
    // that WriteCase returns for its other files.
    try {
        const Imf::Header header(box(c.m_Display), box(c.m_Data), 1, Imath::V2f(0, 0), 1,
                                 Imf::INCREASING_Y, compression);
        Imf::TiledRgbaOutputFile out(path.c_str(), header, Imf::WRITE_RGBA, c.m_nTile, c.m_nTile,
                                     c.m_Levels);
        for (int ly = 0; ly < out.numYLevels(); ++ly) {
            for (int lx = 0; lx < out.numXLevels(); ++lx) {
                // A MIP-mapped file has only levels reduced equally both ways, so pairs with lx
                // unlike ly do not exist. A ripmapped file has every pair.
                if (c.m_Levels == Imf::MIPMAP_LEVELS && lx != ly)
                    continue;
                // Each level has its own, smaller data window. Its samples are computed at that
                // window's coordinates, not filtered down from the first level, since only the
                // first level is compared.
                const Imath::Box2i window = out.dataWindowForLevel(lx, ly);
                const int width = window.max.x - window.min.x + 1;
                const int height = window.max.y - window.min.y + 1;
                std::vector<Imf::Rgba> pixels(static_cast<size_t>(width) * height);
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x) {
                        const int fx = window.min.x + x;
                        const int fy = window.min.y + y;
                        pixels[static_cast<size_t>(y) * width + x] =
                            Imf::Rgba(Sample(fx, fy, 0), Sample(fx, fy, 1), Sample(fx, fy, 2),
                                      Sample(fx, fy, 3));
                    }
                // OpenEXR addresses pixel (x, y) as base + x + y * width in file coordinates, so
                // the base is moved back by the window's corner. For a window starting at (-3, 5)
                // and 1193 wide, the base is the data plus 3 minus 5 * 1193. The signed cast keeps
                // a negative corner negative in the product.
                out.setFrameBuffer(pixels.data() - window.min.x -
                                       static_cast<ptrdiff_t>(window.min.y) * width,
                                   1, static_cast<size_t>(width));
                // Tile ranges include their last index. The level is written here, while the
                // pixels the frame buffer points into still exist.
                out.writeTiles(0, out.numXTiles(lx) - 1, 0, out.numYTiles(ly) - 1, lx, ly);
            }
        }
    } catch (const std::exception& exception) {
        error = exception.what();
        return false;
    }
    return true;
}

// Writes the case's picture; false with the library's reason when it cannot.
bool WriteCase(const CBandCase& c, const std::string& path, std::string& error)
{
    if (c.m_Levels != Imf::ONE_LEVEL)
        return WriteLevels(c, path, error);
    OIIO::ImageSpec spec(c.m_Data.width(), c.m_Data.height(), c.m_nChannels, OIIO::TypeFloat);
    // x and y place the data window and the full_ fields the display window. In piz_inside.exr the
    // data starts at (17, 9) and measures 1173 x 1071 within a display of 1201 x 1103.
    spec.x = c.m_Data.xbegin;
    spec.y = c.m_Data.ybegin;
    spec.full_x = c.m_Display.xbegin;
    spec.full_y = c.m_Display.ybegin;
    spec.full_width = c.m_Display.width();
    spec.full_height = c.m_Display.height();
    // The fifth channel is named so that it is not taken for colour; alpha stays fourth, at index
    // 3.
    if (c.m_nChannels == 5)
        spec.channelnames = {"R", "G", "B", "A", "Z"};
    if (c.m_nChannels >= 4)
        spec.alpha_channel = 3;
    spec.attribute("compression", c.m_szCompression);
    if (c.m_szLineOrder)
        spec.attribute("openexr:lineOrder", c.m_szLineOrder);
    // The buffer itself holds floats. The formats set below apply to the file, and the library
    // converts while writing.
    OIIO::ImageBuf written(spec);
    if (c.m_bMixedTypes) {
        std::vector<OIIO::TypeDesc> formats(static_cast<size_t>(c.m_nChannels), OIIO::TypeHalf);
        // Index 3 is alpha, so a case of mixed types needs at least four channels.
        formats[3] = OIIO::TypeFloat;
        written.set_write_format(formats);
    } else {
        written.set_write_format(c.m_Format);
    }
    if (c.m_nTile > 0)
        written.set_write_tiles(c.m_nTile, c.m_nTile);
    // The iterator gives coordinates in the data window, negative ones included, so every sample
    // is tied to its place in the picture and not to its place in the buffer.
    for (OIIO::ImageBuf::Iterator<float> p(written); !p.done(); ++p)
        for (int ch = 0; ch < c.m_nChannels; ++ch)
            p[ch] = Sample(p.x(), p.y(), ch);
    if (!written.write(path)) {
        error = written.geterror();
        return false;
    }
    return true;
}

// The library's own one-thread reading of the display window as floats, zero where the data
// window does not reach, with the channels asked for: alpha 1 where the file has none.
std::vector<float> LibraryPicture(const std::string& path, int channels)
{
    // Asks the library to leave unassociated alpha as it is and not multiply the colours by it.
    OIIO::ImageSpec config;
    config.attribute("oiio:UnassociatedAlpha", 1);
    auto in = OIIO::ImageInput::open(path, &config);
    if (!in)
        return {};
    in->threads(1);
    const OIIO::ImageSpec spec = in->spec();
    OIIO::ImageSpec floats = spec;
    floats.set_format(OIIO::TypeFloat);
    // Per-channel formats would outrank the single float format, as in mixed_types.exr, and the
    // buffer would no longer match the plain floats read into it.
    floats.channelformats.clear();
    OIIO::ImageBuf data(floats);
    // The first two zeros choose the first subimage and its first level, the only level that
    // matters for the MIP-mapped and ripmapped files.
    if (!in->read_image(0, 0, 0, spec.nchannels, OIIO::TypeFloat,
                        data.localpixels()))
        return {};
    // Cropping to the display window drops overscan and fills with zero what the data window
    // leaves uncovered.
    const OIIO::ImageBuf shown = OIIO::ImageBufAlgo::crop(data, data.roi_full());
    const OIIO::ROI roi = shown.roi();
    const int colour = std::min(spec.nchannels, 3);
    // Starting from 1 gives alpha 1 to files without alpha, outside the data window too. A file
    // with alpha overwrites it, with 0 where its data window does not reach.
    std::vector<float> values(static_cast<size_t>(roi.npixels()) * channels, 1.0f);
    for (OIIO::ImageBuf::ConstIterator<float> p(shown); !p.done(); ++p) {
        // Positions count from the display window's corner. In b44_moved.exr that corner is (-301,
        // 200), and its pixel goes to the start of the vector.
        float* out = &values[(static_cast<size_t>(p.y() - roi.ybegin) * roi.width() +
                              static_cast<size_t>(p.x() - roi.xbegin)) * channels];
        for (int ch = 0; ch < colour; ++ch)
            out[ch] = p[ch];
        // Channels past the fourth, such as the Z of tiled_piz_depth.exr, are not copied.
        if (channels == 4 && spec.nchannels >= 4)
            out[3] = p[3];
    }
    return values;
}

// Ours, with the channels we were given.
std::vector<float> OurPicture(const std::string& path, ePictureChannels asked, int& width,
                              int& height, int& channels, std::string& error)
{
    CPictureHeader header;
    CImagePixels pixels;
    if (!CPictureDecoder::Decode(path, asked, header, pixels, error))
        return {};
    // Set only after a successful decode. A refusal returns an empty vector and leaves the
    // caller's sizes as they were.
    width = pixels.m_nWidth;
    height = pixels.m_nHeight;
    channels = pixels.m_nChannels;
    return std::vector<float>(pixels.m_pData.get(),
                              pixels.m_pData.get() +
                                  static_cast<size_t>(width) * height * channels);
}

class BandedReadingTest : public ::testing::TestWithParam<CBandCase>
{
protected:
    CScratchFolder m_Scratch;
};

TEST_P(BandedReadingTest, ReadsExactlyWhatTheLibraryReadsOnOneThread)
{
    const CBandCase& c = GetParam();
    const std::string path = m_Scratch.File(c.m_szName);
    std::string error;
    ASSERT_TRUE(WriteCase(c, path, error)) << error;

    int width = 0, height = 0, channels = 0;
    const std::vector<float> ours = OurPicture(path, c.m_Asked, width, height, channels, error);
    ASSERT_FALSE(ours.empty()) << error;
    ASSERT_EQ(width, c.m_Display.width());
    ASSERT_EQ(height, c.m_Display.height());
    // Built with the channel count our reading returned, so that both vectors interleave alike.
    const std::vector<float> expected = LibraryPicture(path, channels);
    ASSERT_EQ(ours.size(), expected.size());
    // The comparison is exact, without tolerance. This form of mismatch takes the second range's
    // length on trust, hence the size check before it.
    const auto differs = std::mismatch(ours.begin(), ours.end(), expected.begin());
    if (differs.first != ours.end()) {
        // Turns the flat index back into a place. With 4 channels and a width of 1201, index 4810
        // is pixel 1202, channel 2, which lies at x 1, y 1.
        const size_t at = static_cast<size_t>(differs.first - ours.begin());
        const size_t pixel = at / static_cast<size_t>(channels);
        FAIL() << "first difference at x " << pixel % width << ", y " << pixel / width
               << ", channel " << at % channels << ": " << *differs.first << " against "
               << *differs.second;
    }
}

// Neither side is a multiple of a tile size used below. With tiles of 64, the last column holds
// 1201 - 18 * 64 = 49 pixels and the last row 1103 - 17 * 64 = 15.
const OIIO::ROI kDisplay(0, 1201, 0, 1103);

// Expected values come from the library's reading and not from Sample, because B44, DWA and PXR24
// of floats lose precision. The data windows lie inside the display, reach beyond it, cross its
// edge or, in tiled_none_apart.exr, miss it entirely, which leaves colour zero throughout.
INSTANTIATE_TEST_SUITE_P(
    Files, BandedReadingTest,
    ::testing::Values(
        CBandCase{"zip.exr", "zip", OIIO::TypeHalf, 4, 0, kDisplay, kDisplay,
                  ePictureChannels::Rgba},
        CBandCase{"piz_inside.exr", "piz", OIIO::TypeHalf, 3, 0, OIIO::ROI(17, 1190, 9, 1080),
                  kDisplay, ePictureChannels::Rgba},
        CBandCase{"rle_overscan.exr", "rle", OIIO::TypeFloat, 3, 0,
                  OIIO::ROI(-40, 1250, -33, 1150), kDisplay, ePictureChannels::Rgb},
        CBandCase{"none_across.exr", "none", OIIO::TypeHalf, 4, 0,
                  OIIO::ROI(700, 1800, -20, 700), kDisplay, ePictureChannels::RgbAlpha},
        CBandCase{"b44_moved.exr", "b44", OIIO::TypeHalf, 3, 0, OIIO::ROI(0, 1201, 0, 1103),
                  OIIO::ROI(-301, 900, 200, 1303), ePictureChannels::Rgba},
        CBandCase{"dwab.exr", "dwab", OIIO::TypeHalf, 3, 0, kDisplay, kDisplay,
                  ePictureChannels::Rgb},
        CBandCase{"tiled_zip.exr", "zip", OIIO::TypeHalf, 4, 512, kDisplay, kDisplay,
                  ePictureChannels::Rgba},
        CBandCase{"tiled_piz_depth.exr", "piz", OIIO::TypeHalf, 5, 48,
                  OIIO::ROI(-37, 1100, 23, 1150), kDisplay, ePictureChannels::Rgba},
        CBandCase{"tiled_none_apart.exr", "none", OIIO::TypeFloat, 3, 32,
                  OIIO::ROI(1300, 1700, 1200, 1600), kDisplay, ePictureChannels::Rgba},
        CBandCase{"tiled_deflate.tif", "zip", OIIO::TypeUInt16, 3, 64, kDisplay, kDisplay,
                  ePictureChannels::Rgba},
        CBandCase{"tiled_alpha.tif", "lzw", OIIO::TypeFloat, 4, 48, kDisplay, kDisplay,
                  ePictureChannels::RgbAlpha},
        CBandCase{"scanline.tif", "zip", OIIO::TypeUInt16, 4, 0, kDisplay, kDisplay,
                  ePictureChannels::Rgba},
        CBandCase{"b44a.exr", "b44a", OIIO::TypeHalf, 4, 0, kDisplay, kDisplay,
                  ePictureChannels::Rgba},
        CBandCase{"dwaa_over.exr", "dwaa", OIIO::TypeHalf, 3, 0, OIIO::ROI(-9, 1230, -7, 1111),
                  kDisplay, ePictureChannels::Rgb},
        CBandCase{"pxr24_decreasing.exr", "pxr24", OIIO::TypeFloat, 4, 0,
                  OIIO::ROI(-5, 1190, -3, 1080), kDisplay, ePictureChannels::Rgba,
                  "decreasingY"},
        CBandCase{"tiled_pxr24_random.exr", "pxr24", OIIO::TypeFloat, 3, 96, kDisplay,
                  kDisplay, ePictureChannels::Rgba, "randomY"},
        CBandCase{"mixed_types.exr", "zip", OIIO::TypeHalf, 4, 0, kDisplay, kDisplay,
                  ePictureChannels::Rgba, nullptr, true},
        CBandCase{"mipmap.exr", "zip", OIIO::TypeHalf, 4, 64, OIIO::ROI(-3, 1190, 5, 1103),
                  kDisplay, ePictureChannels::Rgba, nullptr, false, Imf::MIPMAP_LEVELS},
        CBandCase{"ripmap.exr", "zip", OIIO::TypeHalf, 4, 64, OIIO::ROI(0, 1024, 0, 768),
                  OIIO::ROI(0, 1024, 0, 768), ePictureChannels::Rgba, nullptr, false,
                  Imf::RIPMAP_LEVELS},
        CBandCase{"ripmap_piz_across.exr", "piz", OIIO::TypeHalf, 4, 48,
                  OIIO::ROI(-20, 1100, 40, 1300), kDisplay, ePictureChannels::Rgb, nullptr,
                  false, Imf::RIPMAP_LEVELS}),
    [](const ::testing::TestParamInfo<CBandCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "zip.exr" becomes
        // "zip_exr". Names must still differ after the change. The cast matters because isalnum is
        // undefined for negative char values.
        std::string name = info.param.m_szName;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// Cut within its pixels, a file is refused for the first band (in its order) that cannot be
// read, whichever reader came to which band first.
TEST(BandedRefusalTest, AFileCutShortIsRefusedWithTheSameReasonEachTime)
{
    CScratchFolder scratch;
    for (const CBandCase& c :
         {CBandCase{"cut.exr", "zip", OIIO::TypeHalf, 4, 0, kDisplay, kDisplay,
                    ePictureChannels::Rgba},
          CBandCase{"cut_tiled.exr", "piz", OIIO::TypeHalf, 3, 32, kDisplay, kDisplay,
                    ePictureChannels::Rgba},
          CBandCase{"cut_tiled.tif", "zip", OIIO::TypeUInt16, 3, 64, kDisplay, kDisplay,
                    ePictureChannels::Rgb}}) {
        const std::string path = scratch.File(c.m_szName);
        std::string error;
        ASSERT_TRUE(WriteCase(c, path, error)) << error;
        // Multiplying before dividing keeps the integer arithmetic right: 1000 bytes become 600,
        // where 3 / 5 on its own would be 0.
        std::filesystem::resize_file(path, std::filesystem::file_size(path) * 3 / 5);
        std::vector<std::string> told;
        // Which reader reaches a broken band first may change from run to run, so one refusal
        // alone would prove little.
        for (int run = 0; run < 4; ++run) {
            int width = 0, height = 0, channels = 0;
            // Cleared so that a reason left from the run before cannot pass for this one's.
            error.clear();
            EXPECT_TRUE(OurPicture(path, c.m_Asked, width, height, channels, error).empty());
            told.push_back(error);
        }
        // The reason must name the file; the count after it requires the four reasons to be
        // identical.
        EXPECT_NE(told.front().find(path), std::string::npos) << told.front();
        EXPECT_EQ(std::count(told.begin(), told.end(), told.front()), 4) << told.front();
    }
}

// Where a few megabytes hold fewer rows than a chunk, a reader reads a chunk at a time: rows
// of 8 float channels 16384 wide, 16 to a band of 8 MB, come in bands of as many rows as
// OpenEXR puts in a chunk of each compression.
TEST(ChunkBandsTest, WideRowsComeInBandsOfOneChunk)
{
    CScratchFolder scratch;
    for (const char* compression : {"pxr24", "zip", "piz"}) {
        SCOPED_TRACE(compression);
        const std::string path = scratch.File(std::string(compression) + ".exr");
        // A row takes 16384 * 8 * 4 = 524288 bytes. The 96 rows divide evenly by chunks of 16 and
        // of 32, so no short band is left at the end.
        OIIO::ImageSpec spec(16384, 96, 8, OIIO::TypeFloat);
        spec.attribute("compression", compression);
        OIIO::ImageBuf written(spec);
        const float values[8] = {0.5f, 0.25f, 1.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
        ASSERT_TRUE(OIIO::ImageBufAlgo::fill(written, values));
        ASSERT_TRUE(written.write(path)) << written.geterror();

        // The rows in a chunk are asked of OpenEXR itself, for part 0, so that the expectation
        // does not rest on a number written here.
        exr_context_t context = nullptr;
        ASSERT_EQ(exr_start_read(&context, path.c_str(), nullptr), EXR_ERR_SUCCESS);
        int32_t chunkLines = 0;
        EXPECT_EQ(exr_get_scanlines_per_chunk(context, 0, &chunkLines), EXR_ERR_SUCCESS);
        exr_finish(&context);

        // The test opens and closes this descriptor itself, and keeps it open until Read has
        // returned.
        const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(descriptor, 0);
        CImageFileReader reader;
        std::string error;
        ASSERT_TRUE(reader.Open(descriptor, std::filesystem::file_size(path), "openexr", path,
                                error))
            << error;
        // Guards rows, since bands may be handed over on several threads at once. Their order of
        // arrival does not matter, as only their heights are kept.
        std::mutex taking;
        std::vector<int> rows;
        EXPECT_TRUE(reader.Read(
            4,
            [&](const CPictureBand& band) {
                const std::lock_guard<std::mutex> lock(taking);
                rows.push_back(band.m_nY1 - band.m_nY0);
                return true;
            },
            nullptr, error))
            << error;
        ::close(descriptor);
        // Checks the number of bands and their height together: six of 16 rows where a chunk has
        // 16, three of 32 where it has 32.
        EXPECT_EQ(rows, std::vector<int>(static_cast<size_t>(96 / chunkLines), chunkLines));
    }
}

} // namespace

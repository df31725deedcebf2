// Pictures come in through the decoder process: from the one descriptor opened, only their
// colour channels, and a file that ends early, does not decode, is of a format not read or
// needs more than the limits allow is refused with its reason and its name.
#include "CScratchFolder.h"
#include "FlatRadiance.h"
#include "core/UserFile.h"
#include "pictures/CPictureDecoder.h"
#include "pictures/decoder/CFileBytes.h"
#include "pictures/decoder/ClaimCheck.h"

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <future>
#include <thread>
#include <vector>

namespace {

// A picture of the given channels, pixel format and tiling written by the image library: a
// gradient on every channel, so rows and channels that move show.
bool WritePicture(const std::string& path, int width, int height, int channels,
                  OIIO::TypeDesc format, int tile = 0)
{
    auto out = OIIO::ImageOutput::create(path);
    if (!out)
        return false;
    OIIO::ImageSpec spec(width, height, channels, format);
    if (tile > 0) {
        spec.tile_width = spec.tile_height = tile;
    }
    if (channels == 2) {
        spec.channelnames = {"Y", "A"};
        spec.alpha_channel = 1;
    }
    spec.attribute("oiio:UnassociatedAlpha", 1);
    if (format == OIIO::TypeUInt8)
        spec.attribute("compression", "none");
    else
        spec.attribute("compression", "zip");
    std::vector<float> data(static_cast<size_t>(width) * height * channels);
    for (size_t i = 0; i < data.size(); ++i) {
        const size_t pixel = i / channels;
        const int c = static_cast<int>(i % channels);
        const float x = static_cast<float>(pixel % width) / width;
        const float y = static_cast<float>(pixel / width) / height;
        data[i] = 0.1f + 0.6f * x * static_cast<float>(c + 1) / channels + 0.3f * y;
    }
    const bool written = out->open(path, spec) && out->write_image(OIIO::TypeFloat, data.data());
    return out->close() && written;
}

// What the image library itself reads of the file, all channels as floats.
std::vector<float> LibraryPixels(const std::string& path, int& channels)
{
    OIIO::ImageSpec config;
    config.attribute("oiio:UnassociatedAlpha", 1);
    auto in = OIIO::ImageInput::open(path, &config);
    if (!in)
        return {};
    const OIIO::ImageSpec& spec = in->spec();
    channels = spec.nchannels;
    std::vector<float> data(static_cast<size_t>(spec.image_pixels()) * spec.nchannels);
    in->read_image(0, 0, 0, spec.nchannels, OIIO::TypeFloat, data.data());
    return data;
}

struct CFormatCase
{
    const char* m_szName;
    int m_nChannels;
    OIIO::TypeDesc m_Format;
    int m_nTile;
};

class ImageFileReaderTest : public ::testing::TestWithParam<CFormatCase>
{
protected:
    CScratchFolder m_Scratch;
};

TEST_P(ImageFileReaderTest, ReadsColourAndAlphaAsTheLibraryDoesAndReportsACutFile)
{
    const CFormatCase& test = GetParam();
    const std::string path = m_Scratch.File(test.m_szName);
    const int width = 300;
    const int height = 150;
    ASSERT_TRUE(WritePicture(path, width, height, test.m_nChannels, test.m_Format, test.m_nTile));

    int fileChannels = 0;
    const std::vector<float> expected = LibraryPixels(path, fileChannels);
    ASSERT_EQ(expected.size(), static_cast<size_t>(width) * height * test.m_nChannels);

    CPictureHeader header;
    CImagePixels pixels;
    std::string error;
    ASSERT_TRUE(CPictureDecoder::Decode(path, ePictureChannels::Rgba, header, pixels, error))
        << error;
    ASSERT_EQ(pixels.m_nWidth, width);
    ASSERT_EQ(pixels.m_nHeight, height);
    ASSERT_EQ(pixels.m_nChannels, 4);
    const bool hasAlpha = fileChannels == 2 || fileChannels == 4;
    // Our Radiance reader takes each mantissa's midpoint, the library its floor: they differ by
    // at most half a step of the shared exponent, 1/256 of the largest channel.
    const bool radiance = path.substr(path.size() - 4) == ".hdr";
    for (size_t p = 0; p < static_cast<size_t>(width) * height; ++p) {
        const float* in = &expected[p * fileChannels];
        const float* out = &pixels.m_pData[p * 4];
        const float step = radiance ? std::max({in[0], in[1], in[2]}) / 256.0f : 0.0f;
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(out[c], in[fileChannels < 3 ? 0 : c], step)
                << "pixel " << p << " channel " << c;
        ASSERT_EQ(out[3], hasAlpha ? in[fileChannels - 1] : 1.0f) << "pixel " << p;
    }

    // Without alpha asked for, a picture that has none is kept as RGB.
    ASSERT_TRUE(CPictureDecoder::Decode(path, ePictureChannels::RgbAlpha, header, pixels, error))
        << error;
    EXPECT_EQ(pixels.m_nChannels, hasAlpha ? 4 : 3);

    // Cut half way: refused with the file's name, nothing kept.
    const auto size = std::filesystem::file_size(path);
    std::filesystem::resize_file(path, size / 2);
    error.clear();
    EXPECT_FALSE(CPictureDecoder::Decode(path, ePictureChannels::Rgba, header, pixels, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_FALSE(pixels.m_pData);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ImageFileReaderTest,
    ::testing::Values(CFormatCase{"rgba_half.exr", 4, OIIO::TypeHalf, 0},
                      CFormatCase{"rgb_tiled.exr", 3, OIIO::TypeFloat, 32},
                      CFormatCase{"rgba_float.tif", 4, OIIO::TypeFloat, 0},
                      CFormatCase{"rgb_tiled.tif", 3, OIIO::TypeUInt16, 64},
                      CFormatCase{"grey_alpha.png", 2, OIIO::TypeUInt8, 0},
                      CFormatCase{"grey.png", 1, OIIO::TypeUInt16, 0},
                      CFormatCase{"rgb.hdr", 3, OIIO::TypeFloat, 0},
                      CFormatCase{"rgb.jpg", 3, OIIO::TypeUInt8, 0},
                      CFormatCase{"rgba.tga", 4, OIIO::TypeUInt8, 0},
                      CFormatCase{"rgb.bmp", 3, OIIO::TypeUInt8, 0}),
    [](const ::testing::TestParamInfo<CFormatCase>& info) {
        std::string name = info.param.m_szName;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// The path is swapped for a FIFO after the file was opened and checked: the reader reads the
// file that was checked, and never opens the FIFO (which would block with no writer).
TEST(ImageFileReaderSwapTest, PathSwappedForAFifoAfterTheCheckDoesNotBlock)
{
    CScratchFolder scratch;
    for (const char* name : {"swap.exr", "swap.hdr", "swap.tif", "swap.png"}) {
        const std::string path = scratch.File(name);
        ASSERT_TRUE(WritePicture(path, 64, 32, 3, OIIO::TypeFloat));
        CUserFile file;
        std::string error;
        ASSERT_EQ(file.Open(path, 1 << 20, error), eUserFile::Usable) << error;
        ASSERT_EQ(std::remove(path.c_str()), 0);
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);

        CPictureHeader header;
        CImagePixels pixels;
        std::promise<bool> done;
        std::future<bool> result = done.get_future();
        std::thread([&] {
            done.set_value(
                CPictureDecoder::Decode(file, ePictureChannels::Rgb, header, pixels, error));
        }).detach();
        if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Release the blocked open so the test can end.
            const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            ADD_FAILURE() << name << ": the read blocked on the FIFO";
            result.wait();
            ::close(writer);
            std::remove(path.c_str());
            continue;
        }
        ASSERT_TRUE(result.get()) << name << ": " << error;
        const float* values = pixels.m_pData.get();
        EXPECT_GT(values[0], 0.0f) << name;
        EXPECT_GT(values[64 * 32 * 3 - 1], values[0]) << name;

        // Named as a FIFO from the start: refused, saying what it is.
        EXPECT_FALSE(CPictureDecoder::Decode(path, ePictureChannels::Rgb, header, pixels, error));
        EXPECT_NE(error.find("FIFO"), std::string::npos) << error;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        std::remove(path.c_str());
    }
}

// A little-endian BigTIFF whose tile offsets claim 2^61 values of 8 bytes: the count times
// the size wraps to 0 in 64 bits, which must not make them "inline" in the entry.
std::string WrappingBigTiff()
{
    std::string file("II+\0\x08\0\0\0", 8);
    const auto put = [&file](unsigned long long value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    put(16, 8);
    const unsigned long long entries[][4] = {{256, 4, 1, 64},  {257, 4, 1, 64},
                                             {322, 4, 1, 16},  {323, 4, 1, 16},
                                             {324, 16, 1ull << 61, 0},
                                             {325, 16, 1ull << 61, 0}};
    put(std::size(entries), 8);
    for (const auto& entry : entries) {
        put(entry[0], 2);
        put(entry[1], 2);
        put(entry[2], 8);
        put(entry[3], 8);
    }
    put(0, 8);
    return file;
}

struct CRefusalCase
{
    const char* m_szName;
    std::function<void(const std::string&)> m_Make;
    const char* m_szReason;
};

class PictureRefusalTest : public ::testing::TestWithParam<CRefusalCase>
{
protected:
    CScratchFolder m_Scratch;
};

// Each refusal names the file and says why; nothing is kept.
TEST_P(PictureRefusalTest, RefusedWithItsReason)
{
    const CRefusalCase& test = GetParam();
    const std::string path = m_Scratch.File(test.m_szName);
    test.m_Make(path);
    CPictureHeader header;
    CImagePixels pixels;
    std::string error;
    EXPECT_FALSE(CPictureDecoder::Decode(path, ePictureChannels::Rgba, header, pixels, error));
    EXPECT_NE(error.find("Cannot read the image " + path + ": "), std::string::npos) << error;
    EXPECT_NE(error.find(test.m_szReason), std::string::npos) << error;
    EXPECT_FALSE(pixels.m_pData);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, PictureRefusalTest,
    ::testing::Values(
        CRefusalCase{"scan.dcm",
                     [](const std::string& p) {
                         std::ofstream(p, std::ios::binary) << std::string(128, '\0') << "DICM"
                                                            << std::string(64, '\0');
                     },
                     "DICOM files are not read as pictures"},
        CRefusalCase{"zeros.exr",
                     [](const std::string& p) {
                         std::ofstream(p, std::ios::binary) << std::string(4096, '\0');
                     },
                     "its name says it is OpenEXR, but its first bytes say otherwise"},
        CRefusalCase{"amiga.iff",
                     [](const std::string& p) {
                         std::ofstream(p, std::ios::binary)
                             << std::string("FORM\0\0\0\x40ILBMBMHD", 16) << std::string(64, '\0');
                     },
                     "IFF files are not read as pictures"},
        // A Radiance file without its first line begins "FORM" as IFF files do, but is none.
        CRefusalCase{"headless.hdr",
                     [](const std::string& p) {
                         std::ofstream(p, std::ios::binary)
                             << "FORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 2\n" << std::string(16, 'x');
                     },
                     "its name says it is Radiance HDR, but its first bytes say otherwise"},
        CRefusalCase{"notes.txt",
                     [](const std::string& p) { std::ofstream(p) << "plain words"; },
                     "it is not a picture in a format this program reads"},
        CRefusalCase{"empty.png", [](const std::string& p) { std::ofstream{p}; },
                     "the file is empty"},
        CRefusalCase{"cut.bmp",
                     [](const std::string& p) {
                         ASSERT_TRUE(WritePicture(p, 256, 256, 3, OIIO::TypeUInt8));
                         std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
                     },
                     ""},
        CRefusalCase{"wrap.tif",
                     [](const std::string& p) {
                         std::ofstream(p, std::ios::binary) << WrappingBigTiff();
                     },
                     ""}),
    [](const ::testing::TestParamInfo<CRefusalCase>& info) {
        std::string name = info.param.m_szName;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// The claim check reads a wrapping count as the count it is: the values lie past the file.
TEST(TiffClaimCheckTest, WrappingBigTiffCountIsNotTakenAsInline)
{
    CScratchFolder scratch;
    const std::string path = scratch.File("wrap.tif");
    std::ofstream(path, std::ios::binary) << WrappingBigTiff();
    CUserFile file;
    std::string error;
    ASSERT_EQ(file.Open(path, 1 << 20, error), eUserFile::Usable) << error;
    EXPECT_EQ(TiffChunksSuffice(CFileBytes(file.Descriptor(), file.Size())), kClaimCut);
}

// The limits in force for one test.
class CLimits
{
public:
    explicit CLimits(const CPictureDecoder::Limits& limits) : m_Saved(CPictureDecoder::GetLimits())
    {
        CPictureDecoder::SetLimits(limits);
    }
    ~CLimits() { CPictureDecoder::SetLimits(m_Saved); }

private:
    CPictureDecoder::Limits m_Saved;
};

// A 16384 x 8192 picture of a few megabytes needs 2 GB as RGBA floats: more than a memory
// limit of 1 GB allows. The black interlaced 16-bit PNG of that size takes over ten times a
// limit of 1 s of processor time on a quick machine, left alone.
TEST(PictureLimitTest, MemoryAndTimeLimitsRefuseWithTheirReason)
{
    CScratchFolder scratch;
    const std::string path = scratch.File("flat.hdr");
    WriteFlatRadiance(path, 16384, 8192);
    CPictureHeader header;
    CImagePixels pixels;
    std::string error;
    // The prepared process's own start is not the picture's: a slow start under a sanitizer
    // could pass the short backstop of the 1 s limit below.
    ASSERT_TRUE(CPictureDecoder::ReadHeader(path, header, error)) << error;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    {
        const CLimits limits({1024, 60});
        EXPECT_FALSE(CPictureDecoder::Decode(path, ePictureChannels::Rgba, header, pixels, error));
        // Its 2 GB of pixels alone: the address space, or the shared memory they come in.
        EXPECT_NE(error.find("more than 1024 MB"), std::string::npos) << error;
    }
    {
        // The limit is the picture's, not the decoder's own libraries too: 384 MB of pixels
        // come in at the least limit.
        const std::string smaller = scratch.File("smaller.hdr");
        WriteFlatRadiance(smaller, 8192, 3072);
        const CLimits limits({1024, 60});
        EXPECT_TRUE(CPictureDecoder::Decode(smaller, ePictureChannels::Rgba, header, pixels, error))
            << error;
        pixels = CImagePixels();
    }
#endif
    {
        ASSERT_EQ(std::system(("python3 '" MAKE_PICTURES "' '" + scratch.File(".") +
                               "' interlaced.png")
                                  .c_str()),
                  0);
        const CLimits limits({CPictureDecoder::DefaultMemoryMegabytes(1024), 1});
        EXPECT_FALSE(CPictureDecoder::Decode(scratch.File("interlaced.png"),
                                             ePictureChannels::Rgba, header, pixels, error));
        EXPECT_NE(error.find("decoding it took more than 1 s of processor time"), std::string::npos)
            << error;
    }
    // The header alone is quick and small.
    ASSERT_TRUE(CPictureDecoder::ReadHeader(path, header, error)) << error;
    EXPECT_EQ(header.m_nWidth, 16384);
    EXPECT_EQ(header.m_nHeight, 8192);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Near its memory limit a decoding fails or succeeds the same way every time, and answers well
// within its backstop: a small OpenEXR at limits about the decoder's own size, and the TIFF of
// 16384 x 8192 tiles of 1 x 1 pixel whose tile tables alone fill the limit.
TEST(PictureLimitTest, TheSameFileAndLimitGetTheSameAnswer)
{
    CScratchFolder scratch;
    ASSERT_EQ(std::system(("python3 '" MAKE_PICTURES "' '" + scratch.File(".") +
                           "' small.exr tiles.tif")
                              .c_str()),
              0);
    const auto answers = [&](const std::string& name, unsigned megabytes) {
        const CLimits limits({megabytes, 30});
        std::vector<std::string> told;
        for (int run = 0; run < 5; ++run) {
            CPictureHeader header;
            CImagePixels pixels;
            std::string error;
            const auto start = std::chrono::steady_clock::now();
            const bool decoded = CPictureDecoder::Decode(scratch.File(name),
                                                         ePictureChannels::Rgba, header, pixels,
                                                         error);
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
            told.push_back(decoded ? "decoded" : error);
        }
        return told;
    };
    for (unsigned megabytes = 448; megabytes <= 704; megabytes += 64) {
        const std::vector<std::string> told = answers("small.exr", megabytes);
        SCOPED_TRACE("small.exr in " + std::to_string(megabytes) + " MB: " + told.front());
        EXPECT_EQ(std::count(told.begin(), told.end(), told.front()), 5);
        EXPECT_TRUE(told.front() == "decoded" ||
                    told.front().find("it needs more than " + std::to_string(megabytes) +
                                      " MB to decode") != std::string::npos);
    }
    const std::vector<std::string> told = answers("tiles.tif", 1024);
    for (const std::string& answer : told)
        EXPECT_NE(answer.find("it needs more than 1024 MB to decode"), std::string::npos)
            << answer;
}
#endif

} // namespace

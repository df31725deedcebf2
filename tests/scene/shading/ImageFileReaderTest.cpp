// Pictures are read through the one descriptor that was checked, only their colour channels,
// and a file that ends early or does not decode is reported with its name.
#include "scene/shading/CImageFileReader.h"

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

namespace {

class CScratch
{
public:
    CScratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "reader.XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_strPath = pattern;
    }
    ~CScratch()
    {
        if (!m_strPath.empty())
            std::filesystem::remove_all(m_strPath);
    }
    std::string File(const std::string& name) const { return m_strPath + "/" + name; }

private:
    std::string m_strPath;
};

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
    CScratch m_Scratch;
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

    CImagePixels pixels;
    std::string error;
    ASSERT_TRUE(CImageFileReader::ReadFile(path, true, pixels, error)) << error;
    ASSERT_EQ(pixels.m_nWidth, width);
    ASSERT_EQ(pixels.m_nHeight, height);
    ASSERT_EQ(pixels.m_nChannels, 4);
    const bool hasAlpha = fileChannels == 2 || fileChannels == 4;
    for (size_t p = 0; p < static_cast<size_t>(width) * height; ++p) {
        const float* in = &expected[p * fileChannels];
        const float* out = &pixels.m_pData[p * 4];
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(out[c], in[fileChannels < 3 ? 0 : c]) << "pixel " << p << " channel " << c;
        ASSERT_EQ(out[3], hasAlpha ? in[fileChannels - 1] : 1.0f) << "pixel " << p;
    }

    // Without alpha asked for, a picture that has none is kept as RGB.
    ASSERT_TRUE(CImageFileReader::ReadFile(path, false, pixels, error)) << error;
    EXPECT_EQ(pixels.m_nChannels, hasAlpha ? 4 : 3);

    // Cut half way: refused with the file's name, nothing kept.
    const auto size = std::filesystem::file_size(path);
    std::filesystem::resize_file(path, size / 2);
    error.clear();
    EXPECT_FALSE(CImageFileReader::ReadFile(path, true, pixels, error));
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
                      CFormatCase{"rgb.hdr", 3, OIIO::TypeFloat, 0}),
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
    CScratch scratch;
    for (const char* name : {"swap.exr", "swap.hdr", "swap.tif", "swap.png"}) {
        const std::string path = scratch.File(name);
        ASSERT_TRUE(WritePicture(path, 64, 32, 3, OIIO::TypeFloat));
        CUserFile file;
        std::string error;
        ASSERT_EQ(file.Open(path, 1 << 20, error), eUserFile::Usable) << error;
        ASSERT_EQ(std::remove(path.c_str()), 0);
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);

        CImageFileReader reader;
        std::vector<float> pixels(64 * 32 * 3, -1.0f);
        std::promise<bool> done;
        std::future<bool> result = done.get_future();
        std::thread([&] {
            done.set_value(reader.Open(std::move(file), error) &&
                           reader.Read(pixels.data(), 3, error));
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
        EXPECT_TRUE(result.get()) << name << ": " << error;
        EXPECT_GT(pixels[0], 0.0f) << name;
        EXPECT_GT(pixels.back(), pixels[0]) << name;

        // Named as a FIFO from the start: refused, saying what it is.
        EXPECT_FALSE(reader.Open(path, error));
        EXPECT_NE(error.find("FIFO"), std::string::npos) << error;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        std::remove(path.c_str());
    }
}

} // namespace

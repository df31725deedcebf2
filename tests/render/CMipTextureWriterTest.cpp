#include "core/CCacheColour.h"
#include "render/CMipTextureWriter.h"
#include "render/CRenderManager.h"
#include "render/RenderTextureMode.h"
#include "scene/lightnode/CProductionRenderParameters.h"

#include <OpenImageIO/imageio.h>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<CCacheColour> Noise(int width, int height)
{
    std::mt19937 random(static_cast<unsigned>(width * 7919 + height));
    std::uniform_real_distribution<float> colour(0.0f, 8.0f);
    std::uniform_real_distribution<float> alpha(0.0f, 1.0f);
    std::vector<CCacheColour> pixels(static_cast<size_t>(width) * height);
    for (CCacheColour& pixel : pixels)
        pixel = {colour(random), colour(random), colour(random), alpha(random)};
    return pixels;
}

// The render's temporary file: RGBA floats, zip compressed.
bool WriteInput(const std::string& path, const std::vector<CCacheColour>& pixels, int width,
                int height)
{
    std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(path);
    OIIO::ImageSpec spec(width, height, 4, OIIO::TypeDesc::FLOAT);
    spec.attribute("compression", "zip");
    return out && out->open(path, spec) && out->write_image(OIIO::TypeDesc::FLOAT, pixels.data())
        && out->close();
}

struct CLevel
{
    OIIO::ImageSpec m_Spec;
    std::vector<float> m_vPixels;
};

std::vector<CLevel> ReadLevels(const std::string& path)
{
    std::vector<CLevel> levels;
    std::unique_ptr<OIIO::ImageInput> in = OIIO::ImageInput::open(path);
    if (!in)
        return levels;
    for (int level = 0; in->seek_subimage(0, level); ++level) {
        CLevel read{in->spec(), {}};
        read.m_vPixels.resize(read.m_Spec.image_pixels() * 4);
        if (!in->read_image(0, level, 0, 4, OIIO::TypeDesc::FLOAT, read.m_vPixels.data()))
            return {};
        levels.push_back(std::move(read));
    }
    return levels;
}

std::vector<float> Numbers(const std::string& text)
{
    std::vector<float> numbers;
    for (const char* at = text.c_str(); *at;) {
        char* end = nullptr;
        numbers.push_back(std::strtof(at, &end));
        at = *end ? end + 1 : end;
    }
    return numbers;
}

struct TextureCase
{
    int m_nWidth;
    int m_nHeight;
    unsigned m_nOptions; // 2 lat-long, 3 PRMan plain texture
    unsigned m_nFormat;  // 1 half, 2 float
    bool m_bTiled;
    bool m_bMipmap;
    bool m_bRgb = false; // opaque pixels handed over as RGB floats
};

class MipTextureWriterTest : public testing::TestWithParam<TextureCase>
{
};

// The streamed texture has make_texture's levels, tiles, pixel format and metadata, and its
// pixels within 2e-4 of max(1, |value|) for float (make_texture's lat-long sample positions carry
// float rounding) or one half step, 2^-10 of it, for half.
TEST_P(MipTextureWriterTest, MatchesMakeTexture)
{
    const TextureCase& c = GetParam();
    CProductionRenderParameters parameters;
    parameters.m_nFinalImageFormat = c.m_nFormat;
    parameters.m_bTiled = c.m_bTiled;
    parameters.m_bMipmap = c.m_bMipmap;
    parameters.m_nTextureOptions = c.m_nOptions;
    OIIO::ImageSpec config;
    OIIO::ImageBufAlgo::MakeTextureMode mode;
    ASSERT_TRUE(CRenderManager::MakeFinalTextureConfig(parameters, config));
    ASSERT_TRUE(SelectTextureMode(c.m_nOptions, mode));

    QTemporaryDir folder;
    const std::string input = folder.filePath("input.exr").toStdString();
    const std::string expected = folder.filePath("expected.exr").toStdString();
    const std::string streamed = folder.filePath("streamed.tex").toStdString();
    std::vector<CCacheColour> pixels = Noise(c.m_nWidth, c.m_nHeight);
    std::vector<float> rgb;
    for (CCacheColour& pixel : pixels) {
        if (c.m_bRgb) {
            pixel.a = 1.0f;
            rgb.insert(rgb.end(), {pixel.r, pixel.g, pixel.b});
        }
    }
    ASSERT_TRUE(WriteInput(input, pixels, c.m_nWidth, c.m_nHeight));
    ASSERT_TRUE(OIIO::ImageBufAlgo::make_texture(mode, input, expected, config));
    CMipTextureWriter writer(config, mode);
    ASSERT_TRUE(c.m_bRgb ? writer.Write(rgb.data(), 3, c.m_nWidth, c.m_nHeight, streamed)
                         : writer.Write(pixels.data(), c.m_nWidth, c.m_nHeight, streamed))
        << writer.GetError();

    const std::vector<CLevel> want = ReadLevels(expected);
    const std::vector<CLevel> got = ReadLevels(streamed);
    ASSERT_FALSE(want.empty());
    ASSERT_EQ(got.size(), want.size());
    const float tolerance = c.m_nFormat == 1 ? 1.0f / 1024 : 2e-4f;
    for (size_t level = 0; level < want.size(); ++level) {
        const OIIO::ImageSpec& a = want[level].m_Spec;
        const OIIO::ImageSpec& b = got[level].m_Spec;
        ASSERT_EQ(b.width, a.width) << level;
        ASSERT_EQ(b.height, a.height) << level;
        EXPECT_EQ(b.tile_width, a.tile_width);
        EXPECT_EQ(b.tile_height, a.tile_height);
        EXPECT_EQ(b.format, a.format);
        EXPECT_EQ(b.channelnames, a.channelnames);
        EXPECT_EQ(b.extra_attribs.size(), a.extra_attribs.size()) << level;
        for (const OIIO::ParamValue& attribute : b.extra_attribs)
            EXPECT_TRUE(a.find_attribute(attribute.name().string())) << attribute.name().string();
        for (const OIIO::ParamValue& attribute : a.extra_attribs) {
            const std::string name = attribute.name().string();
            const OIIO::ParamValue* mine = b.find_attribute(name);
            ASSERT_TRUE(mine) << name;
            if (name == "oiio:AverageColor") {
                const std::vector<float> x = Numbers(attribute.get_string());
                const std::vector<float> y = Numbers(mine->get_string());
                ASSERT_EQ(y.size(), x.size());
                for (size_t i = 0; i < x.size(); ++i)
                    EXPECT_NEAR(y[i], x[i], 1e-5f * std::abs(x[i]));
            } else if (name != "DateTime") {
                EXPECT_EQ(mine->get_string(), attribute.get_string()) << name;
            }
        }
        const std::vector<float>& x = want[level].m_vPixels;
        const std::vector<float>& y = got[level].m_vPixels;
        size_t worst = 0;
        float worstError = 0.0f;
        for (size_t i = 0; i < x.size(); ++i) {
            const float error = std::abs(y[i] - x[i]) / std::max(std::abs(x[i]), 1.0f);
            if (error > worstError) {
                worstError = error;
                worst = i;
            }
        }
        EXPECT_LE(worstError, tolerance) << "level " << level << " value " << worst / 4 << "."
                                         << worst % 4 << ": " << y[worst] << " vs " << x[worst];
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, MipTextureWriterTest,
                         testing::Values(TextureCase{64, 32, 2, 1, true, true},
                                         TextureCase{37, 19, 2, 2, true, true},
                                         TextureCase{130, 65, 2, 1, false, false},
                                         TextureCase{150, 75, 2, 2, false, true},
                                         TextureCase{45, 22, 3, 1, true, true},
                                         TextureCase{70, 35, 3, 2, true, true},
                                         TextureCase{150, 75, 2, 2, true, true, true},
                                         TextureCase{45, 22, 3, 1, true, true, true}),
                         [](const testing::TestParamInfo<TextureCase>& info) {
                             const TextureCase& c = info.param;
                             return std::to_string(c.m_nWidth) + "x" + std::to_string(c.m_nHeight)
                                  + (c.m_nOptions == 2 ? "LatLong" : "Plain")
                                  + (c.m_nFormat == 1 ? "Half" : "Float")
                                  + (c.m_bMipmap ? "Mipmap" : "OneLevel")
                                  + (c.m_bRgb ? "Rgb" : "");
                         });

TEST(MipTextureWriter, RefusesWhatItCannotWrite)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath("map.exr").toStdString();
    const std::vector<CCacheColour> pixels = Noise(4, 2);
    OIIO::ImageSpec config;
    config.set_format(OIIO::TypeDesc::HALF);

    CMipTextureWriter shadow(config, OIIO::ImageBufAlgo::MakeTxShadow);
    EXPECT_FALSE(shadow.Write(pixels.data(), 4, 2, path));
    EXPECT_FALSE(shadow.GetError().empty());

    CMipTextureWriter writer(config, OIIO::ImageBufAlgo::MakeTxEnvLatl);
    EXPECT_FALSE(writer.Write(nullptr, 4, 2, path));
    EXPECT_FALSE(writer.Write(pixels.data(), 0, 2, path));
    EXPECT_FALSE(writer.Write(pixels.data(), 4, -2, path));
    for (int channels : {2, 5})
        EXPECT_FALSE(writer.Write(&pixels[0].r, channels, 4, 2, path)) << channels;
    const std::string nowhere = folder.filePath("no/such/map.exr").toStdString();
    EXPECT_FALSE(writer.Write(pixels.data(), 4, 2, nowhere));
    EXPECT_FALSE(writer.GetError().empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    EXPECT_TRUE(writer.Write(pixels.data(), 4, 2, path)) << writer.GetError();
}

// A stop asked for between two rows of tiles ends the write there, with an error; a writer
// that is never told to stop asks once a row of tiles.
TEST(MipTextureWriter, StopsBetweenRowsOfTiles)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath("map.exr").toStdString();
    const std::vector<CCacheColour> pixels = Noise(16, 8);
    OIIO::ImageSpec config;
    config.set_format(OIIO::TypeDesc::FLOAT);
    config.tile_width = config.tile_height = 2;
    config.attribute("maketx:nomipmap", 1);
    CMipTextureWriter writer(config, OIIO::ImageBufAlgo::MakeTxTexture);
    int asked = 0;
    writer.StopWhen([&asked] { return ++asked > 2; });
    EXPECT_FALSE(writer.Write(pixels.data(), 16, 8, path));
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(writer.GetError().empty());

    asked = 0;
    writer.StopWhen([&asked] { return ++asked > 100; });
    EXPECT_TRUE(writer.Write(pixels.data(), 16, 8, path)) << writer.GetError();
    EXPECT_EQ(asked, 4);
}

} // namespace

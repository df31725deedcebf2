/*
 * Shades single pixels of an image light through a wired node and compares the hue, saturation,
 * value and alpha with results worked out separately; it also covers loading, saving and refusing
 * the light's record. The fixture sets the process-wide colour configuration and starts the
 * texture system before a test, and shuts that system down afterwards. Shading tests typically
 * write a small picture, put its path into a CImageLightData, change some settings and call Shade.
 * The record tests save a light as text, edit that text and load it into another light.
 */
#include "ShaderHarness.h"
#include "TestImages.h"

#include "scene/shading/CImageLightData.h"
#include "scene/shading/CSharedTextureSystem.h"
#include "scene/shading/CNodeImageLight.h"

#include <Imath/ImathColorAlgo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace OCIO = OCIO_NAMESPACE;
using TestImages::Pixel;

// Scene linear plus one encoded space whose values are squared on the way to linear.
const char* const kConfig = R"(ocio_profile_version: 2
roles:
  scene_linear: linear
  default: linear
colorspaces:
  - !<ColorSpace>
    name: linear
  - !<ColorSpace>
    name: squared
    to_scene_reference: !<ExponentTransform> {value: 2}
)";

const int kWidth = 16;
const int kHeight = 8;
// Left half and right half of the two-colour test image.
const Pixel kLeft{0.2f, 0.4f, 0.8f, 0.6f};
// All eight components of the two colours differ, alpha included, so a swapped half or channel
// shows in the result.
const Pixel kRight{0.9f, 0.3f, 0.1f, 0.7f};

class ImageShader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::istringstream config(kConfig);
        // The current configuration is global to the process, so it is set again for each test;
        // ConversionWithoutSceneLinearRole replaces it with another one.
        OCIO::SetCurrentConfig(OCIO::Config::CreateFromStream(config));
        CSharedTextureSystem::InitialiseTextureSystem();
        // The folder has a fixed name and stays after the tests, so a test writes the pictures it
        // needs itself.
        m_Folder = fs::temp_directory_path() / "image-shader";
        fs::create_directories(m_Folder);
    }

    // Pairs with the start in SetUp, so one test's texture system does not carry over to the next.
    void TearDown() override { CSharedTextureSystem::ShutdownTextureSystem(); }

    std::string WriteTwoHalves(const std::string& name, OIIO::TypeDesc format = OIIO::TypeDesc::FLOAT)
    {
        // Columns 0 to 7 are left and 8 to 15 are right; the row does not matter.
        return Write(name, format, [](int x, int) { return x < kWidth / 2 ? kLeft : kRight; });
    }

    std::string Write(const std::string& name, OIIO::TypeDesc format,
                      const TestImages::PixelFunction& pixel)
    {
        const std::string path = (m_Folder / name).string();
        // A fatal ASSERT cannot be used in a function that returns a value, so a failed write is
        // recorded and the path is returned all the same.
        EXPECT_TRUE(TestImages::WriteImage(path, kWidth, kHeight, format, pixel));
        return path;
    }

    // Shades one pixel through a wired graph as a render band would.
    Imath::Color4f Shade(CImageLightData& data, float u, float v)
    {
        // The node and harness are built anew on each call, so changes a test makes to data
        // between two calls are in effect for the next one.
        CNodeImageLight node(data, "Master Image Shader Node");
        CShaderHarness harness(node);
        CThreadState& state = harness.State();
        // The state is prepared on the thread that shades, which matters to ShadesOnAnyThread,
        // where Shade runs on several threads at once.
        state.InitialiseOnThreadTextureSystem();
        // The render size equals that of the small test pictures, so one render pixel spans one
        // picture pixel.
        state.m_fEffectiveRenderWidth = kWidth;
        state.m_fEffectiveRenderHeight = kHeight;
        // No test expects -9, so a component the shader failed to write is noticed.
        Imath::Color4f hsva(-9.0f, -9.0f, -9.0f, -9.0f);
        EXPECT_TRUE(harness.Shade(u, v, hsva));
        return hsva;
    }

    // Gives the expected result for an RGB colour using Imath's own conversion. The r, g and b
    // fields of the returned colour hold hue, saturation and value; alpha passes through
    // unchanged.
    static Imath::Color4f Hsva(float r, float g, float b, float a)
    {
        const Imath::V3d hsv = Imath::rgb2hsv_d(Imath::V3d(r, g, b));
        return Imath::Color4f(static_cast<float>(hsv.x), static_cast<float>(hsv.y),
                              static_cast<float>(hsv.z), a);
    }

    // Compares hue, saturation, value and alpha one by one, so a failure shows which of them is
    // off.
    static void ExpectNear(const Imath::Color4f& actual, const Imath::Color4f& expected,
                           float tolerance = 1e-4f)
    {
        EXPECT_NEAR(actual.r, expected.r, tolerance);
        EXPECT_NEAR(actual.g, expected.g, tolerance);
        EXPECT_NEAR(actual.b, expected.b, tolerance);
        EXPECT_NEAR(actual.a, expected.a, tolerance);
    }

    // A path with no file behind it is accepted too, which NoImageAndMissingImage relies on.
    CImageLightData WithTexture(const std::string& path)
    {
        CImageLightData data;
        std::string error;
        EXPECT_TRUE(data.SetTextureFilename(path, error)) << error;
        return data;
    }

    fs::path m_Folder;
};

TEST_F(ImageShader, DefaultsFlipAndUseTheImageColour)
{
    CImageLightData data = WithTexture(WriteTwoHalves("halves.exr"));
    // The default mode takes the image's own colour; the other tests set 0 for the tint and 1 for
    // the gradient.
    EXPECT_EQ(data.m_nColourMode, 2u);
    EXPECT_TRUE(data.m_bFlipLight);
    // With flipping on, u = 0.25 looks at 1 - 0.25 = 0.75, which lies in the right half.
    ExpectNear(Shade(data, 0.25f, 0.5f), Hsva(kRight.r, kRight.g, kRight.b, kRight.a));
    ExpectNear(Shade(data, 0.75f, 0.5f), Hsva(kLeft.r, kLeft.g, kLeft.b, kLeft.a));
    data.m_bFlipLight = false;
    ExpectNear(Shade(data, 0.25f, 0.5f), Hsva(kLeft.r, kLeft.g, kLeft.b, kLeft.a));
}

TEST_F(ImageShader, EightBitImage)
{
    CImageLightData data = WithTexture(WriteTwoHalves("halves.png", OIIO::TypeDesc::UINT8));
    data.m_bFlipLight = false;
    // Rounds to the nearest of the 255 steps an 8-bit channel can store: 0.8 becomes 204 and is
    // read back as 204/255.
    auto q = [](float x) { return std::round(x * 255.0f) / 255.0f; };
    ExpectNear(Shade(data, 0.25f, 0.5f), Hsva(q(kLeft.r), q(kLeft.g), q(kLeft.b), q(kLeft.a)),
               1e-3f);
}

TEST_F(ImageShader, ColourModesAndOptions)
{
    // Equal components give hue 0, saturation 0 and value 0.5, so a change made by an option is
    // easy to read off. The picture is uniform, so flipping has no effect on it.
    const std::string grey = Write("grey.exr", OIIO::TypeDesc::FLOAT,
                                   [](int, int) { return Pixel{0.5f, 0.5f, 0.5f, 0.8f}; });
    const std::string colour = WriteTwoHalves("colour.exr");
    struct Case
    {
        const char* name;
        // Points at one of the two path strings above, which outlive the table.
        const std::string* file;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*set)(CImageLightData&);
        float v;
        Imath::Color4f expected;
    };
    // Red tint over grey 0.5 gives RGB (0.5, 0, 0), so hue 0, saturation 1, value 0.5; only the
    // low 24 bits of the tint count. A peak luminosity of 300 multiplies by 3, making 1.5, and a
    // negative one gives 0. A dark light negates the colour but not alpha. Inverting turns alpha
    // 0.8 into 0.2. The half option keeps v = 0.49 and clears alpha from exactly 0.5.
    const Case cases[] = {
        {"tint", &grey, [](CImageLightData& d) { d.m_nColourMode = 0; d.m_nTintColour = 0xFF0000; },
         0.3f, Imath::Color4f(0.0f, 1.0f, 0.5f, 0.8f)},
        {"tint ignores high bytes", &grey,
         [](CImageLightData& d) { d.m_nColourMode = 0; d.m_nTintColour = 0xAB00FF00; },
         0.3f, Hsva(0.0f, 0.5f, 0.0f, 0.8f)},
        {"luminosity", &grey, [](CImageLightData& d) { d.m_GradientData.m_fPeakLuminosity = 300.0f; },
         0.3f, Imath::Color4f(0.0f, 0.0f, 1.5f, 0.8f)},
        {"negative luminosity is none", &grey,
         [](CImageLightData& d) { d.m_GradientData.m_fPeakLuminosity = -50.0f; },
         0.3f, Imath::Color4f(0.0f, 0.0f, 0.0f, 0.8f)},
        {"dark light", &colour, [](CImageLightData& d) { d.m_bDarkLight = true; d.m_bFlipLight = false; },
         0.3f, Hsva(-kLeft.r, -kLeft.g, -kLeft.b, kLeft.a)},
        {"saturation", &colour, [](CImageLightData& d) { d.m_fSaturation = 0.5f; d.m_bFlipLight = false; },
         0.3f, [] { Imath::Color4f c = Hsva(kLeft.r, kLeft.g, kLeft.b, kLeft.a); c.g *= 0.5f; return c; }()},
        {"invert alpha", &grey, [](CImageLightData& d) { d.m_bInvertAlpha = true; },
         0.3f, Imath::Color4f(0.0f, 0.0f, 0.5f, 0.2f)},
        {"half above", &grey, [](CImageLightData& d) { d.m_bRenderHalfNode = true; },
         0.49f, Imath::Color4f(0.0f, 0.0f, 0.5f, 0.8f)},
        {"half at middle", &grey, [](CImageLightData& d) { d.m_bRenderHalfNode = true; },
         0.5f, Imath::Color4f(0.0f, 0.0f, 0.5f, 0.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new record, so the settings of one do not reach the next.
        CImageLightData data = WithTexture(*c.file);
        c.set(data);
        ExpectNear(Shade(data, 0.25f, c.v), c.expected);
    }
    // Proves that the dark-light expectation really has a negative value, so a shader that clamps
    // at zero could not pass that case.
    EXPECT_LT(Hsva(-kLeft.r, -kLeft.g, -kLeft.b, 1.0f).b, 0.0f);
}

TEST_F(ImageShader, GradientModeUsesTheFlippedPosition)
{
    CImageLightData data = WithTexture(
        Write("grey.exr", OIIO::TypeDesc::FLOAT, [](int, int) { return Pixel{0.5f, 0.5f, 0.5f, 0.8f}; }));
    data.m_nColourMode = 1;
    // A reference, so the edits below change the record that is shaded.
    CGradientLightData& ramp = data.m_GradientData;
    ramp.m_ColourGradient = CGradient(0xFF0000, 0x0000FF);
    // The alpha ramp is a grey gradient from 1 to 0, of which only the first component is used.
    ramp.m_AlphaGradient = CGradient(0xFFFFFF, 0x000000);
    ramp.m_eGradientType = GT_RADIAL;
    ramp.m_vCenterPoint = Imath::V2f(0.25f, 0.5f);
    ramp.m_fGradLength = 2.0f;
    // U = 0.75 looks at s = 0.25: the ramp's centre.
    ExpectNear(Shade(data, 0.75f, 0.5f), Imath::Color4f(0.0f, 1.0f, 0.5f, 0.8f));
    // Half a unit away: the ramp's end.
    ExpectNear(Shade(data, 0.25f, 0.5f), Imath::Color4f(2.0f / 3.0f, 1.0f, 0.5f, 0.0f));
    // Checks a point off the centre line, where the ramp is neither at its start nor at its end.
    // The position is taken at s = 0.25, the flipped form of the u = 0.75 shaded below.
    const float p = ramp.GetGradientPosition(0.25f, 0.6f);
    float r = 0, g = 0, b = 0, a = 0, unused = 0;
    ramp.m_ColourGradient.ColourFromPosition(p, r, g, b);
    ramp.m_AlphaGradient.ColourFromPosition(p, a, unused, unused);
    // The ramp's colour multiplies the picture's grey 0.5, and its alpha multiplies the picture's
    // 0.8.
    ExpectNear(Shade(data, 0.75f, 0.6f), Hsva(0.5f * r, 0.5f * g, 0.5f * b, a * 0.8f));
}

TEST_F(ImageShader, PremultipliedSource)
{
    // The left half is grey 0.5 already multiplied by alpha 0.5. The right half has colour but
    // alpha 0, which cannot be divided out.
    const std::string path = Write("premultiplied.exr", OIIO::TypeDesc::FLOAT, [](int x, int) {
        return x < kWidth / 2 ? Pixel{0.25f, 0.25f, 0.25f, 0.5f} : Pixel{0.3f, 0.6f, 0.9f, 0.0f};
    });
    CImageLightData data = WithTexture(path);
    data.m_bSrcHasPremultipledRGB = true;
    data.m_bFlipLight = false;
    ExpectNear(Shade(data, 0.25f, 0.5f), Imath::Color4f(0.0f, 0.0f, 0.5f, 0.5f));
    // Fully transparent: no colour, never a division by zero.
    const Imath::Color4f clear = Shade(data, 0.75f, 0.5f);
    // Exact equality also rules out not-a-number, which never compares equal.
    EXPECT_EQ(clear, Imath::Color4f(0.0f, 0.0f, 0.0f, 0.0f));
    data.m_bInvertAlpha = true;
    // Alpha is inverted after the colour was divided out: the colour stays black while alpha
    // becomes 1. Inverting first would divide by 1 and let the stored 0.3, 0.6, 0.9 through.
    EXPECT_EQ(Shade(data, 0.75f, 0.5f), Imath::Color4f(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST_F(ImageShader, NoImageAndMissingImage)
{
    CImageLightData none;
    // With no image named, the light gives nothing at all, alpha included.
    EXPECT_EQ(Shade(none, 0.5f, 0.5f), Imath::Color4f(0.0f, 0.0f, 0.0f, 0.0f));
    CImageLightData missing = WithTexture((m_Folder / "missing.exr").string());
    // Hue 0 with full saturation, value and alpha: an image that is named but missing shows as
    // opaque red.
    ExpectNear(Shade(missing, 0.5f, 0.5f), Imath::Color4f(0.0f, 1.0f, 1.0f, 1.0f));
}

// The texture system is handed the picture the record read: the file changed on disk or gone
// changes nothing, and the system never opens the path itself.
TEST_F(ImageShader, ThePictureReadIsWhatTheTextureSystemShows)
{
    const std::string path = WriteTwoHalves("served.exr");
    CImageLightData data = WithTexture(path);
    ASSERT_TRUE(data.m_pPicture);
    // Overwrites the same path with opaque black, so reading the file again would change the
    // result.
    Write("served.exr", OIIO::TypeDesc::FLOAT, [](int, int) { return Pixel{0, 0, 0, 1}; });
    const Imath::Color4f left = Hsva(kLeft.r, kLeft.g, kLeft.b, kLeft.a);
    ExpectNear(Shade(data, 0.75f, 0.5f), left);
    fs::remove(path);
    ExpectNear(Shade(data, 0.75f, 0.5f), left);

    // A second record of the same file shares the picture instead of reading it again.
    CImageLightData again = WithTexture(path);
    // The file is gone by now, so the second record can only get its picture from the first. The
    // test is for the same picture object, not for equal pixels.
    EXPECT_EQ(again.m_pPicture, data.m_pPicture);
}

// Every MIP level of a picture comes from the picture itself, each pixel the mean of the
// picture's pixels it covers, also where the image cache would build no level of its own.
TEST_F(ImageShader, EveryMipLevelIsTheMeanOfThePicturesPixels)
{
    // 512 halves nine times down to 1, so levels 0 to 9 make the ten expected at the end.
    const int width = 512;
    const int height = 256;
    // Each channel follows a different pattern, and neighbouring pixels differ, so a level that
    // picks one pixel instead of averaging is found out.
    const auto pixel = [](int x, int y) {
        return Pixel{static_cast<float>((x * 7 + y * 3) % 11), static_cast<float>(x % 5 + y),
                     static_cast<float>(x) / 64.0f, static_cast<float>((x + y) % 3) / 2.0f};
    };
    const std::string path = (m_Folder / "levels.exr").string();
    ASSERT_TRUE(TestImages::WriteImage(path, width, height, OIIO::TypeDesc::FLOAT, pixel));
    CImageLightData data = WithTexture(path);
    OIIO::TextureSystem* textures = CSharedTextureSystem::AccessTextureCache();
    // Stops the image cache from building levels by itself, so those read below must come from the
    // picture.
    textures->attribute("automip", 0);
    OIIO::TextureOpt options;
    int levels = 0;
    for (int level = 0; level < 10; ++level) {
        // The shorter side reaches 1 first and stays there: level 9 is 1 x 1, though 256 >> 9 is
        // 0.
        const int levelWidth = std::max(1, width >> level);
        const int levelHeight = std::max(1, height >> level);
        // The block of picture pixels under one texel: 2 x 2 at level 1, and 512 x 256 at level 9.
        const int blockWidth = width / levelWidth;
        const int blockHeight = height / levelHeight;
        std::vector<float> texels(static_cast<size_t>(levelWidth) * levelHeight * 4);
        // A level that cannot be read ends the loop; the count checked at the end then shows how
        // many there were.
        if (!textures->get_texels(OIIO::ustring(path), options, level, 0, levelWidth, 0,
                                  levelHeight, 0, 1, 0, 4, OIIO::TypeFloat, texels.data()))
            break;
        ++levels;
        // Keeps the largest error of the level, so a bad level gives one failure instead of one
        // per texel.
        float worst = 0.0f;
        for (int y = 0; y < levelHeight; ++y) {
            for (int x = 0; x < levelWidth; ++x) {
                // Summed as double, because the last level adds up 131072 pixels and float would
                // lose precision.
                double sum[4] = {};
                for (int j = y * blockHeight; j < (y + 1) * blockHeight; ++j) {
                    for (int i = x * blockWidth; i < (x + 1) * blockWidth; ++i) {
                        const Pixel p = pixel(i, j);
                        sum[0] += p.r;
                        sum[1] += p.g;
                        sum[2] += p.b;
                        sum[3] += p.a;
                    }
                }
                // Texels are stored row by row with four floats each.
                const float* texel = &texels[(static_cast<size_t>(y) * levelWidth + x) * 4];
                for (int c = 0; c < 4; ++c)
                    worst = std::max(worst, std::abs(texel[c] - static_cast<float>(
                                                        sum[c] / (blockWidth * blockHeight))));
            }
        }
        EXPECT_LT(worst, 1e-4f) << "level " << level;
    }
    // Puts the setting back to on before the test ends.
    textures->attribute("automip", 1);
    // Fetching the error also clears it, so a message from a failed get_texels does not stay
    // pending.
    textures->geterror();
    EXPECT_EQ(levels, 10);
}

// A picture cut short is refused with its name; the record keeps what it had.
TEST_F(ImageShader, APictureCutShortIsRefusedNamingTheFile)
{
    const std::string good = WriteTwoHalves("whole.exr");
    CImageLightData data = WithTexture(good);
    const std::string path = (m_Folder / "cut.hdr").string();
    {
        auto out = OIIO::ImageOutput::create(path);
        ASSERT_TRUE(out && out->open(path, OIIO::ImageSpec(512, 256, 3, OIIO::TypeFloat)));
        std::vector<float> row(512 * 3);
        for (int y = 0; y < 256; ++y) {
            // The values change along the row and from row to row, so the pixel data does not
            // shrink to a few repeated runs.
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = static_cast<float>((i * 7 + static_cast<size_t>(y) * 13) % 97) / 9.0f;
            ASSERT_TRUE(out->write_scanline(y, 0, OIIO::TypeFloat, row.data()));
        }
        // The writer is closed before the file is measured and cut, otherwise data still held back
        // could be missing from its size.
        ASSERT_TRUE(out->close());
    }
    // The header survives and still declares 512 x 256, but the later rows are gone.
    fs::resize_file(path, fs::file_size(path) / 2);
    std::string error;
    EXPECT_FALSE(data.SetTextureFilename(path, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    // A refusal leaves both the earlier name and the earlier picture in place.
    EXPECT_EQ(data.m_TextureName.string(), good);
    EXPECT_TRUE(data.m_pPicture);
}

TEST_F(ImageShader, ShadesOnAnyThread)
{
    // Colour and alpha change with the position, so results that land in the wrong place do not
    // match.
    const std::string path = Write("ramp.exr", OIIO::TypeDesc::FLOAT, [](int x, int y) {
        return Pixel{x / float(kWidth), y / float(kHeight), 0.5f, 1.0f - x / float(kWidth)};
    });
    CImageLightData data = WithTexture(path);
    // Sets a conversion so that the colour processor, too, is used by several threads at once.
    data.UpdateSrcToLinearOCIOColourSpace("squared");
    // Shades an 8 x 8 grid at cell centres, from 0.0625 to 0.9375, and appends the results in a
    // fixed order. The record is shared by all callers; the output vector belongs to one.
    auto shadeGrid = [&](std::vector<Imath::Color4f>& out) {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                out.push_back(Shade(data, (x + 0.5f) / 8.0f, (y + 0.5f) / 8.0f));
    };
    std::vector<Imath::Color4f> expected;
    // The reference is shaded on this thread before the others start.
    shadeGrid(expected);
    // All four vectors exist before the first thread starts, so the references the threads hold
    // stay valid.
    std::vector<std::vector<Imath::Color4f>> results(4);
    std::vector<std::thread> threads;
    for (auto& result : results)
        threads.emplace_back([&shadeGrid, &result] { shadeGrid(result); });
    // The results may be read only after every thread has finished.
    for (auto& thread : threads)
        thread.join();
    for (const auto& result : results)
        EXPECT_EQ(result, expected);
}

TEST_F(ImageShader, ColourSpaceConversion)
{
    CImageLightData data = WithTexture(
        Write("grey.exr", OIIO::TypeDesc::FLOAT, [](int, int) { return Pixel{0.5f, 0.5f, 0.5f, 0.8f}; }));
    // No colour space has been set yet, so the grey comes through as stored.
    ExpectNear(Shade(data, 0.5f, 0.5f), Imath::Color4f(0.0f, 0.0f, 0.5f, 0.8f));
    data.UpdateSrcToLinearOCIOColourSpace("squared");
    EXPECT_EQ(data.m_strColourSpace, "squared");
    ASSERT_TRUE(data.m_pSrcToLinearProcessor);
    // The squared space turns 0.5 into 0.25; alpha is not converted.
    ExpectNear(Shade(data, 0.5f, 0.5f), Imath::Color4f(0.0f, 0.0f, 0.25f, 0.8f));

    // An unknown space is logged and leaves the image unconverted.
    testing::internal::CaptureStderr();
    data.UpdateSrcToLinearOCIOColourSpace("no such space");
    const std::string log = testing::internal::GetCapturedStderr();
    // rfind with position 0 matches only at the start, so the log must begin with this prefix.
    EXPECT_EQ(log.rfind("OpenColorIO Error: ", 0), 0u) << log;
    EXPECT_NE(log.find("no such space"), std::string::npos);
    // The unknown name is kept in the record although no processor could be made for it.
    EXPECT_EQ(data.m_strColourSpace, "no such space");
    EXPECT_FALSE(data.m_pSrcToLinearProcessor);
    ExpectNear(Shade(data, 0.5f, 0.5f), Imath::Color4f(0.0f, 0.0f, 0.5f, 0.8f));

    // No colour space: the image as it is.
    data.UpdateSrcToLinearOCIOColourSpace("squared");
    // A valid space is set first, so that clearing it has a processor to drop.
    data.UpdateSrcToLinearOCIOColourSpace("");
    EXPECT_FALSE(data.m_pSrcToLinearCPUProcessor);
    ExpectNear(Shade(data, 0.5f, 0.5f), Imath::Color4f(0.0f, 0.0f, 0.5f, 0.8f));
}

TEST_F(ImageShader, ConversionWithoutSceneLinearRole)
{
    // This configuration has a default role but no scene_linear, so the conversion has no target
    // even though the space named raw exists.
    std::istringstream config(R"(ocio_profile_version: 2
roles:
  default: raw
colorspaces:
  - !<ColorSpace>
    name: raw
)");
    OCIO::SetCurrentConfig(OCIO::Config::CreateFromStream(config));
    CImageLightData data;
    testing::internal::CaptureStderr();
    data.UpdateSrcToLinearOCIOColourSpace("raw");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.rfind("OpenColorIO Error: ", 0), 0u) << log;
    EXPECT_FALSE(data.m_pSrcToLinearProcessor);
}

std::string SavedRecord(CImageLightData& data)
{
    std::string text;
    EXPECT_TRUE(data.SaveProjectToStream(text));
    return text;
}

// Replaces the first occurrence of from. If it is not there the test fails, so an edit that no
// longer matches the record's text cannot pass unnoticed.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST_F(ImageShader, RecordRoundTrip)
{
    CImageLightData data;
    std::string error;
    ASSERT_TRUE(data.SetTextureFilename("/images/sky.exr", error));
    // The fields get values that can be told apart from the defaults, such as mode 1 for 2 and no
    // flipping, so a field lost in saving or loading shows.
    data.m_GradientData.m_fPeakLuminosity = 250.0f;
    data.m_nColourMode = 1;
    data.m_bRenderHalfNode = true;
    data.m_bInvertAlpha = true;
    data.m_bDarkLight = true;
    data.m_bFlipLight = false;
    data.m_bSrcHasPremultipledRGB = true;
    data.m_fSaturation = 0.25f;
    data.m_nTintColour = 0x123456;
    data.m_szPhotoBaseName[0] = L'P';
    data.m_nPropertyView = 7;
    data.UpdateSrcToLinearOCIOColourSpace("squared");
    const std::string text = SavedRecord(data);
    EXPECT_EQ(text.rfind("<ImageLightData>\n<GradientLightData>\n", 0), 0u);

    CImageLightData loaded;
    const char* cursor = text.c_str();
    ASSERT_TRUE(loaded.LoadProjectFromStream(&cursor, 25, "/project"));
    // Saving the loaded record must give the same text again, which compares every saved field at
    // once.
    EXPECT_EQ(SavedRecord(loaded), text);
    EXPECT_EQ(loaded.m_TextureName, "/images/sky.exr");
    EXPECT_EQ(loaded.m_strColourSpace, "squared");
    // The processor has to be made again while loading, from the saved name of the colour space.
    ASSERT_TRUE(loaded.m_pSrcToLinearProcessor);
    EXPECT_FALSE(loaded.m_pSrcToLinearProcessor->isNoOp());

    CImageLightData copy;
    // Assigns to an existing record, so this tests the assignment operator and not the copy
    // constructor.
    copy = loaded;
    EXPECT_EQ(copy.m_pSrcToLinearProcessor, loaded.m_pSrcToLinearProcessor);
    // Compares the pointers, not the characters: equal names share one stored string, as the
    // texture name is interned.
    EXPECT_EQ(copy.m_TextureName.c_str(), loaded.m_TextureName.c_str());
    EXPECT_EQ(SavedRecord(copy), text);
}

TEST_F(ImageShader, FileNamesRelativeToTheProject)
{
    const std::string image = WriteTwoHalves("relative.exr");
    CImageLightData source;
    const std::string text = SavedRecord(source);
    // Only a name beginning with ./ is resolved against the project folder; an absolute or a bare
    // name stays as it is. A record with no name leaves the one the light already had.
    const struct { const char* stored; std::string expected; } cases[] = {
        {"./relative.exr", image},
        {"./sub/x.exr", m_Folder.string() + "/sub/x.exr"},
        {"/elsewhere/x.exr", "/elsewhere/x.exr"},
        {"relative.exr", "relative.exr"},
        {"", "/kept.exr"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const std::string record = Replaced(text, "<TextureFilename></TextureFilename>",
                                            std::string("<TextureFilename>") + c.stored
                                                + "</TextureFilename>");
        CImageLightData data;
        std::string error;
        // Gives the light a name beforehand, to show whether loading replaces it or keeps it.
        ASSERT_TRUE(data.SetTextureFilename("/kept.exr", error));
        const char* cursor = record.c_str();
        ASSERT_TRUE(data.LoadProjectFromStream(&cursor, 25, m_Folder.string()));
        EXPECT_EQ(data.m_TextureName.string(), c.expected);
    }

    const std::string record = Replaced(text, "<TextureFilename></TextureFilename>",
                                        "<TextureFilename>./relative.exr</TextureFilename>");
    CImageLightData data;
    const char* cursor = record.c_str();
    ASSERT_TRUE(data.LoadProjectFromStream(&cursor, 25, m_Folder.string()));
    // The resolved name must also lead to the picture: with flipping on, u = 0.75 shows the left
    // half.
    ExpectNear(Shade(data, 0.75f, 0.5f), Hsva(kLeft.r, kLeft.g, kLeft.b, kLeft.a));
}

TEST_F(ImageShader, TooLongFileNamesAreRefusedNotCut)
{
    CImageLightData data;
    std::string error;
    // The slash and 258 letters make 259 characters, the longest name accepted; one more is
    // refused.
    EXPECT_TRUE(data.SetTextureFilename("/" + std::string(258, 'a'), error));
    const std::string longest = data.m_TextureName.string();
    EXPECT_FALSE(data.SetTextureFilename("/" + std::string(259, 'b'), error));
    EXPECT_NE(error.find("too long"), std::string::npos);
    EXPECT_EQ(data.m_TextureName.string(), longest);

    CImageLightData blank;
    const std::string text = SavedRecord(blank);
    // The first two rows test the stored name itself, at 259 and 260 characters. In the last two
    // the stored name is short but the resolved one is not: a folder of 58 characters, a slash and
    // 200 letters make 259, while a folder of 59 makes 260.
    const struct { std::string stored; std::string folder; bool loads; bool refused; } cases[] = {
        {"/" + std::string(258, 'a'), "/p", true, false},
        {"/" + std::string(259, 'a'), "/p", false, false},
        // Resolving against the project folder must not outgrow the field either: the record
        // is kept without the image, and says why.
        {"./" + std::string(200, 'a'), "/" + std::string(57, 'p'), true, false},
        {"./" + std::string(200, 'a'), "/" + std::string(58, 'p'), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.size());
        const std::string record = Replaced(text, "<TextureFilename></TextureFilename>",
                                            "<TextureFilename>" + c.stored + "</TextureFilename>");
        CImageLightData loaded;
        const char* cursor = record.c_str();
        testing::internal::CaptureStderr();
        EXPECT_EQ(loaded.LoadProjectFromStream(&cursor, 25, c.folder), c.loads);
        const std::string log = testing::internal::GetCapturedStderr();
        if (c.refused) {
            // The record loads without the image and keeps the reason in m_strRefusedTexture.
            EXPECT_TRUE(loaded.m_TextureName.empty());
            EXPECT_NE(loaded.m_strRefusedTexture.find("too long"), std::string::npos);
        } else if (c.loads) {
            EXPECT_LT(loaded.m_TextureName.size(), 260u);
            EXPECT_TRUE(loaded.m_strRefusedTexture.empty());
        } else {
            // A stored name that is itself too long fails the whole record, and the reason goes to
            // the log.
            EXPECT_NE(log.find("too long"), std::string::npos) << log;
            EXPECT_TRUE(loaded.m_TextureName.empty());
        }
    }
}

TEST_F(ImageShader, RefusedRecords)
{
    CImageLightData data;
    const std::string text = SavedRecord(data);
    // The first two edits give values the loader does not take, such as mode 3 where 0 to 2 are
    // used. The others misspell an opening tag, so that the field is missing.
    const struct { const char* from; const char* to; } edits[] = {
        {"<ColourMode>2</ColourMode>", "<ColourMode>3</ColourMode>"},
        {"<GradientComponents>0</GradientComponents>", "<GradientComponents>1</GradientComponents>"},
        {"<Saturation>", "<Saturatio>"},
        {"<ColourSpace>", "<ColourSpac>"},
        {"<PhotoBaseName>", "<PhotoBaseNam>"},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.to);
        const std::string record = Replaced(text, edit.from, edit.to);
        // A new light for each edit, so an earlier partial load cannot affect the result.
        CImageLightData loaded;
        const char* cursor = record.c_str();
        EXPECT_FALSE(loaded.LoadProjectFromStream(&cursor, 25, ""));
    }
}

} // namespace

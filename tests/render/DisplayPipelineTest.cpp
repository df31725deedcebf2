/*
 * Checks the colour path of CColorIoControl from channel mask to finished pixels, against values
 * worked out separately in plain C++. SetChannels turns a channel choice into a four-entry mask,
 * UpdateColourSpaceTransform builds a processor from that mask, an exposure multiplier and the
 * view, display or colour space names, and PerformTransform runs it over memory or from file to
 * file. The names are looked up in the current OpenColorIO configuration, which is process-wide,
 * so tests that need the shipped one run on the ShippedConfigTest fixture.
 */
#include "ShippedConfig.h"
#include "render/CColorIoControl.h"
#include "render/CRowBandRule.h"

#include <OpenImageIO/imageio.h>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <cmath>
#include <ostream>
#include <sstream>
#include <vector>

namespace {

using Pixel = std::array<float, 4>;

// The encodings of the shipped configuration, from their published formulas.
float Srgb(float x)
{
    // The linear foot meets the power curve at the threshold: 12.92 * 0.0031308 is about 0.0404 on
    // both sides. An input of 1 gives 1.055 - 0.055 = 1.
    return x <= 0.0031308f ? 12.92f * x : 1.055f * std::pow(x, 1.0f / 2.4f) - 0.055f;
}

float Rec709(float x)
{
    // The two pieces meet near 0.081, which is 4.5 * 0.018, and 1 maps to 1.099 - 0.099 = 1.
    return x < 0.018f ? 4.5f * x : 1.099f * std::pow(x, 0.45f) - 0.099f;
}

float Cineon(float x)
{
    // Linear value of code 95 when code 685 is 1.0, about 0.0108. It is the offset that keeps the
    // logarithm below finite at x = 0.
    const double black = std::pow(10.0, (95.0 - 685.0) / 300.0);
    // With x = 0 the logarithm is -590/300, so the result is 95/1023, about 0.093; with x = 1 it
    // is 0, giving 685/1023, about 0.670.
    return static_cast<float>((685.0 + 300.0 * std::log10(x * (1.0 - black) + black)) / 1023.0);
}

float Linear(float x)
{
    return x;
}

// One row of the parameter table. A null view, display or colourSpace means that name is not
// given, and encode is the curve expected for the combination.
struct ProcessorCase
{
    const char* name;
    eChannels channels;
    const char* view;
    const char* display;
    const char* colourSpace;
    float (*encode)(float);
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const ProcessorCase& c, std::ostream* os)
{
    *os << c.name;
}

// The channel view worked out by hand: one colour channel or alpha as grey, every channel
// unchanged.
Pixel ApplyMask(eChannels channels, const Pixel& p)
{
    // The fourth entry stays p[3] in all branches, so alpha survives whichever channel is viewed.
    // Modes such as eCH_HSV or eCH_Hue take the default branch, as the processor is expected to
    // leave them unmasked.
    switch (channels) {
    case eCH_Red:
        return {p[0], p[0], p[0], p[3]};
    case eCH_Green:
        return {p[1], p[1], p[1], p[3]};
    case eCH_Blue:
        return {p[2], p[2], p[2], p[3]};
    case eCH_Alpha:
        return {p[3], p[3], p[3], p[3]};
    default:
        return p;
    }
}

class ProcessorTest : public ShippedConfigTest, public ::testing::WithParamInterface<ProcessorCase>
{
};

TEST_P(ProcessorTest, ExposureChannelViewAndDisplay)
{
    const ProcessorCase& c = GetParam();
    int mask[4];
    CColorIoControl::SetChannels(c.channels, mask);
    CColorIoControl::ProcessorPtr processor;
    // An exposure logarithm of 0.5 is the multiplier 2.
    ASSERT_TRUE(CColorIoControl::UpdateColourSpaceTransform(processor, c.view, c.display,
                                                            c.colourSpace, 2.0f, mask));
    ASSERT_TRUE(processor);

    // Exposure doubles the colours but not alpha, and the mask is applied before the curve. For
    // SrgbViewAlpha the grey is therefore Srgb(0.6), about 0.798, while the alpha slot stays 0.6;
    // masking after encoding would give 0.6 in the colours too.
    const Pixel input = {0.18f, 0.5f, 0.02f, 0.6f};
    const Pixel exposed = {0.36f, 1.0f, 0.04f, 0.6f};
    const Pixel masked = ApplyMask(c.channels, exposed);
    const Pixel expected = {c.encode(masked[0]), c.encode(masked[1]), c.encode(masked[2]),
                            masked[3]};

    std::vector<CCacheColour> image(50 * 41, CCacheColour{input[0], input[1], input[2], input[3]});
    ASSERT_TRUE(CColorIoControl::PerformTransform(processor, image.data(), 50, 41));
    // Samples the first pixel, column 7 of row 20 and the last pixel of row 40, so a transform
    // that stops part way down the image is noticed.
    for (const CCacheColour& pixel : {image.front(), image[50 * 20 + 7], image.back()}) {
        EXPECT_NEAR(pixel.r, expected[0], 2e-4);
        EXPECT_NEAR(pixel.g, expected[1], 2e-4);
        EXPECT_NEAR(pixel.b, expected[2], 2e-4);
        // Alpha does not go through the curve, so its tolerance can be much tighter than that of
        // the colours.
        EXPECT_NEAR(pixel.a, expected[3], 1e-6);
    }
}

// The table covers no names, a colour space alone, and a view with its display. The lambda turns
// the case name into the test name, so names must be unique and made of letters and digits for
// GoogleTest to accept them.
INSTANTIATE_TEST_SUITE_P(
    ShippedConfig, ProcessorTest,
    ::testing::Values(
        ProcessorCase{"LinearAll", eCH_PremultipliedRGBA, nullptr, nullptr, nullptr, Linear},
        ProcessorCase{"LinearRed", eCH_Red, nullptr, nullptr, nullptr, Linear},
        ProcessorCase{"LinearAlpha", eCH_Alpha, nullptr, nullptr, nullptr, Linear},
        ProcessorCase{"LinearSpaceBlue", eCH_Blue, nullptr, nullptr, "linear", Linear},
        ProcessorCase{"SrgbViewAll", eCH_HSVAChecker, "sRGB", "sRGB", nullptr, Srgb},
        ProcessorCase{"SrgbViewGreen", eCH_Green, "sRGB", "sRGB", nullptr, Srgb},
        ProcessorCase{"SrgbViewAlpha", eCH_Alpha, "sRGB", "sRGB", nullptr, Srgb},
        ProcessorCase{"SrgbSpaceRed", eCH_Red, nullptr, nullptr, "sRGB", Srgb},
        ProcessorCase{"SrgbSpaceHue", eCH_Hue, nullptr, nullptr, "sRGB", Srgb},
        ProcessorCase{"Rec709ViewAll", eCH_HSV, "rec709", "sRGB", nullptr, Rec709},
        ProcessorCase{"LogViewRed", eCH_Red, "Log", "sRGB", nullptr, Cineon},
        ProcessorCase{"RawViewAll", eCH_PremultipliedRGBA, "Raw", "sRGB", nullptr, Linear},
        // A view without its display falls back to the colour space.
        ProcessorCase{"ViewWithoutDisplay", eCH_PremultipliedRGBA, "Log", nullptr, "sRGB",
                      Srgb}),
    [](const ::testing::TestParamInfo<ProcessorCase>& info) { return info.param.name; });

// An unknown view or colour space comes out as an exception, not as a false return, so callers of
// UpdateColourSpaceTransform have to catch it.
TEST_F(ShippedConfigTest, UnknownNamesThrowToTheCaller)
{
    CColorIoControl::ProcessorPtr processor;
    int mask[4];
    CColorIoControl::SetChannels(eCH_PremultipliedRGBA, mask);
    EXPECT_ANY_THROW(CColorIoControl::UpdateColourSpaceTransform(processor, "Film", "sRGB",
                                                                 nullptr, 1.0f, mask));
    EXPECT_ANY_THROW(CColorIoControl::UpdateColourSpaceTransform(processor, nullptr, nullptr,
                                                                 "ACEScg", 1.0f, mask));
}

TEST(DisplayPipeline, ConfigurationWithoutSceneLinearStillGivesAProcessor)
{
    // The only role is default and the only colour space is a data space, so there is no
    // scene_linear role to look up.
    const char* text = "ocio_profile_version: 2\n"
                       "roles:\n  default: raw\n"
                       "displays:\n  sRGB:\n    - !<View> {name: Raw, colorspace: raw}\n"
                       "colorspaces:\n  - !<ColorSpace>\n    name: raw\n    isdata: true\n";
    // This replaces the configuration of the whole process, not just of this test.
    std::istringstream stream(text);
    OCIO_NAMESPACE::SetCurrentConfig(OCIO_NAMESPACE::Config::CreateFromStream(stream));
    CColorIoControl::ProcessorPtr processor;
    ASSERT_TRUE(CColorIoControl::UpdateColourSpaceTransform(processor, "Raw", "sRGB", nullptr,
                                                            2.0f, nullptr));
    std::vector<CCacheColour> image(4, CCacheColour{0.25f, 0.5f, 1.0f, 0.5f});
    ASSERT_TRUE(CColorIoControl::PerformTransform(processor, image.data(), 2, 2));
    // Exposure still applies with a null mask: 0.25 becomes 0.5 and 1.0 becomes 2.0 without
    // clamping, while alpha keeps its 0.5.
    EXPECT_FLOAT_EQ(image[3].r, 0.5f);
    EXPECT_FLOAT_EQ(image[3].b, 2.0f);
    EXPECT_FLOAT_EQ(image[3].a, 0.5f);
}

// Every row of images of many heights is transformed exactly once, with up to six bands.
TEST_F(ShippedConfigTest, BandsCoverEveryRowOnce)
{
    CRowBandRule::SetIdealThreadCount(8);
    CColorIoControl::ProcessorPtr processor;
    int mask[4];
    CColorIoControl::SetChannels(eCH_PremultipliedRGBA, mask);
    CColorIoControl::UpdateColourSpaceTransform(processor, nullptr, nullptr, nullptr, 2.0f, mask);
    // The red of pixel i starts as i, so a skipped row would still read i and a row done twice
    // would read 4i instead of 2i. The largest index is 3 * 1027 - 1 = 3080, so the floats are
    // exact and can be compared for equality. Pixel 0 holds 0 and proves nothing by itself.
    for (unsigned height : {1u, 19u, 39u, 40u, 41u, 64u, 100u, 1000u, 1027u}) {
        const unsigned width = 3;
        std::vector<CCacheColour> image(width * height);
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = {float(i), 1.0f, 0.5f, 1.0f};
        ASSERT_TRUE(CColorIoControl::PerformTransform(processor, image.data(), width, height));
        for (size_t i = 0; i < image.size(); ++i)
            ASSERT_EQ(image[i].r, 2.0f * float(i)) << "height " << height << " pixel " << i;
    }
    // The thread count is set through a static call, so it is changed again here to keep the 8
    // from reaching later tests.
    CRowBandRule::SetIdealThreadCount(0);
}

TEST_F(ShippedConfigTest, EmptyProcessorLeavesTheImage)
{
    std::vector<CCacheColour> image(100, CCacheColour{0.3f, 0.2f, 0.1f, 1.0f});
    EXPECT_FALSE(CColorIoControl::PerformTransform(nullptr, image.data(), 10, 10));
    EXPECT_EQ(image[99].r, 0.3f);
}

TEST(DisplayPipeline, ChannelViewsMadeByTheMaskLeaveTheImage)
{
    std::vector<CCacheColour> image(60, CCacheColour{0.25f, 0.5f, 1.0f, 0.5f});
    // These views are already made by the processor's mask, so the call must report success and
    // change nothing; reducing here as well would apply the view twice.
    for (eChannels channels : {eCH_Alpha, eCH_Red, eCH_Green, eCH_Blue, eCH_RGB}) {
        EXPECT_TRUE(CColorIoControl::ReduceChannelData(image.data(), 6, 10, 0, channels));
        EXPECT_EQ(image[59].r, 0.25f);
        EXPECT_EQ(image[59].a, 0.5f);
    }
    EXPECT_TRUE(CColorIoControl::ReduceChannelData(image.data(), 6, 10, 0,
                                                   eCH_PremultipliedRGBA));
    // Colours are multiplied by alpha and alpha becomes 1: 0.25 * 0.5 = 0.125 and 1.0 * 0.5 = 0.5.
    // The values are exact in binary, so equality is a fair check.
    EXPECT_EQ(image[59].r, 0.125f);
    EXPECT_EQ(image[59].b, 0.5f);
    EXPECT_EQ(image[59].a, 1.0f);
}

TEST(DisplayPipeline, ChannelMasks)
{
    // Starting from 9 shows that all four entries are written, zeros included.
    int mask[4] = {9, 9, 9, 9};
    CColorIoControl::SetChannels(eCH_Red, mask);
    EXPECT_EQ((std::array<int, 4>{mask[0], mask[1], mask[2], mask[3]}),
              (std::array<int, 4>{1, 0, 0, 0}));
    CColorIoControl::SetChannels(eCH_Alpha, mask);
    EXPECT_EQ((std::array<int, 4>{mask[0], mask[1], mask[2], mask[3]}),
              (std::array<int, 4>{0, 0, 0, 1}));
    CColorIoControl::SetChannels(eCH_RGB, mask);
    EXPECT_EQ((std::array<int, 4>{mask[0], mask[1], mask[2], mask[3]}),
              (std::array<int, 4>{1, 1, 1, 0}));
    // A value outside the handled channels must clear the mask instead of leaving the previous 1,
    // 1, 1, 0.
    CColorIoControl::SetChannels(static_cast<eChannels>(12), mask);
    EXPECT_EQ((std::array<int, 4>{mask[0], mask[1], mask[2], mask[3]}),
              (std::array<int, 4>{0, 0, 0, 0}));
    // Passes if the call returns: a null mask has to be tolerated.
    CColorIoControl::SetChannels(eCH_Hue, nullptr);
}

class FileTransformTest : public ShippedConfigTest
{
protected:
    void SetUp() override
    {
        // GoogleTest calls just the most derived SetUp, so the base version must be called by
        // hand, before the processor is built from the configuration.
        ShippedConfigTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        int mask[4];
        CColorIoControl::SetChannels(eCH_PremultipliedRGBA, mask);
        CColorIoControl::UpdateColourSpaceTransform(m_processor, nullptr, nullptr, "sRGB", 1.0f,
                                                    mask);
    }

    std::string Path(const char* name) const { return m_folder.filePath(name).toStdString(); }

    // Writes a 2 x 1 float image, so pixels must hold 2 * channels values. A failed ASSERT leaves
    // this helper but not the calling test.
    void WriteImage(const std::string& path, int channels, const std::vector<float>& pixels)
    {
        auto output = OIIO::ImageOutput::create(path);
        ASSERT_TRUE(output);
        OIIO::ImageSpec spec(2, 1, channels, OIIO::TypeDesc::FLOAT);
        spec.attribute("Software", "test");
        ASSERT_TRUE(output->open(path, spec));
        ASSERT_TRUE(output->write_image(OIIO::TypeDesc::FLOAT, pixels.data()));
        output->close();
    }

    QTemporaryDir m_folder;
    CColorIoControl::ProcessorPtr m_processor;
};

TEST_F(FileTransformTest, WritesTheTransformedImage)
{
    // Both rounds use the same two paths, so the second also covers replacing an existing output
    // file.
    for (int channels : {3, 4}) {
        const std::vector<float> pixels =
            channels == 4 ? std::vector<float>{0.18f, 0.5f, 1.0f, 0.25f, 0.04f, 0.8f, 0.3f, 0.75f}
                          : std::vector<float>{0.18f, 0.5f, 1.0f, 0.04f, 0.8f, 0.3f};
        WriteImage(Path("in.exr"), channels, pixels);
        ASSERT_TRUE(CColorIoControl::PerformTransform(m_processor, Path("in.exr"), Path("out.exr")));

        auto input = OIIO::ImageInput::open(Path("out.exr"));
        ASSERT_TRUE(input);
        const OIIO::ImageSpec& spec = input->spec();
        ASSERT_EQ(spec.nchannels, channels);
        EXPECT_EQ(spec.format, OIIO::TypeDesc::FLOAT);
        EXPECT_EQ(spec.get_string_attribute("Software"), "");
        std::vector<float> result(pixels.size());
        ASSERT_TRUE(input->read_image(0, 0, 0, channels, OIIO::TypeDesc::FLOAT, result.data()));
        for (size_t i = 0; i < pixels.size(); ++i) {
            // With four channels, indices 3 and 7 are alpha and must come back unencoded: 0.25
            // stays 0.25, where Srgb would give about 0.537.
            const bool alpha = channels == 4 && i % 4 == 3;
            EXPECT_NEAR(result[i], alpha ? pixels[i] : Srgb(pixels[i]), 2e-4) << i;
        }
    }
}

TEST_F(FileTransformTest, FailuresGiveFalse)
{
    EXPECT_FALSE(
        CColorIoControl::PerformTransform(m_processor, Path("missing.exr"), Path("out.exr")));
    EXPECT_FALSE(CColorIoControl::PerformTransform(m_processor, Path("in.nosuchformat"),
                                                   Path("out.exr")));

    QFile broken(QString::fromStdString(Path("broken.exr")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("v/1\x01not an image at all");
    // Closing flushes the buffered bytes to disk before the transform opens the file.
    broken.close();
    EXPECT_FALSE(
        CColorIoControl::PerformTransform(m_processor, Path("broken.exr"), Path("out.exr")));

    // A readable input, two pixels of four channels, so the failures that follow come from the
    // output path or the empty processor.
    WriteImage(Path("in.exr"), 4, std::vector<float>(8, 0.5f));
    EXPECT_FALSE(CColorIoControl::PerformTransform(m_processor, Path("in.exr"),
                                                   Path("out.nosuchformat")));
    EXPECT_FALSE(CColorIoControl::PerformTransform(m_processor, Path("in.exr"),
                                                   Path("no/such/folder/out.exr")));
    EXPECT_FALSE(CColorIoControl::PerformTransform(nullptr, Path("in.exr"), Path("out.exr")));
    // The folder is new for this test, so this shows that none of the failed attempts above left
    // an output behind.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("out.exr"))));
}

} // namespace

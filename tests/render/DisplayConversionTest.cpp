// The one-pass display conversion against the display pipeline's separate steps (the processor
// over the whole image, then the channel view, then the bytes): the same bytes exactly.
#include "ShippedConfig.h"
#include "core/CCacheColour.h"
#include "render/CColorIoControl.h"
#include "render/CColourConversionChunk.h"
#include "render/CDisplayConversion.h"
#include "render/CRowBandRule.h"

#include <QImage>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 67;
constexpr int kHeight = 45;

uchar Byte(float value)
{
    const float scaled = std::min(value * 255.0f, 255.0f);
    return scaled > 0.0f ? static_cast<uchar>(scaled) : 0;
}

float InverseSrgb(float y)
{
    return y <= 0.04045f ? y / 12.92f : std::pow((y + 0.055f) / 1.055f, 2.4f);
}

// Opaque colours over the whole float range: near every sRGB byte's edge (a few steps either
// side), at random, the infinities and, in the last row, not a number.
std::vector<CCacheColour> OpaqueImage()
{
    std::vector<float> values;
    for (int k = 0; k <= 256; ++k) {
        float x = InverseSrgb(k / 255.0f);
        for (int i = 0; i < 3; ++i)
            x = std::nextafter(x, 0.0f);
        for (int i = 0; i < 7; ++i, x = std::nextafter(x, 2.0f))
            values.push_back(x);
    }
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    for (float v : {0.0f, -0.0f, -1.0f, 1.0f, 1e30f, -1e30f, kInfinity, -kInfinity,
                    std::numeric_limits<float>::denorm_min()})
        values.push_back(v);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> spread(-0.5f, 4.0f);
    std::vector<CCacheColour> image(static_cast<size_t>(kWidth) * kHeight);
    for (size_t i = 0; i < image.size(); ++i) {
        const float r = i < values.size() ? values[i] : spread(random);
        image[i] = {r, values[(i * 7) % values.size()], spread(random), 1.0f};
    }
    // Not a number in the last row only.
    image[image.size() - 2].b = std::numeric_limits<float>::quiet_NaN();
    return image;
}

// Opaque colours with whole rows and single pixels fully transparent, some not numbers.
std::vector<CCacheColour> CoverageImage()
{
    std::vector<CCacheColour> image = OpaqueImage();
    for (size_t i = 0; i < image.size(); ++i) {
        if ((i / kWidth) % 4 == 1 || i % 13 == 0)
            image[i].a = 0.0f;
        if (i % 26 == 0)
            image[i].g = std::numeric_limits<float>::quiet_NaN();
    }
    return image;
}

std::vector<CCacheColour> TranslucentImage()
{
    std::vector<CCacheColour> image = OpaqueImage();
    std::mt19937 random(5);
    std::uniform_real_distribution<float> alpha(0.0f, 1.0f);
    for (size_t i = 0; i < image.size(); i += 3)
        image[i].a = alpha(random);
    return image;
}

// Opaque and translucent colours with transparent black (all four channels +0) in whole rows
// and single pixels, beside near misses: a -0, a tiny alpha, a tiny colour.
std::vector<CCacheColour> BlackImage()
{
    std::vector<CCacheColour> image = TranslucentImage();
    for (size_t i = 0; i < image.size(); ++i)
        if ((i / kWidth) % 5 == 2 || i % 7 == 0)
            image[i] = {0.0f, 0.0f, 0.0f, 0.0f};
    constexpr float kTiny = std::numeric_limits<float>::denorm_min();
    const CCacheColour misses[] = {{-0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, -0.0f},
                                   {0.0f, 0.0f, 0.0f, kTiny}, {0.0f, kTiny, 0.0f, 0.0f}};
    for (size_t i = 0; i < 4; ++i)
        image[2 * kWidth + 3 * i] = misses[i];
    return image;
}

// Translucent colours whose bytes lie near a byte's edge in the checker view (a few floats
// either side of the edge, through an approximate inverse of the sRGB view), alpha from the
// smallest float above 0 to the largest below 1, and in every eleventh pixel one channel at an
// odd value: +0, -0, below 2^-24, above 2^8, the largest float, infinite, not a number.
std::vector<CCacheColour> TranslucentEdgesImage()
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const float alphas[] = {std::numeric_limits<float>::denorm_min(), 1e-6f, 0.002f, 0.5f,
                            0.999f, std::nextafter(1.0f, 0.0f)};
    const float odd[] = {0.0f, -0.0f, 1e-9f, 300.0f, 3e20f, FLT_MAX, kInfinity,
                         -kInfinity, std::numeric_limits<float>::quiet_NaN(), -0.5f};
    std::mt19937 random(23);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_int_distribution<int> byte(1, 255);
    std::vector<CCacheColour> image(static_cast<size_t>(kWidth) * kHeight);
    for (size_t i = 0; i < image.size(); ++i) {
        const int x = static_cast<int>(i % kWidth);
        const int y = static_cast<int>(i / kWidth);
        const float shade = CColourConversionChunk::CheckerShade(x, y);
        const float a = i % 4 == 0 ? alphas[(i / 4) % std::size(alphas)]
                                   : std::clamp(unit(random), 1e-3f, 0.99f);
        float* colour = &image[i].r;
        for (int c = 0; c < 3; ++c) {
            const float display = (byte(random) / 255.0f - (1.0f - a) * shade) / a;
            float v = InverseSrgb(display > 0.0f ? display : unit(random));
            for (int step = static_cast<int>((i + c) % 7) - 3; step != 0; step += step > 0 ? -1 : 1)
                v = std::nextafter(v, step > 0 ? FLT_MAX : 0.0f);
            colour[c] = v;
        }
        image[i].a = a;
        if (i % 11 == 0)
            colour[i % 3] = odd[(i / 11) % std::size(odd)];
    }
    return image;
}

float FromBits(uint32_t bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Translucent pixels on the hard cases of the bounds: the nodes' edges (the floats at, just
// below and just above a node, at the ends of the nodes' range and inside it), beyond the nodes
// (up to the largest float), +0 and -0, negative, infinite and not a number; alpha from the
// smallest float to just below 1, and 0 and 1 among them, each colour at every alpha.
std::vector<CCacheColour> HardCasesImage()
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    std::vector<float> values = {0.0f, -0.0f, -1e-30f, -0.5f, kInfinity, -kInfinity,
                                 std::numeric_limits<float>::quiet_NaN(), 256.0f, 1e6f,
                                 FLT_MAX, std::numeric_limits<float>::denorm_min()};
    // The bits of 2^-24 and 2^8 and nodes 2^12 floats apart between them.
    for (uint32_t bits : {0x33800000u, 0x43800000u, 0x3E3D7000u, 0x3F000000u, 0x3F7FF000u,
                          0x3B4D4000u, 0x40A00000u})
        for (uint32_t near : {bits - 1, bits, bits + 1})
            values.push_back(FromBits(near));
    const float alphas[] = {0.0f, 1.0f, std::numeric_limits<float>::denorm_min(), 1e-7f, 0.25f,
                            0.5f, 0.8f, std::nextafter(1.0f, 0.0f)};
    std::vector<CCacheColour> image(static_cast<size_t>(kWidth) * kHeight);
    for (size_t i = 0; i < image.size(); ++i) {
        const size_t v = i % values.size();
        const float a = alphas[(i / values.size()) % std::size(alphas)];
        image[i] = {values[v], values[(v + 5) % values.size()], values[(v * 3) % values.size()],
                    a};
    }
    return image;
}

// A picture wider than 65536 columns and 11 rows high of translucent pixels that show the
// checker's shade, so every column's square is checked on rows of both halves of a square.
constexpr int kWideWidth = 70001;
constexpr int kWideHeight = 11;

std::vector<CCacheColour> WideImage()
{
    std::vector<CCacheColour> image(static_cast<size_t>(kWideWidth) * kWideHeight);
    for (size_t i = 0; i < image.size(); ++i) {
        const float v = 0.05f * static_cast<float>(i % 17);
        image[i] = {v, 0.5f - 0.02f * static_cast<float>(i % 5), 0.3f, 0.2f + 0.1f * (i % 7)};
    }
    return image;
}

struct ConversionCase
{
    const char* m_szName;
    const char* m_szView;    // null: no display transform
    const char* m_szDisplay;
    float m_fExposure;
    eChannels m_eChannels;
    std::vector<CCacheColour> (*m_pImage)();
    CDisplayConversion::eRowOrder m_eOrder;
    int m_nWidth = kWidth;
    int m_nHeight = kHeight;
};

void PrintTo(const ConversionCase& c, std::ostream* os)
{
    *os << c.m_szName;
}

class DisplayConversionTest : public ShippedConfigTest,
                              public ::testing::WithParamInterface<ConversionCase>
{
protected:
    void TearDown() override
    {
        CRowBandRule::SetIdealThreadCount(0);
        CDisplayConversion::AllowEightWide(true);
    }
};

// Eight pixels at a time where the processor allows it and four at a time on any.
TEST_P(DisplayConversionTest, GivesThePipelinesBytes)
{
    const ConversionCase& c = GetParam();
    const int width = c.m_nWidth;
    const int height = c.m_nHeight;
    CRowBandRule::SetIdealThreadCount(6);
    CColorIoControl::ProcessorPtr processor;
    int mask[4] = {1, 1, 1, 1};
    CColorIoControl::SetChannels(c.m_eChannels, mask);
    ASSERT_TRUE(CColorIoControl::UpdateColourSpaceTransform(processor, c.m_szView,
                                                            c.m_szDisplay, nullptr,
                                                            c.m_fExposure, mask));
    const std::vector<CCacheColour> source = c.m_pImage();
    ASSERT_EQ(source.size(), static_cast<size_t>(width) * height);

    std::vector<CCacheColour> expected = source;
    CColorIoControl::PerformTransform(processor, expected.data(), width, height);
    CColorIoControl::ReduceChannelData(expected.data(), width, height, 0, c.m_eChannels);

    for (const bool eightWide : {true, false}) {
        SCOPED_TRACE(eightWide ? "eight wide allowed" : "four wide");
        CDisplayConversion::AllowEightWide(eightWide);
        CDisplayConversion conversion;
        QImage picture(width, height, QImage::Format_RGB888);
        // Twice: the second conversion reuses what the first found for the processor.
        for (int pass = 0; pass < 2; ++pass) {
            picture.fill(Qt::magenta);
            conversion.Convert(processor, c.m_eChannels, source.data(), width, height,
                               c.m_eOrder, picture);
            int wrong = 0;
            for (int y = 0; y < height; ++y) {
                const int sourceRow =
                    c.m_eOrder == CDisplayConversion::eRowOrder::BottomFirst ? height - 1 - y : y;
                const uchar* line = picture.constScanLine(y);
                for (int x = 0; x < width; ++x) {
                    const CCacheColour& e = expected[static_cast<size_t>(sourceRow) * width + x];
                    const uchar want[3] = {Byte(e.r), Byte(e.g), Byte(e.b)};
                    for (int k = 0; k < 3; ++k) {
                        if (line[3 * x + k] != want[k] && ++wrong <= 5)
                            ADD_FAILURE() << "pass " << pass << " pixel " << x << "," << y
                                          << " channel " << k << ": " << int(line[3 * x + k])
                                          << " instead of " << int(want[k]);
                    }
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

using Order = CDisplayConversion::eRowOrder;

INSTANTIATE_TEST_SUITE_P(
    Views, DisplayConversionTest,
    ::testing::Values(
        ConversionCase{"sRGB", "sRGB", "sRGB", 1.0f, eCH_PremultipliedRGBA, OpaqueImage,
                       Order::TopFirst},
        ConversionCase{"sRGBExposedBottomFirst", "sRGB", "sRGB", 2.7f, eCH_PremultipliedRGBA,
                       OpaqueImage, Order::BottomFirst},
        ConversionCase{"Rec709HSV", "rec709", "sRGB", 0.6f, eCH_HSV, OpaqueImage,
                       Order::TopFirst},
        ConversionCase{"LogRaw", "Log", "sRGB", 1.0f, eCH_PremultipliedRGBA, OpaqueImage,
                       Order::TopFirst},
        ConversionCase{"NoTransform", nullptr, nullptr, 1.0f, eCH_PremultipliedRGBA,
                       OpaqueImage, Order::BottomFirst},
        ConversionCase{"sRGBTranslucent", "sRGB", "sRGB", 1.0f, eCH_PremultipliedRGBA,
                       TranslucentImage, Order::BottomFirst},
        ConversionCase{"sRGBCoverage", "sRGB", "sRGB", 1.0f, eCH_PremultipliedRGBA,
                       CoverageImage, Order::TopFirst},
        ConversionCase{"Rec709HSVCoverage", "rec709", "sRGB", 1.0f, eCH_HSV, CoverageImage,
                       Order::BottomFirst},
        ConversionCase{"Checker", "sRGB", "sRGB", 1.0f, eCH_HSVAChecker, TranslucentImage,
                       Order::BottomFirst},
        ConversionCase{"Hue", "sRGB", "sRGB", 1.0f, eCH_Hue, OpaqueImage, Order::TopFirst},
        ConversionCase{"RedChannel", "sRGB", "sRGB", 1.0f, eCH_Red, OpaqueImage,
                       Order::TopFirst},
        ConversionCase{"CheckerBlack", "sRGB", "sRGB", 1.0f, eCH_HSVAChecker, BlackImage,
                       Order::TopFirst},
        ConversionCase{"CheckerBlackNoTransformBottomFirst", nullptr, nullptr, 1.0f,
                       eCH_HSVAChecker, BlackImage, Order::BottomFirst},
        ConversionCase{"LogCheckerBlack", "Log", "sRGB", 0.5f, eCH_HSVAChecker, BlackImage,
                       Order::TopFirst},
        ConversionCase{"PremultipliedBlack", "sRGB", "sRGB", 2.0f, eCH_PremultipliedRGBA,
                       BlackImage, Order::BottomFirst},
        ConversionCase{"HueSaturationBlack", "rec709", "sRGB", 1.0f, eCH_HueSaturation,
                       BlackImage, Order::TopFirst},
        ConversionCase{"GreenBlack", nullptr, nullptr, 1.0f, eCH_Green, BlackImage,
                       Order::TopFirst},
        ConversionCase{"CheckerEdges", "sRGB", "sRGB", 1.0f, eCH_HSVAChecker,
                       TranslucentEdgesImage, Order::TopFirst},
        ConversionCase{"CheckerEdgesExposedBottomFirst", "sRGB", "sRGB", 3.5f,
                       eCH_HSVAChecker, TranslucentEdgesImage, Order::BottomFirst},
        ConversionCase{"CheckerEdgesNoTransform", nullptr, nullptr, 1.0f, eCH_HSVAChecker,
                       TranslucentEdgesImage, Order::TopFirst},
        ConversionCase{"LogCheckerEdges", "Log", "sRGB", 1.0f, eCH_HSVAChecker,
                       TranslucentEdgesImage, Order::TopFirst},
        ConversionCase{"PremultipliedEdges", "sRGB", "sRGB", 1.0f, eCH_PremultipliedRGBA,
                       TranslucentEdgesImage, Order::BottomFirst},
        ConversionCase{"Rec709PremultipliedEdges", "rec709", "sRGB", 0.7f,
                       eCH_PremultipliedRGBA, TranslucentEdgesImage, Order::TopFirst},
        ConversionCase{"CheckerHardCases", "sRGB", "sRGB", 1.0f, eCH_HSVAChecker,
                       HardCasesImage, Order::TopFirst},
        ConversionCase{"CheckerHardCasesExposed", "sRGB", "sRGB", 6.0f, eCH_HSVAChecker,
                       HardCasesImage, Order::BottomFirst},
        ConversionCase{"PremultipliedHardCases", "sRGB", "sRGB", 1.0f, eCH_PremultipliedRGBA,
                       HardCasesImage, Order::TopFirst},
        ConversionCase{"LogCheckerHardCases", "Log", "sRGB", 0.8f, eCH_HSVAChecker,
                       HardCasesImage, Order::TopFirst},
        ConversionCase{"CheckerWide", "sRGB", "sRGB", 1.0f, eCH_HSVAChecker, WideImage,
                       Order::BottomFirst, kWideWidth, kWideHeight}));

} // namespace

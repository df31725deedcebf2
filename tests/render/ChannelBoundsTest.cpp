// The bounds of a processor's results against the processor applied to the inputs directly.
#include "ShippedConfig.h"
#include "core/CCacheColour.h"
#include "render/CChannelBounds.h"
#include "render/CColorIoControl.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace OCIO = OCIO_NAMESPACE;
using PixelsFour::Float4;
using PixelsFour::Mask4;

namespace {

// Builds the processor with the colour bar's own static function, so the bounds are tested on
// transforms made the way the bar makes them. A null view goes with a null display.
OCIO::ConstCPUProcessorRcPtr ViewProcessor(const char* view, float exposure)
{
    CColorIoControl::ProcessorPtr processor;
    int mask[4] = {1, 1, 1, 1};
    CColorIoControl::UpdateColourSpaceTransform(processor, view, view ? "sRGB" : nullptr,
                                                nullptr, exposure, mask);
    return processor->getDefaultCPUProcessor();
}

float FromBits(uint32_t bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Inputs over every magnitude from +0 to the largest float, beside the nodes' range ends.
std::vector<float> Inputs()
{
    std::vector<float> values = {0.0f, std::numeric_limits<float>::denorm_min(), 1e-30f,
                                 FLT_MAX, std::nextafter(FLT_MAX, 0.0f), 1.0f, 0.18f};
    for (float edge : {std::ldexp(1.0f, -24), std::ldexp(1.0f, 8)}) {
        const float below = std::nextafter(edge, 0.0f);
        // Two floats below each edge, the edge itself and one above, so a wrong comparison at
        // either end of the range shows up.
        values.insert(values.end(), {std::nextafter(below, 0.0f), below, edge,
                                     std::nextafter(edge, FLT_MAX)});
    }
    // The fixed seed gives the same inputs on every run, so a failure can be repeated.
    std::mt19937 random(3);
    // The upper limit is the bit pattern of FLT_MAX. Drawing bits instead of values makes each
    // exponent about equally likely, and leaves out negatives, infinities and not-a-number, which
    // have a test of their own.
    std::uniform_int_distribution<uint32_t> bits(0, 0x7F7FFFFFu);
    std::uniform_real_distribution<float> display(0.0f, 2.0f);
    for (int i = 0; i < 4000; ++i)
        values.push_back(i % 2 ? FromBits(bits(random)) : display(random));
    // The test reads whole groups of eight. The 15 fixed values and 4000 drawn ones make 4015, so
    // one more is added to reach 4016, or 502 groups.
    while (values.size() % 8)
        values.push_back(0.5f);
    return values;
}

// The bounds of eight values of a channel.
struct CEightBounds
{
    float m_aLow[8];
    float m_aHigh[8];
    int32_t m_aValid[8];
};

// Makes two calls of four values and joins them into the same eight-value result that EightWide
// gives, so one loop can check both widths. The copies go through memcpy because the float arrays
// need not be aligned for Float4.
CEightBounds FourWide(const CChannelBounds& bounds, int channel, const float* values)
{
    CEightBounds result;
    for (int half = 0; half < 2; ++half) {
        Float4 four;
        std::memcpy(&four, values + 4 * half, sizeof four);
        Float4 low;
        Float4 high;
        Mask4 valid;
        bounds.Bounds(channel, four, low, high, valid);
        std::memcpy(result.m_aLow + 4 * half, &low, sizeof low);
        std::memcpy(result.m_aHigh + 4 * half, &high, sizeof high);
        std::memcpy(result.m_aValid + 4 * half, &valid, sizeof valid);
    }
    return result;
}

#ifdef LUMERIN_EIGHT_WIDE
// Does the eight values in one call. The unaligned loads and stores are needed because neither the
// caller's array nor the result is aligned to 32 bytes.
LUMERIN_AVX2 CEightBounds EightWide(const CChannelBounds& bounds, int channel,
                                    const float* values)
{
    __m256 low;
    __m256 high;
    __m256i valid;
    bounds.Bounds(channel, _mm256_loadu_ps(values), low, high, valid);
    CEightBounds result;
    _mm256_storeu_ps(result.m_aLow, low);
    _mm256_storeu_ps(result.m_aHigh, high);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(result.m_aValid), valid);
    return result;
}
#endif

// Four at a time, and eight at a time where the processor has AVX2.
std::vector<CEightBounds (*)(const CChannelBounds&, int, const float*)> Widths()
{
    std::vector<CEightBounds (*)(const CChannelBounds&, int, const float*)> widths = {&FourWide};
#ifdef LUMERIN_EIGHT_WIDE
    // Being compiled in is not enough: the AVX2 instructions would fault on a processor without
    // them, so this is also decided at run time.
    if (PixelsEight::HasAvx2())
        widths.push_back(&EightWide);
#endif
    return widths;
}

class ChannelBoundsTest : public ShippedConfigTest
{
};

// Every result lies within its bounds, in every channel; on the sRGB view the bounds below 2^8
// are as tight as nodes a relative 2^-11 apart make them.
TEST_F(ChannelBoundsTest, HoldTheProcessorsResults)
{
    struct Case
    {
        const char* m_szView;
        float m_fExposure;
    };
    for (const Case& c : {Case{"sRGB", 1.0f}, Case{"sRGB", 4.5f}, Case{"Log", 1.0f},
                          Case{"rec709", 0.3f}, Case{nullptr, 1.0f}}) {
        SCOPED_TRACE(c.m_szView ? c.m_szView : "no view");
        const OCIO::ConstCPUProcessorRcPtr cpu = ViewProcessor(c.m_szView, c.m_fExposure);
        const auto bounds = CChannelBounds::Find(cpu);
        // A fatal check, because the pointer is dereferenced below.
        ASSERT_NE(bounds, nullptr);
        const std::vector<float> inputs = Inputs();
        // Each channel of a pixel another input, so the channels are told apart.
        std::vector<CCacheColour> results(inputs.size());
        // Pixel i takes inputs i, i + 1 and i + 2, wrapping round at the end. The lookup of the
        // values below must use the same shift: for pixel 11, blue is input 13 in both places.
        for (size_t i = 0; i < inputs.size(); ++i)
            results[i] = {inputs[i], inputs[(i + 1) % inputs.size()],
                          inputs[(i + 2) % inputs.size()], 1.0f};
        // The pixels are described as one row of four-channel floats and converted in place, so
        // afterwards the array holds results and the inputs survive only in their own vector.
        OCIO::PackedImageDesc image(&results.data()->r, static_cast<long>(results.size()), 1, 4);
        cpu->apply(image);
        int wrong = 0;
        for (const auto width : Widths()) {
            for (size_t i = 0; i < inputs.size(); i += 8) {
                for (int channel = 0; channel < 3; ++channel) {
                    float values[8];
                    for (int k = 0; k < 8; ++k)
                        values[k] = inputs[(i + k + channel) % inputs.size()];
                    const CEightBounds b = width(*bounds, channel, values);
                    for (int k = 0; k < 8; ++k) {
                        // Indexing from r relies on r, g and b lying next to each other as floats.
                        const float result = (&results[i + k].r)[channel];
                        const float low = b.m_aLow[k];
                        const float high = b.m_aHigh[k];
                        // Width is tested only where there is a view and the exposure is 1, and
                        // only for inputs below 256. The 0.1 keeps the limit above zero for dark
                        // results: a result of 0.5 allows 0.6 / 2048, about 0.00029, and a result
                        // of 0 still allows about 0.00005.
                        const bool tight =
                            !(c.m_szView && c.m_fExposure == 1.0f) || values[k] >= 256.0f
                            || high - low <= (std::fabs(result) + 0.1f) / 2048;
                        // The range test is written as a negation so that a result that is not a
                        // number counts as wrong. Every miss is counted, but only the first five
                        // are printed.
                        if ((!b.m_aValid[k] || !(low <= result && result <= high) || !tight)
                            && ++wrong <= 5)
                            ADD_FAILURE() << "channel " << channel << " input " << values[k]
                                          << ": " << result << " not in " << low << ".."
                                          << high << " valid " << b.m_aValid[k];
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(ChannelBoundsTest, NoBoundsForNegativesInfinitiesOrNotANumber)
{
    const auto bounds = CChannelBounds::Find(ViewProcessor("sRGB", 1.0f));
    ASSERT_NE(bounds, nullptr);
    const float inf = std::numeric_limits<float>::infinity();
    // Minus zero is among the refused values although it compares equal to +0, which the other
    // test requires to be valid. A test of the form value >= 0 would therefore let it through.
    const float values[8] = {-0.0f, -1.0f, -FLT_MAX, -inf, inf, std::nanf(""), -std::nanf(""),
                             -1e-30f};
    for (const auto width : Widths()) {
        const CEightBounds b = width(*bounds, 0, values);
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(b.m_aValid[k], 0) << values[k];
    }
}

// A processor whose results fall, or that changes alpha, has none.
TEST_F(ChannelBoundsTest, NoneForProcessorsThatFallOrChangeAlpha)
{
    const OCIO::ConstConfigRcPtr config = OCIO::GetCurrentConfig();
    const OCIO::MatrixTransformRcPtr invert = OCIO::MatrixTransform::Create();
    // Negates red, green and blue and keeps alpha, so a larger input gives a smaller result.
    const double diagonal[16] = {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    invert->setMatrix(diagonal);
    const OCIO::ExponentTransformRcPtr alpha = OCIO::ExponentTransform::Create();
    // Leaves the colours as they are and squares alpha, so 0.5 becomes 0.25.
    const double exponents[4] = {1.0, 1.0, 1.0, 2.0};
    alpha->setValue(exponents);
    for (const OCIO::ConstTransformRcPtr& transform :
         {OCIO::ConstTransformRcPtr(invert), OCIO::ConstTransformRcPtr(alpha)}) {
        const OCIO::ConstProcessorRcPtr processor = config->getProcessor(transform);
        // Neither transform mixes channels, which rules out crosstalk as the reason for the null
        // result below.
        ASSERT_FALSE(processor->hasChannelCrosstalk());
        EXPECT_EQ(CChannelBounds::Find(processor->getDefaultCPUProcessor()), nullptr);
    }
}

} // namespace

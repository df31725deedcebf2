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
        values.insert(values.end(), {std::nextafter(below, 0.0f), below, edge,
                                     std::nextafter(edge, FLT_MAX)});
    }
    std::mt19937 random(3);
    std::uniform_int_distribution<uint32_t> bits(0, 0x7F7FFFFFu);
    std::uniform_real_distribution<float> display(0.0f, 2.0f);
    for (int i = 0; i < 4000; ++i)
        values.push_back(i % 2 ? FromBits(bits(random)) : display(random));
    while (values.size() % 4)
        values.push_back(0.5f);
    return values;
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
        ASSERT_NE(bounds, nullptr);
        const std::vector<float> inputs = Inputs();
        // Each channel of a pixel another input, so the channels are told apart.
        std::vector<CCacheColour> results(inputs.size());
        for (size_t i = 0; i < inputs.size(); ++i)
            results[i] = {inputs[i], inputs[(i + 1) % inputs.size()],
                          inputs[(i + 2) % inputs.size()], 1.0f};
        OCIO::PackedImageDesc image(&results.data()->r, static_cast<long>(results.size()), 1, 4);
        cpu->apply(image);
        int wrong = 0;
        for (size_t i = 0; i < inputs.size(); i += 4) {
            for (int channel = 0; channel < 3; ++channel) {
                Float4 values;
                for (int k = 0; k < 4; ++k)
                    values[k] = inputs[(i + k + channel) % inputs.size()];
                Float4 low;
                Float4 high;
                Mask4 valid;
                bounds->Bounds(channel, values, low, high, valid);
                for (int k = 0; k < 4; ++k) {
                    const float result = (&results[i + k].r)[channel];
                    const bool tight = !(c.m_szView && c.m_fExposure == 1.0f)
                                       || values[k] >= 256.0f
                                       || high[k] - low[k] <= (std::fabs(result) + 0.1f) / 2048;
                    if ((!valid[k] || !(low[k] <= result && result <= high[k]) || !tight)
                        && ++wrong <= 5)
                        ADD_FAILURE() << "channel " << channel << " input " << values[k]
                                      << ": " << result << " not in " << low[k] << ".."
                                      << high[k] << " valid " << valid[k];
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
    for (const Float4 values : {Float4{-0.0f, -1.0f, -FLT_MAX, -inf},
                                Float4{inf, std::nanf(""), -std::nanf(""), -1e-30f}}) {
        Float4 low;
        Float4 high;
        Mask4 valid;
        bounds->Bounds(0, values, low, high, valid);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(valid[k], 0) << values[k];
    }
}

// A processor whose results fall, or that changes alpha, has none.
TEST_F(ChannelBoundsTest, NoneForProcessorsThatFallOrChangeAlpha)
{
    const OCIO::ConstConfigRcPtr config = OCIO::GetCurrentConfig();
    const OCIO::MatrixTransformRcPtr invert = OCIO::MatrixTransform::Create();
    const double diagonal[16] = {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    invert->setMatrix(diagonal);
    const OCIO::ExponentTransformRcPtr alpha = OCIO::ExponentTransform::Create();
    const double exponents[4] = {1.0, 1.0, 1.0, 2.0};
    alpha->setValue(exponents);
    for (const OCIO::ConstTransformRcPtr& transform :
         {OCIO::ConstTransformRcPtr(invert), OCIO::ConstTransformRcPtr(alpha)}) {
        const OCIO::ConstProcessorRcPtr processor = config->getProcessor(transform);
        ASSERT_FALSE(processor->hasChannelCrosstalk());
        EXPECT_EQ(CChannelBounds::Find(processor->getDefaultCPUProcessor()), nullptr);
    }
}

} // namespace

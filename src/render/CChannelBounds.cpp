/*
 * Samples a colour transform at kNodes inputs rising from 0 to the largest float and tabulates the
 * red, green and blue results. The table is returned only if sampled alphas between 0 and 1 come
 * back unchanged and no channel falls from one node to the next; otherwise the result is null.
 * Without a processor the table holds the inputs themselves.
 */
#include "render/CChannelBounds.h"

#include "core/CCacheColour.h"

#include <QDebug>

#include <algorithm>
#include <limits>

namespace OCIO = OCIO_NAMESPACE;

namespace {

float FromBits(uint32_t bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

std::unique_ptr<const CChannelBounds> CChannelBounds::Find(const OCIO::ConstCPUProcessorRcPtr& cpu)
{
    // Each node's input in every channel, alpha included, so alpha is checked at the same time.
    std::vector<CCacheColour> results(kNodes);
    for (uint32_t node = 0; node < kNodes; ++node) {
        // Positive floats ascend with their bit patterns, so equal bit steps from kLowBits (node
        // 1) give rising inputs.
        const float value = node == 0           ? 0.0f
                            : node == kNodes - 1 ? std::numeric_limits<float>::max()
                                                 : FromBits(kLowBits + ((node - 1) << kShift));
        results[node] = {value, value, value, value};
    }
    // The transform overwrites results in place, so the alpha check needs this copy.
    const std::vector<CCacheColour> inputs = results;
    if (cpu) {
        try {
            OCIO::PackedImageDesc image(&results.data()->r, static_cast<long>(results.size()), 1,
                                        4);
            cpu->apply(image);
        } catch (const OCIO::Exception& exception) {
            qDebug("CChannelBounds: OpenColorIO Error: %s", exception.what());
            return nullptr;
        }
    }
    for (uint32_t node = 0; node < kNodes; ++node) {
        const float alpha = inputs[node].a;
        if (alpha > 0.0f && alpha < 1.0f && results[node].a != alpha)
            return nullptr;
    }
    std::unique_ptr<CChannelBounds> bounds(new CChannelBounds);
    bounds->m_vecNodes.resize(static_cast<size_t>(3) * kNodes);
    constexpr float kLargest = std::numeric_limits<float>::max();
    for (int c = 0; c < 3; ++c) {
        float* nodes = bounds->m_vecNodes.data() + c;
        for (uint32_t node = 0; node < kNodes; ++node) {
            // The negated test below also rejects NaN; one at node 0 is caught at node 1, where
            // comparing with it is false.
            const float result = (&results[node].r)[c];
            // A result not a number, or below the last, is no bound.
            if (!(node == 0 || result >= (&results[node - 1].r)[c]))
                return nullptr;
            // An infinite result is stored as the largest finite float.
            nodes[3 * node] = std::clamp(result, -kLargest, kLargest);
        }
    }
    return bounds;
}

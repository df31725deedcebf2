// Prints the single-thread evaluation rate of a light's shader graph with each image-free shader
// as master: per pixel the thread state is started and the end node pulled.
#include "ShaderHarness.h"

#include "scene/shading/CGradientLightData.h"
#include "scene/shading/CNodeGradientLight.h"
#include "scene/shading/CNodeSolidLight.h"
#include "scene/shading/CNodeSynthLight.h"
#include "scene/shading/CSolidLightData.h"
#include "scene/shading/CSynthLightData.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

const int kWidth = 1024;
const int kHeight = 512;

// Builds one harness around the master and reuses it for all five runs, so its construction stays
// outside the timed span. The fastest run is the one reported, since other load on the machine can
// only lengthen a run.
void Measure(const char* name, CNode& master)
{
    CShaderHarness harness(master);

    using Clock = std::chrono::steady_clock;
    // Starts far above any real run time, so the first run always replaces it.
    double best = 1e9;
    // Summed over all five runs and printed, which keeps the shading results in use so the loop
    // cannot be optimised away.
    float checksum = 0.0f;
    for (int run = 0; run < 5; ++run) {
        const auto start = Clock::now();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                Imath::Color4f hsva;
                // Samples pixel centres: x = 0 gives 0.5 / 1024, about 0.0005, and x = 1023 about
                // 0.9995, so neither coordinate reaches 0 or 1. The colour is read only when Shade
                // returns true.
                if (harness.Shade((x + 0.5f) / kWidth, (y + 0.5f) / kHeight, hsva))
                    checksum += hsva.b + hsva.a;
            }
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    // 1024 x 512 is 524288 pixels, so a best run of 0.05 s prints 10.49 Mpixel/s.
    std::printf("%-34s %8.2f Mpixel/s  (checksum %.1f)\n", name, kWidth * kHeight / best / 1e6,
                checksum);
}

} // namespace

int main()
{
    std::printf("%d x %d pixels, one thread, best of 5\n", kWidth, kHeight);

    CSynthLightData bulb;
    bulb.m_fPeakLuminosity = 100.0f;
    bulb.m_fBulbExtent = 20.0f;
    CNodeSynthLight bulbNode(bulb, "Bulb");
    Measure("bulb (gel colour)", bulbNode);

    // Copied from the first bulb after its peak and extent are set, so the two rows differ only in
    // the colour settings below.
    CSynthLightData colouredBulb(bulb);
    colouredBulb.m_nColourMode = 1;
    colouredBulb.m_bApplyLogTransform = true;
    colouredBulb.m_ColourGradient = CGradient(0xFF8000, 0x0080FF);
    CNodeSynthLight colouredBulbNode(colouredBulb, "Bulb");
    Measure("bulb (colour gradient, log curve)", colouredBulbNode);

    CSolidLightData flat;
    CNodeSolidLight flatNode(flat, "Flat");
    Measure("flat", flatNode);

    CGradientLightData gradient;
    CNodeGradientLight gradientNode(gradient, "Gradient");
    Measure("gradient (colour)", gradientNode);

    CGradientLightData combined;
    combined.m_eGradientType = GT_RADIAL;
    combined.m_vCenterPoint = Imath::V2f(0.5f, 0.5f);
    combined.m_fGradLength = 2.0f;
    combined.m_eGradientComponents = GC_ALL;
    // Seven pegs from 0.125 to 0.875. The largest factor, 7, gives 0xF5D9A1, so no colour byte
    // carries into the next; a factor of 8 would overflow the top one.
    for (int i = 1; i < 8; ++i)
        combined.m_ColourGradient.AddPeg(0x231F17ul * i, i / 8.0f);
    combined.m_AlphaGradient.SetInterpolationMethod(CGradient::BezierGrayscale);
    combined.m_AlphaGradient.AddPeg(0x808080, 0.3f);
    CNodeGradientLight combinedNode(combined, "Gradient");
    Measure("gradient (radial, all curves)", combinedNode);
    return 0;
}

/*
 * Renders lights through previews, canvas jobs and production jobs, and compares the resulting
 * pixels with values worked out in the tests. The fixture's Make helpers build a connected light
 * for each projection, StateFor prepares a thread state for evaluating its graph directly, and
 * Expected turns that evaluation into the colour a pixel should hold. RenderSlice and
 * RenderProduction run whole jobs in bands of rows into an image filled beforehand, so a pixel
 * that was left alone can be told from one that was written. Canvas renders also mark bits in the
 * light's visibility buffer, and a later production render uses them to skip pixels, so the buffer
 * has to be set up before the canvas job runs. Comparisons are exact unless a tolerance is written
 * out.
 */
#include <Imath/ImathColorAlgo.h>
#include <Imath/ImathVec.h>

#include "LightNodeFakes.h"
#include "RenderJobFakes.h"
#include "TestImages.h"

#include "scene/lightnode/CBitmaskBuffer.h"
#include "scene/lightnode/CLNSuperLight.h"
#include "scene/shading/CSharedTextureSystem.h"
#include "scene/shading/CThreadState.h"
#include "scene/lightnode/ProductionBlend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr float g_fPi = 3.1415927f;
// A colour that none of the lights here produce. A pixel that still holds it after a render was
// not written, which zero could not show, because clipped preview pixels are written as zero.
const CCacheColour g_Sentinel{-7.0f, -7.0f, -7.0f, -7.0f};

// Compares with no tolerance, so an expected value must come from the same float arithmetic as the
// render or be exactly representable, such as 0.5. The production edge test, which expects thirds,
// uses its own tolerance instead.
bool Equal(const CCacheColour& a, const CCacheColour& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

::testing::AssertionResult SameImage(const std::vector<CCacheColour>& a,
                                     const std::vector<CCacheColour>& b)
{
    // Checked first because the loop indexes b by a's size.
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "sizes differ";
    // Stops at the first difference and reports only red and alpha, which keeps the failure of a
    // large image readable.
    for (size_t i = 0; i < a.size(); ++i)
        if (!Equal(a[i], b[i]))
            return ::testing::AssertionFailure()
                   << "pixel " << i << ": (" << a[i].r << ", " << a[i].a << ") != (" << b[i].r
                   << ", " << b[i].a << ")";
    return ::testing::AssertionSuccess();
}

class LightRenderTest : public ::testing::Test
{
protected:
    // The texture system is set up afresh for each test, before any thread state attaches to it in
    // StateFor. A test that shuts it down midway has to start it again, so that TearDown has
    // something to shut down.
    void SetUp() override { CSharedTextureSystem::InitialiseTextureSystem(); }
    void TearDown() override { CSharedTextureSystem::ShutdownTextureSystem(); }

    std::unique_ptr<CLNSuperLight> Make()
    {
        // The light is given the fixture's notifier and controller. Tests keep their lights in
        // local variables, so those are destroyed before these members.
        return std::make_unique<CLNSuperLight>(eLNT_SuperLight, m_Notifier, m_Controller);
    }

    // A flat light of the given hue, saturation, value and alpha.
    std::unique_ptr<CLNSuperLight> MakeFlat(Imath::Color4f hsva, float peak = 100.0f)
    {
        auto light = Make();
        light->m_eMasterShader = eST_Flat;
        light->m_MasterSolidData.m_ColourHSVA = hsva;
        light->m_MasterSolidData.m_fPeakLuminosity = peak;
        // Switching the shader type alone does not rewire the graph; this call connects the
        // channels to the flat shader. The solid record's colour is read when a pixel is
        // evaluated, so tests may change it later without connecting again.
        light->UpdateLightShaderConnections();
        return light;
    }

    // A planar light: a rectangle of the canvas, scale / 10 canvas widths wide and scale / 10
    // canvas heights high, centred on canvas point (u, v).
    std::unique_ptr<CLNSuperLight> MakePlanar(float u, float v, float scaleX, float scaleY)
    {
        auto light = MakeFlat(Imath::Color4f(0.0f, 0.0f, 1.0f, 1.0f));
        // The projection comes before the scale because choosing a projection resets the size to
        // that projection's default, which would overwrite the values passed in.
        light->SetMasterProjection(ePT_Planar);
        light->SetScale(scaleX, scaleY);
        // Canvas fractions become angles: u spans 2 pi of longitude and v spans pi of latitude.
        // For example, (0.3, 0.4) becomes about (1.885, 1.257) radians.
        light->UpdatePosition(u * 2.0f * g_fPi, v * g_fPi);
        return light;
    }

    // The size is set after the projection for the same reason as in MakePlanar. The light lies
    // off the canvas centre, so a swapped or mirrored axis would show.
    std::unique_ptr<CLNSuperLight> MakeSpherical()
    {
        auto light = MakeFlat(Imath::Color4f(0.3f, 0.5f, 0.8f, 0.9f));
        light->SetMasterProjection(ePT_Spherical);
        light->UpdateDimensions(0.2f, 0.3f);
        light->UpdatePosition(2.0f, 1.2f);
        return light;
    }

    // Relies on a new light already having the 3D projection, so none is chosen here. The turn of
    // 0.4 keeps its outline from lining up with the pixel grid.
    std::unique_ptr<CLNSuperLight> Make3D()
    {
        auto light = MakeFlat(Imath::Color4f(0.6f, 0.4f, 0.7f, 0.8f));
        light->UpdateDimensions(0.3f, 0.2f);
        light->UpdatePosition(4.0f, 1.0f);
        light->UpdateRotation(0.4f);
        return light;
    }

    // What a stored pixel must be: the graph's colour at (u, v) over the peak scale.
    static CCacheColour Expected(CLNSuperLight& light, CThreadState& state, float u, float v)
    {
        // StartPixel sets the coordinates that the graph reads, so it has to come before the
        // evaluation.
        state.StartPixel(u, v);
        Imath::Color4f hsva, rgba;
        EXPECT_TRUE(light.CalculateHSVA(hsva, rgba, state));
        const float peak = light.GetPeakLuminance();
        // A peak of 100 means a scale of 1, and 200 halves the colour. A peak of zero is taken as
        // a scale of 1, which avoids a division by zero.
        const float k = peak == 0.0f ? 1.0f : peak / 100.0f;
        // Only alpha is clamped to 0..1; colour may exceed 1. Alpha is not divided by the peak
        // scale either.
        return {rgba.r / k, rgba.g / k, rgba.b / k, std::min(1.0f, std::max(0.0f, rgba.a))};
    }

    static std::unique_ptr<CThreadState> StateFor(CLNSuperLight& light)
    {
        auto state = std::make_unique<CThreadState>();
        // Slots for the graph's outputs are reserved before any pixel is started, and the
        // reservation belongs to the light's present connections. After rewiring a light, make a
        // new state.
        light.ReserveMemoryForRendering(*state);
        state->InitialiseOnThreadTextureSystem();
        // Matches the 9 x 9 previews, so that a shader which depends on the render size gives
        // Expected the same result as the preview. The canvas tests reuse the state only with flat
        // lights.
        state->m_fEffectiveRenderWidth = 9.0f;
        state->m_fEffectiveRenderHeight = 9.0f;
        return state;
    }

    // Renders a canvas slice of light into a fresh target of the given height; pixels the
    // light does not cover keep the sentinel.
    static CFakeRenderJob RenderSlice(CLNSuperLight& light, CLiveRenderSettings& target)
    {
        // Takes its size from the target, because a canvas job whose size differs from its target
        // fails. The returned job still holds the target's address, so the target must outlive any
        // further render of it.
        CFakeRenderJob job(JT_CANVAS_SLICE_UPDATE, light, target.GetWidth(), target.GetHeight());
        job.m_pTarget = &target;
        std::fill(job.m_vImage.begin(), job.m_vImage.end(), g_Sentinel);
        // Bands of five rows do not divide a height of 16, so the last band is a short one of a
        // single row.
        EXPECT_TRUE(job.Render(5)) << job.m_strError;
        return job;
    }

    static CFakeRenderJob RenderProduction(CLNSuperLight& light, CProductionRenderParameters& p,
                                           unsigned width, const CCacheColour& background)
    {
        // Production images are twice as wide as high, so the height follows from the width.
        CFakeRenderJob job(JT_PRODUCTION_RENDER, light, width, width / 2);
        job.m_pParameters = &p;
        // Production blends into what the image already holds, so the fill acts as the background
        // and not just as a marker.
        std::fill(job.m_vImage.begin(), job.m_vImage.end(), background);
        EXPECT_TRUE(job.Render(7)) << job.m_strError;
        return job;
    }

    CFakeProjectSettings m_Project;
    CFakeLightNotifier m_Notifier;
    CFakeGlobalDataController m_Controller;
};

// --- Previews ---

TEST_F(LightRenderTest, PreviewOfEveryShaderAndCookie)
{
    const fs::path folder = fs::temp_directory_path() / "light-render";
    fs::create_directories(folder);
    const std::string image = (folder / "halves.exr").string();
    // The halves differ in all four channels, so an image sampled with left and right swapped
    // gives different pixels.
    ASSERT_TRUE(TestImages::WriteImage(image, 8, 4, OIIO::TypeDesc::FLOAT, [](int x, int) {
        return x < 4 ? TestImages::Pixel{0.2f, 0.4f, 0.8f, 0.6f}
                     : TestImages::Pixel{0.9f, 0.3f, 0.1f, 0.7f};
    }));

    // An odd size puts the centre of the middle pixel exactly on the light's centre: (4 + 0.5) / 9
    // * 2 - 1 = 0.
    const int size = 9;
    for (eShaderTypes shader : {eST_Bulb, eST_Image, eST_Gradient, eST_Flat, eST_Sky}) {
        for (eCookieTypes cookie : {eCT_Ellipse, eCT_Square, eCT_Hexagon}) {
            SCOPED_TRACE(::testing::Message() << "shader " << shader << " cookie " << cookie);
            auto light = Make();
            light->m_eMasterShader = shader;
            light->m_eMasterCookie = cookie;
            std::string error;
            // The file name is set for every shader, although only the image shader needs it, so
            // that the loop body is the same for all of them.
            ASSERT_TRUE(light->m_MasterImageData.SetTextureFilename(image, error)) << error;
            light->UpdateLightShaderConnections();
            auto state = StateFor(*light);
            std::vector<CCacheColour> pixels(size * size, g_Sentinel);
            // The arguments after the size are the first row, the row after the last, the buffer
            // and the stride in bytes.
            ASSERT_TRUE(light->CreatePreviewFloat(size, size, 0, size, pixels.data(),
                                                  size * sizeof(CCacheColour), *state));
            int lit = 0;
            for (int r = 0; r < size; ++r) {
                for (int c = 0; c < size; ++c) {
                    // Maps pixel centres to the light's own square of -1..1, so columns 0, 4 and 8
                    // give about -0.889, 0 and 0.889.
                    const float x = (c + 0.5f) / size * 2.0f - 1.0f;
                    const float y = (r + 0.5f) / size * 2.0f - 1.0f;
                    const CCacheColour& p = pixels[r * size + c];
                    // A clipped pixel must be overwritten with transparent black; finding the
                    // sentinel there would mean that the preview had left it out.
                    if (!light->CheckShapeClipping(Imath::V3f(x, y, 0.0f))) {
                        EXPECT_TRUE(Equal(p, {0, 0, 0, 0})) << c << "," << r;
                        continue;
                    }
                    ++lit;
                    // The horizontal texture coordinate runs against x: the leftmost column has u
                    // of about 0.944 and the rightmost about 0.056. The vertical one runs with y,
                    // from about 0.056 in the top row.
                    const CCacheColour e = Expected(*light, *state, (1 - x) / 2, (1 + y) / 2);
                    EXPECT_TRUE(Equal(p, e)) << c << "," << r << ": " << p.r << " vs " << e.r;
                }
            }
            // Without this, a cookie that clipped every pixel would pass the loop above with no
            // colour compared.
            EXPECT_GT(lit, 0);
            if (cookie == eCT_Hexagon) {
                // The corner centres lie at 0.889 in both directions, beyond the hexagon's side at
                // about 0.866. This check does not go through CheckShapeClipping, so it still
                // holds if that function and the preview are wrong together.
                for (int corner : {0, size - 1, size * (size - 1), size * size - 1})
                    EXPECT_TRUE(Equal(pixels[corner], {0, 0, 0, 0})) << "corner " << corner;
            }
        }
    }
}

TEST_F(LightRenderTest, PreviewValuesOfBulbFlatAndImage)
{
    // The middle pixel of an odd preview is the light's centre: a new bulb is white and
    // opaque there.
    auto bulb = Make();
    auto state = StateFor(*bulb);
    std::vector<CCacheColour> pixels(81);
    // The stride is nine pixels of 16 bytes, four floats each. Pixel 40 is row 4, column 4, the
    // middle of the 9 x 9 image.
    ASSERT_TRUE(bulb->CreatePreviewFloat(9, 9, 0, 9, pixels.data(), 9 * 16, *state));
    EXPECT_TRUE(Equal(pixels[40], {1, 1, 1, 1}));

    // Hue 0 at full saturation and value is pure red, and the default peak of 100 leaves it
    // unscaled. Alpha passes through as 0.5.
    auto flat = MakeFlat(Imath::Color4f(0.0f, 1.0f, 1.0f, 0.5f));
    auto flatState = StateFor(*flat);
    ASSERT_TRUE(flat->CreatePreviewFloat(9, 9, 0, 9, pixels.data(), 9 * 16, *flatState));
    EXPECT_TRUE(Equal(pixels[40], {1, 0, 0, 0.5f}));
}

TEST_F(LightRenderTest, PeakLuminosityScalesTheStoredColour)
{
    // Value 2 without saturation converts to (2, 2, 2). The scales of 1, 2 and 4 are powers of
    // two, so the divided colours are exact and can be compared without a tolerance. At a peak of
    // 400, for example, 2 / 4 gives 0.5.
    const struct
    {
        float peak;
        CCacheColour expected;
    } cases[] = {
        {0.0f, {2, 2, 2, 1}},   // unscaled; alpha clamped
        {100.0f, {2, 2, 2, 1}},
        {200.0f, {1, 1, 1, 1}}, // half the converted colour
        {400.0f, {0.5f, 0.5f, 0.5f, 1}},
    };
    for (const auto& c : cases) {
        auto light = MakeFlat(Imath::Color4f(0.0f, 0.0f, 2.0f, 1.5f), c.peak);
        auto state = StateFor(*light);
        CCacheColour pixel = g_Sentinel;
        // The single pixel of a 1 x 1 preview has its centre at (0, 0), well inside the cookie.
        ASSERT_TRUE(light->CreatePreviewFloat(1, 1, 0, 1, &pixel, 16, *state));
        EXPECT_TRUE(Equal(pixel, c.expected)) << c.peak << ": " << pixel.r;
    }
}

TEST_F(LightRenderTest, PreviewWritesOnlyItsRowsAtTheStride)
{
    auto light = MakeFlat(Imath::Color4f(0.0f, 0.0f, 1.0f, 1.0f));
    auto state = StateFor(*light);
    // Two pixels of padding follow the four used in each row, so a write past the width lands in
    // the padding and shows up.
    const int width = 4, height = 6, stride = 6; // pixels per row in the buffer
    std::vector<CCacheColour> buffer(stride * height, g_Sentinel);
    // Rows 2 and 3 are asked for, while the pointer still addresses row 0 of the whole image.
    // Bands can therefore share one buffer without offsetting it themselves.
    ASSERT_TRUE(light->CreatePreviewFloat(width, height, 2, 4, buffer.data(),
                                          stride * sizeof(CCacheColour), *state));
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < stride; ++c)
            EXPECT_EQ(Equal(buffer[r * stride + c], g_Sentinel), r < 2 || r >= 4 || c >= width)
                << c << "," << r;

    // The stride of 64 bytes would just fit four pixels, so only the null buffer can cause this
    // refusal. In the next call 48 bytes hold three pixels, too few for the width of four.
    EXPECT_FALSE(light->CreatePreviewFloat(width, height, 0, 1, nullptr, 64, *state));
    EXPECT_FALSE(light->CreatePreviewFloat(width, height, 0, 1, buffer.data(), 48, *state));
}

// --- Canvas ---

TEST_F(LightRenderTest, CanvasSliceOfEachProjection)
{
    // A height of 16 gives a canvas of 32 x 16.
    CLiveRenderSettings target(16, false);
    const int w = target.GetWidth(), h = target.GetHeight();
    std::unique_ptr<CLNSuperLight> lights[] = {MakePlanar(0.3f, 0.4f, 2.0f, 3.0f),
                                               MakeSpherical(), Make3D()};
    for (auto& light : lights) {
        SCOPED_TRACE(::testing::Message() << "projection " << light->m_eMasterProjection);
        // One bit for each canvas pixel: the canvas is 2 h wide, so 2 * h * h bits. It has to
        // exist before the slice is rendered, since the marks are made during that render.
        light->InitialiseVisibilityBuffer(2 * h * h, h);
        CFakeRenderJob job = RenderSlice(*light, target);
        auto state = StateFor(*light);
        std::set<std::pair<int, int>> covered;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // IsNodeUnderUVPos is asked at each pixel's centre and serves as the reference for
                // coverage, so the render and the picking test have to agree pixel for pixel.
                const bool under = light->IsNodeUnderUVPos((x + 0.5f) / w, (y + 0.5f) / h, target);
                if (!under) {
                    EXPECT_TRUE(Equal(job.At(x, y), g_Sentinel)) << x << "," << y;
                    continue;
                }
                covered.insert({x, y});
                // The lights are flat, so any graph coordinate gives the same colour and the
                // middle one will do.
                EXPECT_TRUE(Equal(job.At(x, y), Expected(*light, *state, 0.5f, 0.5f)))
                    << x << "," << y;
            }
        }
        // Both cases, covered and uncovered, have to occur, or the loop above has tested only half
        // of its rules.
        ASSERT_FALSE(covered.empty());
        ASSERT_LT(covered.size(), size_t(w * h));

        // Every covered pixel marks the 4 x 4 block around it, and nothing else is marked.
        const CBitmaskBuffer& mask = *light->GetVisibilityBuffer();
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                bool nearCovered = false;
                // Seen from the mark, the window runs from one before to two after. A covered
                // pixel in column 10 therefore marks columns 8 to 11, and rows likewise.
                // Coordinates off the canvas are not in the set, so marks are expected neither to
                // wrap round nor to move to the next row.
                for (int cy = y - 1; cy <= y + 2; ++cy)
                    for (int cx = x - 1; cx <= x + 2; ++cx)
                        nearCovered = nearCovered || covered.count({cx, cy});
                EXPECT_EQ(mask.IsBitSet(y * w + x), nearCovered) << x << "," << y;
            }
        }
    }
}

TEST_F(LightRenderTest, CornerPixelMarksOnlyTheBitsBesideIt)
{
    CLiveRenderSettings target(16, false);
    // Centred on the left edge and near the top, the light spans v from -0.05 to 0.25, so the very
    // first pixel is covered.
    auto light = MakePlanar(0.0f, 0.1f, 2.0f, 3.0f);
    light->InitialiseVisibilityBuffer(2 * 16 * 16, 16);
    auto state = StateFor(*light);
    // No output buffer is given, yet the call must succeed and still mark the pixel's
    // surroundings.
    ASSERT_TRUE(light->RenderPixel(*state, 0, 0, 32, 16, true, nullptr, 0, 0, &target, false));
    std::set<uint32_t> bits;
    for (uint32_t i = 0; i < 512; ++i)
        if (light->GetVisibilityBuffer()->IsBitSet(i))
            bits.insert(i);
    // The block would span columns and rows -2 to 1. Clipped to the canvas that leaves 0 and 1 in
    // each direction, which at 32 bits a row are bits 0, 1, 32 and 33.
    EXPECT_EQ(bits, (std::set<uint32_t>{0, 1, 32, 33}));
}

TEST_F(LightRenderTest, RenderPixelStepsAndRefusals)
{
    CLiveRenderSettings target(16, false);
    auto light = MakePlanar(0.5f, 0.5f, 2.0f, 3.0f);
    auto state = StateFor(*light);
    // Two pixels, with index 1 as the destination, show that the index is honoured and that its
    // neighbour stays untouched.
    CCacheColour out[2] = {g_Sentinel, g_Sentinel};
    // Inside: written at the index.
    EXPECT_TRUE(light->RenderPixel(*state, 16, 8, 32, 16, false, out, 0, 1, &target, false));
    EXPECT_TRUE(Equal(out[1], {1, 1, 1, 1}));
    EXPECT_TRUE(Equal(out[0], g_Sentinel));
    // Evaluated but not written.
    out[1] = g_Sentinel;
    // Here a return of false does not mean that the pixel lies outside the light, only that
    // nothing was stored.
    EXPECT_FALSE(light->RenderPixel(*state, 16, 8, 32, 16, false, out, 0, 1, &target, true));
    EXPECT_TRUE(Equal(out[1], g_Sentinel));
    // Outside the light, outside the target, or a size that is not the target's.
    EXPECT_FALSE(light->RenderPixel(*state, 0, 0, 32, 16, false, out, 0, 1, &target, false));
    // Column 32 is one past the last, so this guards the upper bound of the range.
    EXPECT_FALSE(light->RenderPixel(*state, 32, 8, 32, 16, false, out, 0, 1, &target, false));
    EXPECT_FALSE(light->RenderPixel(*state, 16, 8, 64, 32, false, out, 0, 1, &target, false));
    EXPECT_FALSE(light->RenderPixel(*state, 16, 8, 32, 16, false, out, 0, 1, nullptr, false));
    // Checked once after all the refusals: a refused pixel must leave the output as it was.
    EXPECT_TRUE(Equal(out[1], g_Sentinel));
}

TEST_F(LightRenderTest, NodeUnderPointTestsThePixelItFallsOn)
{
    CLiveRenderSettings target(16, false);
    // A light over the bottom-right corner of the canvas only.
    auto corner = MakePlanar(0.98f, 0.97f, 0.4f, 0.4f);
    auto state = StateFor(*corner);
    ASSERT_TRUE(corner->RenderPixel(*state, 31, 15, 32, 16, true, nullptr, 0, 0, &target, false));
    // A coordinate of 1.0 times the width gives column 32, which has to be brought back to 31 for
    // the last pixel to answer.
    EXPECT_TRUE(corner->IsNodeUnderUVPos(1.0f, 1.0f, target));
    EXPECT_TRUE(corner->IsNodeUnderUVPos(2.0f, 7.0f, target)); // clamped to the last pixel
    EXPECT_FALSE(corner->IsNodeUnderUVPos(0.5f, 0.5f, target));
    auto middle = MakePlanar(0.5f, 0.5f, 2.0f, 3.0f);
    EXPECT_FALSE(middle->IsNodeUnderUVPos(1.0f, 1.0f, target));
    EXPECT_TRUE(middle->IsNodeUnderUVPos(0.5f, 0.5f, target));
    // A target of height zero has no pixel to fall on, so the answer is no, even though the light
    // lies at that point.
    EXPECT_FALSE(middle->IsNodeUnderUVPos(0.5f, 0.5f, CLiveRenderSettings(0, false)));
}

TEST_F(LightRenderTest, CanvasJobsWithoutAMatchingTargetFail)
{
    auto light = MakePlanar(0.5f, 0.5f, 2.0f, 3.0f);
    // The three jobs each lack one thing: the target, a target of the right size, and the
    // production parameters. All of them must report failure from Render.
    CFakeRenderJob noTarget(JT_CANVAS_UPDATE, *light, 32, 16);
    EXPECT_FALSE(noTarget.Render(16));
    EXPECT_FALSE(noTarget.m_strError.empty());

    CLiveRenderSettings target(16, false);
    CFakeRenderJob wrongSize(JT_CANVAS_UPDATE, *light, 64, 32);
    wrongSize.m_pTarget = &target;
    EXPECT_FALSE(wrongSize.Render(16));

    CFakeRenderJob noParameters(JT_PRODUCTION_RENDER, *light, 32, 16);
    EXPECT_FALSE(noParameters.Render(16));
}

TEST_F(LightRenderTest, BandsSetTheLightsExtentInRenderPixels)
{
    auto light = MakePlanar(0.5f, 0.5f, 2.0f, 3.0f); // hint: 3 x 2 pi / 10
    CLiveRenderSettings target(100, false);
    CFakeRenderJob canvas(JT_CANVAS_UPDATE, *light, 200, 100);
    canvas.m_pTarget = &target;
    // The band is driven directly instead of through Render, so that its thread state can be read
    // afterwards. It covers rows 0 up to, but not including, 100, and its progress share is 1.
    CRenderJobChunk band(&canvas, 0, 100, 1.0f);
    std::string error;
    ASSERT_TRUE(band.RenderRows(error)) << error;
    const float hint = light->GetRenderAngleHint();
    // The hint is 0.3 of a full turn, so the light covers about 60 x 30 render pixels. The
    // expected value repeats the arithmetic, truncation included, because rounding could put the
    // product just below 60.
    EXPECT_EQ(band.AccessThreadState().m_fEffectiveRenderWidth,
              std::trunc(200.0f * hint / 6.2831855f));
    EXPECT_EQ(band.AccessThreadState().m_fEffectiveRenderHeight,
              std::trunc(100.0f * hint / 6.2831855f));

    // In a preview the light fills the whole image, so its extent is the job's size and the angle
    // hint plays no part.
    CFakeRenderJob preview(JT_PRESET_THUMBNAIL, *light, 40, 30);
    CRenderJobChunk previewBand(&preview, 0, 30, 1.0f);
    ASSERT_TRUE(previewBand.RenderRows(error)) << error;
    EXPECT_EQ(previewBand.AccessThreadState().m_fEffectiveRenderWidth, 40.0f);
    EXPECT_EQ(previewBand.AccessThreadState().m_fEffectiveRenderHeight, 30.0f);
}

TEST_F(LightRenderTest, BandsThatCannotRenderFail)
{
    auto light = MakeFlat(Imath::Color4f(0.0f, 0.0f, 1.0f, 1.0f));
    std::string error;
    CRenderJobChunk noJob(nullptr, 0, 1, 1.0f);
    EXPECT_FALSE(noJob.RenderRows(error));
    EXPECT_FALSE(error.empty());

    CFakeRenderJob preview(JT_PRESET_THUMBNAIL, *light, 4, 4);
    // Takes the texture system away, so that the band cannot set up its thread's share of it.
    CSharedTextureSystem::ShutdownTextureSystem();
    CRenderJobChunk band(&preview, 0, 4, 1.0f);
    // Emptied so that the message found below must come from this call and not from the one
    // before.
    error.clear();
    EXPECT_FALSE(band.RenderRows(error));
    EXPECT_FALSE(error.empty());
    // Needed by the production band that follows, and so that TearDown shuts down a system which
    // is running.
    CSharedTextureSystem::InitialiseTextureSystem();

    // Rows given the wrong way round render nothing.
    CProductionRenderParameters p;
    CFakeRenderJob production(JT_PRODUCTION_RENDER, *light, 8, 4);
    production.m_pParameters = &p;
    // From row 3 to row 1 is an empty range, which counts as success. The image keeps its initial
    // zeros.
    CRenderJobChunk reversed(&production, 3, 1, 1.0f);
    EXPECT_TRUE(reversed.RenderRows(error)) << error;
    for (const CCacheColour& c : production.m_vImage)
        EXPECT_TRUE(Equal(c, {0, 0, 0, 0}));
}

// --- Production ---

TEST_F(LightRenderTest, ProductionRotationAndMirrorMoveColumns)
{
    // Off centre on purpose: a centred light would look much the same after mirroring, and the two
    // cases could not be told apart.
    auto light = MakePlanar(0.3f, 0.5f, 2.0f, 3.0f);
    light->m_MasterSolidData.m_ColourHSVA = Imath::Color4f(0.2f, 0.5f, 1.0f, 0.7f);
    const unsigned w = 64, h = 32;
    CProductionRenderParameters plain;
    const std::vector<CCacheColour> base =
        RenderProduction(*light, plain, w, {0, 0, 0, 0}).m_vImage;

    for (bool mirror : {false, true}) {
        CProductionRenderParameters p;
        p.m_fRotation = 90.0f;
        p.m_bLongitudeFlip = mirror;
        CFakeRenderJob job = RenderProduction(*light, p, w, {0, 0, 0, 0});
        for (unsigned y = 0; y < h; ++y) {
            for (unsigned x = 0; x < w; ++x) {
                // A quarter turn of 64 columns is 16. Column 19 moves to 35, or with the mirror to
                // (128 - 1 - 19 - 16) % 64 = 28. Adding the width twice keeps the unsigned
                // subtraction from dropping below zero at the right-hand columns.
                const unsigned to = mirror ? (2 * w - 1 - x - 16) % w : (x + 16) % w;
                ASSERT_TRUE(Equal(job.At(to, y), base[y * w + x]))
                    << "mirror " << mirror << " column " << x << " row " << y;
            }
        }
    }
}

TEST_F(LightRenderTest, SupersamplingAveragesTheCoveredSamples)
{
    // A white opaque light whose left and right edges cut through production pixels: in add
    // mode an edge pixel gains the light's colour and alpha in proportion to its coverage.
    auto light = MakePlanar(0.437f, 0.5f, 2.3f, 3.0f);
    const unsigned w = 64;
    for (bool supersample : {true, false}) {
        CProductionRenderParameters p;
        p.m_bSuperSampling = supersample;
        CFakeRenderJob job = RenderProduction(*light, p, w, {0, 0, 0, 0});
        int partial = 0;
        // Row 16 lies at v of about 0.516, well inside the light's height, so only the left and
        // right edges affect the result.
        for (unsigned x = 0; x < w; ++x) {
            const CCacheColour& pixel = job.At(x, 16);
            // A white opaque light added to transparent black gives the same amount to red and to
            // alpha.
            EXPECT_EQ(pixel.r, pixel.a);
            if (pixel.a > 0.0f && pixel.a < 1.0f) {
                ++partial;
                // Whole sample columns cover the pixel: one or two thirds of it.
                EXPECT_TRUE(std::fabs(pixel.a - 1.0f / 3) < 1e-6f ||
                            std::fabs(pixel.a - 2.0f / 3) < 1e-6f)
                    << pixel.a;
            }
        }
        // One partly covered pixel for each side. Without supersampling a pixel is either in or
        // out, so there are none.
        EXPECT_EQ(partial, supersample ? 2 : 0);
    }
}

TEST_F(LightRenderTest, ProductionBlendsByTheMasterMode)
{
    const CCacheColour background{0.4f, 0.3f, 0.2f, 0.5f};
    // Each of the eight mode numbers is tried with both settings of the inverse and preserve-alpha
    // flags, 32 renders in all.
    for (unsigned mode = 0; mode <= 7; ++mode) {
        for (bool inverse : {false, true}) {
            for (bool keep : {false, true}) {
                auto light = MakePlanar(0.5f, 0.5f, 2.0f, 3.0f);
                light->m_MasterSolidData.m_ColourHSVA = Imath::Color4f(0.6f, 0.5f, 0.8f, 0.7f);
                light->m_eMasterBlend = static_cast<eBlendModeTypes>(mode);
                light->m_bMasterInverseBlend = inverse;
                light->m_bMasterPreserveAlphaBlend = keep;
                CProductionRenderParameters p;
                p.m_bSuperSampling = false; // no averaging: the values are exact
                CFakeRenderJob job = RenderProduction(*light, p, 64, background);
                const Imath::V3d rgb = Imath::hsv2rgb_d(Imath::V3d(0.6f, 0.5f, 0.8f));
                CCacheColour expected = background;
                // Blends into expected in place, starting from the background. Because it calls
                // the blend function directly, the test checks the colour, mode and flags that the
                // renderer passes on rather than the blending formula itself.
                BlendProductionPixel(expected, float(rgb.x), float(rgb.y), float(rgb.z), 0.7f,
                                     mode, inverse, keep);
                EXPECT_TRUE(Equal(job.At(32, 16), expected))
                    << "mode " << mode << " inverse " << inverse << " keep " << keep;
                EXPECT_TRUE(Equal(job.At(2, 2), background)) << "uncovered pixel";
                // This expectation does not depend on BlendProductionPixel: in this mode,
                // preserving alpha must leave the background's alpha exactly as it was.
                if (mode == 2 && keep) {
                    EXPECT_EQ(job.At(32, 16).a, background.a);
                }
            }
        }
    }
}

TEST_F(LightRenderTest, ProductionSkipsPixelsTheCanvasDidNotMark)
{
    CProductionRenderParameters p;
    std::unique_ptr<CLNSuperLight> lights[] = {MakePlanar(0.3f, 0.4f, 2.0f, 3.0f),
                                               MakeSpherical(), Make3D()};
    for (auto& light : lights) {
        SCOPED_TRACE(::testing::Message() << "projection " << light->m_eMasterProjection);
        // Rendered while the light has no visibility buffer, so nothing is skipped and this image
        // is the reference for the rest.
        const std::vector<CCacheColour> full = RenderProduction(*light, p, 128, {}).m_vImage;

        // Nothing marked: nothing rendered.
        light->InitialiseVisibilityBuffer(2 * 16 * 16, 16);
        // The temporary job lives as long as the loop, because the range refers to one of its data
        // members. A member function returning a reference would not keep it alive.
        for (const CCacheColour& c : RenderProduction(*light, p, 128, {}).m_vImage)
            ASSERT_TRUE(Equal(c, {0, 0, 0, 0}));

        // The marks of a canvas of the mask's size, or of a larger one, cover every pixel the
        // production render gives the light.
        for (unsigned height : {16u, 48u}) {
            // The size goes through zero first, so that marks left from the previous canvas height
            // cannot make this one pass.
            light->InitialiseVisibilityBuffer(0, 0);
            light->InitialiseVisibilityBuffer(2 * 16 * 16, 16);
            CLiveRenderSettings canvas(height, false);
            // The image is discarded; what matters here is that rendering the canvas marks the
            // buffer. At a height of 48 three canvas pixels fall on each mask bit in either
            // direction.
            RenderSlice(*light, canvas);
            EXPECT_TRUE(SameImage(RenderProduction(*light, p, 128, {}).m_vImage, full))
                << "canvas height " << height;
        }
    }
}

// The bands of a cancelled job render no row and report no progress; they do not fail.
TEST_F(LightRenderTest, BandsOfACancelledJobRenderNothing)
{
    auto light = MakeSpherical();
    CCountingProgress progress;
    CProductionRenderParameters p;
    p.m_pProgressCallback = &progress;
    CLiveRenderSettings target(32, false);
    // Covers a production, a canvas and a preview job. Each gets both parameters and target, so
    // that a missing input cannot be the reason nothing is rendered.
    for (eJobType type : {JT_PRODUCTION_RENDER, JT_CANVAS_SLICE_UPDATE, JT_NODE_PREVIEW}) {
        SCOPED_TRACE(::testing::Message() << "job type " << type);
        CFakeRenderJob job(type, *light, 64, 32);
        job.m_pParameters = &p;
        job.m_pTarget = &target;
        std::fill(job.m_vImage.begin(), job.m_vImage.end(), g_Sentinel);
        // Set before Render, so the bands find the job cancelled from the start.
        job.m_bCancelled = true;
        EXPECT_TRUE(job.Render(8));
        for (const CCacheColour& c : job.m_vImage)
            ASSERT_TRUE(Equal(c, g_Sentinel));
    }
    EXPECT_TRUE(progress.m_vCalls.empty());
}

TEST_F(LightRenderTest, ProgressAndParallelBandsAgree)
{
    auto light = MakeSpherical();
    CCountingProgress progress;
    CProductionRenderParameters p;
    p.m_pProgressCallback = &progress;
    CFakeRenderJob threaded(JT_PRODUCTION_RENDER, *light, 128, 64);
    threaded.m_pParameters = &p;
    // Bands of 16 rows split the 64 into four, each reporting a quarter. Equal shares make the
    // check independent of the order in which the bands finish.
    ASSERT_TRUE(threaded.Render(16, true));
    EXPECT_EQ(progress.m_vCalls, std::vector<float>(4, 0.25f));

    CFakeRenderJob single(JT_PRODUCTION_RENDER, *light, 128, 64);
    single.m_pParameters = &p;
    // One band over all rows, without threads, is the reference image. The progress list has to be
    // checked before this, as this render reports to the same callback.
    ASSERT_TRUE(single.Render(64, false));
    EXPECT_TRUE(SameImage(threaded.m_vImage, single.m_vImage));

    CLiveRenderSettings target(32, false);
    CFakeRenderJob canvasThreaded = RenderSlice(*light, target);
    // Uses the other canvas job type as well as a single band, so the comparison also shows that a
    // full update and a slice update give the same pixels.
    CFakeRenderJob canvasSingle(JT_CANVAS_UPDATE, *light, 64, 32);
    canvasSingle.m_pTarget = &target;
    std::fill(canvasSingle.m_vImage.begin(), canvasSingle.m_vImage.end(), g_Sentinel);
    ASSERT_TRUE(canvasSingle.Render(32, false));
    EXPECT_TRUE(SameImage(canvasThreaded.m_vImage, canvasSingle.m_vImage));
}

} // namespace

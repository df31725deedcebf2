// Radiometry of the renderer: closed-form scenes whose radiance is known by hand.
#include "GlowvexHarness.h"

#include "glowvex/GlowvexRenderer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A 2 x 2 square in the z = 0 plane facing +Z.
const char* const kPlane = "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
                           "vn 0 0 1\nf 1//1 2//1 3//1\nf 1//1 3//1 4//1\n";

struct FurnaceCase
{
    const char* name;
    float diffuse;
    float reflection;
};

class Furnace : public testing::TestWithParam<FurnaceCase>
{
};

// A white sphere under a uniform white sky reflects all of it: the diffuse part gives the sky's
// radiance back (within noise), a mirror gives it exactly, and a mix gives the energy that the
// reflection leaves for the diffuse layer.
TEST_P(Furnace, SphereUnderUniformSkyReturnsTheSkyRadiance)
{
    const FurnaceCase& c = GetParam();
    GlowvexHarness h(65, 65);
    ASSERT_TRUE(h.load(GLOWVEX_UNIT_SPHERE));
    ASSERT_TRUE(h.setMap(32, 16, [](int, int) { return 1.0f; }));
    ASSERT_TRUE(h.object.setShaderComponentCols(vqxColor(c.diffuse, c.diffuse, c.diffuse, 0),
                                                vqxColor(c.reflection, c.reflection,
                                                         c.reflection, 0)));
    ASSERT_TRUE(h.lookDownZ(3.0f, 36.0f, 36.0f));
    const std::vector<float> image = h.render(48);
    ASSERT_EQ(image.size(), 65u * 65u * 4u);

    const double expected = c.reflection + c.diffuse * (1.0 - c.reflection);
    double sum = 0.0;
    int count = 0;
    for (int y = 0; y < 65; ++y) {
        for (int x = 0; x < 65; ++x) {
            // Pixels well inside the sphere's outline (radius 0.5 / tan(asin(1/3)) of the image).
            const double dx = (x + 0.5) / 65.0 - 0.5, dy = (y + 0.5) / 65.0 - 0.5;
            if (std::sqrt(dx * dx + dy * dy) > 0.3)
                continue;
            const float* p = &image[(static_cast<size_t>(y) * 65 + x) * 4];
            sum += p[1];
            ++count;
            if (c.diffuse == 0.0f) {
                EXPECT_NEAR(p[1], expected, 1e-3) << x << "," << y;
            }
        }
    }
    ASSERT_GT(count, 1000);
    EXPECT_NEAR(sum / count, expected, 0.02 * expected);
}

INSTANTIATE_TEST_SUITE_P(Glowvex, Furnace,
                         testing::Values(FurnaceCase{"Diffuse", 1.0f, 0.0f},
                                         FurnaceCase{"Mirror", 0.0f, 1.0f},
                                         FurnaceCase{"DiffuseUnderHalfMirror", 1.0f, 0.5f}),
                         [](const testing::TestParamInfo<FurnaceCase>& info) {
                             return std::string(info.param.name);
                         });

// One bright texel of the map lights a white diffuse plane by the cosine law:
// L = (1 / pi) * integral over the texel of L_texel * cos(angle to the normal) d(solid angle).
TEST(GlowvexPhysics, OneBrightTexelLightsAPlaneByTheCosineLaw)
{
    GlowvexHarness h(16, 16);
    const std::string plane = h.write("plane.obj", kPlane);
    ASSERT_TRUE(h.load(plane));
    ASSERT_TRUE(h.object.setShaderComponentCols(vqxColor(1, 1, 1, 0), vqxColor(0, 0, 0, 0)));

    constexpr int kWidth = 64, kHeight = 32, kRow = 15;
    constexpr float kTexel = 1000.0f;
    // The plane's normal (+Z, Y up) is the canvas direction u = 0, v = 0.5.
    for (int column : {0, 4, 8, 12}) {
        ASSERT_TRUE(h.setMap(kWidth, kHeight, [&](int c, int r) {
            return c == column && r == kRow ? kTexel : 0.0f;
        }));
        ASSERT_TRUE(h.lookDownZ(3.0f, 36.0f, 200.0f));
        const std::vector<float> image = h.render(8);
        ASSERT_FALSE(image.empty());
        double mean = 0.0;
        for (size_t i = 0; i < image.size(); i += 4)
            mean += image[i + 1];
        mean /= image.size() / 4;

        const double theta0 = 2 * kPi * column / kWidth, theta1 = 2 * kPi * (column + 1) / kWidth;
        const double phi0 = kPi * kRow / kHeight, phi1 = kPi * (kRow + 1) / kHeight;
        const auto sinSquared = [](double phi) { return phi / 2 - std::sin(2 * phi) / 4; };
        const double expected = kTexel / kPi * (std::sin(theta1) - std::sin(theta0)) *
                                (sinSquared(phi1) - sinSquared(phi0));
        EXPECT_NEAR(mean, expected, 0.01 * expected) << "column " << column;
    }
}

} // namespace

// The noise of a flat patch settles as expected. A white plane fills the image under a map of
// radiance 1 over the half of the sphere it faces (u below 1/4 or above 3/4) and none behind:
// every pixel's expected radiance is 1, so the spread across the image is all noise. A sample
// lights a point by two draws, one from the map (uniform over the lit half) and one
// cosine-weighted, each weighted by the balance heuristic: 2c / (1 + 2c) for a direction at
// cosine c, whose spread by hand is sqrt(1.5 ln 3 - (ln 3)^2 / 2 - 1) = 0.211 a sample (drawn from
// the map alone, 2c: 1 / sqrt(3) = 0.577). Independent numbers would leave 0.211 / sqrt(n) after
// n samples and halve the spread with four times the samples; a pixel's numbers spread evenly
// across its samples, so the image settles faster than both, and its mean stays 1.
TEST(GlowvexPhysics, PatchNoiseFallsFasterThanWithIndependentSamples)
{
    GlowvexHarness h(32, 32);
    const std::string plane = h.write("plane.obj", kPlane);
    ASSERT_TRUE(h.load(plane));
    ASSERT_TRUE(h.object.setShaderComponentCols(vqxColor(1, 1, 1, 0), vqxColor(0, 0, 0, 0)));
    ASSERT_TRUE(h.setMap(128, 64, [](int column, int) {
        return column < 32 || column >= 96 ? 1.0f : 0.0f;
    }));
    ASSERT_TRUE(h.lookDownZ(3.0f, 36.0f, 200.0f));
    // One image, looked at as it settles.
    const unsigned passes[] = {4, 16, 64, 256};
    double spreads[4] = {};
    for (int k = 0; k < 4; ++k) {
        const std::vector<float> image = h.render(passes[k]);
        ASSERT_EQ(image.size(), 32u * 32u * 4u);
        double sum = 0.0, squares = 0.0;
        for (size_t i = 0; i < image.size(); i += 4) {
            sum += image[i + 1];
            squares += double(image[i + 1]) * image[i + 1];
        }
        const double n = image.size() / 4.0;
        const double mean = sum / n;
        spreads[k] = std::sqrt(std::max(0.0, squares / n - mean * mean));
        EXPECT_NEAR(mean, 1.0, 0.01) << passes[k] << " passes";
    }
    const double ln3 = std::log(3.0);
    EXPECT_LT(spreads[1], std::sqrt(1.5 * ln3 - ln3 * ln3 / 2.0 - 1.0) /
                              std::sqrt(GlowvexRenderer::samplesIn(16)))
        << "16 passes";
    for (int k = 0; k + 1 < 4; ++k)
        EXPECT_GT(spreads[k] / spreads[k + 1], 2.5)
            << passes[k] << " passes against " << passes[k + 1];
}

// Before any model is loaded the floor (at height 0) shows under the map: under a uniform white
// sky a floor of albedo 0.8 gives back 0.8 of it.
TEST(GlowvexPhysics, FloorWithoutAModelReflectsTheSky)
{
    GlowvexHarness h(16, 16);
    ASSERT_TRUE(h.setMap(32, 16, [](int, int) { return 1.0f; }));
    h.object.setShowFloor(true, 1, 1.0f);
    // Above the floor, looking straight down.
    const float details[21] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 3, 0, 1,
                               36, 0, 0, 200, 1};
    ASSERT_TRUE(h.object.setCameraDetails(details, 2));
    const std::vector<float> image = h.render(16);
    ASSERT_EQ(image.size(), 16u * 16u * 4u);
    double sum = 0.0;
    for (size_t i = 0; i < image.size(); i += 4)
        sum += image[i + 1];
    EXPECT_NEAR(sum / (image.size() / 4), 0.8, 0.01);
}

namespace {

struct FresnelCase
{
    const char* name;
    uint8_t style; // eFresnelStyle
    float facing;  // fractions
    float grazing;
    float ior;
};

// The reflectance by hand at the cosine between the view and the normal: the facing and grazing
// values blended by (1 - cosine)^5, or the unpolarised Fresnel equations of a dielectric.
double reflectanceByHand(const FresnelCase& c, double cosine)
{
    if (c.style == 1)
        return c.facing + (c.grazing - c.facing) * std::pow(1.0 - cosine, 5.0);
    if (c.style == 2) {
        const double n = c.ior;
        const double cosT = std::sqrt(1.0 - (1.0 - cosine * cosine) / (n * n));
        const double s = (cosine - n * cosT) / (cosine + n * cosT);
        const double p = (n * cosine - cosT) / (n * cosine + cosT);
        return (s * s + p * p) / 2.0;
    }
    return 1.0;
}

class MirrorFresnel : public testing::TestWithParam<FresnelCase>
{
};

// A mirror sphere (no diffuse part) under a uniform sky of radiance 1 shows, in every pixel it
// fills, the reflectance at that pixel's angle: with the studio's default Custom curve 0.2 where
// it faces the camera, rising towards 1 at its rim.
TEST_P(MirrorFresnel, MirrorSphereReflectsTheSkyByItsFresnelCurve)
{
    const FresnelCase& c = GetParam();
    constexpr int kSize = 161;
    GlowvexHarness h(kSize, kSize);
    ASSERT_TRUE(h.load(GLOWVEX_UNIT_SPHERE));
    ASSERT_TRUE(h.setMap(32, 16, [](int, int) { return 1.0f; }));
    vqx_glowvex_shader shader{};
    for (int i = 0; i < 3; ++i)
        shader.reflection[i] = 1.0f;
    shader.reflectionOn = shader.diffuseOn = 1;
    shader.facing = c.facing;
    shader.grazing = c.grazing;
    shader.exponent = 5.0f;
    shader.ior = c.ior;
    shader.fresnelStyle = c.style;
    shader.diffuseScale = shader.reflectionScale = 1.0f;
    ASSERT_TRUE(h.object.setShader(shader, GlowvexObject::kLayoutRowMajor));
    // Camera at (0, 0, 3) down -Z, the image spanning tangents -0.5 to 0.5.
    ASSERT_TRUE(h.lookDownZ(3.0f, 36.0f, 36.0f));
    const std::vector<float> image = h.render(64);
    ASSERT_EQ(image.size(), size_t(kSize) * kSize * 4);

    // Each pixel against the mean reflectance over an 8 x 8 grid of its points, taken where every
    // point meets the sphere.
    constexpr int kGrid = 8;
    int compared = 0;
    double centre = 0.0;
    double rim = 0.0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            double expected = 0.0;
            double lowestCosine = 1.0;
            bool covered = true;
            for (int k = 0; k < kGrid * kGrid && covered; ++k) {
                const double tx = ((x + (k % kGrid + 0.5) / kGrid) / kSize - 0.5);
                const double ty = (0.5 - (y + (k / kGrid + 0.5) / kGrid) / kSize);
                const double length = std::sqrt(tx * tx + ty * ty + 1.0);
                const double dx = tx / length, dy = ty / length, dz = -1.0 / length;
                // The ray from (0, 0, 3) meets the unit sphere where t^2 + 6 dz t + 8 = 0.
                const double b = 3.0 * dz;
                const double discriminant = b * b - 8.0;
                covered = discriminant > 0.0;
                if (!covered)
                    break;
                const double t = -b - std::sqrt(discriminant);
                const double nx = dx * t, ny = dy * t, nz = 3.0 + dz * t;
                const double cosine = -(dx * nx + dy * ny + dz * nz);
                lowestCosine = std::min(lowestCosine, cosine);
                expected += reflectanceByHand(c, cosine) / (kGrid * kGrid);
            }
            // Off the outline the flat facets of the model part from the true sphere.
            if (!covered || lowestCosine < 0.05)
                continue;
            // The image's rows run bottom first.
            const float got = image[(static_cast<size_t>(kSize - 1 - y) * kSize + x) * 4 + 1];
            EXPECT_NEAR(got, expected, 0.02 + 0.05 * expected) << x << "," << y;
            ++compared;
            if (x == kSize / 2 && y == kSize / 2)
                centre = got;
            rim = std::max(rim, expected);
        }
    }
    EXPECT_GT(compared, 1000);
    EXPECT_NEAR(centre, reflectanceByHand(c, 1.0), 0.01);
    if (c.style == 1) {
        EXPECT_GT(rim, 0.55) << "the compared pixels reach towards grazing angles";
    }
}

INSTANTIATE_TEST_SUITE_P(Glowvex, MirrorFresnel,
                         testing::Values(FresnelCase{"None", 0, 0.2f, 1.0f, 1.5f},
                                         FresnelCase{"CustomDefault", 1, 0.2f, 1.0f, 1.5f},
                                         FresnelCase{"CustomReversed", 1, 0.9f, 0.1f, 1.5f},
                                         FresnelCase{"Ior", 2, 0.2f, 1.0f, 1.5f}),
                         [](const testing::TestParamInfo<FresnelCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

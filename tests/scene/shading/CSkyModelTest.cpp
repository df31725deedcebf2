/*
 * Checks a sky model that gives the radiance of a direction at a wavelength, with an optional sun
 * disc on top. Directions are two angles in radians: theta from the zenith and gamma from the sun.
 * MakeModel initialises a model from turbidity, albedo and solar elevation, and the tests then
 * query it. One test holds fixed reference values; the others mostly compare results of the model
 * with each other, such as a pixel's colour with the sky radiance alone.
 */
#include "scene/shading/CGradient.h"
#include "scene/shading/CSkyModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979323846f;

// The elevation is in degrees here, though the model stores it in radians. The defaults draw both
// disc and sky with neutral multipliers.
CSkyModel MakeModel(float turbidity, float albedo, float elevationDegrees,
                    float radiusMultiplier = 1.0f, float energyMultiplier = 1.0f,
                    bool diskVisible = true, bool atmosphereVisible = true)
{
    CSkyModel model;
    model.Initialise(turbidity, albedo, elevationDegrees, radiusMultiplier, energyMultiplier,
                     diskVisible, atmosphereVisible);
    return model;
}

// White at both ends, so the gradient leaves the disc's own radiance as it is at each position.
const CGradient kFlatDisc(0xFFFFFF, 0xFFFFFF);

// Values of the published model at turbidity 2, albedo 0.1, solar elevation 15 degrees.
TEST(CSkyModelTest, RadianceMatchesPublishedModel)
{
    const CSkyModel model = MakeModel(2.0f, 0.1f, 15.0f);
    const struct { float wavelength; float expected; } cases[] = {
        {650.0f, 0.0228911f}, {510.0f, 0.052679f}, {475.0f, 0.063363f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wavelength);
        EXPECT_NEAR(model.GetRadiance(0.5f, 0.3f, c.wavelength), c.expected, c.expected * 1e-5f);
    }
}

TEST(CSkyModelTest, ResetStateAndInitialisedParameters)
{
    CSkyModel model;
    EXPECT_EQ(model.m_fTurbidity, 0.0f);
    EXPECT_EQ(model.m_fSolarEnergyMultiplier, 1.0f);
    EXPECT_FALSE(model.m_bSolarDiskVisibility);
    EXPECT_TRUE(model.m_bAtmosphereVisibility);
    EXPECT_EQ(model.m_afRadiances[5], 0.0f);
    EXPECT_EQ(model.m_vSunDirection, Imath::V3f(0.0f, 0.0f, 0.0f));

    model.Initialise(3.0f, 0.5f, 30.0f, 2.0f, 0.5f, true, false);
    // The factor is pi / 180, from degrees to radians. The base radius of the disc, about 0.255
    // degrees, is scaled by the radius multiplier of 2.
    EXPECT_FLOAT_EQ(model.m_fSolarElevation, 30.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(model.m_fSolarRadius, 2.0f * 0.0044505894f);
    EXPECT_EQ(model.m_fPeakLuminosity, 100.0f);
    EXPECT_EQ(model.m_afEmissionCorrectionSky[0], 1.0f);
    EXPECT_EQ(model.m_afEmissionCorrectionSun[10], 1.0f);
    EXPECT_GT(model.m_afRadiances[5], 0.0f);

    // A radius multiplier of 0 falls back to 1, so the radius is the base value and not zero.
    model.Initialise(3.0f, 0.5f, 30.0f, 0.0f, 0.5f, true, false);
    EXPECT_FLOAT_EQ(model.m_fSolarRadius, 0.0044505894f);

    model.Reset();
    EXPECT_EQ(model.m_fSolarRadius, 0.0f);
    EXPECT_EQ(model.m_aafConfigs[3][4], 0.0f);
}

TEST(CSkyModelTest, SunDirectionFollowsElevation)
{
    for (float degrees : {0.0f, 15.0f, 45.0f, 90.0f}) {
        SCOPED_TRACE(degrees);
        const CSkyModel model = MakeModel(1.0f, 0.0f, degrees);
        // The sun stays in the x-z plane with z up: elevation 0 gives (1, 0, 0) and 90 gives (0,
        // 0, 1).
        const float e = degrees * 0.017453292f;
        EXPECT_NEAR(model.m_vSunDirection.x, std::cos(e), 1e-6f);
        EXPECT_NEAR(model.m_vSunDirection.y, 0.0f, 1e-6f);
        EXPECT_NEAR(model.m_vSunDirection.z, std::sin(e), 1e-6f);
    }
}

TEST(CSkyModelTest, PixelTowardsSunHasGammaZero)
{
    const CSkyModel model = MakeModel(2.0f, 0.0f, 15.0f);
    const float e = model.m_fSolarElevation;
    float theta = 0.0f;
    float gamma = 1.0f;
    // Theta is v * pi and the sun sits at u = 0.5. For 15 degrees v is 0.5 - 15 / 180 = 0.4167,
    // which is a theta of 75 degrees.
    model.GetThetaGammaFromUV(0.5f, 0.5f - e / kPi, theta, gamma);
    EXPECT_NEAR(gamma, 0.0f, 1e-3f);
    EXPECT_NEAR(theta, kPi / 2.0f - e, 1e-5f);

    // Zenith: theta 0, gamma the sun's zenith angle; opposite the sun on the horizon: gamma pi - e.
    model.GetThetaGammaFromUV(0.3f, 0.0f, theta, gamma);
    EXPECT_NEAR(theta, 0.0f, 1e-6f);
    EXPECT_NEAR(gamma, kPi / 2.0f - e, 1e-5f);
    // u = 0 is half a turn from the sun and v = 0.5 is the horizon, so gamma is 180 - 15 = 165
    // degrees.
    model.GetThetaGammaFromUV(0.0f, 0.5f, theta, gamma);
    EXPECT_NEAR(gamma, kPi - e, 1e-5f);
}

TEST(CSkyModelTest, BelowHorizonContinuesHorizon)
{
    const CSkyModel model = MakeModel(2.0f, 0.1f, 15.0f);
    const float horizon = model.GetRadiance(kPi / 2.0f, 1.0f, 510.0f);
    EXPECT_TRUE(std::isfinite(horizon));
    EXPECT_GT(horizon, 0.0f);
    // Gamma stays at 1 throughout, so only theta could change the result, and below the horizon it
    // must not.
    for (float theta : {kPi / 2.0f + 0.01f, 2.5f, kPi})
        EXPECT_NEAR(model.GetRadiance(theta, 1.0f, 510.0f), horizon, horizon * 1e-3f) << theta;
}

TEST(CSkyModelTest, TurbidityBlendsEnclosingTables)
{
    const CSkyModel nine = MakeModel(9.0f, 0.3f, 20.0f);
    const CSkyModel ten = MakeModel(10.0f, 0.3f, 20.0f);
    // Half way between two whole turbidities, so each stored value must be the mean of its
    // neighbours.
    const CSkyModel between = MakeModel(9.5f, 0.3f, 20.0f);
    for (int w = 0; w < CSkyModel::sm_nBands; ++w) {
        EXPECT_NEAR(between.m_afRadiances[w], 0.5f * (nine.m_afRadiances[w] + ten.m_afRadiances[w]),
                    1e-4f * std::fabs(ten.m_afRadiances[w]));
        // The added 1 in the tolerance keeps it usable for coefficients close to zero, where a
        // purely relative one would vanish.
        for (int i = 0; i < CSkyModel::sm_nConfigValues; ++i)
            EXPECT_NEAR(between.m_aafConfigs[w][i],
                        0.5f * (nine.m_aafConfigs[w][i] + ten.m_aafConfigs[w][i]),
                        1e-4f * (1.0f + std::fabs(ten.m_aafConfigs[w][i])));
    }
    EXPECT_TRUE(std::isfinite(ten.GetRadiance(1.0f, 0.5f, 650.0f)));
}

TEST(CSkyModelTest, WavelengthsOutsideBandsGiveZero)
{
    const CSkyModel model = MakeModel(2.0f, 0.1f, 15.0f);
    EXPECT_EQ(model.GetRadiance(0.5f, 0.3f, 800.0f), 0.0f);
    EXPECT_EQ(model.GetRadiance(0.5f, 0.3f, 200.0f), 0.0f);
    // 720 still lies within the bands, which shows that the zeros above come from the range check
    // and not from a fade towards long waves.
    EXPECT_GT(model.GetRadiance(0.5f, 0.3f, 720.0f), 0.0f);
}

TEST(CSkyModelTest, PeakIsRadianceAtTheSun)
{
    const CSkyModel model = MakeModel(2.0f, 0.1f, 15.0f);
    // The sun's own zenith angle, 90 - 15 = 75 degrees; together with gamma 0 it is the sun's
    // centre.
    const float theta = kPi / 2.0f - model.m_fSolarElevation;
    float expected = 0.0f;
    for (float wavelength : CSkyModel::sm_afRGBWavelengths)
        expected = std::max(expected, model.GetRadiance(theta, 0.0f, wavelength));
    EXPECT_GT(expected, 0.0f);
    EXPECT_EQ(model.SamplePeakLuminosity(), expected);
}

TEST(CSkyModelTest, SolarRadianceIsZeroBelowHorizon)
{
    const CSkyModel model = MakeModel(2.0f, 0.1f, 15.0f);
    // The last argument is an elevation in radians. Below the horizon the result is exactly 0, and
    // pi / 2 in the last check is the sun overhead, the upper end of the range.
    EXPECT_EQ(model.SolarRadianceInternal(1, 5, -0.1f), 0.0f);
    EXPECT_GT(model.SolarRadianceInternal(1, 5, 0.3f), 0.0f);
    EXPECT_GT(model.SolarRadianceInternal(9, 10, kPi / 2.0f), 0.0f);
}

TEST(CSkyModelTest, SunDiscAddsToSkyInsideItsRadius)
{
    const CSkyModel model = MakeModel(3.0f, 0.2f, 30.0f);
    const float theta = kPi / 2.0f - model.m_fSolarElevation;
    const float radius = model.m_fSolarRadius;
    Imath::C3f centre, inside, outside;
    model.GetColour(theta, 0.0f, centre, kFlatDisc);
    model.GetColour(theta, 0.5f * radius, inside, kFlatDisc);
    // Just past the edge, where the colour must be the plain sky again.
    model.GetColour(theta, 1.01f * radius, outside, kFlatDisc);
    for (int c = 0; c < 3; ++c) {
        const float wavelength = CSkyModel::sm_afRGBWavelengths[c];
        const float sky = model.GetRadiance(theta, 0.0f, wavelength);
        EXPECT_GT(centre[c], 100.0f * sky) << c;
        EXPECT_GT(centre[c], inside[c]) << c; // limb darkening
        EXPECT_GT(inside[c], 100.0f * sky) << c;
        EXPECT_FLOAT_EQ(outside[c], model.GetRadiance(theta, 1.01f * radius, wavelength)) << c;
        // With disc and sky both on, the pixel's colour inside the disc is what GetSolarRadiance
        // returns.
        EXPECT_FLOAT_EQ(centre[c], model.GetSolarRadiance(theta, 0.0f, wavelength, kFlatDisc));
    }
}

TEST(CSkyModelTest, DiscGradientShapesTheEdge)
{
    const CSkyModel model = MakeModel(3.0f, 0.2f, 30.0f);
    const float h = model.m_fSolarElevation;
    const float radius = model.m_fSolarRadius;
    // 1 - s is the position: s = 1 - sin^2 gamma / sin^2 radius.
    const float gamma = std::asin(std::sin(radius) * std::sqrt(0.5f));
    const CGradient blackAtCentre(0x000000, 0xFFFFFF);
    // Taken at the same gamma as the gradient case, so limb darkening affects both alike and only
    // the gradient differs.
    const float full = model.SolarRadianceInternal2(510.0f, h, gamma, kFlatDisc);
    EXPECT_GT(full, 0.0f);
    EXPECT_NEAR(model.SolarRadianceInternal2(510.0f, h, gamma, blackAtCentre), 0.5f * full,
                0.01f * full);
    EXPECT_EQ(model.SolarRadianceInternal2(510.0f, h, 0.0f, blackAtCentre), 0.0f);
    // The edge itself no longer belongs to the disc, even with a white gradient.
    EXPECT_EQ(model.SolarRadianceInternal2(510.0f, h, radius, kFlatDisc), 0.0f);
}

TEST(CSkyModelTest, LargerDiscKeepsEnergy)
{
    const CSkyModel one = MakeModel(2.0f, 0.1f, 20.0f, 1.0f, 1.0f);
    const CSkyModel two = MakeModel(2.0f, 0.1f, 20.0f, 2.0f, 1.0f);
    const CSkyModel boosted = MakeModel(2.0f, 0.1f, 20.0f, 2.0f, 3.0f);
    const float h = one.m_fSolarElevation;
    EXPECT_FLOAT_EQ(two.m_fSolarRadius, 2.0f * one.m_fSolarRadius);
    const float centre = one.SolarRadianceInternal2(650.0f, h, 0.0f, kFlatDisc);
    // Twice the radius covers four times the area, so the radiance falls to a quarter to keep the
    // total energy. An energy multiplier of 3 then gives 3 / 4.
    EXPECT_FLOAT_EQ(two.SolarRadianceInternal2(650.0f, h, 0.0f, kFlatDisc), centre / 4.0f);
    EXPECT_FLOAT_EQ(boosted.SolarRadianceInternal2(650.0f, h, 0.0f, kFlatDisc), 3.0f * centre / 4.0f);
    // Outside the disc of radius 1 but inside the one of radius 2.
    const float gamma = 1.5f * one.m_fSolarRadius;
    EXPECT_EQ(one.SolarRadianceInternal2(650.0f, h, gamma, kFlatDisc), 0.0f);
    EXPECT_GT(two.SolarRadianceInternal2(650.0f, h, gamma, kFlatDisc), 0.0f);
    // A multiplier of 0 counts as 1.
    const CSkyModel zero = MakeModel(2.0f, 0.1f, 20.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(zero.SolarRadianceInternal2(650.0f, h, 0.0f, kFlatDisc), centre);
}

TEST(CSkyModelTest, DiscAndAtmosphereSwitches)
{
    const float theta = 1.0f;
    // Gamma 0 puts the pixel at the disc's centre, although theta 1 is not where a sun at 15
    // degrees stands. GetColour uses the two angles as given, so the switches can be tested
    // anywhere above the horizon.
    const float gamma = 0.0f;
    Imath::C3f rgb;
    MakeModel(2.0f, 0.1f, 15.0f, 1.0f, 1.0f, false, false).GetColour(theta, gamma, rgb, kFlatDisc);
    EXPECT_EQ(rgb, Imath::C3f(0.0f, 0.0f, 0.0f));

    const CSkyModel skyOnly = MakeModel(2.0f, 0.1f, 15.0f, 1.0f, 1.0f, false, true);
    skyOnly.GetColour(theta, gamma, rgb, kFlatDisc);
    EXPECT_EQ(rgb[1], skyOnly.GetRadiance(theta, gamma, 510.0f));

    const CSkyModel sunOnly = MakeModel(2.0f, 0.1f, 15.0f, 1.0f, 1.0f, true, false);
    sunOnly.GetColour(theta, gamma, rgb, kFlatDisc);
    // The disc part takes the elevation of the viewed point, pi / 2 - theta, and with the
    // atmosphere off it is the whole colour.
    EXPECT_EQ(rgb[1], sunOnly.SolarRadianceInternal2(510.0f, kPi / 2.0f - theta, gamma, kFlatDisc));
    EXPECT_GT(rgb[1], 0.0f);

    // No energy: the disc adds nothing.
    const CSkyModel dark = MakeModel(2.0f, 0.1f, 15.0f, 1.0f, 0.0f, true, true);
    dark.GetColour(theta, gamma, rgb, kFlatDisc);
    EXPECT_EQ(rgb[0], dark.GetRadiance(theta, gamma, 650.0f));
}

TEST(CSkyModelTest, NoSunBelowHorizonOrAwayFromIt)
{
    // The disc test alone would also light the point opposite the sun.
    const CSkyModel model = MakeModel(2.0f, 0.1f, 15.0f);
    // Directly opposite the sun, 15 degrees below the horizon. The sine of gamma is near 0 here,
    // just as at the disc's centre, so a test on the sine alone cannot tell the two apart.
    const float theta = kPi / 2.0f + model.m_fSolarElevation;
    Imath::C3f rgb;
    model.GetColour(theta, kPi, rgb, kFlatDisc);
    EXPECT_FLOAT_EQ(rgb[2], model.GetRadiance(theta, kPi, 475.0f));
    // Below the horizon the sun's elevation there is negative.
    const CSkyModel low = MakeModel(2.0f, 0.1f, 0.0f);
    // Gamma 0 would be the middle of the disc, but theta lies 0.001 past the horizon, so only sky
    // may remain.
    low.GetColour(kPi / 2.0f + 0.001f, 0.0f, rgb, kFlatDisc);
    EXPECT_FLOAT_EQ(rgb[2], low.GetRadiance(kPi / 2.0f + 0.001f, 0.0f, 475.0f));
}

} // namespace

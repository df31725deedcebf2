/*
 * Tests the sky light: its colour for a U and V position, the shader node that turns this colour
 * into HSV, and its text record. A CSkyLightData owns a CSkyModel, which is set as a whole through
 * Initialise, with the elevation in degrees, and then read for radiance. V runs from the zenith at
 * 0 over the horizon at 0.5 to straight down at 1. The record tests cover the version limit
 * between short and full records, refused values that must leave the model alone, and copies that
 * must not share a model or shift the sun's elevation.
 */
#include "ShaderHarness.h"

#include "scene/shading/CNodeSkyLight.h"
#include "scene/shading/CSkyLightData.h"

#include <Imath/ImathColorAlgo.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979323846f;

const CGradient kWhite(0xFFFFFF, 0xFFFFFF);

// A failed save is reported, but the test goes on with whatever text there is.
std::string Saved(CSkyLightData& data)
{
    std::string text;
    EXPECT_TRUE(data.SaveProjectToStream(text));
    return text;
}

void ExpectSameModel(const CSkyModel& a, const CSkyModel& b)
{
    EXPECT_FLOAT_EQ(a.m_fTurbidity, b.m_fTurbidity);
    EXPECT_FLOAT_EQ(a.m_fAlbedo, b.m_fAlbedo);
    // Elevation may pass through degrees in the text and radians in the model, so it gets a small
    // tolerance.
    EXPECT_NEAR(a.m_fSolarElevation, b.m_fSolarElevation, 1e-6f);
    EXPECT_FLOAT_EQ(a.m_fSolarRadiusMultiplier, b.m_fSolarRadiusMultiplier);
    EXPECT_FLOAT_EQ(a.m_fSolarEnergyMultiplier, b.m_fSolarEnergyMultiplier);
    EXPECT_EQ(a.m_bSolarDiskVisibility, b.m_bSolarDiskVisibility);
    EXPECT_EQ(a.m_bAtmosphereVisibility, b.m_bAtmosphereVisibility);
    // One computed radiance stands for the values the model derives from its inputs. It shows that
    // they were recomputed or copied along with the inputs.
    EXPECT_FLOAT_EQ(a.m_afRadiances[7], b.m_afRadiances[7]);
}

TEST(SkyShader, NewRecord)
{
    CSkyLightData data;
    const CSkyModel& model = *data.m_pSkyModel;
    EXPECT_EQ(model.m_fTurbidity, 1.0f);
    EXPECT_EQ(model.m_fAlbedo, 0.0f);
    EXPECT_EQ(model.m_fSolarEnergyMultiplier, 0.0f);
    EXPECT_TRUE(model.m_bSolarDiskVisibility);
    EXPECT_TRUE(model.m_bAtmosphereVisibility);
    EXPECT_EQ(model.m_fPeakLuminosity, 100.0f);
    const std::string text = Saved(data);
    EXPECT_NE(text.find("<Turbidity>1.00000000</Turbidity>"), std::string::npos);
    EXPECT_NE(text.find("<SolarElevation>15.00000000</SolarElevation>"), std::string::npos);
    EXPECT_NE(text.find("<SolarEnergyMultiplier>0.00000000</SolarEnergyMultiplier>"),
              std::string::npos);

    // Looking straight at the sun: no disc until the energy is raised.
    const float e = model.m_fSolarElevation;
    // V covers 180 degrees from top to bottom, so the sun at 15 degrees lies 15/180 = 0.083 above
    // the horizon, at V 0.417.
    const float v = 0.5f - e / kPi;
    float theta = 0.0f;
    float gamma = 1.0f;
    data.GetThetaGammaFromUV(0.5f, v, theta, gamma);
    // Gamma is the angle to the sun; close to 0 means the sample really hits its centre.
    EXPECT_NEAR(gamma, 0.0f, 1e-3f);
    Imath::V4f dark;
    data.GetColour(0.5f, v, dark);
    // With solar energy 0 the colour is the plain sky radiance, green being sampled at 510.
    EXPECT_FLOAT_EQ(dark.y, model.GetRadiance(theta, gamma, 510.0f));

    // The fifth argument raises the solar energy from 0 to 1; the other values stay those of a new
    // record.
    data.m_pSkyModel->Initialise(1.0f, 0.0f, 15.0f, 1.0f, 1.0f, true, true);
    data.m_SolarDiskData.m_LuminosityGradient = kWhite;
    Imath::V4f lit;
    data.GetColour(0.5f, v, lit);
    EXPECT_GT(lit.y, 100.0f * dark.y);
}

TEST(SkyShader, BelowHorizonTheHorizonSkyAndNoSun)
{
    CSkyLightData data;
    data.m_pSkyModel->Initialise(3.0f, 0.3f, 0.0f, 1.0f, 1.0f, true, true);
    data.m_SolarDiskData.m_LuminosityGradient = kWhite;
    const CSkyModel& model = *data.m_pSkyModel;
    // Just under the sun, still within the disc's radius.
    for (float v : {0.5f + 0.001f / kPi, 0.7f, 1.0f}) {
        SCOPED_TRACE(v);
        float theta = 0.0f;
        float gamma = 0.0f;
        data.GetThetaGammaFromUV(0.5f, v, theta, gamma);
        Imath::V4f rgba;
        data.GetColour(0.5f, v, rgba);
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(rgba[c], model.GetRadiance(kPi / 2.0f, gamma,
                                                       CSkyModel::sm_afRGBWavelengths[c]));
    }
}

TEST(SkyShader, AlphaFollowsHorizonCurveWhateverIsDrawn)
{
    CSkyLightData data;
    // With both visibility flags off, red, green and blue must be 0, and only alpha is left to
    // compare.
    data.m_pSkyModel->Initialise(2.0f, 0.1f, 30.0f, 1.0f, 1.0f, false, false);
    data.m_HorizonData.m_LuminosityGradient = CGradient(0xFFFFFF, 0x000000);
    for (float v : {0.0f, 0.3f, 0.5f, 1.0f}) {
        Imath::V4f rgba;
        data.GetColour(0.2f, v, rgba);
        float expected = 0.0f, g = 0.0f, b = 0.0f;
        // The gradient runs between white and black, so its red alone gives the expected alpha.
        data.m_HorizonData.m_LuminosityGradient.ColourFromPosition(v, expected, g, b);
        EXPECT_EQ(rgba, Imath::V4f(0.0f, 0.0f, 0.0f, expected)) << v;
    }
}

TEST(SkyShader, NodeWritesHsvOfTheColour)
{
    CSkyLightData data;
    data.m_pSkyModel->Initialise(2.0f, 0.1f, 15.0f, 1.0f, 1.0f, true, true);
    // A horizon gradient that is white throughout makes alpha 1 at any V.
    data.m_HorizonData.m_LuminosityGradient = kWhite;
    CNodeSkyLight node(data, "Master Sky Shader Node");
    CShaderHarness harness(node);
    for (float v : {0.1f, 0.45f, 0.8f}) {
        Imath::Color4f hsva;
        ASSERT_TRUE(harness.Shade(0.3f, v, hsva));
        Imath::V4f rgba;
        data.GetColour(0.3f, v, rgba);
        const Imath::V3d hsv = Imath::rgb2hsv_d(Imath::V3d(rgba.x, rgba.y, rgba.z));
        EXPECT_FLOAT_EQ(hsva.r, static_cast<float>(hsv.x));
        EXPECT_FLOAT_EQ(hsva.g, static_cast<float>(hsv.y));
        EXPECT_FLOAT_EQ(hsva.b, static_cast<float>(hsv.z));
        EXPECT_FLOAT_EQ(hsva.a, 1.0f);
        // Keeps the comparisons above from passing on a black result.
        EXPECT_GT(hsva.b, 0.0f);
    }
}

TEST(SkyShader, RecordRoundTrip)
{
    CSkyLightData data;
    // These inputs differ from those of a new record, so a key that was not loaded would show.
    data.m_pSkyModel->Initialise(4.5f, 0.25f, 37.5f, 3.0f, 2.0f, false, false);
    data.m_bSolarDiskLogFalloff = true;
    data.m_bHorizonLogFalloff = true;
    data.m_SolarDiskData.m_fPeakLuminosity = 12.0f;
    data.m_HorizonData.m_fGradLength = 3.0f;
    const std::string text = Saved(data);

    CSkyLightData loaded;
    const char* cursor = text.c_str();
    ASSERT_TRUE(loaded.LoadProjectFromStream(&cursor, 23, ""));
    ExpectSameModel(*loaded.m_pSkyModel, *data.m_pSkyModel);
    EXPECT_TRUE(loaded.m_bSolarDiskLogFalloff);
    EXPECT_TRUE(loaded.m_bHorizonLogFalloff);
    EXPECT_EQ(loaded.m_SolarDiskData.m_fPeakLuminosity, 12.0f);
    EXPECT_EQ(loaded.m_HorizonData.m_fGradLength, 3.0f);
    // Comparing the saved texts also covers fields that are not checked one by one above.
    EXPECT_EQ(Saved(loaded), text);
}

TEST(SkyShader, OlderRecordReadsFiveKeys)
{
    CSkyLightData data;
    data.m_pSkyModel->Initialise(4.5f, 0.25f, 37.5f, 3.0f, 2.0f, false, false);
    data.m_bSolarDiskLogFalloff = true;
    data.m_SolarDiskData.m_fPeakLuminosity = 12.0f;
    const std::string text = Saved(data);

    CSkyLightData loaded;
    const char* cursor = text.c_str();
    // The text holds the full set of keys, so it is the version number 22 that limits the load to
    // turbidity, albedo, elevation, radius multiplier and disc visibility.
    ASSERT_TRUE(loaded.LoadProjectFromStream(&cursor, 22, ""));
    const CSkyModel& model = *loaded.m_pSkyModel;
    EXPECT_FLOAT_EQ(model.m_fTurbidity, 4.5f);
    EXPECT_FLOAT_EQ(model.m_fAlbedo, 0.25f);
    EXPECT_NEAR(model.m_fSolarElevation, 37.5f * 0.017453292f, 1e-6f);
    EXPECT_FLOAT_EQ(model.m_fSolarRadiusMultiplier, 3.0f);
    EXPECT_FALSE(model.m_bSolarDiskVisibility);
    // An older record gets energy 1, not the 0 of a new one, so its sun keeps shining.
    EXPECT_EQ(model.m_fSolarEnergyMultiplier, 1.0f);
    EXPECT_TRUE(model.m_bAtmosphereVisibility);
    EXPECT_FALSE(loaded.m_bSolarDiskLogFalloff);
    EXPECT_EQ(loaded.m_SolarDiskData.m_fPeakLuminosity, 50.0f);
}

TEST(SkyShader, RefusedRecordsLeaveTheModel)
{
    CSkyLightData source;
    const std::string good = Saved(source);
    // Turbidity is refused on both sides of its range, at 0.5 and 10.5. Numbers that are not
    // finite are refused too, and a misspelt opening tag counts as a missing key.
    const struct { const char* from; const char* to; } edits[] = {
        {"<Turbidity>1.00000000", "<Turbidity>0.50000000"},
        {"<Turbidity>1.00000000", "<Turbidity>10.50000000"},
        {"<Turbidity>1.00000000", "<Turbidity>nan"},
        {"<Albedo>", "<Albedx>"},
        {"<Albedo>0.00000000", "<Albedo>nan"},
        {"<SolarElevation>15.00000000", "<SolarElevation>nan"},
        {"<SolarElevation>15.00000000", "<SolarElevation>inf"},
        {"<SolarRadiusMultiplier>1.00000000", "<SolarRadiusMultiplier>-inf"},
        {"<SolarEnergyMultiplier>0.00000000", "<SolarEnergyMultiplier>nan"},
        {"<SolarEnergyMultiplier>", "<SolarEnergyMultiplieR>"},
        {"<HorizonLogFalloff>", "<HorizonLogFalloffX>"},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.to);
        std::string text = good;
        // If the text to be replaced were absent, replace would throw for the position, so an edit
        // that no longer fits the format cannot pass unnoticed.
        text.replace(text.find(edit.from), std::string(edit.from).size(), edit.to);
        CSkyLightData data;
        // This model differs from the one in the text, so a load that failed halfway would leave a
        // visible trace.
        data.m_pSkyModel->Initialise(5.0f, 0.5f, 45.0f, 2.0f, 3.0f, false, true);
        CSkyLightData before;
        before = data;
        const char* cursor = text.c_str();
        EXPECT_FALSE(data.LoadProjectFromStream(&cursor, 25, ""));
        ExpectSameModel(*data.m_pSkyModel, *before.m_pSkyModel);
    }
}

TEST(SkyShader, CopiesGetTheirOwnModel)
{
    CSkyLightData source;
    source.m_pSkyModel->Initialise(6.0f, 0.7f, 60.0f, 5.0f, 4.0f, true, false);
    source.m_HorizonData.m_fPeakLuminosity = 70.0f;
    source.m_bHorizonLogFalloff = true;
    CSkyLightData copy(source);
    CSkyLightData assigned;
    assigned = source;
    for (const CSkyLightData* target : {&copy, &assigned}) {
        EXPECT_NE(target->m_pSkyModel.get(), source.m_pSkyModel.get());
        ExpectSameModel(*target->m_pSkyModel, *source.m_pSkyModel);
        EXPECT_EQ(target->m_HorizonData.m_fPeakLuminosity, 70.0f);
        EXPECT_TRUE(target->m_bHorizonLogFalloff);
    }
    // Changing the source afterwards shows that the copy does not follow it.
    source.m_pSkyModel->Initialise(1.0f, 0.0f, 10.0f, 1.0f, 1.0f, true, true);
    EXPECT_FLOAT_EQ(copy.m_pSkyModel->m_fTurbidity, 6.0f);
}

// Undo and redo copy a light's record back and forth: every copy keeps the sun's elevation to the
// bit and saves the same text.
TEST(SkyShader, CopiesKeepTheElevationExactly)
{
    for (const float degrees : {0.5f, 1.0f, 7.3f, 33.3f, 45.0f, 89.9f}) {
        CSkyLightData source;
        source.m_pSkyModel->Initialise(3.0f, 0.1f, degrees, 1.0f, 1.0f, true, true);
        const std::string saved = Saved(source);
        CSkyLightData copy(source);
        CSkyLightData back;
        // Eight assignments in a row: a conversion to degrees and back in any of them could add up
        // to a visible shift.
        for (int round = 0; round < 4; ++round) {
            back = copy;
            copy = back;
        }
        EXPECT_EQ(copy.m_pSkyModel->m_fSolarElevation, source.m_pSkyModel->m_fSolarElevation)
            << degrees;
        EXPECT_TRUE(Saved(copy) == saved) << degrees;
    }
}

// A project opened and saved again writes the elevation it read: the file keeps degrees and the
// model radians, and no conversion may move the value between the two.
TEST(SkyShader, SavingWhatWasOpenedWritesTheSameElevation)
{
    int moved = 0;
    std::string firstMoved;
    // Steps of a hundredth of a degree from -90 to 90, which makes 18001 elevations.
    for (int hundredths = -9000; hundredths <= 9000; ++hundredths) {
        CSkyLightData typed;
        typed.m_pSkyModel->Initialise(3.0f, 0.1f, static_cast<float>(hundredths) / 100.0f, 1.0f,
                                      1.0f, true, true);
        const std::string saved = Saved(typed);
        CSkyLightData opened;
        const char* cursor = saved.c_str();
        ASSERT_TRUE(opened.LoadProjectFromStream(&cursor, 23, ""));
        // The counter is touched only when the texts differ, and its old value 0 picks out the
        // first such elevation. One message then stands for what could be thousands.
        if (Saved(opened) != saved && moved++ == 0)
            firstMoved = std::to_string(hundredths);
    }
    EXPECT_EQ(moved, 0) << "first at " << firstMoved << " hundredths of a degree";

    CSkyLightData typed;
    typed.m_pSkyModel->Initialise(3.0f, 0.1f, 0.5f, 1.0f, 1.0f, true, true);
    // Two saves could agree on a wrong number, so one elevation is also checked against its
    // literal text.
    EXPECT_NE(Saved(typed).find("<SolarElevation>0.50000000</SolarElevation>"), std::string::npos);
}

} // namespace

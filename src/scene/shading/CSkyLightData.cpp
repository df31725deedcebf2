/*
 * Holds a sky light's settings, saves and loads them, and answers colour lookups by combining a
 * sky model with two user curves. The physical settings live in the model, while the curves and
 * their falloff flags live beside it. A load gathers the model's settings first and hands them
 * over in one Initialise call; GetColour then relies on that prepared model.
 */
#include "scene/shading/CSkyLightData.h"

#include "scene/shading/RecordReading.h"

namespace {

// First record version with the solar-disc and horizon curves, the atmosphere switch and the
// solar energy multiplier.
const int kSkyCurvesVersion = 23;

} // namespace

CSkyLightData::CSkyLightData() : m_pSkyModel(std::make_unique<CSkyModel>())
{
    // A new light is usable without a load: turbidity 1, the lowest the loader accepts, and the
    // sun at an elevation of 15 degrees.
    m_pSkyModel->Initialise(1.0f, 0.0f, 15.0f, 1.0f, 0.0f, true, true);
}

// The model is allocated first because the assignment writes through the pointer. Each light owns
// its model, so changing a copy leaves the source alone.
CSkyLightData::CSkyLightData(const CSkyLightData& other)
    : CNodeDataBase(other), m_pSkyModel(std::make_unique<CSkyModel>())
{
    *this = other;
}

CSkyLightData& CSkyLightData::operator=(const CSkyLightData& other)
{
    if (this == &other)
        return *this;
    // A plain copy: the model comes with its cooked tables, nothing is set up again.
    *m_pSkyModel = *other.m_pSkyModel;
    m_HorizonData = other.m_HorizonData;
    m_bHorizonLogFalloff = other.m_bHorizonLogFalloff;
    m_SolarDiskData = other.m_SolarDiskData;
    m_bSolarDiskLogFalloff = other.m_bSolarDiskLogFalloff;
    return *this;
}

bool CSkyLightData::SaveProjectToStream(std::string& text)
{
    // LoadProjectFromStream reads the keys in this order with one advancing cursor, so a key added
    // or moved here needs the same change there, behind a version test if older records lack it.
    const CSkyModel& model = *m_pSkyModel;
    WriteNodeStart(text, "SkyLightData");
    WriteDataString("Turbidity", model.m_fTurbidity, text);
    WriteDataString("Albedo", model.m_fAlbedo, text);
    WriteDataString("SolarElevation", model.m_fSolarElevationDegrees, text);
    WriteDataString("SolarRadiusMultiplier", model.m_fSolarRadiusMultiplier, text);
    WriteDataString("SolarDiskVisibility", model.m_bSolarDiskVisibility, text);
    WriteDataString("SolarDiskLogFalloff", m_bSolarDiskLogFalloff, text);
    m_SolarDiskData.SaveProjectToStream(text);
    WriteDataString("AtmosphereVisibility", model.m_bAtmosphereVisibility, text);
    WriteDataString("HorizonLogFalloff", m_bHorizonLogFalloff, text);
    m_HorizonData.SaveProjectToStream(text);
    WriteDataString("SolarEnergyMultiplier", model.m_fSolarEnergyMultiplier, text);
    WriteNodeStop(text, "SkyLightData");
    return true;
}

bool CSkyLightData::LoadProjectFromStream(const char** cursor, int version,
                                          const std::string& projectFolder)
{
    if (!ReadToNode(cursor, "SkyLightData"))
        return false;
    // Locals keep the model out of reach until everything has been read: a record that fails part
    // way leaves it as it was.
    float turbidity = 0.0f;
    float albedo = 0.0f;
    float elevation = 0.0f;
    float radiusMultiplier = 0.0f;
    bool diskVisible = false;
    // Needs no finite read, since the range test is phrased so that NaN fails it too: 1 and 10
    // pass, 0.9 and 10.5 do not.
    if (!ReadDataString(cursor, "Turbidity", turbidity))
        return false;
    // The model has tables for turbidities 1 to 10 only.
    if (!(turbidity >= 1.0f && turbidity <= 10.0f))
        return false;
    // A non-finite elevation would leave the sun without a direction.
    if (!ReadFiniteFloat(cursor, "Albedo", albedo)
        || !ReadFiniteFloat(cursor, "SolarElevation", elevation)
        || !ReadFiniteFloat(cursor, "SolarRadiusMultiplier", radiusMultiplier)
        || !ReadDataString(cursor, "SolarDiskVisibility", diskVisible))
        return false;

    // These stand for records before version 23, which carry neither key: energy unscaled and the
    // atmosphere shown.
    float energyMultiplier = 1.0f;
    bool atmosphereVisible = true;
    if (version >= kSkyCurvesVersion) {
        if (!ReadDataString(cursor, "SolarDiskLogFalloff", m_bSolarDiskLogFalloff)
            || !m_SolarDiskData.LoadProjectFromStream(cursor, version, projectFolder)
            || !ReadDataString(cursor, "AtmosphereVisibility", atmosphereVisible)
            || !ReadDataString(cursor, "HorizonLogFalloff", m_bHorizonLogFalloff)
            || !m_HorizonData.LoadProjectFromStream(cursor, version, projectFolder)
            || !ReadFiniteFloat(cursor, "SolarEnergyMultiplier", energyMultiplier))
            return false;
    }
    m_pSkyModel->Initialise(turbidity, albedo, elevation, radiusMultiplier, energyMultiplier,
                            diskVisible, atmosphereVisible);
    return true;
}

void CSkyLightData::GetThetaGammaFromUV(float u, float v, float& theta, float& gamma) const
{
    m_pSkyModel->GetThetaGammaFromUV(u, v, theta, gamma);
}

void CSkyLightData::GetColour(float u, float v, Imath::V4f& rgba) const
{
    float alpha = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    // The horizon curve sets opacity, not colour: its first channel at height v becomes alpha and
    // the other two are dropped. A first channel of 0.25 gives alpha 0.25 whatever the sky's
    // colour.
    m_HorizonData.m_LuminosityGradient.ColourFromPosition(v, alpha, g, b);
    float theta = 0.0f;
    float gamma = 0.0f;
    GetThetaGammaFromUV(u, v, theta, gamma);
    Imath::C3f rgb;
    // The disc curve is passed with each lookup, not through Initialise, so an edited curve counts
    // from the next lookup on.
    m_pSkyModel->GetColour(theta, gamma, rgb, m_SolarDiskData.m_LuminosityGradient);
    // The colour is not multiplied by alpha here.
    rgba = Imath::V4f(rgb.x, rgb.y, rgb.z, alpha);
}

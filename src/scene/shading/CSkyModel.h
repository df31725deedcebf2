#pragma once
// Analytic clear-sky model with sun: sky-dome radiance and solar disc radiance at any wavelength
// from 320 to 720 nm, cooked once per set of parameters.

#include <Imath/ImathColor.h>
#include <Imath/ImathVec.h>

class CGradient;

class CSkyModel
{
public:
    static constexpr int sm_nBands = 11;
    static constexpr int sm_nConfigValues = 9;
    // Apparent radius of the sun in radians: half of 0.51 degrees.
    static constexpr float sm_fTerrestrialSolarRadius = 0.0044505894f;
    // The wavelengths in nm that stand for red, green and blue.
    static constexpr float sm_afRGBWavelengths[3] = {650.0f, 510.0f, 475.0f};

    CSkyModel();
    virtual ~CSkyModel() = default;

    void Initialise(float turbidity, float albedo, float elevationDegrees, float radiusMultiplier,
                    float energyMultiplier, bool diskVisible, bool atmosphereVisible);
    void Reset();

    // Cooks one band's configuration (9 values) or radiance scale from its dataset for the
    // model's turbidity, albedo and solar elevation.
    void CookConfiguration(const float* dataset, float* config) const;
    float CookRadianceConfiguration(const float* dataset) const;

    static float GetRadianceInternal(const float* config, float theta, float gamma);
    float GetRadiance(float theta, float gamma, float wavelength) const;

    float SolarRadianceInternal(int turbidityIndex, int bandIndex, float elevation) const;
    // Radiance of the sun's disc seen at the given elevation and angle from the sun; the
    // gradient's red component from the disc's centre (0) to its rim (1) shapes the edge.
    float SolarRadianceInternal2(float wavelength, float elevation, float gamma,
                                 const CGradient& gradient) const;
    float GetSolarRadiance(float theta, float gamma, float wavelength,
                           const CGradient& gradient) const;

    float SamplePeakLuminosity() const;
    // Red, green and blue radiance of one view direction.
    void GetColour(float theta, float gamma, Imath::C3f& rgb, const CGradient& gradient) const;
    void GetThetaGammaFromUV(float u, float v, float& theta, float& gamma) const;

    float m_fTurbidity;
    float m_fAlbedo;
    float m_fSolarElevation;
    // The elevation in degrees as given to Initialise: what the file and the panels show, so a
    // value read is written back to the bit.
    float m_fSolarElevationDegrees;
    float m_fSolarRadiusMultiplier;
    float m_fSolarEnergyMultiplier;
    bool m_bSolarDiskVisibility;
    bool m_bAtmosphereVisibility;
    float m_fSolarRadius;
    float m_aafConfigs[sm_nBands][sm_nConfigValues];
    float m_afRadiances[sm_nBands];
    float m_afEmissionCorrectionSky[sm_nBands];
    float m_afEmissionCorrectionSun[sm_nBands];
    Imath::V3f m_vSunDirection;
    float m_fPeakLuminosity;
};

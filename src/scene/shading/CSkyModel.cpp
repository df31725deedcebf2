/*
 * Blends tables of sky coefficients for a turbidity, an albedo and a sun elevation, and turns them
 * into radiance for a view direction. Initialise must run first: it stores the parameters, cooks
 * one set of coefficients per band and places the sun. A pixel then goes through
 * GetThetaGammaFromUV, which gives theta from the zenith and gamma from the sun, to GetColour,
 * which adds sky and disc at three wavelengths. The cooked set passes through one cache shared
 * under a mutex, but lookups read the model's own copy and take no lock.
 */
#include "scene/shading/CSkyModel.h"

#include "scene/shading/CGradient.h"
#include "scene/shading/SkyModelDatasets.h"

#include <Imath/ImathMatrix.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <mutex>

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr int kControlPoints = SkyModelDatasets::sm_nControlPoints;

// Weights of the fifth-order Bernstein blend over the six elevation control points.
void BernsteinWeights(float elevation, float weights[kControlPoints])
{
    // The elevation must lie between 0 and pi/2, since a negative base here gives NaN. The cube
    // root crowds the control points towards the horizon: 11.25 degrees is an eighth of the way
    // up, yet s is 0.5 and the weights are 1/32, 5/32, 10/32, 10/32, 5/32 and 1/32.
    const float s = std::pow(elevation / (kPi / 2.0f), 1.0f / 3.0f);
    const float r = 1.0f - s;
    weights[0] = std::pow(r, 5.0f);
    weights[1] = 5.0f * std::pow(r, 4.0f) * s;
    weights[2] = 10.0f * std::pow(r, 3.0f) * std::pow(s, 2.0f);
    weights[3] = 10.0f * std::pow(r, 2.0f) * std::pow(s, 3.0f);
    weights[4] = 5.0f * r * std::pow(s, 4.0f);
    weights[5] = std::pow(s, 5.0f);
}

// Splits the turbidity into its table index (1 to 10) and the fraction towards the next one.
void SplitTurbidity(float turbidity, int& index, float& fraction)
{
    // Turbidity 3.25 gives index 3 and fraction 0.25. Only the index is clamped, so 0.5 gives
    // index 1 and fraction -0.5, which extrapolates below the first table.
    index = std::clamp(static_cast<int>(turbidity), 1, SkyModelDatasets::sm_nTurbidities);
    fraction = turbidity - static_cast<float>(index);
}

// Cooks `count` values, each blended over the control points with the given stride, from the
// four tables around (albedo, turbidity): [albedo][turbidity][control point][value].
void CookBlend(const float* dataset, int count, float turbidity, float albedo, float elevation,
               float* out)
{
    float weights[kControlPoints];
    BernsteinWeights(elevation, weights);
    int t0 = 0;
    float tf = 0.0f;
    SplitTurbidity(turbidity, t0, tf);
    // With nine values and six control points a table holds 54 floats, and ten turbidities take
    // 540. Albedo 1 at turbidity 3 therefore starts at 540 + 54 * 2 = 648.
    const int tableSize = count * kControlPoints;
    const int albedoStride = tableSize * SkyModelDatasets::sm_nTurbidities;

    auto blend = [&](int albedoIndex, int turbidityIndex, int i) {
        const float* table = dataset + albedoStride * albedoIndex + tableSize * (turbidityIndex - 1);
        float value = 0.0f;
        for (int k = 0; k < kControlPoints; ++k)
            value += weights[k] * table[i + count * k];
        return value;
    };
    for (int i = 0; i < count; ++i) {
        out[i] = (1.0f - albedo) * (1.0f - tf) * blend(0, t0, i) + albedo * (1.0f - tf) * blend(1, t0, i);
        // The highest turbidity has no table after it: the next index would run into the other
        // albedo's tables or past the end. At turbidity 10 the fraction is 0, so nothing is lost.
        if (t0 < SkyModelDatasets::sm_nTurbidities)
            out[i] += (1.0f - albedo) * tf * blend(0, t0 + 1, i) + albedo * tf * blend(1, t0 + 1, i);
    }
}

// The configurations cooked last and what they were cooked for: lights seldom change their
// turbidity, albedo and elevation, and every light holds five skies.
struct CCookedSky
{
    // NaN equals nothing, so the first comparison in Initialise fails and the empty tables are not
    // taken for a cooked sky.
    float m_afFor[3] = {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f};
    float m_aafConfigs[CSkyModel::sm_nBands][CSkyModel::sm_nConfigValues] = {};
    float m_afRadiances[CSkyModel::sm_nBands] = {};
};
std::mutex g_CookedSkyMutex;
CCookedSky g_CookedSky;

} // namespace

CSkyModel::CSkyModel()
{
    Reset();
}

// Leaves coefficients and scales at zero and the disc hidden, so GetColour gives black until
// Initialise runs.
void CSkyModel::Reset()
{
    m_fTurbidity = 0.0f;
    m_fAlbedo = 0.0f;
    m_fSolarElevation = 0.0f;
    m_fSolarElevationDegrees = 0.0f;
    m_fSolarRadiusMultiplier = 0.0f;
    m_fSolarEnergyMultiplier = 1.0f;
    m_bSolarDiskVisibility = false;
    m_bAtmosphereVisibility = true;
    m_fSolarRadius = 0.0f;
    std::fill(&m_aafConfigs[0][0], &m_aafConfigs[0][0] + sm_nBands * sm_nConfigValues, 0.0f);
    std::fill(m_afRadiances, m_afRadiances + sm_nBands, 0.0f);
    std::fill(m_afEmissionCorrectionSky, m_afEmissionCorrectionSky + sm_nBands, 0.0f);
    std::fill(m_afEmissionCorrectionSun, m_afEmissionCorrectionSun + sm_nBands, 0.0f);
    m_vSunDirection = Imath::V3f(0.0f, 0.0f, 0.0f);
    m_fPeakLuminosity = 0.0f;
}

void CSkyModel::Initialise(float turbidity, float albedo, float elevationDegrees,
                           float radiusMultiplier, float energyMultiplier, bool diskVisible,
                           bool atmosphereVisible)
{
    m_fTurbidity = turbidity;
    m_fAlbedo = albedo;
    m_fSolarElevation = elevationDegrees * kDegreesToRadians;
    m_fSolarElevationDegrees = elevationDegrees;
    m_fSolarRadiusMultiplier = radiusMultiplier;
    m_fSolarEnergyMultiplier = energyMultiplier;
    m_bSolarDiskVisibility = diskVisible;
    m_bAtmosphereVisibility = atmosphereVisible;
    // A multiplier of 0 stands for the natural size, just as 1 does; SolarRadianceInternal2 reads
    // 0 the same way when it scales the energy.
    m_fSolarRadius = radiusMultiplier == 0.0f ? sm_fTerrestrialSolarRadius
                                              : radiusMultiplier * sm_fTerrestrialSolarRadius;

    {
        // The cooking methods read the members set above, so those must come first. The lock spans
        // comparison, cooking and copy, so no other thread can replace the tables halfway. Radius,
        // energy and visibility are not part of the key because they act only at lookup.
        const float cookedFor[3] = {m_fTurbidity, m_fAlbedo, m_fSolarElevation};
        const std::lock_guard<std::mutex> lock(g_CookedSkyMutex);
        CCookedSky& cooked = g_CookedSky;
        if (!std::equal(cookedFor, cookedFor + 3, cooked.m_afFor)) {
            for (int w = 0; w < sm_nBands; ++w) {
                CookConfiguration(SkyModelDatasets::datasets[w], cooked.m_aafConfigs[w]);
                cooked.m_afRadiances[w] =
                    CookRadianceConfiguration(SkyModelDatasets::datasetsRad[w]);
            }
            std::copy(cookedFor, cookedFor + 3, cooked.m_afFor);
        }
        const float* configs = &cooked.m_aafConfigs[0][0];
        std::copy(configs, configs + sm_nBands * sm_nConfigValues, &m_aafConfigs[0][0]);
        std::copy(cooked.m_afRadiances, cooked.m_afRadiances + sm_nBands, m_afRadiances);
    }
    // Factors of 1 leave the radiances unchanged; the zeros from Reset would turn sky and sun
    // black.
    std::fill(m_afEmissionCorrectionSky, m_afEmissionCorrectionSky + sm_nBands, 1.0f);
    std::fill(m_afEmissionCorrectionSun, m_afEmissionCorrectionSun + sm_nBands, 1.0f);

    Imath::M44f rotation;
    // Z points to the zenith, and the minus sign lifts the sun from the X axis: elevation e gives
    // (cos e, 0, sin e), so 90 degrees gives (0, 0, 1).
    rotation.rotate(Imath::V3f(0.0f, -m_fSolarElevation, 0.0f));
    rotation.multVecMatrix(Imath::V3f(1.0f, 0.0f, 0.0f), m_vSunDirection);

    m_fPeakLuminosity = 100.0f;
}

void CSkyModel::CookConfiguration(const float* dataset, float* config) const
{
    CookBlend(dataset, sm_nConfigValues, m_fTurbidity, m_fAlbedo, m_fSolarElevation, config);
}

float CSkyModel::CookRadianceConfiguration(const float* dataset) const
{
    float radiance = 0.0f;
    CookBlend(dataset, 1, m_fTurbidity, m_fAlbedo, m_fSolarElevation, &radiance);
    return radiance;
}

float CSkyModel::GetRadianceInternal(const float* config, float theta, float gamma)
{
    // Below the horizon the model would fail; continue the horizon's values instead.
    float cosTheta = std::cos(theta);
    if (cosTheta <= 0.0f)
        cosTheta = 0.0000001f;
    const float cosGamma = std::cos(gamma);
    const float expM = std::exp(config[4] * gamma);
    const float rayM = cosGamma * cosGamma;
    const float mieM = (1.0f + cosGamma * cosGamma)
                     / std::pow(1.0f + config[8] * config[8] - 2.0f * config[8] * cosGamma, 1.5f);
    const float zenith = std::sqrt(cosTheta);
    return (1.0f + config[0] * std::exp(config[1] / (cosTheta + 0.01f)))
         * (config[2] + config[3] * expM + config[5] * rayM + config[6] * mieM + config[7] * zenith);
}

float CSkyModel::GetRadiance(float theta, float gamma, float wavelength) const
{
    // Bands lie 40 nm apart from 320 nm. For 650 nm low is 8 and the fraction 0.25, so three
    // quarters come from 640 nm and one quarter from 680 nm.
    const int low = (static_cast<int>(wavelength) - 320) / 40;
    if (low < 0 || low >= sm_nBands)
        return 0.0f;
    const float fraction = std::fmod((wavelength - 320.0f) / 40.0f, 1.0f);
    auto band = [&](int w) {
        return GetRadianceInternal(m_aafConfigs[w], theta, gamma) * m_afRadiances[w]
             * m_afEmissionCorrectionSky[w];
    };
    const float lowValue = band(low);
    if (fraction < 0.000001f)
        return lowValue;
    float result = (1.0f - fraction) * lowValue;
    if (low + 1 < sm_nBands)
        result += fraction * band(low + 1);
    return result;
}

float CSkyModel::SolarRadianceInternal(int turbidityIndex, int bandIndex, float elevation) const
{
    if (elevation < 0.0f)
        return 0.0f;
    constexpr int pieces = SkyModelDatasets::sm_nSolarPieces;
    constexpr int order = SkyModelDatasets::sm_nSolarOrder;
    // Pieces are spaced by the cube root of the elevation, shortest near the horizon. The minimum
    // keeps an elevation of pi/2 inside the last piece.
    const int piece = std::min(
        static_cast<int>(std::pow(2.0f * elevation / kPi, 1.0f / 3.0f) * pieces), pieces - 1);
    const float breakX = std::pow(static_cast<float>(piece) / pieces, 3.0f) * (kPi * 0.5f);
    // Each piece stores its highest power first, so the pointer starts at the last coefficient,
    // the constant, and walks backwards as the power of x rises. The turbidity index counts from 0
    // here.
    const float* coefficients = SkyModelDatasets::solarDatasets[bandIndex]
                              + (order * pieces * turbidityIndex + order * (piece + 1) - 1);
    const float x = elevation - breakX;
    float result = 0.0f;
    float power = 1.0f;
    for (int i = 0; i < order; ++i) {
        result += power * *coefficients--;
        power *= x;
    }
    return result * m_afEmissionCorrectionSun[bandIndex];
}

float CSkyModel::SolarRadianceInternal2(float wavelength, float elevation, float gamma,
                                        const CGradient& gradient) const
{
    assert(wavelength >= 320.0f && wavelength <= 720.0f);
    assert(m_fTurbidity >= 1.0f && m_fTurbidity <= 10.0f);

    // Outside the disc there is nothing to look up.
    const float sinGamma = std::sin(gamma);
    const float sinRadius = std::sin(m_fSolarRadius);
    // s is 1 at the centre and 0 at the rim; halfway out it is 0.75, and the gradient is read at
    // 0.25. The sine is small opposite the sun too, so callers pass only gammas below pi/2, or a
    // second disc would appear there.
    const float s = 1.0f - sinGamma * sinGamma / (sinRadius * sinRadius);
    if (s <= 0.0f)
        return 0.0f;
    float edge = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    gradient.ColourFromPosition(1.0f - s, edge, g, b);

    int t0 = static_cast<int>(m_fTurbidity) - 1;
    float tf = m_fTurbidity - static_cast<float>(t0 + 1);
    int w0 = static_cast<int>((wavelength - 320.0f) / 40.0f);
    float wf = std::fmod(wavelength, 40.0f) / 40.0f;
    // The blend reads t0 + 1 and w0 + 1, so the top of each range becomes full weight on the upper
    // neighbour: turbidity 10 gives t0 = 8 and tf = 1, and 720 nm gives w0 = 9 and wf = 1.
    if (t0 == SkyModelDatasets::sm_nTurbidities - 1) {
        t0 = SkyModelDatasets::sm_nTurbidities - 2;
        tf = 1.0f;
    }
    if (w0 == sm_nBands - 1) {
        w0 = sm_nBands - 2;
        wf = 1.0f;
    }
    const float direct
        = (1.0f - tf) * ((1.0f - wf) * SolarRadianceInternal(t0, w0, elevation)
                         + wf * SolarRadianceInternal(t0, w0 + 1, elevation))
        + tf * ((1.0f - wf) * SolarRadianceInternal(t0 + 1, w0, elevation)
                + wf * SolarRadianceInternal(t0 + 1, w0 + 1, elevation));

    const float* ldLow = SkyModelDatasets::limbDarkeningDatasets[w0];
    const float* ldHigh = SkyModelDatasets::limbDarkeningDatasets[w0 + 1];
    const float c = std::sqrt(s);
    float darkening = 0.0f;
    float power = 1.0f;
    for (int i = 0; i < SkyModelDatasets::sm_nLimbCoefficients; ++i) {
        darkening += ((1.0f - wf) * ldLow[i] + wf * ldHigh[i]) * power;
        power *= c;
    }

    // A larger disc keeps the sun's energy: its radiance falls with the square of the scale.
    const float scale = m_fSolarRadiusMultiplier == 0.0f ? 1.0f : m_fSolarRadiusMultiplier;
    return direct * darkening * edge / (scale * scale) * m_fSolarEnergyMultiplier;
}

float CSkyModel::GetSolarRadiance(float theta, float gamma, float wavelength,
                                  const CGradient& gradient) const
{
    float result = 0.0f;
    // The elevation passed on is that of the view ray, not of the sun, so any part of the disc
    // below the horizon gives 0.
    if (gamma < kPi / 2.0f)
        result = SolarRadianceInternal2(wavelength, kPi / 2.0f - theta, gamma, gradient);
    if (m_bAtmosphereVisibility)
        result += GetRadiance(theta, gamma, wavelength);
    return result;
}

void CSkyModel::GetColour(float theta, float gamma, Imath::C3f& rgb, const CGradient& gradient) const
{
    assert(theta >= 0.0f && theta <= kPi);
    assert(gamma >= 0.0f && gamma <= 2.0f * kPi);
    for (int c = 0; c < 3; ++c) {
        const float wavelength = sm_afRGBWavelengths[c];
        float value = 0.0f;
        if (m_bAtmosphereVisibility)
            value = GetRadiance(theta, gamma, wavelength);
        if (m_bSolarDiskVisibility && gamma < kPi / 2.0f)
            value += SolarRadianceInternal2(wavelength, kPi / 2.0f - theta, gamma, gradient);
        rgb[c] = value;
    }
}

float CSkyModel::SamplePeakLuminosity() const
{
    // Samples the sky straight towards the sun and keeps the largest of the three channels; the
    // disc's own radiance is not included.
    float peak = GetRadiance(kPi / 2.0f - m_fSolarElevation, 0.0f, sm_afRGBWavelengths[0]);
    for (int c = 1; c < 3; ++c)
        peak = std::max(peak, GetRadiance(kPi / 2.0f - m_fSolarElevation, 0.0f, sm_afRGBWavelengths[c]));
    return peak;
}

void CSkyModel::GetThetaGammaFromUV(float u, float v, float& theta, float& gamma) const
{
    // The half turn puts the sun, which lies at phi 0, in the middle of the square: u = 0.5 gives
    // 2 pi, a full circle. A sun at 45 degrees is thus found at u = 0.5, v = 0.25.
    float phi = 2.0f * kPi * u + kPi;
    if (phi > 2.0f * kPi)
        phi -= 2.0f * kPi;
    const float thetaView = kPi * v;
    const Imath::V3f direction(std::cos(phi) * std::sin(thetaView),
                               std::sin(phi) * std::sin(thetaView), std::cos(thetaView));
    // Rounding can push the cosine marginally past +-1 when looking straight at the sun.
    gamma = std::acos(std::clamp(m_vSunDirection.dot(direction), -1.0f, 1.0f));
    theta = std::acos(std::cos(thetaView));
}

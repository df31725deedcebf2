/*
 * Converts colours along two separate routes. The double-precision route reduces a spectrum to a
 * chromaticity, then maps it to RGB through the primaries and white point an object holds;
 * ConstrainRgb and NormRgb can then bring the result into range. The single-precision route is
 * static, ignores those members and uses fixed Rec. 709 and white constants, with XYZ as the link
 * between RGB and L*a*b*. The black-body temperature is the only mutable state shared between
 * calls.
 */
#include "scene/shading/CieColourSystem.h"

#include <OpenEXR/ImfChromaticities.h>

#include <algorithm>
#include <cmath>

// A static because the spectrum callback receives only a wavelength. Changing it while another
// thread is summing a spectrum would mix two temperatures in one result.
double CieColourSystem::sm_bBlackBodyTemperature = 5000.0;

namespace {

const float kWhiteX = 0.950456f;
const float kWhiteY = 1.0f;
const float kWhiteZ = 1.088754f;
// Change these two together: kKappa * kEpsilon is about 8, which makes both branches of LabF meet
// near 0.2069.
const float kEpsilon = 0.008856f;
const float kKappa = 903.3f;

const Imf::Chromaticities& Rec709()
{
    static const Imf::Chromaticities chromaticities(Imath::V2f(0.64f, 0.33f), Imath::V2f(0.30f, 0.60f),
                                                    Imath::V2f(0.15f, 0.06f),
                                                    Imath::V2f(0.3127f, 0.3290f));
    return chromaticities;
}

float LabF(float t)
{
    return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0f) / 116.0f;
}

} // namespace

// Name and white point are kept as pointers, so both must outlive the object; the member XyzToRgb
// reads the white point without a null check.
CieColourSystem::CieColourSystem(const char* name, double redX, double redY, double greenX,
                                 double greenY, double blueX, double blueY,
                                 const CieWhitePoint* whitePoint, double gamma)
    : m_pszName(name), m_dRedX(redX), m_dRedY(redY), m_dGreenX(greenX), m_dGreenY(greenY),
      m_dBlueX(blueX), m_dBlueY(blueY), m_pWhitePoint(whitePoint), m_dGamma(gamma)
{
}

double CieColourSystem::BlackbodyEmittance(double wavelengthNm)
{
    // The constants below expect metres: 500 nm becomes 5e-7, and at 5000 K the exponent is
    // 0.014388 / 0.0025, about 5.76.
    const double w = wavelengthNm * 1e-9;
    return 3.74183e-16 * std::pow(w, -5.0)
        / (std::exp(0.014388 / (w * sm_bBlackBodyTemperature)) - 1.0);
}

void CieColourSystem::BlackbodyToXyz(double& x, double& y, double& z)
{
    SpectrumToXyz(BlackbodyEmittance, x, y, z);
}

void CieColourSystem::SpectrumToXyz(double (*spectrum)(double), double& x, double& y, double& z)
{
    double X = 0.0, Y = 0.0, Z = 0.0;
    for (int i = 0; i < 81; ++i) {
        const double m = spectrum(380.0 + 5.0 * i);
        X += m * sm_CieColourMatch1931_2deg[i][0];
        Y += m * sm_CieColourMatch1931_2deg[i][1];
        Z += m * sm_CieColourMatch1931_2deg[i][2];
    }
    // Dividing by the sum cancels the spectrum's absolute scale and the 5 nm step, so neither is
    // applied above. The sum must not be zero.
    const double sum = X + Y + Z;
    x = X / sum;
    y = Y / sum;
    z = Z / sum;
}

void CieColourSystem::XyzToRgb(double x, double y, double z, double& r, double& g, double& b) const
{
    const double xr = m_dRedX, yr = m_dRedY, zr = 1.0 - (xr + yr);
    const double xg = m_dGreenX, yg = m_dGreenY, zg = 1.0 - (xg + yg);
    const double xb = m_dBlueX, yb = m_dBlueY, zb = 1.0 - (xb + yb);
    const double xw = m_pWhitePoint->m_dX, yw = m_pWhitePoint->m_dY, zw = 1.0 - (xw + yw);

    // Each row is the cross product of the other two primaries, so the red row gives 0 for pure
    // green or pure blue.
    double rx = yg * zb - yb * zg, ry = xb * zg - xg * zb, rz = xg * yb - xb * yg;
    double gx = yb * zr - yr * zb, gy = xr * zb - xb * zr, gz = xb * yr - xr * yb;
    double bx = yr * zg - yg * zr, by = xg * zr - xr * zg, bz = xr * yg - xg * yr;

    // Dividing by yw takes the white at luminance 1. A white chromaticity passed in unscaled
    // therefore gives r = g = b = yw, for example 0.329.
    const double rw = (rx * xw + ry * yw + rz * zw) / yw;
    const double gw = (gx * xw + gy * yw + gz * zw) / yw;
    const double bw = (bx * xw + by * yw + bz * zw) / yw;
    rx /= rw; ry /= rw; rz /= rw;
    gx /= gw; gy /= gw; gz /= gw;
    bx /= bw; by /= bw; bz /= bw;

    r = rx * x + ry * y + rz * z;
    g = gx * x + gy * y + gz * z;
    b = bx * x + by * y + bz * z;
}

bool CieColourSystem::ConstrainRgb(double& r, double& g, double& b)
{
    // Adding the same amount to all three lifts the lowest to 0: (-0.2, 0.5, 1.0) becomes (0, 0.7,
    // 1.2). The largest can pass 1, so normalise afterwards.
    const double w = -std::min({0.0, r, g, b});
    if (w > 0.0) {
        r += w;
        g += w;
        b += w;
        return true;
    }
    return false;
}

void CieColourSystem::NormRgb(double& r, double& g, double& b)
{
    const double greatest = std::max({r, g, b});
    if (greatest > 0.0) {
        r /= greatest;
        g /= greatest;
        b /= greatest;
    }
}

void CieColourSystem::XyzToRgb(const Imath::V3f& xyz, Imath::V3f& rgb)
{
    Imf::XYZtoRGB(Rec709(), 1.0f).multVecMatrix(xyz, rgb);
}

void CieColourSystem::RgbToXyz(const Imath::V3f& rgb, Imath::V3f& xyz)
{
    // The matrix scales with this value, so a grey of 0.5 gets Y = 0.5 * 0.5 = 0.25.
    const float luminance = std::max({rgb.x, rgb.y, rgb.z});
    Imf::RGBtoXYZ(Rec709(), luminance).multVecMatrix(rgb, xyz);
}

void CieColourSystem::XyzToCieLab(const Imath::V3f& xyz, Imath::V3f& lab)
{
    const float fx = LabF(xyz.x / kWhiteX);
    const float fy = LabF(xyz.y / kWhiteY);
    const float fz = LabF(xyz.z / kWhiteZ);
    lab = Imath::V3f(116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz));
}

void CieColourSystem::CieLabToXyz(const Imath::V3f& lab, Imath::V3f& xyz)
{
    const float fy = (lab.x + 16.0f) / 116.0f;
    const float fx = lab.y / 500.0f + fy;
    const float fz = fy - lab.z / 200.0f;
    const float fx3 = fx * fx * fx;
    const float fz3 = fz * fz * fz;
    const float xr = fx3 > kEpsilon ? fx3 : (116.0f * fx - 16.0f) / kKappa;
    // The limit is kKappa * kEpsilon, LabF's threshold expressed as L*.
    const float yr = lab.x > 7.999625f ? fy * fy * fy : lab.x / kKappa;
    const float zr = fz3 > kEpsilon ? fz3 : (116.0f * fz - 16.0f) / kKappa;
    xyz = Imath::V3f(xr * kWhiteX, yr * kWhiteY, zr * kWhiteZ);
}

void CieColourSystem::RgbToHsl(const Imath::V3f& rgb, Imath::V3f& hsl)
{
    const float r = rgb.x, g = rgb.y, b = rgb.z;
    const float greatest = std::max({r, g, b});
    const float least = std::min({r, g, b});
    const float l = (greatest + least) / 2.0f;
    // Greys leave here, since d would be 0 in the divisions below.
    if (greatest == least) {
        hsl = Imath::V3f(0.0f, 0.0f, l);
        return;
    }
    const float d = greatest - least;
    const float s = l < 0.5f ? d / (greatest + least) : d / (2.0f - greatest - least);
    const float dr = ((greatest - r) / 6.0f + d / 2.0f) / d;
    const float dg = ((greatest - g) / 6.0f + d / 2.0f) / d;
    const float db = ((greatest - b) / 6.0f + d / 2.0f) / d;
    float h;
    if (r == greatest)
        h = db - dg;
    else if (g == greatest)
        h = 1.0f / 3.0f + dr - db;
    else
        h = 2.0f / 3.0f + dg - dr;
    // Reds leaning to blue come out negative: (1, 0, 0.5) gives -1/12, which wraps to 11/12.
    if (h < 0.0f)
        h += 1.0f;
    if (h > 1.0f)
        h -= 1.0f;
    hsl = Imath::V3f(h, s, l);
}

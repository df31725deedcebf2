#pragma once

#include <Imath/ImathVec.h>

// A white point of a colour system.
struct CieWhitePoint
{
    const char* m_pszName;
    double m_dX;
    double m_dY;
    double m_dTemperature;
    const char* m_pszDescription;
};

// Colour science: black-body colours, chromaticity to RGB for one colour system, and the
// conversions between linear RGB (Rec. 709 primaries, D65), XYZ, L*a*b* and HSL.
class CieColourSystem
{
public:
    CieColourSystem(const char* name, double redX, double redY, double greenX, double greenY,
                    double blueX, double blueY, const CieWhitePoint* whitePoint, double gamma);

    // Temperature in kelvin used by the black-body functions; callers set it before each call.
    static double sm_bBlackBodyTemperature;
    // x̄, ȳ, z̄ of the CIE 1931 2° observer from 380 to 780 nm in 5 nm steps.
    static const double sm_CieColourMatch1931_2deg[81][3];

    // Planck's spectral emittance at the wavelength (nm) and sm_bBlackBodyTemperature.
    static double BlackbodyEmittance(double wavelengthNm);
    // Chromaticity (x + y + z = 1) of the black body at sm_bBlackBodyTemperature.
    static void BlackbodyToXyz(double& x, double& y, double& z);
    // Chromaticity of any spectrum.
    static void SpectrumToXyz(double (*spectrum)(double wavelengthNm), double& x, double& y,
                              double& z);

    // RGB of a chromaticity in this system, scaled so the white point has luminance 1.
    void XyzToRgb(double x, double y, double z, double& r, double& g, double& b) const;
    // Desaturates a colour with a negative component onto the gamut boundary; true when it
    // changed anything.
    static bool ConstrainRgb(double& r, double& g, double& b);
    // Divides by the largest component when that is positive.
    static void NormRgb(double& r, double& g, double& b);

    // Linear Rec. 709 RGB and XYZ. RgbToXyz takes the largest component as the white
    // luminance, so the two are inverse only for colours whose largest component is 1.
    static void XyzToRgb(const Imath::V3f& xyz, Imath::V3f& rgb);
    static void RgbToXyz(const Imath::V3f& rgb, Imath::V3f& xyz);
    // CIE L*a*b* against the D65 white.
    static void XyzToCieLab(const Imath::V3f& xyz, Imath::V3f& lab);
    static void CieLabToXyz(const Imath::V3f& lab, Imath::V3f& xyz);
    // Hue, saturation and lightness, each 0 to 1.
    static void RgbToHsl(const Imath::V3f& rgb, Imath::V3f& hsl);

    const char* m_pszName;
    double m_dRedX;
    double m_dRedY;
    double m_dGreenX;
    double m_dGreenY;
    double m_dBlueX;
    double m_dBlueY;
    const CieWhitePoint* m_pWhitePoint;
    double m_dGamma;
};

/*
 * Holds the constant tables behind the colour-temperature controls: white points, and colour
 * systems that refer to them by address. Other code reaches the rows by position, so their order
 * matters as much as their contents. The white-point list takes its rows from the first table, and
 * the ribbon computes its colours with one row of the second.
 */
#include "colour/CKelvinCtrlColourSystems.h"

// Each row gives name, x, y, kelvin and description. The third chromaticity coordinate is 1 - x -
// y and is not stored; for Illuminant E all three come to about a third.
const CWhitePoint whitePoints[20] = {
    {"Illuminant A", 0.45117, 0.40594, 2856, "Tungsten filament"},
    {"Illuminant B", 0.3498, 0.3527, 4874, "Simulated direct noon sunlight"},
    {"Illuminant C", 0.31039, 0.31905, 6774, "Simulated north sky daylight"},
    {"Illuminant D50", 0.34773, 0.35952, 5003, "Natural daylight (Color rendering)"},
    {"Illuminant D55", 0.33411, 0.34877, 5503, "Natural daylight (Color photography)"},
    {"Illuminant D65", 0.31382, 0.331, 6504,
     "Natural north sky noon daylight (TV, sRGB color space)"},
    {"Illuminant D75", 0.29968, 0.3174, 7504, "Natural overcast daylight"},
    {"Illuminant E", 0.33333, 0.33333, 5454, "Equal energy radiator"},
    {"Illuminant F1", 0.31811, 0.33559, 6430, "Daylight fluorescent"},
    {"Illuminant F2", 0.37925, 0.36733, 4230, "Cool white fluorescent"},
    {"Illuminant F3", 0.41761, 0.38324, 3450, "White fluorescent"},
    {"Illuminant F4", 0.4492, 0.39074, 2940, "Warm white fluorescent"},
    {"Illuminant F5", 0.31975, 0.34246, 6350, "Daylight fluorescent"},
    {"Illuminant F6", 0.3866, 0.37847, 4150, "Daylight white fluorescent"},
    {"Illuminant F7", 0.31569, 0.3296, 6500, "Broadband daylight fluorescent (D65 simulator)"},
    {"Illuminant F8", 0.34902, 0.35939, 5000, "Broadband D50 simulator"},
    {"Illuminant F9", 0.37829, 0.37045, 4150, "Broadband cool white fluorescent"},
    {"Illuminant F10", 0.3509, 0.35444, 5000, "Narrowband Philips TL85"},
    {"Illuminant F11", 0.38541, 0.37123, 4000, "Narrowband white fluorescent (Philips TL84)"},
    {"Illuminant F12", 0.44256, 0.39717, 3000, "Narrowband Philips TL83"},
};

namespace {

// These positions count from 0 and are tied to the row order above: a row inserted before one of
// them would give the colour systems another white point without a compile error.
const CWhitePoint* const scIlluminantC = &whitePoints[2];
const CWhitePoint* const scIlluminantD65 = &whitePoints[5];
const CWhitePoint* const scIlluminantE = &whitePoints[7];

} // namespace

// After the name come the x and y of the red, green and blue primaries, then the white point. The
// Rec. 709 row has to stay at index 5, the value of scRec709ColourSystem. It differs from the EBU
// row in its primaries only by the green x, 0.30 against 0.29.
const CieColourSystem g_ColourSystems[6] = {
    {"NTSC", 0.67, 0.33, 0.21, 0.71, 0.14, 0.08, scIlluminantC, 0.0},
    {"EBU (PAL/SECAM)", 0.64, 0.33, 0.29, 0.60, 0.15, 0.06, scIlluminantD65, 0.0},
    {"SMPTE", 0.630, 0.340, 0.310, 0.595, 0.155, 0.070, scIlluminantD65, 0.0},
    {"HDTV", 0.670, 0.330, 0.210, 0.710, 0.150, 0.060, scIlluminantD65, 0.0},
    {"CIE", 0.7355, 0.2645, 0.2658, 0.7243, 0.1669, 0.0085, scIlluminantE, 0.0},
    {"CIE REC 709 (sRGB)", 0.64, 0.33, 0.30, 0.60, 0.15, 0.06, scIlluminantD65, 0.0},
};

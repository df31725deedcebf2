#pragma once

#include "scene/shading/CieColourSystem.h"

// A white point: name, chromaticity x and y, correlated colour temperature in kelvin and a
// description.
using CWhitePoint = CieWhitePoint;

// The twenty CIE standard illuminants, chromaticities of the 1964 10-degree observer.
extern const CWhitePoint whitePoints[20];

// The published colour systems: NTSC, EBU, SMPTE, HDTV, CIE and Rec. 709. Colours of a
// temperature are computed in the last one.
extern const CieColourSystem g_ColourSystems[6];
constexpr int scRec709ColourSystem = 5;

#pragma once

#include "core/CCacheColour.h"

// Blends a light's averaged production sample (r, g, b, alpha a) into a destination pixel by
// the light's master blend mode (0 add, 1 multiply, 2 over, 3 low pass, 4 colour,
// 5 saturation, 6 hue, 7 amplify). inverse inverts the mode where it has an inverse; preserveAlpha
// leaves the destination alpha alone (it is still clamped where the mode clamps it). Divisions
// whose divisor is 0 give 0. Modes outside 0 to 7 leave the pixel unchanged.
void BlendProductionPixel(CCacheColour& destination, float r, float g, float b, float a,
                          unsigned mode, bool inverse, bool preserveAlpha);

// The column of a production map of the given width that source column col is written to,
// for a map rotated by rotationDegrees and optionally mirrored; always inside [0, width).
unsigned ProductionWriteColumn(unsigned col, unsigned width, float rotationDegrees, bool mirror);

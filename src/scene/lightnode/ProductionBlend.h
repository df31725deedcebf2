#pragma once

#include "core/CCacheColour.h"

// Blends a light's averaged production sample (r, g, b, alpha a) into a destination pixel by
// the light's master blend mode (eBlendModeTypes). inverse inverts the mode where it has an
// inverse; preserveAlpha leaves the destination alpha alone (it is still clamped where the mode
// clamps it). Divisions whose divisor is 0 give 0. Other modes leave the pixel unchanged.
void BlendProductionPixel(CCacheColour& destination, float r, float g, float b, float a,
                          unsigned mode, bool inverse, bool preserveAlpha);

// The column of a production map of the given width that source column col is written to,
// for a map rotated by rotationDegrees and optionally mirrored; always inside [0, width).
unsigned ProductionWriteColumn(unsigned col, unsigned width, float rotationDegrees, bool mirror);

#pragma once

// Which bins of the hue/saturation gamut the colour picker shows, from an analysed image's usage.
// Bins not shown are black.
enum eGamutView
{
    // The full gamut.
    GV_FULL = 0,
    // Bins with nonzero coverage, in full colour.
    GV_USED = 1,
    // Bins with nonzero coverage, their value the coverage over the largest coverage.
    GV_USED_BY_COVERAGE = 2,
    // Bins whose coverage fraction is nonzero and at least 1 - threshold / 1000.
    GV_COVERAGE_THRESHOLD = 3,
    // Bins whose brightest value x (threshold / 200)^2 is above 1; above 995 every lit bin.
    GV_DOMINANCE_THRESHOLD = 4
};

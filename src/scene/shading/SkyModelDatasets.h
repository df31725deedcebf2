#pragma once
// The spectral datasets of the analytic sky model, one table per wavelength band
// (band w is 320 + 40w nm). Generated at build time from the published data.

namespace SkyModelDatasets {

constexpr int sm_nBands = 11;
constexpr int sm_nCoefficients = 9;
constexpr int sm_nControlPoints = 6;
constexpr int sm_nTurbidities = 10;
constexpr int sm_nSolarPieces = 45;
constexpr int sm_nSolarOrder = 4;
constexpr int sm_nLimbCoefficients = 6;

// [albedo 0..1][turbidity 1..10][control point][coefficient]: 1,080 values per band.
extern const float* const datasets[sm_nBands];
// [albedo 0..1][turbidity 1..10][control point]: 120 values per band.
extern const float* const datasetsRad[sm_nBands];
// [turbidity 1..10][piece][coefficient]: 1,800 values per band.
extern const float* const solarDatasets[sm_nBands];
// Six polynomial coefficients per band.
extern const float* const limbDarkeningDatasets[sm_nBands];

} // namespace SkyModelDatasets

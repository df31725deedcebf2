#pragma once

#include <cstddef>

// Pixels x0 to x1 (not included) of rows y0 to y1 of a picture as shown, a reader's floats a
// pixel, a row's first pixel rowFloats floats after the one before.
struct CPictureBand
{
    const float* m_pFirst;
    int m_nY0, m_nY1, m_nX0, m_nX1;
    size_t m_nRowFloats;
};

#pragma once

// Where each value sits in a camera's details, the block of floats the renderer, the project and
// the render view exchange: a 4 x 4 row-major matrix, then the lens.
enum eCameraDetails : unsigned
{
    CD_MATRIX = 0, // 16 values
    CD_APERTURE = 16,
    CD_FILM_BACK_X = 17,
    CD_FILM_BACK_Y = 18,
    CD_FOCAL_LENGTH = 19,
    CD_ASPECT = 20,
    CD_COUNT = 21
};

/*
 * Inverts, multiplies and builds 4 x 4 matrices and applies them to points and directions. The
 * functions work on locals or read their inputs before they write, which is what lets a caller
 * pass one array as both argument and result. Matrix sums run in double and are narrowed to float
 * at the end.
 */
#include "GlowvexMatrix.h"

#include <cmath>
#include <cstring>

bool mi_matrix_invert(miMatrix result, const miMatrix m)
{
    // Gauss-Jordan elimination with partial pivoting, in double precision.
    double a[4][8];
    // The left half of a holds m and the right half the identity: the row steps that turn the left
    // into the identity turn the right into the inverse.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m[r * 4 + c];
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        // The largest entry left in the column becomes the pivot, so a zero on the diagonal, as in
        // a matrix that swaps two axes, does not stop the inversion.
        for (int r = col + 1; r < 4; ++r) {
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        }
        // This exit comes before the first write to result, which keeps the caller's matrix intact
        // on failure.
        if (std::fabs(a[pivot][col]) < 1e-12)
            return false;
        if (pivot != col) {
            for (int c = 0; c < 8; ++c)
                std::swap(a[pivot][c], a[col][c]);
        }
        const double inv = 1.0 / a[col][col];
        for (int c = 0; c < 8; ++c)
            a[col][c] *= inv;
        for (int r = 0; r < 4; ++r) {
            if (r == col)
                continue;
            // Saved first, since the loop below changes a[r][col] while later columns still need
            // the old factor.
            const double f = a[r][col];
            for (int c = 0; c < 8; ++c)
                a[r][c] -= f * a[col][c];
        }
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            result[r * 4 + c] = static_cast<miScalar>(a[r][c + 4]);
    }
    return true;
}

void mi_matrix_prod(miMatrix result, const miMatrix a, const miMatrix b)
{
    miMatrix p;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k)
                s += static_cast<double>(a[r * 4 + k]) * b[k * 4 + c];
            p[r * 4 + c] = static_cast<miScalar>(s);
        }
    }
    std::memcpy(result, p, sizeof(miMatrix));
}

void mi_matrix_rotate(miMatrix result, miScalar x, miScalar y, miScalar z)
{
    const miScalar cx = std::cos(x), sx = std::sin(x);
    const miScalar cy = std::cos(y), sy = std::sin(y);
    const miScalar cz = std::cos(z), sz = std::sin(z);
    // Row-vector forms: v * Rx * Ry * Rz.
    const miMatrix rx = {1, 0, 0, 0, 0, cx, sx, 0, 0, -sx, cx, 0, 0, 0, 0, 1};
    // The minus sign sits in the first row here, unlike in rx and rz: at 90 degrees the third row
    // is (1, 0, 0), so Z turns to X.
    const miMatrix ry = {cy, 0, -sy, 0, 0, 1, 0, 0, sy, 0, cy, 0, 0, 0, 0, 1};
    const miMatrix rz = {cz, sz, 0, 0, -sz, cz, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    miMatrix xy;
    mi_matrix_prod(xy, rx, ry);
    mi_matrix_prod(result, xy, rz);
}

void mi_matrix_rotate_axis(miMatrix result, const miVector* axis, miScalar angle)
{
    double x = axis->x, y = axis->y, z = axis->z;
    const double len = std::sqrt(x * x + y * y + z * z);
    if (len > 0.0) {
        x /= len;
        y /= len;
        z /= len;
    }
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    // The transpose of the column-vector rotation, so that row vectors turn right-handed.
    const double m[16] = {t * x * x + c,     t * x * y + s * z, t * x * z - s * y, 0,
                          t * x * y - s * z, t * y * y + c,     t * y * z + s * x, 0,
                          t * x * z + s * y, t * y * z - s * x, t * z * z + c,     0,
                          0,                 0,                 0,                 1};
    for (int i = 0; i < 16; ++i)
        result[i] = static_cast<miScalar>(m[i]);
}

void mi_point_transform(miVector* result, const miVector* point, const miMatrix m)
{
    const miScalar x = point->x, y = point->y, z = point->z;
    miScalar rx = x * m[0] + y * m[4] + z * m[8] + m[12];
    miScalar ry = x * m[1] + y * m[5] + z * m[9] + m[13];
    miScalar rz = x * m[2] + y * m[6] + z * m[10] + m[14];
    const miScalar w = x * m[3] + y * m[7] + z * m[11] + m[15];
    // A projection can give w = 2, which halves the coordinates; at w = 0 there is no finite point
    // and they stay undivided.
    if (w != 0.0f && w != 1.0f) {
        rx /= w;
        ry /= w;
        rz /= w;
    }
    *result = {rx, ry, rz};
}

void mi_vector_transform(miVector* result, const miVector* vector, const miMatrix m)
{
    // Elements 12 to 14 stay out, so a translation leaves directions alone. The length is not
    // restored: a scale of 2 doubles it.
    const miScalar x = vector->x, y = vector->y, z = vector->z;
    *result = {x * m[0] + y * m[4] + z * m[8], x * m[1] + y * m[5] + z * m[9],
               x * m[2] + y * m[6] + z * m[10]};
}

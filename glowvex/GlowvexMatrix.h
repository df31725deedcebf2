#pragma once

// Matrix helpers of the renderer. Matrices are 16 floats, row-major, applied to row vectors
// (translation in elements 12 to 14); products read left to right: v * mi_matrix_prod(a, b)
// applies a first, then b. Results may alias the arguments.

typedef float miScalar;
typedef miScalar miMatrix[16];

struct miVector
{
    miScalar x;
    miScalar y;
    miScalar z;
};

// result = the inverse of m; false (result untouched) for a singular matrix.
bool mi_matrix_invert(miMatrix result, const miMatrix m);
// result = a * b.
void mi_matrix_prod(miMatrix result, const miMatrix a, const miMatrix b);
// result = rotation about X by x, then about Y by y, then about Z by z (radians, right-handed).
void mi_matrix_rotate(miMatrix result, miScalar x, miScalar y, miScalar z);
// result = rotation about the axis (normalised here) by angle radians, right-handed.
void mi_matrix_rotate_axis(miMatrix result, const miVector* axis, miScalar angle);
// result = the point (w = 1) transformed by m, divided by its w when that is not 0 or 1.
void mi_point_transform(miVector* result, const miVector* point, const miMatrix m);
// result = the direction (w = 0) transformed by m.
void mi_vector_transform(miVector* result, const miVector* vector, const miMatrix m);

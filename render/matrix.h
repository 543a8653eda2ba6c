// 16.16 matrices: 16 i32, row-major (entry 4r + c), vertices as column
// vectors, so the translation stands in column 3.
#pragma once

#include <cstdint>

// p = a x b: each entry the 64-bit sum of four 64-bit products shifted
// right by 16, low 32 bits kept. p may alias a or b.
void swr_matrix_multiply(int32_t* p, int32_t const* a, int32_t const* b);
void swr_matrix_identity(int32_t* m);

// The projection builders, all arguments 16.16. With equal bounds (r = l,
// t = b or f = n) the orthographic and frustum builders leave m as it was.
void swr_ortho_matrix(int32_t* m, int32_t l, int32_t r, int32_t b, int32_t t, int32_t n, int32_t f);
void swr_frustum_matrix(int32_t* m, int32_t l, int32_t r, int32_t b, int32_t t, int32_t n, int32_t f);
// fovy in degrees; with f = n, or a zero sine or aspect, m becomes identity.
void swr_perspective_matrix(int32_t* m, int32_t fovy, int32_t aspect, int32_t n, int32_t f);

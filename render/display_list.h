// Display lists: float vertex arrays converted to 16.16 with a triangle
// index list, drawn at once or recorded for later.
#pragma once

#include <cstdint>

#include "core/dyn_array.h"

// One vertex of a batch, all 16.16; the geometry stage reads it with a
// stride of 44 bytes.
struct BatchVertex {
    int32_t x, y, z;
    int32_t nx, ny, nz;
    int32_t r, g, b; // 1.0 = full intensity
    int32_t u, v;    // 0..1 across the texture
};
static_assert(sizeof(BatchVertex) == 44, "the geometry stage steps vertices by 44 bytes");

struct DisplayList {
    DynArray<BatchVertex> vertices;
    DynArray<int32_t> indices; // three per triangle
    int32_t has_uv = 0;
    int32_t has_colour = 0;
    int32_t has_normals = 0;
};

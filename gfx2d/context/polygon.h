// The 2D polygon buffer: the vertices of the polygon being built and the
// sprite that textures it, handed to the rendering layer as one triangle fan.
#pragma once

#include "core/dyn_array.h"

#include <cstdint>

// Eight float32 in the layout the rendering layer reads: position in drawing
// coordinates, texture coordinates (0..1, v upwards), colour 0..1 and alpha.
struct PolygonVertex {
    float x, y;
    float u, v;
    float r, g, b;
    float a;
};
static_assert(sizeof(PolygonVertex) == 8 * sizeof(float));

struct PolygonBuffer {
    // The sprite slot whose image textures the polygon; negative: none. The
    // same variable the sprite texture binding sets.
    int32_t texture_sprite = 0;
    DynArray<PolygonVertex> vertices;
};

extern PolygonBuffer gfx_polygon_buffer;

// The object the scene benchmarks build: a waving sheet of strips, `rows`
// strips of `columns` vertex pairs each (2 x columns - 2 triangles a strip),
// spaced `spacing` apart from (origin, origin) in x and z, coloured by row
// in eight colours, built vertex by vertex into slot 0.
#pragma once

#include <cmath>
#include <cstdint>

#include "scene3d/halcyon3d.h"

inline float sheet_height(float x, float z)
{
    return 0.3f * std::sin(x) * std::cos(z);
}

inline void build_sheet(Halcyon3D& scene, int rows, int columns, float spacing = 0.1f, float origin = 0.0f)
{
    scene.begin_object(0, 1);
    for (int r = 0; r < rows; ++r) {
        if (r > 0)
            scene.add_strip_break(1);
        for (int c = 0; c < columns; ++c) {
            for (int edge = 0; edge < 2; ++edge) {
                float const x = origin + spacing * static_cast<float>(c);
                float const z = origin + spacing * static_cast<float>(r + edge);
                scene.add_vertex(x, sheet_height(x, z), z, x, z, 0x00204080u + static_cast<uint32_t>(r % 8) * 0x10);
            }
        }
    }
    scene.end_object();
}

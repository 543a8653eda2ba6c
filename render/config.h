// Named constants of the software pipeline.
#pragma once

#include <cstdint>

namespace swr {

// The system's key colour, RGB(255, 0, 128) in RGB565.
constexpr uint16_t default_texture_key = 0xF810;
// Depth starts at 0x7F7F, above every depth the pipeline writes (0..16383),
// so a fresh pixel passes its first depth test.
constexpr int16_t depth_clear_value = 0x7F7F;

constexpr int matrix_stack_depth = 16;

// swr_set_cull_face codes (the OpenGL front and back face values).
constexpr int32_t cull_front_code = 1028;
constexpr int32_t cull_back_code = 1029;

// Geometry batch: a triangle batch flushes at 96 indices (32 triangles).
constexpr int triangle_batch_indices = 96;
constexpr int line_batch_indices = 64;
constexpr int point_batch_indices = 32;
// Room for a full batch whose every triangle is clipped into a convex
// nine-gon (12 new vertices, 6 more fan triangles each).
constexpr int max_batch_vertices = 96 + 32 * 12;
constexpr int max_batch_indices = 96 + 32 * 18;
// Clipping one triangle against one plane at most doubles its corners (a
// corner lying on a plane adds points), so six planes bound it by 3 * 2^6.
constexpr int max_clip_polygon = 3 << 6;

} // namespace swr

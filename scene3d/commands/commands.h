// The 3D commands: the scene engine's surface towards programs. Numbers come
// as float32; counts, object, frame and texture numbers are truncated to
// int32 (NaN 0, saturated at the int32 range) and colours to uint32 (below
// 1.0 and NaN 0, 2^32 and more 0xFFFFFFFF). Numbers outside the scene's
// tables do nothing.
#pragma once

#include <cstdint>

#include "core/rt_array.h"
#include "core/rt_string.h"

// The colour conversion of the commands.
uint32_t x3d_to_colour(float value);

void x3d_begin_scene(float near_distance, float far_distance, float fov_degrees);
void x3d_set_camera(float ex, float ey, float ez, float tx, float ty, float tz);
void x3d_set_up_vector(float x, float y, float z);
void x3d_reset_viewport();
void x3d_clear_depth();
void x3d_set_cull(float mode);
void x3d_draw_cull_front(float a, float b, float c, float d, float e);
void x3d_set_textures(int32_t a, int32_t b);
void x3d_set_normal_mode(float mode);

void x3d_begin_object(float n);
void x3d_add_vertex(float x, float y, float z, float u, float v, float colour);
void x3d_strip_break();
void x3d_end_object();

void x3d_load_object(RtString const& name, float n);
int32_t x3d_save_object(RtString const& name, float n);
void x3d_draw_object(float n, float frame, float a, float b, float c);
void x3d_draw_object_simple(float n, float frame);

void x3d_push_transform();
int32_t x3d_pop_transform();
void x3d_translate(float x, float y, float z);
void x3d_scale(float x, float y, float z);
void x3d_rotate(float degrees, float x, float y, float z);
// A one-dimensional array of exactly 16 numbers, column-major.
void x3d_add_matrix(RtArrayFloat& m);

// out becomes 3 x 9: per corner x, y, z, u, v, colour, normal x, y, z.
void x3d_get_triangle(float n, float frame, float triangle, RtArrayFloat& out);
int32_t x3d_triangle_count(float n);

int32_t x3d_collide_sphere(float n, float frame, float r, float x, float y, float z);
int32_t x3d_collide_box(float n, float frame, float cx, float cy, float cz, float sx, float sy, float sz);
int32_t x3d_collide_box_single(float x, float y, float z, float r, float sx, float sy, float sz);
float x3d_collide_ray(float n, float frame, float ox, float oy, float oz, float dx, float dy, float dz);

// Accepted and without visible effect.
void x3d_ignored_setting_pair(float a, float b);
void x3d_ignored_setting_ii(float a, float b);
void x3d_ignored_setting_iu(float a, float b, float c, float d, float e, float f, float g, float h, float i);
void x3d_ignored_setting_3f(float a, float b, float c);
void x3d_ignored_setting_uf(float a, float b, float c, float d);
void x3d_ignored_setting_flag(float value);
void x3d_ignored_setting_array(RtArrayFloat& a);
void x3d_print_text(RtString const& text, float a, float b, float c, float d);
void x3d_draw_line(float x1, float y1, float z1, float x2, float y2, float z2, float width, float colour);
void x3d_draw_dot(float x, float y, float z, float size, float colour);
int32_t x3d_project_to_screen(float x, float y, float z, float& sx, float& sy, float& sz);
int32_t x3d_screen_to_world(float x, float y, float z, float& wx, float& wy, float& wz);
int32_t x3d_query_zero();
void x3d_noop_a();
void x3d_noop_b();

// The byte array record x3d_ignored_setting_array works in.
struct ByteArrayRecord {
    uint8_t* data = nullptr;
    int32_t stride2 = 0;
    int32_t stride3 = 0;
    int32_t stride4 = 0;
    int32_t dim1 = 0, dim2 = 0, dim3 = 0, dim4 = 0;
    int32_t ndims = 0;
    int32_t capacity = 0;
};
// Storage for d1 x d2 x d3 x d4 bytes in whole 64s, all 0; ends the program
// with end code 7 when none can be had.
void arr_redim_byte_buffer(ByteArrayRecord& record, int32_t d1, int32_t d2, int32_t d3, int32_t d4);

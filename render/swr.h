// The commands of the fixed-point software pipeline that the rest of the
// runtime calls: buffers and target binding, texture and key, depth test,
// culling, viewport, the matrix stack and projections, display lists and
// float vertex arrays. All run on the main thread; only the display lists
// report that memory ran out.
#pragma once

#include <cstdint>

struct RenderTarget;
struct DisplayList;

// Byte arrays for the back buffer and every image. A negative size or an
// exhausted heap gives null, which the image producers report as
// "Out of memory".
void* mem_new_array(int32_t n);
void* mem_new_array_zeroed(int32_t n);
void mem_delete_array(void* p);

// Seams around the render target's life; on the heap-backed program they do
// nothing. The created hook hands the target back unchanged.
RenderTarget* swr_target_created_hook(RenderTarget* target);
void swr_target_released_hook();

// Binds a freshly created target and resets the front layer: key 0xF810 on,
// depth test off, not recording, every display list freed. pitch is the
// width in pixels (the same for both buffers); with height it bounds every
// clip rectangle, so no viewport can reach outside the buffers.
void swr_init_target(uint16_t* colour, int16_t* depth, int32_t pitch, int32_t height);
void swr_set_buffers(uint16_t* colour, int16_t* depth);

// Texels are RGB565, row after row; null unbinds (textured lists then draw
// untextured). The key is left as it was.
void swr_bind_texture(uint16_t const* pixels, int32_t width, int32_t height);
void swr_set_texture_key(uint16_t key, uint8_t enabled);

void swr_set_depth_test(int32_t flag);
int32_t swr_get_depth_test();
// 1028 drops triangles running clockwise on the screen (and those of zero
// area), 1029 those running counter-clockwise, anything else keeps all.
void swr_set_cull_face(int32_t mode);
void swr_set_viewport(int32_t x, int32_t y, int32_t w, int32_t h);

// Modelview stack of 16 levels and the projection, 16.16 fixed point.
void swr_load_identity();
void swr_push_matrix();
void swr_pop_matrix();
void swr_mult_matrix(float const* m); // 16 floats, column-major
void swr_ortho(int32_t l, int32_t r, int32_t b, int32_t t, float n, float f);
void swr_frustum(float l, float r, float b, float t, float n, float f);
void swr_perspective(float fovy_degrees, float aspect, float n, float f);
void swr_look_at(float ex, float ey, float ez, float cx, float cy, float cz, float ux, float uy, float uz);

// Display lists. Names count up from 0 and are never reused, also not
// across target bindings; a name the table does not hold (never handed out,
// or from before the last swr_init_target) records, draws and frees nothing.
// swr_gen_lists answers -1 when no names are left or the table cannot grow.
int32_t swr_gen_lists(int32_t n);
// The list a name stands for; null for a name the table does not hold.
DisplayList const* swr_list(int32_t name);
int32_t swr_begin_list(int32_t n);
int32_t swr_end_list(int32_t value);
void swr_call_lists(int32_t first, int32_t count);
// Frees what lists first .. first + count - 1 hold; their names stay taken
// and they draw nothing until recorded again.
void swr_release_lists(int32_t first, int32_t count);
void swr_draw_list(DisplayList const* list);

// Converts count vertices of float data to 16.16 and draws them at once, or
// records them into the list being recorded. Per vertex: x, y, [z], [nx, ny,
// [nz]], u, v, [r, g, b, a]. Modes: 4 triangles, 5 strip, 6 fan. 0 when the
// array does not fit in memory: nothing is drawn, and the list being
// recorded is left empty; else 1.
int32_t swr_draw_vertex_array(int32_t mode, int32_t count, float const* data, int32_t has_z, int32_t has_normals,
                              int32_t has_uv, int32_t has_colour, int32_t colour_present);

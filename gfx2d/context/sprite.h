// The sprite commands: loading pictures into the graphics context's 65536
// sprite slots, drawing them plain, stretched, zoomed, rotated or as
// animation frames, pixel-exact collisions, grabbing, saving, and the
// picture commands that go through the extra images (background, fade).
// Slot numbers outside the table are ignored: nothing is read or written.
#pragma once

#include "files/file_stream.h"

#include <cstdint>

class RtString;

// Resolves a resource name through the general pack (the name itself when
// such a file exists, else a memory name of the pack's entry) into out
// (file_path_room bytes). 0 for a null or empty name, a name that does not
// fit the buffer, or one that cannot be served. Without a pack (before
// start-up) the name itself is the answer.
int32_t gfx_resolve_resource(char const* name, char* out);

void spr_load_file(RtString const& name, int32_t n);
void spr_load_file_keyed(RtString const& name, int32_t n);
void spr_load_anim_file(RtString const& name, int32_t n, int32_t frame_width, int32_t frame_height);
void gfx_load_background_file(RtString const& name);
// A cross-fade from the screen to the picture over 1500 ms, presenting
// frames; the picture stays as the background.
void gfx_fade_picture_file(RtString const& name);
// One frame of the fade without the present: the old screen (extra image 2)
// at weight a and the picture (extra image 1) at 1 - a, added.
void gfx_fade_compose(float a);

void spr_draw(int32_t n, int32_t x, int32_t y);
void spr_draw_stretched(int32_t n, int32_t x, int32_t y, int32_t width, int32_t height);
// The picture scaled by sx, sy about its centre.
void spr_draw_zoomed(int32_t n, int32_t x, int32_t y, float sx, float sy);
void spr_draw_rotated(int32_t n, int32_t x, int32_t y, float angle);
void spr_draw_rotozoom(int32_t n, int32_t x, int32_t y, float angle, float zoom);
void spr_draw_anim(int32_t n, int32_t frame, int32_t x, int32_t y);
void spr_draw_anim_rotozoom(int32_t n, int32_t frame, int32_t x, int32_t y, float angle, float zoom);
void spr_draw_anim_stretched(int32_t n, int32_t frame, int32_t x, int32_t y, int32_t width, int32_t height);
int32_t spr_collide(int32_t a, int32_t ax, int32_t ay, int32_t b, int32_t bx, int32_t by);
int32_t spr_collide_anim(int32_t a, int32_t frame_a, int32_t ax, int32_t ay, int32_t b, int32_t frame_b, int32_t bx,
                         int32_t by);
int32_t spr_grab(int32_t n, int32_t x, int32_t y, int32_t width, int32_t height);
int32_t spr_save(RtString const& path, int32_t n);
int32_t gfx_save_screen(RtString const& path);
void spr_get_size(float n, float& width, float& height);
void spr_get_size_int(int32_t n, int32_t& width, int32_t& height);
int32_t spr_get_info_word(int32_t n);

// ---- Animation frames -------------------------------------------------------

// The cell of frame k in a picture of logical width lw with frames fw x fh:
// frames per row lw / fw; when that is 0, column k of row 0. The products
// are 64-bit, so no frame number can wrap a cell back into the picture.
struct FrameCell {
    int64_t x;
    int64_t y;
    int64_t column;
    int64_t row;
    int32_t per_row;
};
FrameCell gfx_frame_cell(int32_t logical_width, int32_t frame_width, int32_t frame_height, int32_t frame);

// The four fan vertices (x, y, u, v each) of a frame drawn as a textured
// quad, turned by angle degrees (counter-clockwise) and zoomed about its
// centre, or stretched to w x h. stored_*: the texture's size; logical_height
// places the frame rows. False when nothing is to be drawn (no frame size, or
// a vertex that is not a finite number).
struct QuadVertices {
    float v[16];
};
bool gfx_anim_rotozoom_quad(int32_t stored_width, int32_t stored_height, int32_t logical_width, int32_t logical_height,
                            int32_t frame_width, int32_t frame_height, int32_t frame, int32_t x, int32_t y, float angle,
                            float zoom, QuadVertices& out);
bool gfx_anim_stretched_quad(int32_t stored_width, int32_t stored_height, int32_t logical_width, int32_t logical_height,
                             int32_t frame_width, int32_t frame_height, int32_t frame, int32_t x, int32_t y,
                             int32_t width, int32_t height, QuadVertices& out);

// Exit handler that frees the rotation target of the rotated sprites.
void gfx_free_rotation_scratch();

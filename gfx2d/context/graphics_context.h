// The graphics context: every sprite slot, the extra images, the fonts, the
// off-screen slots and the screen state, plus the video set-up and the pacing
// of frames. One instance, created by start-up and reached through
// gfx_context (below).
#pragma once

#include <cstdint>

#include "core/dyn_array.h"
#include "gfx2d/context/font.h"
#include "gfx2d/image.h"

// One per sprite slot.
struct SpriteInfo {
    int32_t info_word_a;
    int32_t info_word_b;
    int16_t stored_width;
    int16_t stored_height;
    int16_t logical_width;
    int16_t logical_height;
    int16_t frame_width;
    int16_t frame_height;
};

// The element of the context's reserved list, which no operation fills.
struct ReservedRecord {
    int32_t value;
};

struct OffscreenSlot {
    int32_t word_a;
    int32_t word_b;
    int32_t sprite_slot; // the sprite the off-screen target draws into
};

struct ScreenInfo {
    int32_t width = 0;
    int32_t height = 0;
    int32_t colour_depth = 0;
    uint8_t fullscreen = 0;
    int32_t video_option = 0;
    int32_t viewport_x = 0;
    int32_t viewport_y = 0;
    int32_t viewport_width = 0;
    int32_t viewport_height = 0;
    int32_t transparent_colour = 0;      // 0x00BBGGRR
    int32_t font_transparent_colour = 0; // 0x00BBGGRR
    uint8_t video_ready = 0;
    double next_frame_time = 0.0; // ms on the sys_get_ticks clock
    double frame_period = 0.0;    // ms
};

class OpenGLHalcyon {
public:
    static constexpr int32_t sprite_count = 65536;
    static constexpr int32_t extra_image_count = 8;
    static constexpr int32_t font_count = 32;
    static constexpr int32_t offscreen_slot_count = 32;

    OpenGLHalcyon();
    virtual ~OpenGLHalcyon();
    OpenGLHalcyon(OpenGLHalcyon const&) = delete;
    OpenGLHalcyon& operator=(OpenGLHalcyon const&) = delete;

    void clear_all_images();

    // Opens the 320x240 16-bit video mode and gives the back buffer its
    // buffers. 1 on success; 0 when the video mode cannot be set. When SDL
    // itself cannot start, the process exits with status 1.
    int32_t init_video(void* opaque, int32_t width, int32_t height, int32_t depth, int32_t fps, int32_t video_flag,
                       int32_t fullscreen);
    // Presents, prepares the next frame and waits for the next frame time.
    // 0.0 when a quit was requested, else the milliseconds waited plus 1.0.
    double show_screen();
    // 0 when a quit was requested, else 1.
    int32_t poll_quit_events();
    void set_frame_rate(int32_t fps);
    int32_t set_fullscreen_on();
    int32_t set_fullscreen_off();
    void set_screen_size(int32_t width, int32_t height);
    void ignored_window_setting(int32_t width, int32_t height, int32_t, int32_t fullscreen_option);

    // Empties one sprite slot, as every slot is emptied by the constructor.
    void empty_sprite_slot(int32_t slot);

    // Members of the 2D layer (drawing, viewport, off-screen targets).
    void set_viewport(int32_t x, int32_t y, int32_t width, int32_t height);
    void draw_extra_image(int32_t n);
    void end_offscreen();
    void free_extra_image(int32_t n);
    // Pixels and lines clip to the whole buffer, rectangles to the viewport;
    // colours are 0x00BBGGRR. Defined in gfx2d/context_draw.cpp.
    void set_pixel(int32_t x, int32_t y, int32_t colour);
    void draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);
    void fill_rect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t colour);
    int32_t read_pixel(int32_t x, int32_t y);
    void set_transparent_colour(int32_t colour);
    void bind_sprite_texture(int32_t sprite);
    void begin_textured_polygon(int32_t sprite);
    void add_polygon_vertex(int32_t x, int32_t y, float texture_x, float texture_y, int32_t colour);
    void draw_polygon();
    void create_offscreen(int32_t slot, int32_t sprite, int32_t width, int32_t height);
    void begin_offscreen(int32_t slot);
    int32_t ignored_switch(int32_t flag);
    // The sprite operations the off-screen targets are built on.
    int32_t grab_sprite(int32_t n, int32_t x, int32_t y, int32_t width, int32_t height);
    void draw_sprite(int32_t n, int32_t x, int32_t y);
    void grab_screen(int32_t n);
    // The transparent colour at RGB565 precision: R in bits 31-24, G 23-16, B 15-8.
    uint32_t quantised_transparent_colour() const;
    // PNG when the path ends ".png" in any case, else a 24-bit BMP; pixels are
    // B, G, R bytes, row_length pixels per row. 1 written, 0 not.
    int32_t write_image_file(char const* path, uint8_t const* pixels, int32_t width, int32_t height, int32_t row_length,
                             int32_t rows, uint8_t top_down);

    // Sprite slots (gfx2d/sprite*.cpp). Slot numbers outside the table are
    // ignored: nothing is read or written for them.
    int32_t load_sprite(int32_t n, char const* name, int32_t key);
    int32_t load_extra_image(int32_t n, char const* name);
    void free_sprite(int32_t n);
    void sprite_size(int32_t n, int32_t& width, int32_t& height) const;
    void set_anim_frame_size(int32_t n, int32_t frame_width, int32_t frame_height);
    void draw_sprite_stretched(int32_t n, int32_t x, int32_t y, int32_t width, int32_t height);
    void draw_sprite_rotozoom(int32_t n, int32_t x, int32_t y, float angle, float zoom);
    void draw_anim_frame(int32_t n, int32_t frame, int32_t x, int32_t y);
    void draw_anim_rotozoom(int32_t n, int32_t frame, int32_t x, int32_t y, float angle, float zoom);
    void draw_anim_stretched(int32_t n, int32_t frame, int32_t x, int32_t y, int32_t width, int32_t height);
    int32_t sprites_collide(int32_t a, int32_t b, int32_t ax, int32_t ay, int32_t bx, int32_t by) const;
    int32_t anim_frames_collide(int32_t a, int32_t frame_a, int32_t ax, int32_t ay, int32_t b, int32_t frame_b,
                                int32_t bx, int32_t by) const;
    int32_t save_sprite(int32_t n, char const* path);
    int32_t save_screen(char const* path);
    void ignored_draw(int16_t, float, float, float, float) {}

    // Font slots (gfx2d/font*.cpp); slot numbers outside 0..31 are ignored.
    void install_default_font(int32_t slot);
    int32_t load_font(int32_t slot, char const* name);
    void print_text(int32_t slot, char const* text, float x, float y);
    void font_char_size(int32_t slot, int32_t& width, int32_t& height) const;
    void print_text_3d(int32_t, char const*, float, float, float, float) {}

    // Fields, in the record's order.
    // Reserved: nothing adds to it; its storage goes with the context.
    DynArray<ReservedRecord> reserved_list;
    SpriteInfo* sprite_info = nullptr;
    float alpha_factor = 0.0f;
    OffscreenSlot offscreen_slots[offscreen_slot_count] = {};
    int32_t current_offscreen_slot = -1;
    Image sprites[sprite_count];
    Image extra_images[extra_image_count];
    BitmapFont fonts[font_count];
    ScreenInfo screen;
};

// The one graphics context: created by start-up, deleted by app_shutdown;
// null outside. The gfx_ commands do nothing without it.
extern OpenGLHalcyon* gfx_context;

// Set by show_screen when the platform's present observer asks to end (a
// test's frame limit); the frame then ends the program the normal way.
extern bool gfx_frame_limit_reached;
// Frames presented by show_screen so far.
uint32_t gfx_frames_presented();

// The gfx_ commands act on the one context.
void gfx_set_screen(int32_t width, int32_t height, int32_t fullscreen);
void gfx_limit_fps(float fps);
int32_t gfx_get_fullscreen();
void gfx_get_screen_size(float& width, float& height);
void gfx_get_screen_size_int(int32_t& width, int32_t& height);

// One pass of the pacing loop's wait decision: the sleep in whole
// milliseconds, or 0 for "poll again without sleeping".
uint32_t gfx_frame_sleep_ms(double now, double next_frame_time);
// The next frame time after a frame ended at `now`: one period later, then
// whole periods until it is not before now.
double gfx_advance_frame_time(double next_frame_time, double period, double now);
// The pacing wait on a clock that runs by itself: polls window events, sleeps
// while more than 5 ms are left, then polls until the clock passes `due`.
// False at a quit event or Esc; else true with the last reading in now.
bool gfx_wait_frame_time(double due, double& now);

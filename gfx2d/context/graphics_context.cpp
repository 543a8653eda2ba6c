// The graphics context's life: construction, emptying every image, and
// destruction, plus the screen-size and full-screen settings.
#include "gfx2d/context/graphics_context.h"

#include "core/num_text.h"
#include "gfx2d/colour.h"
#include "sys/frame.h"
#include "sys/options.h"

#include <cstring>

OpenGLHalcyon* gfx_context = nullptr;

OpenGLHalcyon::OpenGLHalcyon()
{
    // The font key starts at 0 (black), and load_font passes it as the colour key for font
    // pictures.
    screen.transparent_colour = gfx_default_transparent_colour;
    screen.font_transparent_colour = 0;
    sprite_info = new SpriteInfo[sprite_count];
    // The table is zero-filled here because empty_sprite_slot never sets the frame sizes, and it
    // leaves the info words alone while video_ready is not 1.
    std::memset(sprite_info, 0, sizeof(SpriteInfo) * sprite_count);
    // This is set before the emptying loop, so the loop keeps the zeros memset left in the info
    // words.
    screen.video_ready = 0;
    for (int32_t i = 0; i < sprite_count; ++i)
        empty_sprite_slot(i);
    for (Image& image : extra_images)
        image.clear();
    // -1 means no off-screen slot is in use.
    current_offscreen_slot = -1;
    alpha_factor = 0.0f;
}

OpenGLHalcyon::~OpenGLHalcyon()
{
    end_offscreen();
    clear_all_images();
    // The table is freed only after clear_all_images, which writes through sprite_info for every
    // slot.
    delete[] sprite_info;
    sprite_info = nullptr;
    reserved_list.clear();
}

void OpenGLHalcyon::empty_sprite_slot(int32_t slot)
{
    SpriteInfo& info = sprite_info[slot];
    // The info words are reset only once video is ready; before that they keep their values.
    if (screen.video_ready == 1) {
        info.info_word_a = 0;
        info.info_word_b = 0;
    }
    info.stored_width = -1;
    info.stored_height = -1;
    info.logical_width = 0;
    info.logical_height = 0;
    // frame_width and frame_height are not reset, so an emptied slot keeps its animation frame
    // size.
    sprites[slot].clear();
}

void OpenGLHalcyon::clear_all_images()
{
    for (int32_t i = 0; i < sprite_count; ++i)
        empty_sprite_slot(i);
    for (Image& image : extra_images)
        image.clear();
}

void OpenGLHalcyon::set_frame_rate(int32_t fps)
{
    // For example, 50 fps gives a 20 ms period; 0 or a negative rate gives 2 ms.
    screen.frame_period = fps > 0 ? 1000.0 / fps : 2.0;
}

int32_t OpenGLHalcyon::set_fullscreen_on()
{
    screen.fullscreen = 1;
    return 1;
}

int32_t OpenGLHalcyon::set_fullscreen_off()
{
    screen.fullscreen = 0;
    return 1;
}

void OpenGLHalcyon::set_screen_size(int32_t width, int32_t height)
{
    screen.width = width;
    screen.height = height;
    // The viewport is reset, with all-zero arguments, after every size change.
    set_viewport(0, 0, 0, 0);
}

void OpenGLHalcyon::ignored_window_setting(int32_t, int32_t, int32_t, int32_t) {}

void gfx_set_screen(int32_t width, int32_t height, int32_t fullscreen)
{
    app_options.fullscreen = fullscreen;
    app_options.width = width;
    app_options.height = height;
    // Only the options are recorded; the context call goes to ignored_window_setting, whose body
    // is empty.
    if (gfx_context)
        gfx_context->ignored_window_setting(width, height, 0, fullscreen);
    // Five frames are presented after the change, whether or not a context exists.
    for (int i = 0; i < 5; ++i)
        app_present_frame();
}

void gfx_limit_fps(float fps)
{
    if (gfx_context)
        gfx_context->set_frame_rate(num_float_to_int(fps));
}

int32_t gfx_get_fullscreen()
{
    // This reports the flag as last stored by set_fullscreen_on or set_fullscreen_off.
    return gfx_context ? gfx_context->screen.fullscreen : 0;
}

void gfx_get_screen_size(float& width, float& height)
{
    width = gfx_context ? static_cast<float>(gfx_context->screen.width) : 0.0f;
    height = gfx_context ? static_cast<float>(gfx_context->screen.height) : 0.0f;
}

void gfx_get_screen_size_int(int32_t& width, int32_t& height)
{
    width = gfx_context ? gfx_context->screen.width : 0;
    height = gfx_context ? gfx_context->screen.height : 0;
}

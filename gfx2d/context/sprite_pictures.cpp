// The picture commands that go through the extra images: the background
// picture and the cross-fade from the screen to a new picture.
#include "gfx2d/context/sprite.h"

#include "core/rt_string.h"
#include "gfx2d/context/draw_commands.h"
#include "gfx2d/context/graphics_context.h"
#include "gfx2d/render_target.h"
#include "sys/clock.h"
#include "sys/frame.h"

namespace {

constexpr int32_t background_image = 0;
constexpr int32_t fade_picture_image = 1;
constexpr int32_t fade_screen_image = 2;
constexpr float fade_ms = 1500.0f;

void draw_whole(Image const& image)
{
    image.blit(0, 0, 0, 0, image.width, image.height);
}

} // namespace

void gfx_load_background_file(RtString const& name)
{
    if (!gfx_context)
        return;
    char resolved[file_path_room];
    if (gfx_resolve_resource(name.data, resolved) && gfx_context->load_extra_image(background_image, resolved)) {
        draw_whole(gfx_context->extra_images[background_image]);
        return;
    }
    gfx_context->free_extra_image(background_image);
    gfx_render_target.clear();
}

void gfx_fade_compose(float a)
{
    if (!gfx_context)
        return;
    // Additive at both weights over a cleared buffer: old x a + new x (1 - a),
    // saturating per channel.
    gfx_set_alpha_mode(a);
    draw_whole(gfx_context->extra_images[fade_screen_image]);
    gfx_set_alpha_mode(1.0f - a);
    draw_whole(gfx_context->extra_images[fade_picture_image]);
}

void gfx_fade_picture_file(RtString const& name)
{
    if (!gfx_context)
        return;
    char resolved[file_path_room];
    if (!gfx_resolve_resource(name.data, resolved))
        return;
    OpenGLHalcyon& context = *gfx_context;
    context.grab_screen(fade_screen_image);
    context.load_extra_image(fade_picture_image, resolved);
    context.free_extra_image(background_image);
    gfx_render_target.clear();

    float const end = sys_get_elapsed_ms() + fade_ms;
    float a = 0.9f;
    do {
        gfx_fade_compose(a);
        app_present_frame();
        a = (end - sys_get_elapsed_ms()) / fade_ms;
    } while (a > 0.0f && a < 1.0f);

    context.free_extra_image(fade_picture_image);
    context.free_extra_image(fade_screen_image);
    // Resolved again rather than reusing the first answer: a picture that
    // lives only in the resource pack has a memory name that the frames in
    // between may have invalidated, and a plain file resolves to itself.
    if (gfx_resolve_resource(name.data, resolved))
        context.load_extra_image(background_image, resolved);
    gfx_set_alpha_mode(0.0f);
    draw_whole(context.extra_images[background_image]);
    app_present_frame();
}

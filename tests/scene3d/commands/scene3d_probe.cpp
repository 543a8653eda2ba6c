// A program of the 3D commands for the end-to-end test: it loads the world
// in PROBE_SCENE_DIR, builds a pyramid, draws both with a camera (presented
// frame 2), prints the answers of collision queries and ends.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app.h"
#include "core/rt_string.h"
#include "end/end.h"
#include "game/game.h"
#include "scene3d/commands/commands.h"

namespace {

void pyramid(float n)
{
    // Four sides as one fan around the apex, all three welded at the base.
    x3d_set_normal_mode(2);
    x3d_begin_object(n);
    float const base[5][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 }, { -1, -1 } };
    uint32_t const colours[4] = { 0x0000C0FF, 0x0000FFC0, 0x00C0FF00, 0x00FF00C0 };
    for (int side = 0; side < 4; ++side) {
        if (side > 0)
            x3d_strip_break();
        x3d_add_vertex(0, 1.5f, 0, 0, 0, static_cast<float>(colours[side]));
        x3d_add_vertex(base[side][0], 0, base[side][1], 0, 0, static_cast<float>(colours[side]));
        x3d_add_vertex(base[side + 1][0], 0, base[side + 1][1], 0, 0, static_cast<float>(colours[side]));
    }
    x3d_end_object();
}

} // namespace

int32_t game_main()
{
    char const* dir = std::getenv("PROBE_SCENE_DIR");
    app_present_frame();
    x3d_load_object(RtString((std::string(dir ? dir : ".") + "/scene.zrw").c_str()), 1);
    pyramid(2);

    x3d_begin_scene(1, 100, 60);
    x3d_set_camera(5, 6, 9, 0, 0.5f, 0);
    x3d_draw_object(1, 0, 0, 0, 0);
    x3d_push_transform();
    x3d_translate(2.5f, 0, 1.5f);
    x3d_rotate(30, 0, 1, 0);
    x3d_draw_object(2, 0, 0, 0, 0);
    std::printf("pyramid ray %g\n", x3d_collide_ray(2, 0, 2.5f, 10, 1.5f, 0, -1, 0));
    std::printf("pyramid sphere %d\n", x3d_collide_sphere(2, 0, 0.2f, 2.5f, 1.6f, 1.5f));
    x3d_pop_transform();
    std::printf("pyramid ray at the origin %g\n", x3d_collide_ray(2, 0, 2.5f, 10, 1.5f, 0, -1, 0));
    std::printf("world triangles %d\n", x3d_triangle_count(1));
    std::printf("block ray %g\n", x3d_collide_ray(1, 0, 0, 10, 0, 0, -1, 0));
    std::printf("upward ray %g\n", x3d_collide_ray(1, 0, 0, 1, 0, 0, 1, 0));
    std::printf("sphere on top %d\n", x3d_collide_sphere(1, 0, 0.5f, 0, 2.3f, 0));
    std::printf("sphere aside %d\n", x3d_collide_sphere(1, 0, 0.5f, 3, 3, 3));
    std::printf("box at the side %d\n", x3d_collide_box(1, 0, 1.5f, 1, 0, 1, 1, 1));
    std::printf("box above %d\n", x3d_collide_box(1, 0, 0, 3, 0, 1, 1, 1));
    app_present_frame();
    app_set_end_code(0.0f);
    app_end();
}

RtString game_build_stamp()
{
    return RtString("scene3d probe");
}

// Program start-up: the fixed project options, the creation of every
// long-lived object in its order, the program path and directory.
#include "app/app.h"

#include "app/startup_links.h"
#include "audio/sound.h"
#include "core/num_math.h"
#include "core/num_text.h"
#include "core/rt_string.h"
#include "end/end.h"
#include "files/file_pack.h"
#include "gfx2d/context/graphics_context.h"
#include "input/gpio_pad.h"
#include "net/net_game.h"
#include "platform/platform.h"
#include "scene3d/halcyon3d.h"
#include "sys/clock.h"
#include "thread/thread.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

RtString app_title;

namespace {

bool init_succeeded = false;
int32_t (*game_main_program)() = nullptr;
RtString (*game_stamp)() = nullptr;

// Copies text into out when it fits with its NUL.
bool copy_fitting(char* out, size_t capacity, char const* text)
{
    size_t n = std::strlen(text);
    if (n + 1 > capacity)
        return false;
    std::memcpy(out, text, n + 1);
    return true;
}

} // namespace

void app_set_game(int32_t (*main)(), RtString (*build_stamp)())
{
    game_main_program = main;
    game_stamp = build_stamp;
}

RtString app_game_build_stamp()
{
    return game_stamp ? game_stamp() : RtString();
}

void app_program_path(char* text, size_t capacity)
{
    if (capacity == 0)
        return;
    text[0] = '\0';
    if (char const* known_path = platform_ops().program_path()) {
        if (copy_fitting(text, capacity, known_path))
            return;
    }
    char link[256];
    std::snprintf(link, sizeof link, "/proc/%d/exe", static_cast<int>(getpid()));
    size_t const room = capacity - 1 < 512 ? capacity - 1 : 512;
    ssize_t n = readlink(link, text, room);
    // A result that fills the buffer may have been cut: not a usable path.
    if (n > 0 && static_cast<size_t>(n) < room) {
        text[n] = '\0';
        return;
    }
    text[0] = '\0';
    char const* underscore = std::getenv("_");
    if (underscore && *underscore) {
        if (char* resolved = realpath(underscore, nullptr)) {
            bool fits = copy_fitting(text, capacity, resolved);
            std::free(resolved);
            if (fits)
                return;
        }
    }
    copy_fitting(text, capacity, "./");
}

void app_cut_program_dir(char* path)
{
    // Position 0 is never examined: a file in the root directory keeps its
    // whole path, and the chdir to it fails harmlessly.
    for (size_t i = std::strlen(path); i >= 1; --i) {
        if (path[i] == '/' || path[i] == '\\') {
            path[i] = '\0';
            return;
        }
    }
}

void app_change_to_program_dir(char* path)
{
    app_cut_program_dir(path);
    if (chdir(path) != 0) {
        // Ignored: the working directory stays as it was.
    }
}

int32_t app_init(void* opaque, int32_t, char const*, int32_t, char const* title)
{
    // The SD card's stand-in exists before anything can be extracted to it,
    // and outlives the exit handler that removes the extracts.
    file_pack_set_temp_dir(platform_ops().sd_card_dir());
    app_register_io_exit_handlers();

    platform_ops().console_command("clear");
    app_install_end();
    app_set_frame_sequence(app_frame);
    sys_init_timer();

    std::puts("Init GFX");
    gfx_context = new OpenGLHalcyon;
    if (!gfx_context->init_video(opaque, app_options.width, app_options.height, 0, app_options.frame_rate,
                                 app_options.video_flag, app_options.fullscreen ? 1 : 0))
        return 0;
    app_title.assign_text(title);
    num_isaac_seed(num_float_to_int(sys_get_elapsed_ms()));

    std::puts("Init Network");
    net_game = net_game_create();

    x3d_scene = new Halcyon3D(gfx_context);

    std::puts("Init Input");
    inp_pad = new GpioPad;

    std::puts("Init Sound");
    snd_system = new SoundSystem;
    snd_create_slot_table();

    std::puts("Init Window");
    if (app_options.fullscreen)
        gfx_context->set_fullscreen_on();
    else
        gfx_context->set_fullscreen_off();
    inp_pad->open(app_options.grab_input ? 1 : 0, 0);
    platform_ops().window_open(title, app_options.grab_input);
    app_startup_select_font_index(0);

    char program_path[1024];
    app_program_path(program_path, sizeof program_path);
    file_music_pack = new FilePack;
    file_general_pack = new FilePack;
    file_set_pack_paths(program_path, program_path);
    app_change_to_program_dir(program_path);

    app_startup_drop_background();
    double now = sys_get_ticks();
    sys_clock = { now, now, now };
    gfx_context->show_screen();
    gfx_context->set_viewport(0, 0, 0, 0);
    app_startup_show_loading();
    app_present_frame();
    app_startup_load_default_font();

    now = sys_get_ticks();
    inp_pad->pointer_shown = static_cast<uint32_t>(app_options.grab_input) <= 1 ? 1 - app_options.grab_input : 0;
    sys_clock = { now, now, now };

    platform_ops().console_command("killall -9 gp2xmenu");
    std::puts("Init Finalized");
    init_succeeded = true;
    return 0;
}

int32_t app_run(void* opaque, int32_t a, char const* command_line, int32_t b)
{
    txt_command_line.assign_text(command_line);
    app_options = AppOptions { 320, 240, 1, 60, 0, 0, 0 };
    app_options.debug = platform_ops().debug_option(app_options.debug);
    app_init(opaque, a, command_line, b, "Sorvel");
    if (!init_succeeded) {
        // Without a screen nothing that follows can work: end here, with the
        // status of a failed video set-up.
        std::fflush(stdout);
        std::exit(1);
    }
    app_end_report.line_at_end = 0.0f;
    app_end_report.current_line = 0.0f;
    app_end_report.code = 0.0f;
    int32_t result = game_main_program ? game_main_program() : 0;
    app_end();
    return result;
}

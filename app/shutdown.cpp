// Program end: the release of the long-lived objects and the end sequence
// that app_end runs before the process is replaced by the menu program.
#include "app/app.h"

#include "app/startup_links.h"
#include "audio/sound.h"
#include "core/num_text.h"
#include "core/rt_string.h"
#include "end/end.h"
#include "files/file_pack.h"
#include "gfx2d/context/graphics_context.h"
#include "input/gpio_pad.h"
#include "net/net_game.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

void release_pack(FilePack*& pack)
{
    if (!pack)
        return;
    pack->reset();
    delete pack;
    pack = nullptr;
}

void print_end_report()
{
    std::puts("-End On Line");
    std::printf("%d\n", num_float_to_int(app_end_report.code));
    // The 1 is taken off after the conversion, wrapping rather than
    // overflowing at the bottom of the int32 range.
    std::printf("%d\n", static_cast<int32_t>(static_cast<int64_t>(num_float_to_int(app_end_report.line_at_end)) - 1));
    std::printf("%d\n", num_float_to_int(app_end_report.current_line));
    std::printf("%d\n", num_float_to_int(app_end_report.position_a));
}

} // namespace

void app_shutdown()
{
    app_close_file_channels();
    snd_music_stop();
    delete gfx_context;
    gfx_context = nullptr;
    if (inp_pad) {
        inp_pad->close();
        delete inp_pad;
        inp_pad = nullptr;
    }
    snd_free_slot_table();
    delete snd_system;
    snd_system = nullptr;
    if (net_game) {
        net_game_release(*net_game);
        delete net_game;
        net_game = nullptr;
    }
    release_pack(file_music_pack);
    release_pack(file_general_pack);
    platform_ops().window_close();
}

void app_end_sequence()
{
    if (app_options.debug)
        print_end_report();
    app_shutdown();
    // A replaced process runs no exit handler: changes not written now are lost.
    app_write_back_files();
    platform_ops().console_command("sync");
    char path[1024];
    app_program_path(path, sizeof path);
    app_change_to_program_dir(path);
    std::fflush(stdout);
    platform_ops().exec_menu("gp2xmenu.pge", "gp2xmenu.gpe");
    platform_ops().exec_menu("gp2xmenu.pgu", "gp2xmenu.gpu");
    platform_ops().exec_menu("gp2xmenu", "gp2xmenu");
    if (chdir("/usr/gp2x") != 0) {
        // Ignored: the attempt below then fails like the others.
    }
    platform_ops().exec_menu("gp2xmenu", "gp2xmenu");
}

void app_end_and_run(RtString const& path)
{
    app_shutdown();
    std::printf("end with: %s\n", path.data);
    std::fflush(stdout);
    execl(path.data, path.data, static_cast<char*>(nullptr));
    std::printf("failed to call: %s\n", path.data);
    std::fflush(stdout);
    std::exit(0);
}

void app_install_end()
{
    app_set_end_sequence(app_end_sequence);
    std::atexit(app_end_at_exit);
}

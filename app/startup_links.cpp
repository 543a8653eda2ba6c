// Start-up's calls into the 2D layer, the fonts and the file channels.
#include "app/startup_links.h"

#include "app/app.h"
#include "app/module.h"
#include "core/rt_string.h"
#include "files/file_channel.h"
#include "files/file_pack.h"
#include "files/ini_file.h"
#include "files/line_file.h"
#include "gfx2d/context/draw_commands.h"
#include "gfx2d/context/font.h"
#include "gfx2d/context/graphics_context.h"
#include "gfx2d/render_target.h"

#include <cstdlib>

void app_startup_select_font_index(int32_t index)
{
    fnt_current_font = index;
}

void app_startup_drop_background()
{
    gfx_drop_background();
}

void app_startup_show_loading()
{
    float sw = 0.0f, sh = 0.0f;
    gfx_get_screen_size(sw, sh);
    // An empty name gives slot 0 the built-in font, so "Loading..." shows even
    // when no font file is beside the program.
    fnt_load_font_file(RtString(""), 0);
    float cw = 0.0f, ch = 0.0f;
    fnt_get_size(cw, ch);
    fnt_print(RtString("Loading..."), (sw - 10.0f * cw) * 0.5f, (sh - ch) * 0.5f);
}

void app_startup_load_default_font()
{
    char name[file_path_room];
    if (file_general_pack->resolve("smalfont.png", name, true)
        || file_general_pack->resolve("smalfont.bmp", name, true)) {
        fnt_load_font_file(RtString(name), 0);
    }
    fnt_select(0);
}

void app_register_io_exit_handlers()
{
    // Registered once every static object exists, so each handler runs before
    // the destructor of the global it works on; app_end, registered after
    // these, runs first.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    std::atexit(sys_unload_libraries);
    std::atexit(file_linefile_flush_at_exit);
    std::atexit(file_close_all_at_exit);
    std::atexit(file_ini_close_at_exit);
    std::atexit(txt_free_command_line);
}

void app_close_file_channels()
{
    file_close_all();
}

void app_write_back_files()
{
    file_ini.save();
    file_linefile_flush_at_exit();
}

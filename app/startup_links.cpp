// Start-up's calls into the 2D layer, the fonts and the file channels.
#include "app/startup_links.h"

#include "app/app.h"
#include "app/file_channel.h"
#include "app/file_pack.h"
#include "app/ini_file.h"
#include "app/line_file.h"
#include "app/module.h"
#include "core/rt_string.h"
#include "gfx2d/draw_commands.h"
#include "gfx2d/graphics_context.h"
#include "gfx2d/render_target.h"

#include <cstdlib>

void app_startup_select_font_index(int32_t)
{
    // FIXME: the current font index joins with the fonts.
}

void app_startup_drop_background()
{
    gfx_drop_background();
}

void app_startup_show_loading()
{
    // FIXME: the built-in font and "Loading..." join with the fonts; the
    // position is ((sw - 10 * cw) * 0.5, (sh - ch) * 0.5).
}

void app_startup_load_default_font()
{
    char name[file_path_room];
    if (file_general_pack->resolve("smalfont.png", name, true) ||
        file_general_pack->resolve("smalfont.bmp", name, true)) {
        // FIXME: fnt_load_font_file(name, 0) joins with the fonts.
    }
    // FIXME: fnt_select(0) joins with the fonts.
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

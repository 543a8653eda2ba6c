// The shell, console input and output, the working directory, file deletion,
// the movie commands this platform does not have, the debug print and the
// runtime flag.
#include "app/sys_commands.h"

#include "core/rt_string.h"
#include "gfx2d/context/graphics_context.h"
#include "sys/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

uint8_t app_runtime_flag = 0;

float sys_shell(RtString const& command, float wait, float& out)
{
    uint8_t was_fullscreen = gfx_context ? gfx_context->screen.fullscreen : 0;
    if (gfx_context)
        gfx_context->set_fullscreen_off();
    // The background form goes to a copy: the caller's string stays as given.
    std::string line(command.data, command.length);
    if (wait == 0.0f)
        line += " &";
    out = static_cast<float>(std::system(line.c_str()));
    if (was_fullscreen && gfx_context)
        gfx_context->set_fullscreen_on();
    return 1.0f;
}

void sys_print_stdout(RtString const& text)
{
    std::printf("%s", text.data);
}

void sys_print_stdout_alt(RtString const& text)
{
    std::printf("%s", text.data);
}

void sys_print_stderr(RtString const& text)
{
    std::fwrite(text.data, 1, text.length, stderr);
}

RtString sys_read_stdin_line()
{
    char buffer[4096];
    buffer[0] = '\0';
    if (!std::fgets(buffer, 4095, stdin))
        buffer[0] = '\0';
    size_t n = std::strlen(buffer);
    if (n > 0 && buffer[n - 1] == '\n')
        buffer[n - 1] = '\0';
    return RtString(buffer);
}

float file_set_current_dir(RtString const& path)
{
    return chdir(path.data) == 0 ? 1.0f : 0.0f;
}

int32_t file_delete(RtString const& name)
{
    return std::remove(name.data) == 0 ? 0 : -1;
}

int32_t sys_movie_unsupported()
{
    std::puts("PLAYMOVIE + LOOPMOVIE only on Win32 so far...");
    return 0;
}

int32_t sys_movie_play_unsupported()
{
    return sys_movie_unsupported();
}

int32_t sys_movie_loop_unsupported()
{
    return sys_movie_unsupported();
}

void app_debug_print(char const* text)
{
    if (app_options.debug)
        std::printf("%s\n", text);
}

int32_t app_set_runtime_flag(int32_t value)
{
    app_runtime_flag = value != 0 ? 1 : 0;
    return app_runtime_flag;
}

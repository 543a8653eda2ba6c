// System information, the battery level, the shell and console input/output.
#include "app/app.h"
#include "app/sys.h"
#include "core/rt_string.h"
#include "game/game.h"
#include "gfx2d/graphics_context.h"
#include "platform/host/host.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>

uint8_t app_runtime_flag = 0;

namespace {

// Opens a console device through the host layer's device root; -1 when absent.
int open_device(char const* console_path, int flags)
{
    char path[1024];
    if (!host_device_path(console_path, path, sizeof path))
        return -1;
    return open(path, flags);
}

RtString drive_identity()
{
    uint8_t block[host_drive_identity_size + 1];
    if (!host_drive_identity(block))
        return RtString("NO_DATA");
    // The text begins at byte 40; a block without a NUL after it ends the
    // text at the block's end, never beyond.
    constexpr size_t text_at = 40;
    block[host_drive_identity_size] = '\0';
    return RtString(reinterpret_cast<char const*>(block + text_at));
}

void append_two_digits(std::string& s, int v)
{
    if (v <= 9)
        s += '0';
    s += std::to_string(v);
}

} // namespace

void sys_format_time(struct tm const& t, char* out, unsigned capacity)
{
    std::string s = std::to_string(t.tm_year + 1900);
    s += '-';
    append_two_digits(s, t.tm_mon + 1);
    s += '-';
    append_two_digits(s, t.tm_mday);
    s += ' ';
    append_two_digits(s, t.tm_hour);
    s += ':';
    append_two_digits(s, t.tm_min);
    s += ':';
    append_two_digits(s, t.tm_sec);
    std::snprintf(out, capacity, "%s", s.c_str());
}

int32_t sys_battery_from_raw(uint16_t raw)
{
    if (raw > 745)
        return 100;
    if (raw <= 678)
        return 0;
    return static_cast<int32_t>(static_cast<float>(raw - 678) * 100.0f / 67.0f);
}

int32_t sys_battery_percent()
{
    int fd = open_device("/dev/batt", O_RDONLY);
    if (fd >= 0) {
        uint16_t raw = 0;
        if (read(fd, &raw, sizeof raw) <= 0)
            raw = 0;
        close(fd);
        return sys_battery_from_raw(raw);
    }
    // The ADC driver answers a level index in the first halfword.
    uint16_t buffer[2] = { 3, 0 };
    fd = open_device("/dev/mmsp2adc", O_RDONLY);
    if (fd >= 0) {
        if (read(fd, buffer, sizeof buffer) < 0)
            buffer[0] = 3;
        close(fd);
    }
    switch (buffer[0]) {
    case 0:
        return 100;
    case 1:
        return 67;
    case 2:
        return 33;
    default:
        return 0;
    }
}

RtString sys_query_info(RtString const& key)
{
    std::string k(key.data, key.length);
    for (char& c : k) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    if (k.empty())
        return RtString("GP2X");
    if (k.compare(0, 6, "GLEXT:") == 0)
        return RtString("0");
    if (k == "ID")
        return drive_identity();
    if (k == "DEVICE")
        return RtString("WIZ");
    if (k == "TIME") {
        time_t now = time(nullptr);
        struct tm t {};
        localtime_r(&now, &t);
        char text[64];
        sys_format_time(t, text, sizeof text);
        return RtString(text);
    }
    if (k == "BATTERY")
        return RtString::from_float(static_cast<float>(sys_battery_percent()));
    if (k == "COMPILED")
        return game_build_stamp();
    return RtString("NO_DATA");
}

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

int32_t inp_is_quit_event(SDL_Event const& event)
{
    return event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE);
}

int32_t app_set_runtime_flag(int32_t value)
{
    app_runtime_flag = value != 0 ? 1 : 0;
    return app_runtime_flag;
}

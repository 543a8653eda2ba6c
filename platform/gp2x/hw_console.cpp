// The F100/F200's own physical memory, devices, clock and shell: the console
// side of platform/gp2x/hw.h. Built only into the program shipped to the
// console; on a PC platform/host/mmsp2_emulation.cpp and gp2x_system.cpp
// answer instead.
#include "platform/gp2x/hw.h"

#include "sys/clock.h"
#include "gfx2d/context/graphics_context.h"
#include "platform/console/console.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/time.h>

namespace gp2x {

// Returns the descriptor straight from open: -1 with errno set when /dev/mem cannot be opened,
// which map_physical's callers must check before mapping.
int open_physical_memory()
{
    return ::open("/dev/mem", O_RDWR);
}

void* map_physical(int fd, uint32_t phys, uint32_t bytes)
{
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, static_cast<off_t>(phys));
    // mmap reports failure as MAP_FAILED, not null; turning it into nullptr gives callers the
    // single null test that hw.h promises.
    return p == MAP_FAILED ? nullptr : p;
}

// Answers 1 for any size without opening anything.
int32_t video_open(int32_t, int32_t)
{
    return 1;
}

// Always false; the pixels and size are not looked at.
bool frame_presented(uint16_t const*, int32_t, int32_t)
{
    return false;
}

double time_of_day_ms()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    // Seconds and microseconds both become milliseconds, for example tv_sec 2 and tv_usec 500000
    // give 2000 + 500 = 2500.0.
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_usec) / 1000.0;
}

void sleep_ms(uint32_t ms)
{
    sys_nanosleep_ms(ms);
}

// Does nothing here, whatever the argument.
void spin(double)
{
}

bool wait_for_frame(double due_ms, double& now)
{
    return gfx_wait_frame_time(due_ms, now);
}

int gpio_open()
{
    return console_gpio_open();
}

long gpio_read(int handle, void* buffer, size_t n)
{
    return console_gpio_read(handle, buffer, n);
}

void gpio_close(int handle)
{
    console_gpio_close(handle);
}

bool device_path(char const* console_path, char* out, size_t capacity)
{
    return console_device_path(console_path, out, capacity);
}

void console_command(char const* command)
{
    ::console_command(command);
}

int exec_menu(char const* path, char const* argv0)
{
    return console_exec_menu(path, argv0);
}

char const* sd_card_dir()
{
    // The trailing slash lets callers append a file name directly.
    return "/mnt/sd/";
}

char const* program_path()
{
    // No program path is known here, so callers get null.
    return nullptr;
}

int32_t debug_option(int32_t built_in)
{
    // The built-in value comes back unchanged.
    return built_in;
}

} // namespace gp2x

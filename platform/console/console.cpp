// The console's real devices, shell commands and menu program, for the
// programs shipped to the consoles. Never run on a PC: it would clear the
// terminal, kill processes and replace itself with a program named gp2xmenu.
#include "platform/console/console.h"

#include "platform/platform.h"
#include "sys/fixed_path.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The IDE driver's obsolete identify request: the first
// drive_identity_size (142) bytes of the drive's identity block.
constexpr unsigned long hdio_obsolete_identity = 0x0307;

} // namespace

void console_command(char const* command)
{
    if (std::system(command) != 0) {
        // Ignored: the console's commands are best effort.
    }
}

int console_exec_menu(char const* path, char const* argv0)
{
    execl(path, argv0, static_cast<char*>(nullptr));
    return -1;
}

bool console_device_path(char const* console_path, char* out, size_t capacity)
{
    if (capacity == 0)
        return false;
    int n = std::snprintf(out, capacity, "%s", console_path ? console_path : "");
    if (n <= 0 || static_cast<size_t>(n) >= capacity) {
        out[0] = '\0';
        return false;
    }
    return true;
}

bool console_drive_identity(uint8_t* block)
{
    int fd = sys_open_fixed_file("/dev/hda", FixedPathKind::block_device, O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool const ok = ioctl(fd, hdio_obsolete_identity, block) == 0;
    close(fd);
    return ok;
}

int console_gpio_open()
{
    return sys_open_fixed_file("/dev/GPIO", FixedPathKind::character_device, O_RDWR | O_NONBLOCK);
}

long console_gpio_read(int handle, void* buffer, size_t n)
{
    return static_cast<long>(read(handle, buffer, n));
}

void console_gpio_close(int handle)
{
    if (handle >= 0)
        close(handle);
}

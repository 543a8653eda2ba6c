// The F100/F200's own physical memory, device files and shell: the console
// side of platform/gp2x/hw.h. Built only into the program shipped to the
// console; its emulated twin is platform/host/mmsp2_emulation.cpp.
#include "platform/gp2x/hw.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>

namespace gp2x {

int open_physical_memory()
{
    return ::open("/dev/mem", O_RDWR);
}

void* map_physical(int fd, uint32_t phys, uint32_t bytes)
{
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, static_cast<off_t>(phys));
    return p == MAP_FAILED ? nullptr : p;
}

bool device_path(char const* console_path, char* out, size_t capacity)
{
    int n = std::snprintf(out, capacity, "%s", console_path);
    return n >= 0 && static_cast<size_t>(n) < capacity;
}

void console_command(char const* command)
{
    std::system(command);
}

} // namespace gp2x

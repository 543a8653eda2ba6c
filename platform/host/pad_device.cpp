// The host's button device: the keyboard, a frame-keyed script or a device
// file, behind the open/read/close calls the pad makes on the console.
#include "platform/host/pad_device.h"

#include "platform/host/host.h"
#include "platform/host/host_env.h"
#include "platform/host/pad_script.h"

#include <SDL.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The keyboard and the script are no files; their handle is one that no
// descriptor of this process will have.
constexpr int virtual_handle = INT_MAX;

PadSource build_default_source()
{
#ifdef SORVEL_HOST_PAD_DEVICE
    return PadSource::device_file;
#else
    return PadSource::keyboard;
#endif
}

struct PadDevice {
    PadSource source = host::env_text("SORVEL_PAD_SCRIPT") ? PadSource::script : build_default_source();
    // What the open handle reads; the selection may change while it is open.
    PadSource open_source = PadSource::keyboard;
    FrameScript script;
};

PadDevice& device()
{
    static PadDevice state;
    return state;
}

uint32_t keyboard_word()
{
    // The key state follows the events SDL has pumped; pump here so the pad
    // sees keys even in loops that present no frame.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_PumpEvents();
    int count = 0;
    uint8_t const* keys = SDL_GetKeyState(&count);
    return pad_keyboard_word(keys, count);
}

} // namespace

void pad_device_select(PadSource source)
{
    device().source = source;
}

PadSource pad_device_source()
{
    return device().source;
}

int pad_device_open()
{
    PadDevice& d = device();
    switch (d.source) {
    case PadSource::keyboard:
        d.open_source = PadSource::keyboard;
        return virtual_handle;
    case PadSource::script: {
        char const* path = host::env_text("SORVEL_PAD_SCRIPT");
        if (!d.script.load(path, 1))
            std::fprintf(stderr, "pad script: cannot read %s\n", path ? path : "(SORVEL_PAD_SCRIPT unset)");
        d.open_source = PadSource::script;
        return virtual_handle;
    }
    case PadSource::device_file: {
        char path[1024];
        if (!host_device_path("/dev/GPIO", path, sizeof path)) {
            errno = ENOENT;
            return -1;
        }
        return ::open(path, O_RDWR | O_NONBLOCK);
    }
    }
    return -1;
}

long pad_device_read(int handle, void* buffer, size_t n)
{
    if (handle < 0) {
        errno = EBADF;
        return -1;
    }
    if (handle != virtual_handle) {
        // A file keeps a position; the device does not. Reading at 0 lets a
        // test change the buttons by rewriting the file.
        return static_cast<long>(::pread(handle, buffer, n, 0));
    }
    PadDevice& d = device();
    uint32_t word = 0;
    if (d.open_source == PadSource::script) {
        int64_t value = 0;
        d.script.values_at(host_frames_presented(), &value);
        word = static_cast<uint32_t>(value);
    } else {
        word = keyboard_word();
    }
    size_t count = n < sizeof word ? n : sizeof word;
    std::memcpy(buffer, &word, count);
    return static_cast<long>(count);
}

void pad_device_close(int handle)
{
    if (handle >= 0 && handle != virtual_handle)
        ::close(handle);
}

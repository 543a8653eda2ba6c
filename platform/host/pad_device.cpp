// The host's button device: the keyboard, a frame-keyed script or a device
// file, behind the open/read/close calls the pad makes on the console.
//
// SORVEL_PAD_TRACE names a file that receives a "frame word" line whenever the
// word read differs from the one before (0 before the first read), the frame
// being the frames presented so far. These are the lines a pad script takes,
// so a trace replays the run; tests that press keys from outside the program
// read it to see what the pad saw.
#include "platform/host/pad_device.h"

#include "platform/host/console.h"
#include "platform/host/host_env.h"
#include "platform/host/instruments.h"
#include "platform/host/pad_script.h"
#include "sys/fixed_path.h"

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

FILE* open_trace()
{
    char const* path = host::env_text("SORVEL_PAD_TRACE");
    if (!path)
        return nullptr;
    FILE* trace = std::fopen(path, "w");
    if (!trace)
        std::fprintf(stderr, "pad trace: cannot write %s\n", path);
    return trace;
}

struct PadDevice {
    PadSource source = host::env_text("SORVEL_PAD_SCRIPT") ? PadSource::script : build_default_source();
    // What the open handle reads; the selection may change while it is open.
    PadSource open_source = PadSource::keyboard;
    FrameScript script;
    // Kept open to the end: the pad is read until the last frame.
    FILE* trace = open_trace();
    uint32_t traced_word = 0;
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

void trace_word(uint32_t word)
{
    PadDevice& d = device();
    if (!d.trace || word == d.traced_word)
        return;
    d.traced_word = word;
    // Flushed at once: the test reads the trace while the program runs.
    std::fprintf(d.trace, "%u 0x%08X\n", static_cast<unsigned>(host_frames_presented()), word);
    std::fflush(d.trace);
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
        // The stand-in is a file that a test rewrites.
        return sys_open_fixed_file(path, FixedPathKind::regular_file, O_RDWR | O_NONBLOCK);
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
        long count = static_cast<long>(::pread(handle, buffer, n, 0));
        if (count >= static_cast<long>(sizeof(uint32_t))) {
            uint32_t word;
            std::memcpy(&word, buffer, sizeof word);
            trace_word(word);
        }
        return count;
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
    trace_word(word);
    size_t count = n < sizeof word ? n : sizeof word;
    std::memcpy(buffer, &word, count);
    return static_cast<long>(count);
}

void pad_device_close(int handle)
{
    if (handle >= 0 && handle != virtual_handle)
        ::close(handle);
}

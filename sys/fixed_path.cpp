// Opening the console's fixed device and settings paths without blocking.
#include "sys/fixed_path.h"

#include "platform/platform.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool is_kind(mode_t mode, FixedPathKind kind)
{
    switch (kind) {
    case FixedPathKind::character_device:
        return S_ISCHR(mode) || S_ISREG(mode);
    case FixedPathKind::block_device:
        return S_ISBLK(mode) || S_ISREG(mode);
    case FixedPathKind::regular_file:
        return S_ISREG(mode);
    }
    // Reached only for a value outside the enum's three members, which is refused like a wrong
    // kind.
    return false;
}

} // namespace

int sys_open_fixed_file(char const* path, FixedPathKind kind, int flags)
{
    // O_NONBLOCK is forced for the open itself, so a FIFO without a writer or a waiting driver
    // cannot hold this call.
    int const fd = ::open(path, flags | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !is_kind(st.st_mode, kind)) {
        ::close(fd);
        // Set after close, because close may itself change errno.
        errno = ENODEV;
        return -1;
    }
    // Back to blocking reads when the caller did not ask for others.
    if (!(flags & O_NONBLOCK)) {
        int const status = ::fcntl(fd, F_GETFL);
        // The current status flags are read first so that only O_NONBLOCK is cleared; the fcntl
        // error is kept across close.
        if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
            int const error = errno;
            ::close(fd);
            errno = error;
            return -1;
        }
    }
    return fd;
}

int sys_open_console_path(char const* console_path, FixedPathKind kind, int flags)
{
    char path[1024];
    // With no path for the device on this platform, ENOENT reports the device as missing.
    if (!platform_ops().device_path(console_path, path, sizeof path)) {
        errno = ENOENT;
        return -1;
    }
    return sys_open_fixed_file(path, kind, flags);
}

// Host side of the console's files: devices under a root tests can set, the
// SD card in a temporary directory, and the program path override.
#include "platform/host/console.h"
#include "platform/host/host_env.h"
#include "platform/host/instruments.h"
#include "platform/platform.h"
#include "sys/fixed_path.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

bool host_device_path(char const* console_path, char* out, size_t capacity)
{
    if (capacity == 0)
        return false;
    out[0] = '\0';
    char const* root = host::env_text("SORVEL_DEVICE_ROOT");
    // Without a root no device exists: a host build never opens the machine's
    // own /dev entries, which may be real block or console devices.
    if (!root || !console_path || console_path[0] != '/')
        return false;
    int n = std::snprintf(out, capacity, "%s%s", root, console_path);
    if (n < 0 || static_cast<size_t>(n) >= capacity) {
        out[0] = '\0';
        return false;
    }
    return true;
}

namespace {

struct SdDir {
    char path[1024] = "";
    bool is_private = false;

    ~SdDir()
    {
        if (!is_private)
            return;
        // The private directory holds only our extracts: remove it whole.
        nftw(
            path, [](char const* p, struct stat const*, int, struct FTW*) { return ::remove(p); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
};

SdDir& sd_dir_state()
{
    static SdDir dir;
    return dir;
}

} // namespace

char const* host_sd_dir()
{
    SdDir& dir = sd_dir_state();
    if (dir.path[0])
        return dir.path;
    if (char const* configured = host::env_text("SORVEL_SD_DIR")) {
        size_t n = std::strlen(configured);
        bool slash = configured[n - 1] == '/';
        if (n + 2 <= sizeof dir.path)
            std::snprintf(dir.path, sizeof dir.path, "%s%s", configured, slash ? "" : "/");
        return dir.path;
    }
    char const* tmp = host::env_text("TMPDIR");
    // Room for the trailing '/' and the NUL once the name is made.
    char templ[sizeof dir.path - 2];
    int n = std::snprintf(templ, sizeof templ, "%s/sorvel-sd-XXXXXX", tmp ? tmp : "/tmp");
    if (n < 0 || static_cast<size_t>(n) >= sizeof templ)
        std::snprintf(templ, sizeof templ, "/tmp/sorvel-sd-XXXXXX");
    if (mkdtemp(templ)) {
        size_t len = std::strlen(templ);
        std::memcpy(dir.path, templ, len);
        dir.path[len] = '/';
        dir.path[len + 1] = '\0';
        dir.is_private = true;
    } else {
        // Nowhere private to extract to: the working directory it is.
        std::snprintf(dir.path, sizeof dir.path, "./");
    }
    return dir.path;
}

char const* host_program_path_override()
{
    return host::env_text("SORVEL_PROGRAM_PATH");
}

int32_t host_debug_override(int32_t fallback)
{
    int64_t v = host::env_number("SORVEL_DEBUG", -1);
    return v < 0 || v > INT32_MAX ? fallback : static_cast<int32_t>(v);
}

bool host_drive_identity(uint8_t* block)
{
    char path[1024];
    if (!host_device_path("/dev/hda", path, sizeof path))
        return false;
    int const fd = sys_open_fixed_file(path, FixedPathKind::regular_file, O_RDONLY);
    if (fd < 0)
        return false;
    // A file reads whole up to its end.
    ssize_t const n = read(fd, block, drive_identity_size);
    close(fd);
    return n == static_cast<ssize_t>(drive_identity_size);
}

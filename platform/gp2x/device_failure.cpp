// The one way out when a device the F100/F200 program has to map is missing.
#include "platform/gp2x/hw.h"

#include "end/end.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace gp2x {

void device_failure(char const* format, ...)
{
    int const error = errno;
    std::fputs("Can't ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fprintf(stderr, ": %s\n", std::strerror(error));
    // A file the program cannot use: the end code of a failed file access.
    app_set_end_code(3.0f);
    app_end();
}

} // namespace gp2x

// Reading the host layer's environment settings (host layer only).
#pragma once

#include <cstdint>
#include <cstdlib>

namespace host {

// The variable's text, or null when unset or empty.
inline char const* env_text(char const* name)
{
    char const* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

// The variable as a non-negative number; `fallback` when unset or not a number.
inline int64_t env_number(char const* name, int64_t fallback)
{
    char const* v = env_text(name);
    if (!v)
        return fallback;
    char* end = nullptr;
    long long n = std::strtoll(v, &end, 10);
    return (end != v && *end == '\0' && n >= 0) ? n : fallback;
}

} // namespace host

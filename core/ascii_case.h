// ASCII case for names, keys and the case commands: only A-Z and a-z change,
// every other byte stays as it is, whatever the locale.
#pragma once

#include <cstddef>

inline char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

inline char ascii_upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// Two NUL-terminated texts equal but for ASCII case.
inline bool ascii_equal_nocase(char const* a, char const* b)
{
    for (; *a && *b; ++a, ++b)
        if (ascii_lower(*a) != ascii_lower(*b))
            return false;
    return *a == *b;
}

// Two counted runs of bytes equal but for ASCII case; NULs are ordinary bytes.
inline bool ascii_equal_nocase(char const* a, size_t a_length, char const* b, size_t b_length)
{
    if (a_length != b_length)
        return false;
    for (size_t i = 0; i < a_length; ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    return true;
}

// The string function library.
#include "core/txt.h"

#include "core/rt_string_array.h"

#include <cstring>
#include <new>
#include <utility>

namespace {

// A string of the n bytes at text (NULs included), capacity by the usual rule.
RtString string_of_bytes(char const* text, uint32_t n)
{
    RtString result;
    if (n == 0)
        return result;
    result.reserve(n, false);
    std::memcpy(result.data, text, n);
    result.data[n] = '\0';
    result.length = n;
    return result;
}

int32_t find_text(char const* haystack, char const* needle, int32_t start)
{
    // A NUL among the first `start` bytes means start lies beyond the text.
    if (start < 0 || std::memchr(haystack, '\0', static_cast<size_t>(start)) != nullptr)
        return -1;
    if (needle[0] == '\0')
        return start;
    char const* found = std::strstr(haystack + start, needle);
    return found ? static_cast<int32_t>(found - haystack) : -1;
}

} // namespace

RtString txt_mid(RtString const& source, int32_t start, int32_t count)
{
    int64_t total = source.length;
    int64_t n = count < 0 ? total : count;
    if (start + n > total)
        n = total - start;
    if (start < 0 || start >= total || n <= 0)
        return RtString();
    RtString result;
    result.reserve(static_cast<uint32_t>(n + 1), true);
    std::memcpy(result.data, source.data + start, static_cast<size_t>(n));
    result.data[n] = '\0';
    result.length = static_cast<uint32_t>(n);
    return result;
}

int32_t txt_find_tt(char const* haystack, char const* needle, int32_t start)
{
    return find_text(haystack, needle, start);
}

int32_t txt_find_ts(char const* haystack, RtString const& needle, int32_t start)
{
    return find_text(haystack, needle.data, start);
}

int32_t txt_find_st(RtString const& haystack, char const* needle, int32_t start)
{
    return find_text(haystack.data, needle, start);
}

int32_t txt_find_ss(RtString const& haystack, RtString const& needle, int32_t start)
{
    return find_text(haystack.data, needle.data, start);
}

char const* txt_find_first_of(char const* text, char const* set)
{
    return std::strpbrk(text, set);
}

char const* txt_find_first_not_of(char const* text, char const* set)
{
    char const* p = text + std::strspn(text, set);
    return *p ? p : nullptr;
}

int32_t txt_split(RtString const& source, RtStringArray& array, RtString const& delimiters)
{
    // The copy comes first: the array may hold the source itself.
    RtString text(source);
    array.stride2 = array.stride3 = array.stride4 = 0;
    array.dim1 = array.dim2 = array.dim3 = array.dim4 = 0;
    array.ndims = 0;
    char const* p = text.data;
    for (;;) {
        p += std::strspn(p, delimiters.data);
        if (*p == '\0')
            break;
        size_t n = std::strcspn(p, delimiters.data);
        array.append(string_of_bytes(p, static_cast<uint32_t>(n)));
        p += n;
    }
    return array.dim1;
}

RtString txt_replace_all(RtString const& source, RtString const& search, RtString const& replacement)
{
    // The search sees the search text up to its first NUL, as every search
    // does; with nothing to look for the loop would never end.
    char const* needle = search.data;
    size_t s = std::strlen(needle);
    uint32_t r = replacement.length;
    if (s == 0)
        return RtString(source);

    if (s == r) {
        RtString result(source);
        for (char* p = std::strstr(result.data, needle); p; p = std::strstr(p + s, needle))
            std::memcpy(p, replacement.data, s);
        return result;
    }

    // Lengths differ: count the matches, then build the result in one buffer.
    // Scanning resumes after each match, so replacements never overlap and
    // are never searched again; bytes after the source's first NUL are kept.
    uint64_t matches = 0;
    for (char const* p = std::strstr(source.data, needle); p; p = std::strstr(p + s, needle))
        ++matches;
    if (matches == 0)
        return RtString(source);
    uint64_t total = uint64_t(source.length) - matches * s + matches * r;
    if (total >= UINT32_MAX)
        throw std::bad_array_new_length();
    RtString result;
    if (total == 0)
        return result;
    result.reserve(static_cast<uint32_t>(total), false);
    char* out = result.data;
    char const* from = source.data;
    for (char const* p = std::strstr(from, needle); p; p = std::strstr(from, needle)) {
        std::memcpy(out, from, static_cast<size_t>(p - from));
        out += p - from;
        std::memcpy(out, replacement.data, r);
        out += r;
        from = p + s;
    }
    size_t rest = static_cast<size_t>(source.data + source.length - from);
    std::memcpy(out, from, rest);
    out[rest] = '\0';
    result.length = static_cast<uint32_t>(total);
    return result;
}

RtString txt_replace_all_copy(RtString const& source, RtString const& search, RtString const& replacement)
{
    return txt_replace_all(source, search, replacement);
}

RtString txt_lower(RtString const& source)
{
    RtString result(source);
    result.to_lower();
    return result;
}

RtString txt_upper(RtString const& source)
{
    RtString result(source);
    result.to_upper();
    return result;
}

RtString txt_chr(int32_t code)
{
    RtString result;
    result.reserve(1, false);
    result.data[0] = static_cast<char>(static_cast<unsigned char>(code & 0xFF));
    result.data[1] = '\0';
    result.length = 1;
    return result;
}

int32_t txt_first_char(RtString const& text)
{
    return static_cast<unsigned char>(text.data[0]);
}

int32_t txt_backslash_to_slash(RtString& text)
{
    char* p = text.data;
    for (; *p; ++p) {
        if (*p == '\\')
            *p = '/';
    }
    return static_cast<int32_t>(p - text.data);
}

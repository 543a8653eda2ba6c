// Frame-keyed input scripts (host layer).
#include "platform/host/pad_script.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// One number at p (skipping blanks); false when there is none.
bool read_number(char const*& p, int64_t& out)
{
    // Blanks are skipped here because strtoll would also step over other white space.
    while (*p == ' ' || *p == '\t')
        ++p;
    char* end = nullptr;
    errno = 0;
    // Base 0 reads "0x1F" as hex, and also reads a leading 0 as octal, so "010" gives 8.
    long long n = std::strtoll(p, &end, 0);
    // When end equals p there were no digits. ERANGE turns away numbers beyond long long.
    if (end == p || errno == ERANGE)
        return false;
    p = end;
    out = n;
    return true;
}

} // namespace

void FrameScript::parse(char const* text, int columns)
{
    m_lines.clear();
    // Clamping keeps the column loop inside values; asking for 5 columns parses 3.
    m_columns = std::clamp(columns, 0, max_columns);
    int line_number = 0;
    while (text && *text) {
        char const* end = std::strchr(text, '\n');
        std::string line = end ? std::string(text, end) : std::string(text);
        // A last line with no newline is still parsed; after it, text becomes null and the loop
        // ends.
        text = end ? end + 1 : nullptr;
        ++line_number;
        char const* p = line.c_str();
        while (*p == ' ' || *p == '\t' || *p == '\r')
            ++p;
        if (*p == '\0' || *p == '#')
            continue;
        Line parsed {};
        int64_t frame = 0;
        // The frame must fit uint32_t, so a negative frame or one above UINT32_MAX skips the whole
        // line.
        bool ok = read_number(p, frame) && frame >= 0 && frame <= UINT32_MAX;
        for (int c = 0; ok && c < m_columns; ++c)
            ok = read_number(p, parsed.values[c]);
        while (ok && (*p == ' ' || *p == '\t' || *p == '\r'))
            ++p;
        // Text left after the expected columns makes the line malformed; with one column, "10 0x1
        // 7" is skipped.
        if (!ok || *p != '\0') {
            std::fprintf(stderr, "input script: line %d skipped: %s\n", line_number, line.c_str());
            continue;
        }
        parsed.frame = static_cast<uint32_t>(frame);
        m_lines.push_back(parsed);
    }
    // Stable, so of two lines for one frame the later one ends up last and wins.
    std::stable_sort(m_lines.begin(), m_lines.end(), [](Line const& a, Line const& b) { return a.frame < b.frame; });
}

bool FrameScript::load(char const* path, int columns)
{
    // Clearing first means a failed open leaves an empty script, which reads as all zeros.
    m_lines.clear();
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f)
        return false;
    std::string text;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        text.append(chunk, n);
    std::fclose(f);
    parse(text.c_str(), columns);
    return true;
}

void FrameScript::values_at(uint32_t frame, int64_t* out) const
{
    auto after = std::upper_bound(m_lines.begin(), m_lines.end(), frame,
                                  [](uint32_t f, Line const& line) { return f < line.frame; });
    for (int c = 0; c < m_columns; ++c)
        out[c] = after == m_lines.begin() ? 0 : (after - 1)->values[c];
}

// Frame-keyed input scripts for tests: a text file of "frame value..." lines.
// A line's values hold from its frame until the frame of the next line, the
// frame being the number of frames presented so far, so every read within one
// frame agrees however often the program reads. Host layer only.
#pragma once

#include <cstdint>
#include <vector>

class FrameScript {
public:
    static constexpr int max_columns = 3;

    // Each line is a frame number and `columns` numbers (decimal, or hex with
    // "0x"); blank lines and lines starting with '#' are skipped. Malformed
    // lines are reported on standard error and skipped. Lines may come in any
    // order; the later of two lines for one frame wins.
    void parse(char const* text, int columns);
    // False (and an empty script) when the file cannot be read.
    bool load(char const* path, int columns);

    // The values in force at `frame`; all zero before the first line.
    void values_at(uint32_t frame, int64_t* out) const;
    bool empty() const { return m_lines.empty(); }

private:
    struct Line {
        uint32_t frame;
        int64_t values[max_columns];
    };
    std::vector<Line> m_lines; // sorted by frame
    int m_columns = 0;
};

// Line files: line-addressed text files of up to 256 lines of 1023 bytes.
// One file is cached at a time; naming another writes a changed one back
// (lines 0..last_line, each with CR LF) and loads the new one. Line numbers
// outside 0..255 store end code 7, a file that cannot be loaded 3; both codes
// are returned and the program goes on.
#pragma once

#include <cstdint>

#include "core/rt_string.h"

constexpr int32_t linefile_max_lines = 256;
constexpr int32_t linefile_line_room = 1024;

struct LineFile {
    // The cached file's name as requested; empty: nothing cached.
    char name[linefile_line_room];
    char lines[linefile_max_lines][linefile_line_room];
    // The last line loaded or the highest line written; 0 when empty.
    int32_t last_line;
    // 1 when a line was written since the file was loaded.
    uint8_t dirty;
};

// The runtime's one line file; start-up selects no name in it and registers
// file_linefile_flush_at_exit.
extern LineFile file_line_file;

// Writes a changed cached file back, clears the cache, then (with a name)
// loads that file. The same name (byte for byte) keeps the cache. Code 0 or 3.
float file_linefile_select(LineFile& cache, char const* name);

float file_linefile_get(char const* name, uint32_t n, RtString& out);
float file_linefile_get_f(RtString const& name, float n, RtString& out);
void file_linefile_get_int(RtString const& name, float n, int32_t& out);
void file_linefile_get_float(RtString const& name, float n, float& out);
float file_linefile_put_text(char const* name, uint32_t n, RtString const& text);
float file_linefile_put_text_f(RtString const& name, float n, RtString const& text);
void file_linefile_put_number(RtString const& name, float n, float value);
void file_linefile_flush_at_exit();

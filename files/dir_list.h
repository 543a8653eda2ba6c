// Directory commands of the dialect: the listing of the working directory
// with a wildcard for file names, the wildcard matcher itself, the directory
// test and the working directory's name.
#pragma once

#include <cstdint>

#include "core/rt_string.h"
#include "core/rt_string_array.h"

// out := the directories (all of them, "." and ".." included), then the file
// names matching pattern, each in the order the system lists them. Returns
// files + 65536 * directories; 0 and no elements when "." cannot be opened.
float file_list_dir(RtString const& pattern, RtStringArray& out);

// 1 when name matches pattern: "*" any run (also empty), "?" any one
// character but ".", other characters themselves in ASCII case; "*.*"
// matches every name.
int32_t txt_wildcard_match(char const* pattern, char const* name);

// 1 when path names a directory (symbolic links followed), else 0.
int32_t sys_is_directory(char const* path);

// The working directory with '/' separators and a trailing '/'; empty when
// it cannot be read or does not fit 259 bytes.
RtString file_get_current_dir();

// The string function library: substrings, searches, split, replace, case
// copies, character codes. Positions are 0-based byte indices and a search
// that finds nothing gives -1. Including this header also gives the string
// relations and concatenations.
#pragma once

#include "core/rt_string.h"
#include "core/txt_compare.h"
#include "core/txt_concat.h"

#include <cstdint>

class RtStringArray;

// count bytes from start (NULs included); a negative or too large count
// means the rest; out-of-range starts give the empty string.
RtString txt_mid(RtString const& source, int32_t start, int32_t count);

// Index of the first needle at or after start, -1 when none or when start is
// negative or beyond the text; an empty needle is found at start. String
// operands count up to their first NUL.
int32_t txt_find_tt(char const* haystack, char const* needle, int32_t start);
int32_t txt_find_ts(char const* haystack, RtString const& needle, int32_t start);
int32_t txt_find_st(RtString const& haystack, char const* needle, int32_t start);
int32_t txt_find_ss(RtString const& haystack, RtString const& needle, int32_t start);

// First character of text in (or not in) set; null when there is none.
char const* txt_find_first_of(char const* text, char const* set);
char const* txt_find_first_not_of(char const* text, char const* set);

// Tokens of source separated by any of the delimiters (empty tokens skipped)
// into a one-dimensional array; returns their count. The array may hold source.
int32_t txt_split(RtString const& source, RtStringArray& array, RtString const& delimiters);

// Every occurrence of search replaced, left to right, never rescanning an
// inserted replacement. An empty search returns the source unchanged.
RtString txt_replace_all(RtString const& source, RtString const& search, RtString const& replacement);
RtString txt_replace_all_copy(RtString const& source, RtString const& search, RtString const& replacement);

// Copies with ASCII case changed.
RtString txt_lower(RtString const& source);
RtString txt_upper(RtString const& source);

// One character: the low 8 bits of code (code 0 gives a string of length 1).
RtString txt_chr(int32_t code);
// The first byte, 0..255; 0 for an empty string.
int32_t txt_first_char(RtString const& text);
// In place, "\" becomes "/" before the first NUL; returns the characters
// before the first NUL.
int32_t txt_backslash_to_slash(RtString& text);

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
RtString txt_mid(const RtString& source, int32_t start, int32_t count);

// Index of the first needle at or after start, -1 when none or when start is
// negative or beyond the text; an empty needle is found at start. String
// operands count up to their first NUL.
int32_t txt_find_tt(const char* haystack, const char* needle, int32_t start);
int32_t txt_find_ts(const char* haystack, const RtString& needle, int32_t start);
int32_t txt_find_st(const RtString& haystack, const char* needle, int32_t start);
int32_t txt_find_ss(const RtString& haystack, const RtString& needle, int32_t start);

// First character of text in (or not in) set; null when there is none.
const char* txt_find_first_of(const char* text, const char* set);
const char* txt_find_first_not_of(const char* text, const char* set);

// Tokens of source separated by any of the delimiters (empty tokens skipped)
// into a one-dimensional array; returns their count. The array may hold source.
int32_t txt_split(const RtString& source, RtStringArray& array, const RtString& delimiters);

// Every occurrence of search replaced, left to right, never rescanning an
// inserted replacement. An empty search returns the source unchanged.
RtString txt_replace_all(const RtString& source, const RtString& search, const RtString& replacement);
RtString txt_replace_all_copy(const RtString& source, const RtString& search, const RtString& replacement);

// Copies with ASCII case changed.
RtString txt_lower(const RtString& source);
RtString txt_upper(const RtString& source);

// One character: the low 8 bits of code (code 0 gives a string of length 1).
RtString txt_chr(int32_t code);
// The first byte, 0..255; 0 for an empty string.
int32_t txt_first_char(const RtString& text);
// In place, "\" becomes "/" before the first NUL; returns the characters
// before the first NUL.
int32_t txt_backslash_to_slash(RtString& text);

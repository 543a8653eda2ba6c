// The string "+": sixteen concatenations named by their operands, left first
// (s RtString, t text, i int32, f float32, d float64). Each builds the left
// part, then appends the right part once; a right part of length 0 costs no
// allocation. Numbers print by the number-to-text rule (core/num_text.h).
#pragma once

#include "core/rt_string.h"

#include <cstdint>

RtString txt_concat_ss(RtString const& a, RtString const& b);
RtString txt_concat_ts(char const* a, RtString const& b);
RtString txt_concat_is(int32_t a, RtString const& b);
RtString txt_concat_fs(float a, RtString const& b);
RtString txt_concat_ds(double a, RtString const& b);
RtString txt_concat_st(RtString const& a, char const* b);
RtString txt_concat_tt(char const* a, char const* b);
RtString txt_concat_it(int32_t a, char const* b);
RtString txt_concat_ft(float a, char const* b);
RtString txt_concat_dt(double a, char const* b);
RtString txt_concat_si(RtString const& a, int32_t b);
RtString txt_concat_ti(char const* a, int32_t b);
RtString txt_concat_sf(RtString const& a, float b);
RtString txt_concat_tf(char const* a, float b);
RtString txt_concat_sd(RtString const& a, double b);
RtString txt_concat_td(char const* a, double b);

// The string "+": sixteen concatenations named by their operands, left first
// (s RtString, t text, i int32, f float32, d float64). Each builds the left
// part, then appends the right part once; a right part of length 0 costs no
// allocation. Numbers print by the number-to-text rule (core/num_text.h).
#pragma once

#include "core/rt_string.h"

#include <cstdint>

RtString txt_concat_ss(const RtString& a, const RtString& b);
RtString txt_concat_ts(const char* a, const RtString& b);
RtString txt_concat_is(int32_t a, const RtString& b);
RtString txt_concat_fs(float a, const RtString& b);
RtString txt_concat_ds(double a, const RtString& b);
RtString txt_concat_st(const RtString& a, const char* b);
RtString txt_concat_tt(const char* a, const char* b);
RtString txt_concat_it(int32_t a, const char* b);
RtString txt_concat_ft(float a, const char* b);
RtString txt_concat_dt(double a, const char* b);
RtString txt_concat_si(const RtString& a, int32_t b);
RtString txt_concat_ti(const char* a, int32_t b);
RtString txt_concat_sf(const RtString& a, float b);
RtString txt_concat_tf(const char* a, float b);
RtString txt_concat_sd(const RtString& a, double b);
RtString txt_concat_td(const char* a, double b);

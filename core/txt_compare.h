// The string relations: six relations (le ge ne lt gt eq) for sixteen operand
// pairs, named txt_cmp_<relation>_<left><right> with s RtString, t text,
// f float32, d float64, i int32; each returns 1 or 0. Strings against strings
// compare bytes as unsigned values up to the first NUL (strcmp); a string
// against a number is first read as a number: against floats as a float32
// (also against a float64, which then compares in float64), against ints as
// a saturated base-10 int32. A NaN makes every relation 0 except ne.
#pragma once

#include "core/num_text.h"
#include "core/rt_string.h"

#include <cstdint>
#include <cstring>

namespace txt_detail {

inline int32_t order(const char* a, const char* b) { return std::strcmp(a, b); }
inline float as_float(const RtString& s) { return num_text_to_float(s.data); }
inline float as_float(const char* t) { return num_text_to_float(t); }
// Against a float64 the string still reads as a float32, then widens.
inline double as_double(const RtString& s) { return num_text_to_float(s.data); }
inline double as_double(const char* t) { return num_text_to_float(t); }
inline int32_t as_int(const RtString& s) { return num_text_to_int(s.data); }
inline int32_t as_int(const char* t) { return num_text_to_int(t); }

} // namespace txt_detail

// String against string.
inline int32_t txt_cmp_le_ss(const RtString& a, const RtString& b) { return txt_detail::order(a.data, b.data) <= 0; }
inline int32_t txt_cmp_ge_ss(const RtString& a, const RtString& b) { return txt_detail::order(a.data, b.data) >= 0; }
inline int32_t txt_cmp_ne_ss(const RtString& a, const RtString& b) { return txt_detail::order(a.data, b.data) != 0; }
inline int32_t txt_cmp_lt_ss(const RtString& a, const RtString& b) { return txt_detail::order(a.data, b.data) < 0; }
inline int32_t txt_cmp_gt_ss(const RtString& a, const RtString& b) { return txt_detail::order(a.data, b.data) > 0; }
inline int32_t txt_cmp_eq_ss(const RtString& a, const RtString& b) { return a.length == b.length && txt_detail::order(a.data, b.data) == 0; }
inline int32_t txt_cmp_le_tt(const char* a, const char* b) { return txt_detail::order(a, b) <= 0; }
inline int32_t txt_cmp_ge_tt(const char* a, const char* b) { return txt_detail::order(a, b) >= 0; }
inline int32_t txt_cmp_ne_tt(const char* a, const char* b) { return txt_detail::order(a, b) != 0; }
inline int32_t txt_cmp_lt_tt(const char* a, const char* b) { return txt_detail::order(a, b) < 0; }
inline int32_t txt_cmp_gt_tt(const char* a, const char* b) { return txt_detail::order(a, b) > 0; }
inline int32_t txt_cmp_eq_tt(const char* a, const char* b) { return txt_detail::order(a, b) == 0; }
inline int32_t txt_cmp_le_ts(const char* a, const RtString& b) { return txt_detail::order(a, b.data) <= 0; }
inline int32_t txt_cmp_ge_ts(const char* a, const RtString& b) { return txt_detail::order(a, b.data) >= 0; }
inline int32_t txt_cmp_ne_ts(const char* a, const RtString& b) { return txt_detail::order(a, b.data) != 0; }
inline int32_t txt_cmp_lt_ts(const char* a, const RtString& b) { return txt_detail::order(a, b.data) < 0; }
inline int32_t txt_cmp_gt_ts(const char* a, const RtString& b) { return txt_detail::order(a, b.data) > 0; }
inline int32_t txt_cmp_eq_ts(const char* a, const RtString& b) { return txt_detail::order(a, b.data) == 0; }
inline int32_t txt_cmp_le_st(const RtString& a, const char* b) { return txt_detail::order(a.data, b) <= 0; }
inline int32_t txt_cmp_ge_st(const RtString& a, const char* b) { return txt_detail::order(a.data, b) >= 0; }
inline int32_t txt_cmp_ne_st(const RtString& a, const char* b) { return txt_detail::order(a.data, b) != 0; }
inline int32_t txt_cmp_lt_st(const RtString& a, const char* b) { return txt_detail::order(a.data, b) < 0; }
inline int32_t txt_cmp_gt_st(const RtString& a, const char* b) { return txt_detail::order(a.data, b) > 0; }
inline int32_t txt_cmp_eq_st(const RtString& a, const char* b) { return txt_detail::order(a.data, b) == 0; }

// A string against a float32.
inline int32_t txt_cmp_le_fs(float a, const RtString& b) { return a <= txt_detail::as_float(b); }
inline int32_t txt_cmp_ge_fs(float a, const RtString& b) { return a >= txt_detail::as_float(b); }
inline int32_t txt_cmp_ne_fs(float a, const RtString& b) { return a != txt_detail::as_float(b); }
inline int32_t txt_cmp_lt_fs(float a, const RtString& b) { return a < txt_detail::as_float(b); }
inline int32_t txt_cmp_gt_fs(float a, const RtString& b) { return a > txt_detail::as_float(b); }
inline int32_t txt_cmp_eq_fs(float a, const RtString& b) { return a == txt_detail::as_float(b); }
inline int32_t txt_cmp_le_sf(const RtString& a, float b) { return txt_detail::as_float(a) <= b; }
inline int32_t txt_cmp_ge_sf(const RtString& a, float b) { return txt_detail::as_float(a) >= b; }
inline int32_t txt_cmp_ne_sf(const RtString& a, float b) { return txt_detail::as_float(a) != b; }
inline int32_t txt_cmp_lt_sf(const RtString& a, float b) { return txt_detail::as_float(a) < b; }
inline int32_t txt_cmp_gt_sf(const RtString& a, float b) { return txt_detail::as_float(a) > b; }
inline int32_t txt_cmp_eq_sf(const RtString& a, float b) { return txt_detail::as_float(a) == b; }
inline int32_t txt_cmp_le_ft(float a, const char* b) { return a <= txt_detail::as_float(b); }
inline int32_t txt_cmp_ge_ft(float a, const char* b) { return a >= txt_detail::as_float(b); }
inline int32_t txt_cmp_ne_ft(float a, const char* b) { return a != txt_detail::as_float(b); }
inline int32_t txt_cmp_lt_ft(float a, const char* b) { return a < txt_detail::as_float(b); }
inline int32_t txt_cmp_gt_ft(float a, const char* b) { return a > txt_detail::as_float(b); }
inline int32_t txt_cmp_eq_ft(float a, const char* b) { return a == txt_detail::as_float(b); }
inline int32_t txt_cmp_le_tf(const char* a, float b) { return txt_detail::as_float(a) <= b; }
inline int32_t txt_cmp_ge_tf(const char* a, float b) { return txt_detail::as_float(a) >= b; }
inline int32_t txt_cmp_ne_tf(const char* a, float b) { return txt_detail::as_float(a) != b; }
inline int32_t txt_cmp_lt_tf(const char* a, float b) { return txt_detail::as_float(a) < b; }
inline int32_t txt_cmp_gt_tf(const char* a, float b) { return txt_detail::as_float(a) > b; }
inline int32_t txt_cmp_eq_tf(const char* a, float b) { return txt_detail::as_float(a) == b; }

// A string against a float64: the string is read as a float32, then widened.
inline int32_t txt_cmp_le_ds(double a, const RtString& b) { return a <= txt_detail::as_double(b); }
inline int32_t txt_cmp_ge_ds(double a, const RtString& b) { return a >= txt_detail::as_double(b); }
inline int32_t txt_cmp_ne_ds(double a, const RtString& b) { return a != txt_detail::as_double(b); }
inline int32_t txt_cmp_lt_ds(double a, const RtString& b) { return a < txt_detail::as_double(b); }
inline int32_t txt_cmp_gt_ds(double a, const RtString& b) { return a > txt_detail::as_double(b); }
inline int32_t txt_cmp_eq_ds(double a, const RtString& b) { return a == txt_detail::as_double(b); }
inline int32_t txt_cmp_le_sd(const RtString& a, double b) { return txt_detail::as_double(a) <= b; }
inline int32_t txt_cmp_ge_sd(const RtString& a, double b) { return txt_detail::as_double(a) >= b; }
inline int32_t txt_cmp_ne_sd(const RtString& a, double b) { return txt_detail::as_double(a) != b; }
inline int32_t txt_cmp_lt_sd(const RtString& a, double b) { return txt_detail::as_double(a) < b; }
inline int32_t txt_cmp_gt_sd(const RtString& a, double b) { return txt_detail::as_double(a) > b; }
inline int32_t txt_cmp_eq_sd(const RtString& a, double b) { return txt_detail::as_double(a) == b; }
inline int32_t txt_cmp_le_dt(double a, const char* b) { return a <= txt_detail::as_double(b); }
inline int32_t txt_cmp_ge_dt(double a, const char* b) { return a >= txt_detail::as_double(b); }
inline int32_t txt_cmp_ne_dt(double a, const char* b) { return a != txt_detail::as_double(b); }
inline int32_t txt_cmp_lt_dt(double a, const char* b) { return a < txt_detail::as_double(b); }
inline int32_t txt_cmp_gt_dt(double a, const char* b) { return a > txt_detail::as_double(b); }
inline int32_t txt_cmp_eq_dt(double a, const char* b) { return a == txt_detail::as_double(b); }
inline int32_t txt_cmp_le_td(const char* a, double b) { return txt_detail::as_double(a) <= b; }
inline int32_t txt_cmp_ge_td(const char* a, double b) { return txt_detail::as_double(a) >= b; }
inline int32_t txt_cmp_ne_td(const char* a, double b) { return txt_detail::as_double(a) != b; }
inline int32_t txt_cmp_lt_td(const char* a, double b) { return txt_detail::as_double(a) < b; }
inline int32_t txt_cmp_gt_td(const char* a, double b) { return txt_detail::as_double(a) > b; }
inline int32_t txt_cmp_eq_td(const char* a, double b) { return txt_detail::as_double(a) == b; }

// A string against an int32.
inline int32_t txt_cmp_le_is(int32_t a, const RtString& b) { return a <= txt_detail::as_int(b); }
inline int32_t txt_cmp_ge_is(int32_t a, const RtString& b) { return a >= txt_detail::as_int(b); }
inline int32_t txt_cmp_ne_is(int32_t a, const RtString& b) { return a != txt_detail::as_int(b); }
inline int32_t txt_cmp_lt_is(int32_t a, const RtString& b) { return a < txt_detail::as_int(b); }
inline int32_t txt_cmp_gt_is(int32_t a, const RtString& b) { return a > txt_detail::as_int(b); }
inline int32_t txt_cmp_eq_is(int32_t a, const RtString& b) { return a == txt_detail::as_int(b); }
inline int32_t txt_cmp_le_si(const RtString& a, int32_t b) { return txt_detail::as_int(a) <= b; }
inline int32_t txt_cmp_ge_si(const RtString& a, int32_t b) { return txt_detail::as_int(a) >= b; }
inline int32_t txt_cmp_ne_si(const RtString& a, int32_t b) { return txt_detail::as_int(a) != b; }
inline int32_t txt_cmp_lt_si(const RtString& a, int32_t b) { return txt_detail::as_int(a) < b; }
inline int32_t txt_cmp_gt_si(const RtString& a, int32_t b) { return txt_detail::as_int(a) > b; }
inline int32_t txt_cmp_eq_si(const RtString& a, int32_t b) { return txt_detail::as_int(a) == b; }
inline int32_t txt_cmp_le_it(int32_t a, const char* b) { return a <= txt_detail::as_int(b); }
inline int32_t txt_cmp_ge_it(int32_t a, const char* b) { return a >= txt_detail::as_int(b); }
inline int32_t txt_cmp_ne_it(int32_t a, const char* b) { return a != txt_detail::as_int(b); }
inline int32_t txt_cmp_lt_it(int32_t a, const char* b) { return a < txt_detail::as_int(b); }
inline int32_t txt_cmp_gt_it(int32_t a, const char* b) { return a > txt_detail::as_int(b); }
inline int32_t txt_cmp_eq_it(int32_t a, const char* b) { return a == txt_detail::as_int(b); }
inline int32_t txt_cmp_le_ti(const char* a, int32_t b) { return txt_detail::as_int(a) <= b; }
inline int32_t txt_cmp_ge_ti(const char* a, int32_t b) { return txt_detail::as_int(a) >= b; }
inline int32_t txt_cmp_ne_ti(const char* a, int32_t b) { return txt_detail::as_int(a) != b; }
inline int32_t txt_cmp_lt_ti(const char* a, int32_t b) { return txt_detail::as_int(a) < b; }
inline int32_t txt_cmp_gt_ti(const char* a, int32_t b) { return txt_detail::as_int(a) > b; }
inline int32_t txt_cmp_eq_ti(const char* a, int32_t b) { return txt_detail::as_int(a) == b; }

// Three-way compares of a string read as a number: -1, 0 or 1 (0 for NaN).
inline int32_t txt_compare3_sf(const RtString& s, const float& x)
{
    float v = txt_detail::as_float(s);
    return v < x ? -1 : v > x ? 1 : 0;
}
inline int32_t txt_compare3_si(const RtString& s, const int32_t& n)
{
    int32_t v = txt_detail::as_int(s);
    return v < n ? -1 : v > n ? 1 : 0;
}

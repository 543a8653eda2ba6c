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

// Only the sign of strcmp's result is used by the relations below, never its size. Bytes compare
// as unsigned char, so a byte 0xE9 sorts after 'z' (0x7A).
inline int32_t order(char const* a, char const* b)
{
    return std::strcmp(a, b);
}
// The reader gets a bare pointer, so it sees only the bytes before the first NUL and never the
// string's length. An RtString and a text with the same leading bytes therefore read alike.
inline float as_float(RtString const& s)
{
    return num_text_to_float(s.data);
}
inline float as_float(char const* t)
{
    return num_text_to_float(t);
}
// Against a float64 the string still reads as a float32, then widens.
inline double as_double(RtString const& s)
{
    // The float32 reading converts implicitly to double, and the precision lost in reading is not
    // regained. 0.1 has no exact float32, so a correctly rounded reading of "0.1", once widened,
    // differs from the float64 0.1 and the eq relation gives 0.
    return num_text_to_float(s.data);
}
inline double as_double(char const* t)
{
    return num_text_to_float(t);
}
// int32 has no NaN, so among the int relations each one is the negation of its opposite (le equals
// !gt). That does not hold for the float relations.
inline int32_t as_int(RtString const& s)
{
    return num_text_to_int(s.data);
}
inline int32_t as_int(char const* t)
{
    return num_text_to_int(t);
}

} // namespace txt_detail

// String against string.
inline int32_t txt_cmp_le_ss(RtString const& a, RtString const& b)
{
    // a <= b exactly when strcmp is not positive. Lengths play no part, so "ab" and "ab\0x" (bytes
    // after a NUL) count as equal here.
    return txt_detail::order(a.data, b.data) <= 0;
}
inline int32_t txt_cmp_ge_ss(RtString const& a, RtString const& b)
{
    return txt_detail::order(a.data, b.data) >= 0;
}
inline int32_t txt_cmp_ne_ss(RtString const& a, RtString const& b)
{
    return txt_detail::order(a.data, b.data) != 0;
}
inline int32_t txt_cmp_lt_ss(RtString const& a, RtString const& b)
{
    return txt_detail::order(a.data, b.data) < 0;
}
inline int32_t txt_cmp_gt_ss(RtString const& a, RtString const& b)
{
    return txt_detail::order(a.data, b.data) > 0;
}
// Unlike the other string relations, equality also needs equal lengths. "a" (length 1) and "a\0b"
// (length 3) match up to the NUL yet give 0; the length test comes first and skips strcmp when the
// lengths differ.
inline int32_t txt_cmp_eq_ss(RtString const& a, RtString const& b)
{
    return a.length == b.length && txt_detail::order(a.data, b.data) == 0;
}
// Both operands are bare pointers, so every text-against-text relation, equality included, rests
// on strcmp alone.
inline int32_t txt_cmp_le_tt(char const* a, char const* b)
{
    return txt_detail::order(a, b) <= 0;
}
inline int32_t txt_cmp_ge_tt(char const* a, char const* b)
{
    return txt_detail::order(a, b) >= 0;
}
inline int32_t txt_cmp_ne_tt(char const* a, char const* b)
{
    return txt_detail::order(a, b) != 0;
}
inline int32_t txt_cmp_lt_tt(char const* a, char const* b)
{
    return txt_detail::order(a, b) < 0;
}
inline int32_t txt_cmp_gt_tt(char const* a, char const* b)
{
    return txt_detail::order(a, b) > 0;
}
inline int32_t txt_cmp_eq_tt(char const* a, char const* b)
{
    return txt_detail::order(a, b) == 0;
}
// The relation keeps the operand order: lt_ts(a, b) is 1 when a sorts before b's data. There is no
// length for a, so eq here uses strcmp alone, and "a" equals an RtString holding "a\0b".
inline int32_t txt_cmp_le_ts(char const* a, RtString const& b)
{
    return txt_detail::order(a, b.data) <= 0;
}
inline int32_t txt_cmp_ge_ts(char const* a, RtString const& b)
{
    return txt_detail::order(a, b.data) >= 0;
}
inline int32_t txt_cmp_ne_ts(char const* a, RtString const& b)
{
    return txt_detail::order(a, b.data) != 0;
}
inline int32_t txt_cmp_lt_ts(char const* a, RtString const& b)
{
    return txt_detail::order(a, b.data) < 0;
}
inline int32_t txt_cmp_gt_ts(char const* a, RtString const& b)
{
    return txt_detail::order(a, b.data) > 0;
}
inline int32_t txt_cmp_eq_ts(char const* a, RtString const& b)
{
    return txt_detail::order(a, b.data) == 0;
}
// The same as the text-first group with the RtString on the left; eq_st(s, t) gives the same
// result as eq_ts(t, s).
inline int32_t txt_cmp_le_st(RtString const& a, char const* b)
{
    return txt_detail::order(a.data, b) <= 0;
}
inline int32_t txt_cmp_ge_st(RtString const& a, char const* b)
{
    return txt_detail::order(a.data, b) >= 0;
}
inline int32_t txt_cmp_ne_st(RtString const& a, char const* b)
{
    return txt_detail::order(a.data, b) != 0;
}
inline int32_t txt_cmp_lt_st(RtString const& a, char const* b)
{
    return txt_detail::order(a.data, b) < 0;
}
inline int32_t txt_cmp_gt_st(RtString const& a, char const* b)
{
    return txt_detail::order(a.data, b) > 0;
}
inline int32_t txt_cmp_eq_st(RtString const& a, char const* b)
{
    return txt_detail::order(a.data, b) == 0;
}

// A string against a float32.
inline int32_t txt_cmp_le_fs(float a, RtString const& b)
{
    // The number stays on the left, so le_fs(a, b) is a <= the reading of b. Both sides are float
    // and nothing widens; "1.5" against 1.5f gives eq 1, since 1.5 is exact in float32.
    return a <= txt_detail::as_float(b);
}
inline int32_t txt_cmp_ge_fs(float a, RtString const& b)
{
    return a >= txt_detail::as_float(b);
}
inline int32_t txt_cmp_ne_fs(float a, RtString const& b)
{
    return a != txt_detail::as_float(b);
}
inline int32_t txt_cmp_lt_fs(float a, RtString const& b)
{
    return a < txt_detail::as_float(b);
}
inline int32_t txt_cmp_gt_fs(float a, RtString const& b)
{
    return a > txt_detail::as_float(b);
}
// Exact float equality with no tolerance: a text whose reading rounds differently from a computed
// float gives 0.
inline int32_t txt_cmp_eq_fs(float a, RtString const& b)
{
    return a == txt_detail::as_float(b);
}
// Here the reading is the left operand, so lt_sf(s, x) is 1 when the number in s is below x.
inline int32_t txt_cmp_le_sf(RtString const& a, float b)
{
    return txt_detail::as_float(a) <= b;
}
inline int32_t txt_cmp_ge_sf(RtString const& a, float b)
{
    return txt_detail::as_float(a) >= b;
}
inline int32_t txt_cmp_ne_sf(RtString const& a, float b)
{
    return txt_detail::as_float(a) != b;
}
inline int32_t txt_cmp_lt_sf(RtString const& a, float b)
{
    return txt_detail::as_float(a) < b;
}
inline int32_t txt_cmp_gt_sf(RtString const& a, float b)
{
    return txt_detail::as_float(a) > b;
}
inline int32_t txt_cmp_eq_sf(RtString const& a, float b)
{
    return txt_detail::as_float(a) == b;
}
// Raw text against a float32 takes the same reading, through the char const* overload.
inline int32_t txt_cmp_le_ft(float a, char const* b)
{
    return a <= txt_detail::as_float(b);
}
inline int32_t txt_cmp_ge_ft(float a, char const* b)
{
    return a >= txt_detail::as_float(b);
}
inline int32_t txt_cmp_ne_ft(float a, char const* b)
{
    return a != txt_detail::as_float(b);
}
inline int32_t txt_cmp_lt_ft(float a, char const* b)
{
    return a < txt_detail::as_float(b);
}
inline int32_t txt_cmp_gt_ft(float a, char const* b)
{
    return a > txt_detail::as_float(b);
}
inline int32_t txt_cmp_eq_ft(float a, char const* b)
{
    return a == txt_detail::as_float(b);
}
inline int32_t txt_cmp_le_tf(char const* a, float b)
{
    return txt_detail::as_float(a) <= b;
}
inline int32_t txt_cmp_ge_tf(char const* a, float b)
{
    return txt_detail::as_float(a) >= b;
}
inline int32_t txt_cmp_ne_tf(char const* a, float b)
{
    return txt_detail::as_float(a) != b;
}
inline int32_t txt_cmp_lt_tf(char const* a, float b)
{
    return txt_detail::as_float(a) < b;
}
inline int32_t txt_cmp_gt_tf(char const* a, float b)
{
    return txt_detail::as_float(a) > b;
}
inline int32_t txt_cmp_eq_tf(char const* a, float b)
{
    return txt_detail::as_float(a) == b;
}

// A string against a float64: the string is read as a float32, then widened.
inline int32_t txt_cmp_le_ds(double a, RtString const& b)
{
    // The double a is not narrowed. Instead the string's float32 reading is widened, so the
    // compare runs in float64 while the string side carries only float32 precision.
    return a <= txt_detail::as_double(b);
}
inline int32_t txt_cmp_ge_ds(double a, RtString const& b)
{
    return a >= txt_detail::as_double(b);
}
inline int32_t txt_cmp_ne_ds(double a, RtString const& b)
{
    return a != txt_detail::as_double(b);
}
inline int32_t txt_cmp_lt_ds(double a, RtString const& b)
{
    return a < txt_detail::as_double(b);
}
inline int32_t txt_cmp_gt_ds(double a, RtString const& b)
{
    return a > txt_detail::as_double(b);
}
inline int32_t txt_cmp_eq_ds(double a, RtString const& b)
{
    return a == txt_detail::as_double(b);
}
inline int32_t txt_cmp_le_sd(RtString const& a, double b)
{
    return txt_detail::as_double(a) <= b;
}
inline int32_t txt_cmp_ge_sd(RtString const& a, double b)
{
    return txt_detail::as_double(a) >= b;
}
inline int32_t txt_cmp_ne_sd(RtString const& a, double b)
{
    return txt_detail::as_double(a) != b;
}
inline int32_t txt_cmp_lt_sd(RtString const& a, double b)
{
    return txt_detail::as_double(a) < b;
}
inline int32_t txt_cmp_gt_sd(RtString const& a, double b)
{
    return txt_detail::as_double(a) > b;
}
// The widened reading is always a float32 value, so eq can give 1 only when b is itself exactly a
// float32 value, such as 0.5 or an integer up to 2^24.
inline int32_t txt_cmp_eq_sd(RtString const& a, double b)
{
    return txt_detail::as_double(a) == b;
}
// Raw text against a float64 goes through the char const* overload of as_double.
inline int32_t txt_cmp_le_dt(double a, char const* b)
{
    return a <= txt_detail::as_double(b);
}
inline int32_t txt_cmp_ge_dt(double a, char const* b)
{
    return a >= txt_detail::as_double(b);
}
inline int32_t txt_cmp_ne_dt(double a, char const* b)
{
    return a != txt_detail::as_double(b);
}
inline int32_t txt_cmp_lt_dt(double a, char const* b)
{
    return a < txt_detail::as_double(b);
}
inline int32_t txt_cmp_gt_dt(double a, char const* b)
{
    return a > txt_detail::as_double(b);
}
inline int32_t txt_cmp_eq_dt(double a, char const* b)
{
    return a == txt_detail::as_double(b);
}
inline int32_t txt_cmp_le_td(char const* a, double b)
{
    return txt_detail::as_double(a) <= b;
}
inline int32_t txt_cmp_ge_td(char const* a, double b)
{
    return txt_detail::as_double(a) >= b;
}
inline int32_t txt_cmp_ne_td(char const* a, double b)
{
    return txt_detail::as_double(a) != b;
}
inline int32_t txt_cmp_lt_td(char const* a, double b)
{
    return txt_detail::as_double(a) < b;
}
inline int32_t txt_cmp_gt_td(char const* a, double b)
{
    return txt_detail::as_double(a) > b;
}
inline int32_t txt_cmp_eq_td(char const* a, double b)
{
    return txt_detail::as_double(a) == b;
}

// A string against an int32.
inline int32_t txt_cmp_le_is(int32_t a, RtString const& b)
{
    // Both sides compare as int32 and no float rounding enters, so "7" against 5 tests 5 <= 7.
    return a <= txt_detail::as_int(b);
}
inline int32_t txt_cmp_ge_is(int32_t a, RtString const& b)
{
    return a >= txt_detail::as_int(b);
}
inline int32_t txt_cmp_ne_is(int32_t a, RtString const& b)
{
    return a != txt_detail::as_int(b);
}
inline int32_t txt_cmp_lt_is(int32_t a, RtString const& b)
{
    return a < txt_detail::as_int(b);
}
inline int32_t txt_cmp_gt_is(int32_t a, RtString const& b)
{
    return a > txt_detail::as_int(b);
}
// Under the saturating read, a text beyond the int32 range reads as the bound. "3000000000" reads
// as 2147483647, so eq_is(2147483647, "3000000000") gives 1.
inline int32_t txt_cmp_eq_is(int32_t a, RtString const& b)
{
    return a == txt_detail::as_int(b);
}
// In the string-first int relations the reading is the left operand, so gt_si(s, n) is 1 when the
// number in s exceeds n.
inline int32_t txt_cmp_le_si(RtString const& a, int32_t b)
{
    return txt_detail::as_int(a) <= b;
}
inline int32_t txt_cmp_ge_si(RtString const& a, int32_t b)
{
    return txt_detail::as_int(a) >= b;
}
inline int32_t txt_cmp_ne_si(RtString const& a, int32_t b)
{
    return txt_detail::as_int(a) != b;
}
inline int32_t txt_cmp_lt_si(RtString const& a, int32_t b)
{
    return txt_detail::as_int(a) < b;
}
inline int32_t txt_cmp_gt_si(RtString const& a, int32_t b)
{
    return txt_detail::as_int(a) > b;
}
inline int32_t txt_cmp_eq_si(RtString const& a, int32_t b)
{
    return txt_detail::as_int(a) == b;
}
// Raw text against an int32 goes through the char const* overload of as_int.
inline int32_t txt_cmp_le_it(int32_t a, char const* b)
{
    return a <= txt_detail::as_int(b);
}
inline int32_t txt_cmp_ge_it(int32_t a, char const* b)
{
    return a >= txt_detail::as_int(b);
}
inline int32_t txt_cmp_ne_it(int32_t a, char const* b)
{
    return a != txt_detail::as_int(b);
}
inline int32_t txt_cmp_lt_it(int32_t a, char const* b)
{
    return a < txt_detail::as_int(b);
}
inline int32_t txt_cmp_gt_it(int32_t a, char const* b)
{
    return a > txt_detail::as_int(b);
}
inline int32_t txt_cmp_eq_it(int32_t a, char const* b)
{
    return a == txt_detail::as_int(b);
}
// The text-first int group mirrors the string-first one for bare pointers.
inline int32_t txt_cmp_le_ti(char const* a, int32_t b)
{
    return txt_detail::as_int(a) <= b;
}
inline int32_t txt_cmp_ge_ti(char const* a, int32_t b)
{
    return txt_detail::as_int(a) >= b;
}
inline int32_t txt_cmp_ne_ti(char const* a, int32_t b)
{
    return txt_detail::as_int(a) != b;
}
inline int32_t txt_cmp_lt_ti(char const* a, int32_t b)
{
    return txt_detail::as_int(a) < b;
}
inline int32_t txt_cmp_gt_ti(char const* a, int32_t b)
{
    return txt_detail::as_int(a) > b;
}
inline int32_t txt_cmp_eq_ti(char const* a, int32_t b)
{
    return txt_detail::as_int(a) == b;
}

// Three-way compares of a string read as a number: -1, 0 or 1 (0 for NaN).
inline int32_t txt_compare3_sf(RtString const& s, float const& x)
{
    // v is read once and tested twice. A NaN makes both tests false, which is how that case
    // reaches 0; "2.5" against 3.0f reads 2.5, and 2.5 < 3 gives -1.
    float v = txt_detail::as_float(s);
    return v < x ? -1 : v > x ? 1 : 0;
}
inline int32_t txt_compare3_si(RtString const& s, int32_t const& n)
{
    // 0 here means the readings are exactly equal; "10" against 7 gives 1.
    int32_t v = txt_detail::as_int(s);
    return v < n ? -1 : v > n ? 1 : 0;
}

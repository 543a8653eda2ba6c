// Numbers to text and back: the ten-digit float text with its trimming, the
// int text, fixed-format numbers, hexadecimal bytes, and the conversions of
// text and out-of-range values to numbers. All of it runs in the "C" locale
// whatever the process locale says, so a decimal point is always ".".
#pragma once

#include "core/rt_string.h"

#include <cstdint>

// Float to int32 with defined results everywhere: truncation toward zero,
// saturation at the int32 range, NaN gives 0. C++ leaves the out-of-range
// cases undefined (x86 gives 0x80000000, ARM saturates), so every such
// conversion in the engine goes through here.
constexpr int32_t num_float_to_int(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// float64 to float32, round to nearest; beyond the float32 range the result
// is an infinity or FLT_MAX as IEEE rounding gives, without relying on the
// conversion (undefined in C++ for out-of-range values).
float num_narrow_to_float(double value);

// Text to number, read up to the first NUL: leading white space skipped, the
// longest valid prefix read, no digits give 0. Ints are base 10 and saturate
// at the int32 range on every host (a 64-bit long would not).
float num_text_to_float(char const* text);
int32_t num_text_to_int(char const* text);

// Prints value with "%-#.*g" and precision into buffer, then trims: the "0"
// before the point goes, zeros at the end of a plain text go, a point left
// at the end goes; an exponent text only loses a point right before the "e".
// Negative zero prints as positive zero does. Returns buffer; it must hold
// the printed text (24 + precision bytes are always enough).
char* txt_number_to_text(double value, int32_t precision, char* buffer);

int32_t txt_len_of_float(float value);
int32_t txt_len_of_int(int32_t value);
float txt_to_float(RtString const& text);
int32_t txt_to_int(RtString const& text);

// Fixed-point text of value with width and decimals truncated to int32
// (a negative width aligns left), as "%W.Df" prints it, cut to 39 characters.
// Negative decimals count as 0.
RtString txt_format_number(float width, float decimals, float value);

// Two upper-case hexadecimal digits per byte; count < 1 gives the empty string.
RtString txt_from_hex_bytes(char const* bytes, int32_t count);

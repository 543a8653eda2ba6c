// Number text: the ten-digit float rule with its trimming, int text, fixed
// formats and hexadecimal, and text back to numbers, all in the "C" locale.
#include "core/num_text.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

// printf and strtod follow the thread's LC_NUMERIC; a library or a test that
// switches the process locale must not turn "0.5" into "0,5" or make "2.5"
// read as 2. uselocale only swaps a thread-local pointer.
locale_t c_locale()
{
    static locale_t const locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

class CLocaleScope {
public:
    CLocaleScope()
        : m_previous(uselocale(c_locale()))
    {
    }
    ~CLocaleScope() { uselocale(m_previous); }
    CLocaleScope(CLocaleScope const&) = delete;
    CLocaleScope& operator=(CLocaleScope const&) = delete;

private:
    locale_t m_previous;
};

// Digits of a whole number below 10^10 in magnitude into out (at least 12
// bytes), NUL-terminated; returns the length. The same text as "%d" gives
// for an int32, without the format parser.
uint32_t format_whole(int64_t value, char* out)
{
    char digits[11];
    int n = 0;
    uint64_t magnitude = value < 0 ? 0u - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    uint32_t length = 0;
    if (value < 0)
        out[length++] = '-';
    while (n > 0)
        out[length++] = digits[--n];
    out[length] = '\0';
    return length;
}

// The float text with the zero rule of the constructors: a lone ".0" is "0".
void float_text(double value, char* out)
{
    // A whole number below 10^10 prints all its digits in the ten-digit
    // form, and the trimming takes the point and the zeros after it away:
    // the text is its integer digits. Scores, lives and levels take this
    // path, which on a console without an FPU is far cheaper than printf.
    if (std::fabs(value) < 1e10 && value == std::trunc(value)) {
        format_whole(static_cast<int64_t>(value), out);
        return;
    }
    txt_number_to_text(value, 10, out);
    if (out[0] == '.' && out[1] == '0' && out[2] == '\0') {
        out[0] = '0';
        out[1] = '\0';
    }
}

RtString string_of_float_text(double value)
{
    RtString result;
    result.reserve(63, false);
    float_text(value, result.data);
    result.update_length();
    return result;
}

} // namespace

float num_narrow_to_float(double value)
{
    double magnitude = std::fabs(value);
    if (!(magnitude > FLT_MAX) || std::isinf(value))
        return static_cast<float>(value);
    // Above FLT_MAX: round to nearest, ties to even. FLT_MAX has an odd
    // mantissa, so from FLT_MAX plus half an ulp on the result is infinite.
    double const overflow_threshold = 0x1.ffffffp127;
    float result = magnitude >= overflow_threshold ? INFINITY : FLT_MAX;
    return value < 0 ? -result : result;
}

float num_text_to_float(char const* text)
{
    CLocaleScope c_numbers;
    return num_narrow_to_float(std::strtod(text, nullptr));
}

int32_t num_text_to_int(char const* text)
{
    CLocaleScope c_numbers;
    long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

char* txt_number_to_text(double value, int32_t precision, char* buffer)
{
    {
        CLocaleScope c_numbers;
        std::sprintf(buffer, "%-#.*g", precision, value);
    }
    char* p = buffer[0] == '-' ? buffer + 1 : buffer;
    if (p[0] == '0' && p[1] == '.')
        std::memmove(p, p + 1, std::strlen(p + 1) + 1);

    if (char* e = std::strchr(buffer, 'e')) {
        if (e > buffer && e[-1] == '.')
            std::memmove(e - 1, e, std::strlen(e) + 1);
        return buffer;
    }
    size_t length = std::strlen(buffer);
    while (length > 2 && buffer[length - 1] == '0')
        buffer[--length] = '\0';
    if (length > 0 && buffer[length - 1] == '.')
        buffer[--length] = '\0';
    // Negative zero would end as a lone "-": it prints as positive zero does.
    if (length == 1 && buffer[0] == '-') {
        buffer[0] = '.';
        buffer[1] = '0';
        buffer[2] = '\0';
    }
    return buffer;
}

RtString RtString::from_int(int32_t value)
{
    RtString result;
    result.reserve(15, false);
    result.length = format_whole(value, result.data);
    return result;
}

RtString RtString::from_float(float value)
{
    return string_of_float_text(static_cast<double>(value));
}

RtString RtString::from_double(double value)
{
    return string_of_float_text(value);
}

int32_t txt_len_of_float(float value)
{
    char text[40];
    float_text(static_cast<double>(value), text);
    return static_cast<int32_t>(std::strlen(text));
}

int32_t txt_len_of_int(int32_t value)
{
    char text[12];
    return static_cast<int32_t>(format_whole(value, text));
}

float RtString::to_float() const
{
    return num_text_to_float(data);
}

int32_t RtString::to_int() const
{
    return num_text_to_int(data);
}

float txt_to_float(RtString const& text)
{
    return num_text_to_float(text.data);
}

int32_t txt_to_int(RtString const& text)
{
    return num_text_to_int(text.data);
}

RtString txt_format_number(float width, float decimals, float value)
{
    // The text is cut to 39 characters, so only its first 39 matter. Beyond
    // 1074 decimals every double prints exactly and further decimals are
    // zeros: printing at most 1100 and counting the rest keeps the padding
    // right without asking printf for huge texts ("%2147483647.2f" fails).
    constexpr int32_t max_text = 39;
    constexpr int32_t max_decimals = 1100;
    int64_t w = num_float_to_int(width);
    int32_t d = num_float_to_int(decimals);
    if (d < 0)
        d = 0;
    int64_t unprinted_zeros = 0;
    double v = static_cast<double>(value);
    if (d > max_decimals) {
        if (std::isfinite(v))
            unprinted_zeros = d - max_decimals;
        d = max_decimals;
    }
    char number[max_decimals + 320];
    int printed;
    {
        CLocaleScope c_numbers;
        printed = std::snprintf(number, sizeof number, "%.*f", d, v);
    }
    int64_t number_length = printed + unprinted_zeros;
    int64_t pad = (w < 0 ? -w : w) - number_length;

    RtString result;
    result.reserve(36, true);
    char* out = result.data;
    int32_t n = 0;
    if (w > 0) {
        for (; pad > 0 && n < max_text; --pad)
            out[n++] = ' ';
    }
    for (int i = 0; i < printed && n < max_text; ++i)
        out[n++] = number[i];
    for (; unprinted_zeros > 0 && n < max_text; --unprinted_zeros)
        out[n++] = '0';
    if (w < 0) {
        for (; pad > 0 && n < max_text; --pad)
            out[n++] = ' ';
    }
    out[n] = '\0';
    result.update_length();
    return result;
}

RtString txt_from_hex_bytes(char const* bytes, int32_t count)
{
    static char const digits[] = "0123456789ABCDEF";
    RtString result;
    if (count < 1)
        return result;
    uint32_t n = 2 * static_cast<uint32_t>(count);
    result.reserve(n, false);
    char* out = result.data;
    for (int32_t i = 0; i < count; ++i) {
        unsigned char byte = static_cast<unsigned char>(bytes[i]);
        *out++ = digits[byte >> 4];
        *out++ = digits[byte & 15];
    }
    result.data[n] = '\0';
    result.length = n;
    return result;
}

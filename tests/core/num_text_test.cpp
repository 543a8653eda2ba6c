/*
 * Checks how numbers turn into text and back: the RtString constructors from float, double and
 * int, the length helpers that must predict their text, txt_number_to_text, saturating
 * float-to-int and float narrowing, parsing through to_float, to_int and their txt_ twins,
 * fixed-width formatting, hex bytes, and independence from the process locale. Number texts drop
 * the zero before the point and use ten significant digits, switching to an exponent form whose
 * mantissa keeps its zeros. Capacities are checked because each constructor allocates the same
 * size whatever the text. The locale test changes the whole process locale and sets it back to C
 * on both the skip path and the normal one.
 */
#include "core/num_text.h"
#include "core/txt.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Copies exactly length bytes, so the comparison neither stops at an embedded NUL nor depends on
// one at the end.
std::string text_of(RtString const& s)
{
    return std::string(s.data, s.length);
}

TEST(NumText, FloatAndDoubleTexts)
{
    struct Case {
        double value;
        char const* from_float;
        char const* from_double;
    };
    // The float column shows the float's exact value widened: 0.1f prints .1000000015 while the
    // double gives .1. 0.0001f lies just under 1e-4, so its exponent drops to -5 and the text
    // turns to exponent form while the double stays fixed. Negative zero prints as 0.
    Case const cases[] = {
        { 5, "5", "5" },
        { 0.5, ".5", ".5" },
        { -0.5, "-.5", "-.5" },
        { 0, "0", "0" },
        { 2.5, "2.5", "2.5" },
        { 100, "100", "100" },
        { -5, "-5", "-5" },
        { 1.0 / 3.0, ".3333333433", ".3333333333" },
        { 0.1, ".1000000015", ".1" },
        { 0.0001, "9.999999747e-05", ".0001" },
        { 123456.789, "123456.7891", "123456.789" },
        { 1234567890, "1234567936", "1234567890" },
        { 12345678901.0, "1.234567885e+10", "1.234567890e+10" },
        { 1e20, "1.000000020e+20", "1.000000000e+20" },
        { 1250, "1250", "1250" },
        { -0.0, "0", "0" },
        { INFINITY, "inf", "inf" },
        { -INFINITY, "-inf", "-inf" },
    };
    for (Case const& c : cases) {
        RtString f = RtString::from_float(static_cast<float>(c.value));
        RtString d = RtString::from_double(c.value);
        EXPECT_EQ(text_of(f), c.from_float) << c.value;
        EXPECT_EQ(text_of(d), c.from_double) << c.value;
        // from_float has capacity 68 for every value, and txt_len_of_float must give the
        // constructor's length exactly.
        EXPECT_EQ(f.capacity, 68u);
        EXPECT_EQ(txt_len_of_float(static_cast<float>(c.value)), static_cast<int32_t>(f.length));
    }
    EXPECT_EQ(text_of(RtString::from_double(NAN)), "nan");
}

// Whole numbers take a shortcut past printf; it must give the printed text.
TEST(NumText, WholeNumbersMatchThePrintedRule)
{
    // The values straddle the limits of int32, uint32 and ten digits, and include 16777217, which
    // float cannot hold, so the shortcut is checked against txt_number_to_text on both sides of
    // each switch.
    double const values[] = { 1,
                              -1,
                              7,
                              10,
                              100,
                              1250,
                              65535,
                              16777217,
                              123456789,
                              2147483648.0,
                              -2147483649.0,
                              9999999999.0,
                              -9999999999.0,
                              1e10,
                              -1e10,
                              12345678901.0,
                              1e15,
                              4294967296.0 * 1024 };
    for (double v : values) {
        char printed[40];
        txt_number_to_text(v, 10, printed);
        EXPECT_EQ(text_of(RtString::from_double(v)), printed) << v;
        float f = static_cast<float>(v);
        txt_number_to_text(f, 10, printed);
        EXPECT_EQ(text_of(RtString::from_float(f)), printed) << v;
    }
    // 9999999999 has ten digits and stays whole; 1e10 needs eleven and goes to exponent form with
    // its zeros kept.
    EXPECT_EQ(text_of(RtString::from_double(9999999999.0)), "9999999999");
    EXPECT_EQ(text_of(RtString::from_double(1e10)), "1.000000000e+10");
}

// The second argument counts significant digits: 0.0001 with 3 still prints fixed. In fixed form
// trailing zeros are cut along with the point, as -10 shows, while the exponent mantissa keeps
// them.
TEST(NumText, NumberToTextTrimming)
{
    char buffer[40];
    EXPECT_STREQ(txt_number_to_text(0.0, 10, buffer), ".0"); // the constructors turn it into "0"
    EXPECT_STREQ(txt_number_to_text(-0.0, 10, buffer), ".0");
    EXPECT_STREQ(txt_number_to_text(0.0001, 3, buffer), ".0001");
    EXPECT_STREQ(txt_number_to_text(1e-5, 10, buffer), "1.000000000e-05");
    EXPECT_STREQ(txt_number_to_text(1e-5, 1, buffer), "1e-05"); // the point before "e" goes
    EXPECT_STREQ(txt_number_to_text(-10.0, 10, buffer), "-10");
    EXPECT_STREQ(txt_number_to_text(1e9, 10, buffer), "1000000000");
}

TEST(NumText, IntTexts)
{
    int32_t const values[] = { 0, -7, 42, INT32_MAX, INT32_MIN };
    char const* texts[] = { "0", "-7", "42", "2147483647", "-2147483648" };
    for (int i = 0; i < 5; ++i) {
        RtString s = RtString::from_int(values[i]);
        EXPECT_STREQ(s.data, texts[i]);
        EXPECT_EQ(s.length, std::strlen(texts[i]));
        // from_int always has capacity 20, room for INT32_MIN's eleven characters and the NUL.
        EXPECT_EQ(s.capacity, 20u);
        EXPECT_EQ(txt_len_of_int(values[i]), static_cast<int32_t>(s.length));
    }
    // The counted text has no leading zero: .5 is 2 characters, and zero is the single character
    // 0.
    EXPECT_EQ(txt_len_of_float(0.5f), 2);
    EXPECT_EQ(txt_len_of_float(0.0f), 1);
}

TEST(NumText, FloatToIntSaturates)
{
    struct Case {
        double value;
        int32_t result;
    };
    // Truncates toward zero and saturates: anything at or past 2^31, infinity included, gives
    // INT32_MAX; anything at or below -2^31 gives INT32_MIN; NaN of either sign gives 0.
    Case const cases[] = {
        { 2.9, 2 },
        { -2.9, -2 },
        { -0.5, 0 },
        { 2147483647.0, INT32_MAX },
        { 2147483647.9, INT32_MAX },
        { 2147483648.0, INT32_MAX },
        { 1e10, INT32_MAX },
        { INFINITY, INT32_MAX },
        { -2147483648.0, INT32_MIN },
        { -2147483648.9, INT32_MIN },
        { -1e10, INT32_MIN },
        { -INFINITY, INT32_MIN },
        { NAN, 0 },
        { -NAN, 0 },
    };
    for (Case const& c : cases)
        EXPECT_EQ(num_float_to_int(c.value), c.result) << c.value;
    // The static_assert shows the conversion also works at compile time.
    static_assert(num_float_to_int(-3.9) == -3);
}

TEST(NumText, NarrowToFloatRoundsLikeIeee)
{
    // Rounds to nearest with ties to even. FLT_MAX is 0x1.fffffep127, and 0x1.ffffffp127 lies
    // exactly halfway to the next step, 2^128, which is the even neighbour and overflows.
    EXPECT_EQ(num_narrow_to_float(0.1), 0.1f);
    EXPECT_EQ(num_narrow_to_float(FLT_MAX), FLT_MAX);
    EXPECT_EQ(num_narrow_to_float(0x1.fffffefffffffp127), FLT_MAX); // just below half an ulp above
    EXPECT_EQ(num_narrow_to_float(0x1.ffffffp127), INFINITY);       // the tie goes to even: infinity
    EXPECT_EQ(num_narrow_to_float(-1e40), -INFINITY);
    EXPECT_EQ(num_narrow_to_float(1e300), INFINITY);
    EXPECT_TRUE(std::isnan(num_narrow_to_float(NAN)));
}

TEST(NumText, TextToNumber)
{
    struct FloatCase {
        char const* text;
        float value;
    };
    // Parsing skips leading blanks, stops at the first byte that cannot continue the number and
    // gives 0 when nothing was read; float overflow gives a signed infinity and underflow gives 0.
    FloatCase const floats[] = {
        { "  2.5xyz", 2.5f }, { "abc", 0.0f },      { "", 0.0f },           { "-3.9", -3.9f }, { "12abc", 12.0f },
        { "0.1", 0.1f },      { "1e40", INFINITY }, { "-1e40", -INFINITY }, { "1e-50", 0.0f },
    };
    for (FloatCase const& c : floats) {
        EXPECT_EQ(RtString(c.text).to_float(), c.value) << c.text;
        EXPECT_EQ(txt_to_float(RtString(c.text)), c.value) << c.text;
    }

    struct IntCase {
        char const* text;
        int32_t value;
    };
    // Integers stop at the point and do not read hex, so -0x10 reads as -0. Out-of-range texts of
    // any length saturate at the int32 limits, and a + is accepted after blanks and tabs.
    IntCase const ints[] = {
        { "12.9", 12 },
        { "-0x10", 0 },
        { "99999999999", INT32_MAX },
        { "-99999999999", INT32_MIN },
        { "2147483647", INT32_MAX },
        { "2147483648", INT32_MAX },
        { "-2147483648", INT32_MIN },
        { "-2147483649", INT32_MIN },
        { "99999999999999999999999", INT32_MAX },
        { " \t+42", 42 },
        { "NO_DATA", 0 },
        { "", 0 },
    };
    for (IntCase const& c : ints) {
        EXPECT_EQ(RtString(c.text).to_int(), c.value) << c.text;
        EXPECT_EQ(txt_to_int(RtString(c.text)), c.value) << c.text;
    }
}

TEST(NumText, FormatNumber)
{
    struct Case {
        float width;
        float decimals;
        float value;
        std::string text;
    };
    std::string const blanks(39, ' ');
    // Width is truncated toward zero, so 7.9 pads to 7, and a negative width pads on the right; a
    // longer text is not cut to the width. No result exceeds 39 characters, so width 40 loses the
    // last character and width 1e10 leaves only blanks. Decimals below 0 count as 0, and -2.25 is
    // an exact tie that comes out as -2.2.
    Case const cases[] = {
        { 8, 2, 3.14159f, "    3.14" },
        { 7.9f, 2, 3.14159f, "   3.14" },
        { 0, 2, 3.14159f, "3.14" },
        { -6, 2, 3.14159f, "3.14  " },
        { 8, 0, 3.14159f, "       3" },
        { 40, 2, 3.14f, std::string(36, ' ') + "3.1" }, // the first 39 of 40 characters
        { -40, 2, 3.14f, "3.14" + std::string(35, ' ') },
        { 3, 1, -2.25f, "-2.2" },
        { 6, 2, INFINITY, "   inf" },
        { 1e10f, 2, 1.0f, blanks },
        { -1e10f, 2, 1.0f, "1.00" + std::string(35, ' ') },
        { 5, -3, 2.5f, "    2" }, // negative decimals count as 0
        { 0, 50, 0.5f, "0.5" + std::string(36, '0') },
    };
    for (Case const& c : cases) {
        RtString s = txt_format_number(c.width, c.decimals, c.value);
        EXPECT_EQ(text_of(s), c.text) << c.width << " " << c.decimals << " " << c.value;
        // Capacity 40 for every case holds the 39-character limit plus the NUL.
        EXPECT_EQ(s.capacity, 40u);
    }
}

TEST(NumText, FormatNumberWithHugeDecimalsKeepsItsPadding)
{
    // 2000 decimals of 0.5 make a text of 2002 characters; a width of 2010
    // puts 8 blanks before it.
    RtString s = txt_format_number(2010, 2000, 0.5f);
    EXPECT_EQ(text_of(s), std::string(8, ' ') + "0.5" + std::string(28, '0'));
    // Padding wider than the 39-character limit leaves only blanks; left-justified, the first 39
    // characters of the text show instead.
    EXPECT_EQ(text_of(txt_format_number(3000, 2000, 0.5f)), std::string(39, ' '));
    EXPECT_EQ(text_of(txt_format_number(-3000, 2000, 0.5f)), "0.5" + std::string(36, '0'));
}

// Each byte becomes two uppercase hex digits, read as unsigned so 171 is AB; a count of 0 or below
// returns the shared empty text.
TEST(NumText, HexBytes)
{
    char const bytes[] = { 0, static_cast<char>(171), 127 };
    EXPECT_EQ(text_of(txt_from_hex_bytes(bytes, 3)), "00AB7F");
    EXPECT_EQ(txt_from_hex_bytes(bytes, 0).data, txt_empty_text);
    EXPECT_EQ(txt_from_hex_bytes(bytes, -5).data, txt_empty_text);
}

// Switches the process to a locale with a decimal comma, building one with
// localedef when the machine has none installed; false when neither works.
bool switch_to_a_comma_locale()
{
    // Installed names come first, and the first one setlocale accepts decides the result, even
    // when its decimal point is not a comma.
    char const* names[] = { "de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8" };
    for (char const* name : names) {
        if (std::setlocale(LC_ALL, name))
            return std::localeconv()->decimal_point[0] == ',';
    }
    // LOCPATH points setlocale at a private directory, so a locale built by an earlier run is
    // found before localedef runs again; the variable is removed afterwards.
    std::string dir = testing::TempDir() + "sorvel_locales";
    setenv("LOCPATH", dir.c_str(), 1);
    bool switched = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    if (!switched) {
        // Output of localedef is thrown away; only its exit status and a successful setlocale
        // afterwards count.
        std::string command
            = "mkdir -p '" + dir + "' && localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
        switched = std::system(command.c_str()) == 0 && std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    unsetenv("LOCPATH");
    return switched && std::localeconv()->decimal_point[0] == ',';
}

// Number text must not follow a locale with a decimal comma.
TEST(NumText, StaysInTheCLocale)
{
    // A name from the list may already be set even when no comma locale was found, so C is
    // restored before skipping.
    if (!switch_to_a_comma_locale()) {
        std::setlocale(LC_ALL, "C");
        GTEST_SKIP() << "no locale with a decimal comma on this machine";
    }
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 0.5);
    // This proves the comma locale is in force, so the checks after it would catch number text
    // that followed it.
    EXPECT_STREQ(printed, "0,5"); // the locale is in force for plain printf
    EXPECT_EQ(text_of(RtString::from_float(0.25f)), ".25");
    EXPECT_EQ(text_of(RtString::from_double(2.5)), "2.5");
    EXPECT_EQ(RtString("2.5").to_float(), 2.5f);
    // The string-against-float comparison must also read 0.5 with a point.
    EXPECT_EQ(txt_cmp_eq_sf(RtString("0.5"), 0.5f), 1);
    EXPECT_EQ(text_of(txt_format_number(0, 2, 3.14159f)), "3.14");
    // Sets C again so later tests in the process see the usual locale.
    std::setlocale(LC_ALL, "C");
}

} // namespace

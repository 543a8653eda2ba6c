/*
 * Checks every comparison function over string, text, float, double and int operand pairs, plus
 * the three-way compares and all sixteen concatenation forms. Each pair's six relations are
 * collected by run into a Six. That Six is compared, as a whole, against the row that expected_for
 * builds from a single Order. Cases state how the string operand orders against the other operand,
 * so rows whose number sits on the left flip that order first. The concatenation tests check text,
 * the terminator after the length, capacities and how numbers are printed.
 */
#include "core/txt.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

namespace {

// Uses data and length so NUL bytes inside a result are compared too.
std::string text_of(RtString const& s)
{
    return std::string(s.data, s.length);
}

// The six relations in name order: le ge ne lt gt eq.
using Six = std::array<int32_t, 6>;

// Unordered stands for comparisons involving NaN, where every relation except ne is false.
enum class Order { less, equal, greater, unordered };

// Positions follow the Six order le ge ne lt gt eq; for example, less makes le, ne and lt true and
// the others false.
Six expected_for(Order order)
{
    switch (order) {
    case Order::less:
        return { 1, 0, 1, 1, 0, 0 };
    case Order::equal:
        return { 1, 1, 0, 0, 0, 1 };
    case Order::greater:
        return { 0, 1, 1, 0, 1, 0 };
    default:
        return { 0, 0, 1, 0, 0, 0 };
    }
}

// Swaps less and greater and leaves equal and unordered alone, as when the operands trade sides.
Order flipped(Order order)
{
    return order == Order::less ? Order::greater : order == Order::greater ? Order::less : order;
}

// Wrapping L and R in Same puts the value parameters in a non-deduced context, so the types come
// from the function pointers only, and literals or RtString values convert to them.
template<typename T>
struct Same {
    using type = T;
};

// The operand types come from the functions alone.
template<typename L, typename R>
Six run(int32_t (*le)(L, R), int32_t (*ge)(L, R), int32_t (*ne)(L, R), int32_t (*lt)(L, R), int32_t (*gt)(L, R),
        int32_t (*eq)(L, R), typename Same<L>::type l, typename Same<R>::type r)
{
    return { le(l, r), ge(l, r), ne(l, r), lt(l, r), gt(l, r), eq(l, r) };
}

// Expands a pair suffix into its six function names in the order run takes them.
#define SIX(pair)                                                                                                      \
    txt_cmp_le_##pair, txt_cmp_ge_##pair, txt_cmp_ne_##pair, txt_cmp_lt_##pair, txt_cmp_gt_##pair, txt_cmp_eq_##pair

// One row per operand pair: the 96 relations, each checked against the order
// of its operands.
struct PairRow {
    // Pair name shown in failure messages.
    char const* pair;
    // Set for pairs whose number is the left operand, so check_pairs flips the expected order.
    bool number_on_left;
    // Each lambda takes both texts and the number and ignores whichever its pair does not use.
    std::function<Six(char const* text, char const* other_text, double number)> relations;
};

PairRow const string_pairs[] = {
    { "ss", false, [](char const* a, char const* b, double) { return run(SIX(ss), RtString(a), RtString(b)); } },
    { "tt", false, [](char const* a, char const* b, double) { return run(SIX(tt), a, b); } },
    { "ts", false, [](char const* a, char const* b, double) { return run(SIX(ts), a, RtString(b)); } },
    { "st", false, [](char const* a, char const* b, double) { return run(SIX(st), RtString(a), b); } },
};

// The number is narrowed to float before the call, so the cases' doubles are compared as float32
// values.
PairRow const float_pairs[] = {
    { "fs", true, [](char const* s, char const*, double x) { return run(SIX(fs), float(x), RtString(s)); } },
    { "sf", false, [](char const* s, char const*, double x) { return run(SIX(sf), RtString(s), float(x)); } },
    { "ft", true, [](char const* s, char const*, double x) { return run(SIX(ft), float(x), s); } },
    { "tf", false, [](char const* s, char const*, double x) { return run(SIX(tf), s, float(x)); } },
};

PairRow const double_pairs[] = {
    { "ds", true, [](char const* s, char const*, double x) { return run(SIX(ds), x, RtString(s)); } },
    { "sd", false, [](char const* s, char const*, double x) { return run(SIX(sd), RtString(s), x); } },
    { "dt", true, [](char const* s, char const*, double x) { return run(SIX(dt), x, s); } },
    { "td", false, [](char const* s, char const*, double x) { return run(SIX(td), s, x); } },
};

// The number is truncated to int32_t; the case values all lie inside its range.
PairRow const int_pairs[] = {
    { "is", true, [](char const* s, char const*, double x) { return run(SIX(is), int32_t(x), RtString(s)); } },
    { "si", false, [](char const* s, char const*, double x) { return run(SIX(si), RtString(s), int32_t(x)); } },
    { "it", true, [](char const* s, char const*, double x) { return run(SIX(it), int32_t(x), s); } },
    { "ti", false, [](char const* s, char const*, double x) { return run(SIX(ti), s, int32_t(x)); } },
};

#undef SIX

// Operands and the order of the string (left) against the other operand.
struct OperandCase {
    char const* text;
    char const* other_text;
    double number;
    Order order;
};

// Runs every row against every case, so four rows times the case count of checks.
void check_pairs(PairRow const (&pairs)[4], std::initializer_list<OperandCase> cases)
{
    for (PairRow const& row : pairs) {
        for (OperandCase const& c : cases) {
            Order order = row.number_on_left ? flipped(c.order) : c.order;
            EXPECT_EQ(row.relations(c.text, c.other_text, c.number), expected_for(order))
                << row.pair << ": '" << c.text << "' '" << (c.other_text ? c.other_text : "") << "' " << c.number;
        }
    }
}

// Comparison is bytewise and unsigned, and a proper prefix sorts before the longer string.
TEST(TxtRelations, StringsAgainstStrings)
{
    check_pairs(string_pairs,
                {
                    { "B", "a", 0, Order::less }, // upper case sorts first
                    { "abc", "abc", 0, Order::equal },
                    { "z", "\xE9", 0, Order::less }, // bytes compare unsigned
                    { "", "x", 0, Order::less },
                    { "", "", 0, Order::equal },
                    { "abd", "abc", 0, Order::greater },
                    { "ab", "abc", 0, Order::less },
                });
}

TEST(TxtRelations, StringsAgainstFloats)
{
    // The string is read as a number from its leading numeric prefix after blanks; text with no
    // number reads as 0, "1e40" overflows float to infinity, and a NaN on either side leaves only
    // ne true.
    check_pairs(float_pairs,
                {
                    { "  12abc", nullptr, 12.0, Order::equal },
                    { "abc", nullptr, 0.0, Order::equal },
                    { "1e40", nullptr, 3e38, Order::greater }, // reads as infinity
                    { "0.1", nullptr, double(0.1f), Order::equal },
                    { "-5", nullptr, 3.0, Order::less },
                    { "2.5", nullptr, 2.4, Order::greater },
                    { "nan", nullptr, 1.0, Order::unordered },
                    { "1", nullptr, NAN, Order::unordered },
                });
}

TEST(TxtRelations, StringsAgainstDoubles)
{
    // The string is read as a float32 and then widened, so "0.1" becomes 0.1f, slightly above
    // double 0.1, and "16777217" rounds to 16777216, below the double.
    check_pairs(double_pairs,
                {
                    { "0.1", nullptr, 0.1, Order::greater }, // "0.1" is a float32 first
                    { "0.5", nullptr, 0.5, Order::equal },
                    { "16777217", nullptr, 16777217.0, Order::less },
                    { "1e40", nullptr, 1e300, Order::greater },
                    { "nan", nullptr, 0.0, Order::unordered },
                });
}

TEST(TxtRelations, StringsAgainstInts)
{
    // An int operand reads the string as a base-10 integer prefix: "12.9" gives 12, and values
    // beyond the int32 range clamp to its ends.
    check_pairs(int_pairs,
                {
                    { "0x10", nullptr, 0, Order::equal }, // base 10 reads the "0"
                    { "12.9", nullptr, 12, Order::equal },
                    { "99999999999", nullptr, 2147483647.0, Order::equal }, // saturates
                    { "-99999999999", nullptr, -2147483648.0, Order::equal },
                    { "-5", nullptr, 3, Order::less },
                    { "8", nullptr, 7, Order::greater },
                });
}

TEST(TxtRelations, EqualityOfStringsLooksAtTheLength)
{
    RtString with_nul = txt_concat_ss(RtString("a"), txt_chr(0));
    RtString plain("a");
    // The string-string form compares lengths, so "a" followed by NUL differs from "a".
    EXPECT_EQ(txt_cmp_eq_ss(with_nul, plain), 0);
    EXPECT_EQ(txt_cmp_ne_ss(with_nul, plain), 0);
    // Against a text the comparison gives equal, so "a" followed by NUL matches "a" here.
    EXPECT_EQ(txt_cmp_eq_st(with_nul, "a"), 1);
}

TEST(TxtRelations, ThreeWayCompares)
{
    // The results are -1, 0 or 1; NaN gives 0, and the int form saturates, so a huge string
    // compares above 5.
    EXPECT_EQ(txt_compare3_sf(RtString("1.5"), 2.0f), -1);
    EXPECT_EQ(txt_compare3_sf(RtString("2"), 2.0f), 0);
    EXPECT_EQ(txt_compare3_sf(RtString("3"), 2.0f), 1);
    EXPECT_EQ(txt_compare3_sf(RtString("nan"), 2.0f), 0);
    EXPECT_EQ(txt_compare3_si(RtString("-5"), 3), -1);
    EXPECT_EQ(txt_compare3_si(RtString("7"), 7), 0);
    EXPECT_EQ(txt_compare3_si(RtString("99999999999"), 5), 1);
}

TEST(TxtConcat, AllSixteenForms)
{
    RtString const s("ab");
    char const* t = "cd";
    int32_t const i = -7;
    float const f = 0.1f;
    double const d = 0.1;
    struct Case {
        char const* name;
        RtString result;
        char const* text;
    };
    // Floats print with no leading zero and ten significant digits, so 0.1f shows as
    // ".1000000015"; doubles print shortest, 0.1 as ".1" and -0.5 as "-.5"; whole values such as
    // 3.0f print as "3".
    Case const cases[] = {
        { "ss", txt_concat_ss(s, s), "abab" },    { "ts", txt_concat_ts(t, s), "cdab" },
        { "is", txt_concat_is(i, s), "-7ab" },    { "fs", txt_concat_fs(f, s), ".1000000015ab" },
        { "ds", txt_concat_ds(d, s), ".1ab" },    { "st", txt_concat_st(s, t), "abcd" },
        { "tt", txt_concat_tt(t, t), "cdcd" },    { "it", txt_concat_it(i, t), "-7cd" },
        { "ft", txt_concat_ft(0.5f, t), ".5cd" }, { "dt", txt_concat_dt(-0.5, t), "-.5cd" },
        { "si", txt_concat_si(s, i), "ab-7" },    { "ti", txt_concat_ti(t, 0), "cd0" },
        { "sf", txt_concat_sf(s, 3.0f), "ab3" },  { "tf", txt_concat_tf(t, 1250.0f), "cd1250" },
        { "sd", txt_concat_sd(s, d), "ab.1" },    { "td", txt_concat_td(t, 0.0), "cd0" },
    };
    for (Case const& c : cases) {
        EXPECT_EQ(text_of(c.result), c.text) << c.name;
        // Each result keeps a NUL right after its length.
        EXPECT_EQ(c.result.data[c.result.length], '\0') << c.name;
    }
    // Concatenation leaves its string operand unchanged.
    EXPECT_EQ(text_of(s), "ab");
}

TEST(TxtConcat, LengthsAndCapacities)
{
    RtString empty = txt_concat_st(RtString(), "");
    // Two empty operands give the shared empty text with capacity 0.
    EXPECT_EQ(empty.data, txt_empty_text);
    EXPECT_EQ(empty.capacity, 0u);

    RtString abc = txt_concat_ts("", RtString("abc"));
    EXPECT_EQ(text_of(abc), "abc");
    EXPECT_EQ(abc.capacity, 8u);

    // A right-hand string gives all its bytes, a text stops at its NUL.
    RtString with_nul = txt_concat_ss(RtString("x"), txt_chr(0));
    EXPECT_EQ(with_nul.length, 2u);
    // The text "\0y" ends at its first byte, so only "x" is kept.
    EXPECT_EQ(txt_concat_st(RtString("x"), "\0y").length, 1u);
}

TEST(TxtConcat, NumberAppendsChain)
{
    RtString s;
    s.append_int(0);
    EXPECT_EQ(text_of(s), "0");
    EXPECT_EQ(s.length, 1u);
    // Each append returns the string, so calls chain, and appended numbers use the same formatting
    // as the concatenations.
    s.append_float(2.5f).append_text(" m").append_double(0.25).append_int(-3);
    EXPECT_EQ(text_of(s), "02.5 m.25-3");
}

TEST(TxtConcat, HudLine)
{
    RtString line
        = txt_concat_st(txt_concat_sf(txt_concat_st(txt_concat_tf("Level ", 3.0f), "  Leben:"), 5.0f), "  Score:");
    // 1250.0f prints as "1250", with neither a decimal point nor an exponent.
    line.append_float(1250.0f);
    EXPECT_EQ(text_of(line), "Level 3  Leben:5  Score:1250");
}

} // namespace

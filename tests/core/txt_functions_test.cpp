/*
 * Exercises the text runtime's functions on RtString and RtStringArray values: substrings,
 * searches, character-set scans, splitting, replacing, case copies, character codes and slash
 * conversion. Results are compared as byte strings built from data and length, so embedded NUL
 * bytes count. Where visible, the tests also check capacities and whether an empty result uses the
 * shared txt_empty_text buffer. Table-driven cases stream their arguments into the failure message
 * so a failing row can be identified.
 */
#include "core/rt_string_array.h"
#include "core/txt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds from data and length rather than as a C string, so bytes after an embedded NUL stay in
// the comparison.
std::string text_of(RtString const& s)
{
    return std::string(s.data, s.length);
}

// Reads only the first dimension, up to dim1; callers use it on arrays that txt_split has left
// one-dimensional or empty.
std::vector<std::string> elements_of(RtStringArray& array)
{
    std::vector<std::string> result;
    for (int32_t i = 0; i < array.dim1; ++i)
        result.push_back(text_of(array.element(i)));
    return result;
}

TEST(TxtFunctions, Mid)
{
    RtString const hello("hello");
    struct Case {
        int32_t start;
        int32_t count;
        char const* text;
    };
    // Start is zero-based: start 1, count 3 on "hello" gives "ell". A negative count takes the
    // rest. A start at or past the length, or a negative start, gives empty. The INT32_MAX rows
    // make sure start plus count cannot overflow into a bogus range.
    Case const cases[] = {
        { 1, 3, "ell" },   { 1, -1, "ello" },       { 3, 10, "lo" },
        { 5, 1, "" },      { -1, 2, "" },           { 1, 0, "" },
        { 0, 5, "hello" }, { 2, INT32_MAX, "llo" }, { INT32_MAX, INT32_MAX, "" },
    };
    for (Case const& c : cases)
        EXPECT_EQ(text_of(txt_mid(hello, c.start, c.count)), c.text) << c.start << "," << c.count;
    // Checks the capacity as well as the text, so a change in how copies size their buffer shows
    // up here.
    EXPECT_EQ(txt_mid(hello, 0, 5).capacity, 8u);
    // An empty result points at the shared empty text instead of owning a new buffer.
    EXPECT_EQ(txt_mid(hello, 5, 1).data, txt_empty_text);

    // "a", NUL, "b" built by concatenation has length 3, so mid must copy by length and not stop
    // at the NUL.
    RtString with_nul = txt_concat_ss(txt_concat_ts("a", txt_chr(0)), RtString("b"));
    EXPECT_EQ(text_of(txt_mid(with_nul, 0, 3)), std::string("a\0b", 3));
}

TEST(TxtFunctions, Find)
{
    struct Case {
        char const* haystack;
        char const* needle;
        int32_t start;
        int32_t index;
    };
    // Start is an index into the haystack. An empty needle is found at any start up to and
    // including the length ("abc" at 3 gives 3) but not past it. A negative start finds nothing.
    // Matching is case-sensitive, and a needle longer than the haystack gives -1.
    Case const cases[] = {
        { "abcabc", "bc", 0, 1 },  { "abcabc", "bc", 2, 4 },   { "abcabc", "bc", 5, -1 }, { "abcabc", "bc", 6, -1 },
        { "abcabc", "bc", 7, -1 }, { "abcabc", "bc", -1, -1 }, { "abc", "", 3, 3 },       { "abc", "", 4, -1 },
        { "abc", "", 0, 0 },       { "aBc", "b", 0, -1 },      { "", "", 0, 0 },          { "abc", "abcd", 0, -1 },
    };
    // Every row runs through all four text/string pairings, which must agree.
    for (Case const& c : cases) {
        RtString h(c.haystack);
        RtString n(c.needle);
        EXPECT_EQ(txt_find_tt(c.haystack, c.needle, c.start), c.index)
            << c.haystack << " " << c.needle << " " << c.start;
        EXPECT_EQ(txt_find_ts(c.haystack, n, c.start), c.index);
        EXPECT_EQ(txt_find_st(h, c.needle, c.start), c.index);
        EXPECT_EQ(txt_find_ss(h, n, c.start), c.index);
    }
}

TEST(TxtFunctions, FirstOfAndFirstNotOf)
{
    char const* hello = "hello";
    // Both scans return a pointer into the scanned text, or nullptr when nothing qualifies; an
    // empty set means first_of finds nothing and first_not_of stops at the first byte.
    EXPECT_EQ(txt_find_first_of(hello, "lo"), hello + 2);
    EXPECT_EQ(txt_find_first_of(hello, ""), nullptr);
    EXPECT_EQ(txt_find_first_of(hello, "xyz"), nullptr);
    char const* aab = "aab";
    EXPECT_EQ(txt_find_first_not_of(aab, "a"), aab + 2);
    EXPECT_EQ(txt_find_first_not_of("aaa", "a"), nullptr);
    EXPECT_EQ(txt_find_first_not_of(aab, ""), aab);
    EXPECT_EQ(txt_find_first_not_of("", ""), nullptr);
}

TEST(TxtFunctions, Split)
{
    struct Case {
        char const* source;
        char const* delimiters;
        std::vector<std::string> tokens;
    };
    // Runs of delimiters and delimiters at either end produce no empty tokens; an empty delimiter
    // set keeps the whole source as one token.
    Case const cases[] = {
        { "a,,b", ",", { "a", "b" } },
        { ",a;b,", ",;", { "a", "b" } },
        { ",", ",", {} },
        { "", ",", {} },
        { "one two  three", " ", { "one", "two", "three" } },
        { "one two", "", { "one two" } },
    };
    for (Case const& c : cases) {
        RtStringArray array;
        EXPECT_EQ(txt_split(RtString(c.source), array, RtString(c.delimiters)), static_cast<int32_t>(c.tokens.size()));
        EXPECT_EQ(elements_of(array), c.tokens) << c.source;
        // With no tokens the array has no dimensions at all, not a one-dimensional array of size
        // zero.
        EXPECT_EQ(array.ndims, c.tokens.empty() ? 0 : 1);
    }
}

TEST(TxtFunctions, SplitResetsAnyShapeAndMayHoldItsSource)
{
    RtStringArray array;
    array.dim(3, 2); // two dimensions would make append end with code 8
    // The source is an element of the very array being refilled, so split must take its text
    // before it reshapes the array.
    array.element(1, 1).assign_text("x y z");
    EXPECT_EQ(txt_split(array.element(1, 1), array, RtString(" ")), 3);
    EXPECT_EQ(elements_of(array), (std::vector<std::string> { "x", "y", "z" }));
    // The second dimension is cleared by the reset.
    EXPECT_EQ(array.dim2, 0);
}

TEST(TxtFunctions, SplitGrowsPastManyBlocks)
{
    std::string source;
    for (int i = 0; i < 1000; ++i)
        source += std::to_string(i) + ";";
    RtStringArray array;
    ASSERT_EQ(txt_split(RtString(source.c_str()), array, RtString(";")), 1000);
    // 1000 tokens leave the capacity at 1024; the loop then samples tokens 0, 111, 222 and so on
    // up to 999.
    EXPECT_EQ(array.capacity, 1024);
    for (int i = 0; i < 1000; i += 111)
        EXPECT_EQ(text_of(array.element(i)), std::to_string(i));
}

TEST(TxtFunctions, ReplaceAll)
{
    struct Case {
        char const* source;
        char const* search;
        char const* replacement;
        char const* result;
    };
    // Scanning goes left to right without overlap, and inserted text is not scanned again. For
    // example, "aaaa" with "aa" replaced by "a" gives "aa", and "abab" with "ab" replaced by "ba"
    // gives "baba".
    Case const cases[] = {
        { "aaa", "a", "bb", "bbbbbb" },    { "abcabc", "bc", "X", "aXaX" },
        { "abc", "b", "", "ac" },          { "abab", "ab", "ba", "baba" },
        { "xyz", "q", "r", "xyz" },        { "", "q", "r", "" },
        { "abc", "abc", "", "" },          { "aaaa", "aa", "a", "aa" },
        { "abc", "", "X", "abc" }, // nothing to look for
        { "a.b.c", ".", "::", "a::b::c" },
    };
    for (Case const& c : cases) {
        RtString result = txt_replace_all(RtString(c.source), RtString(c.search), RtString(c.replacement));
        EXPECT_EQ(text_of(result), c.result) << c.source << " / " << c.search << " / " << c.replacement;
        // The copy form must give the same text as the plain form for every row.
        EXPECT_EQ(text_of(txt_replace_all_copy(RtString(c.source), RtString(c.search), RtString(c.replacement))),
                  c.result);
    }
    // Removing everything yields the shared empty text.
    EXPECT_EQ(txt_replace_all(RtString("abc"), RtString("abc"), RtString()).data, txt_empty_text);
}

TEST(TxtFunctions, ReplaceAllWithNuls)
{
    // A search text that is empty before its NUL finds nothing to replace.
    EXPECT_EQ(text_of(txt_replace_all(RtString("abc"), txt_chr(0), RtString("X"))), "abc");
    // A replacement holding a NUL is copied whole and scanning goes on after it.
    RtString result = txt_replace_all(RtString("a-b-c"), RtString("-"), txt_concat_st(txt_chr(0), "+"));
    // Seven bytes: the three letters plus the two copies of NUL and "+".
    EXPECT_EQ(text_of(result), std::string("a\0+b\0+c", 7));
    // Bytes after the source's first NUL are kept, not searched.
    RtString source = txt_concat_st(txt_concat_ss(RtString("x"), txt_chr(0)), "x");
    EXPECT_EQ(text_of(txt_replace_all(source, RtString("x"), RtString("yy"))), std::string("yy\0x", 4));
}

TEST(TxtFunctions, CaseCopies)
{
    // Only ASCII letters change case; bytes 0xE9 and 0xC9 pass through unchanged, and the const
    // source keeps its text because upper returns a copy.
    RtString const source("ab1\xE9");
    EXPECT_EQ(text_of(txt_upper(source)), "AB1\xE9");
    EXPECT_EQ(text_of(source), "ab1\xE9");
    EXPECT_EQ(text_of(txt_lower(RtString("AbZ\xC9"))), "abz\xC9");
}

TEST(TxtFunctions, CharacterCodes)
{
    EXPECT_EQ(text_of(txt_chr(65)), "A");
    // The code is taken modulo 256: 321 is 256 + 65, so it gives "A", and -1 gives byte 0xFF.
    EXPECT_EQ(text_of(txt_chr(321)), "A");
    EXPECT_EQ(text_of(txt_chr(-1)), "\xFF");
    RtString zero = txt_chr(0);
    EXPECT_EQ(zero.length, 1u);
    // A one-byte string, even a NUL, gets capacity 4.
    EXPECT_EQ(zero.capacity, 4u);
    EXPECT_EQ(zero.data[0], '\0');

    EXPECT_EQ(txt_first_char(RtString()), 0);
    // The first byte is read unsigned, so 0xC8 gives 200 rather than a negative value; an empty
    // string gives 0.
    EXPECT_EQ(txt_first_char(RtString("\xC8x")), 200);
    EXPECT_EQ(txt_first_char(RtString("A")), 65);
}

TEST(TxtFunctions, BackslashToSlash)
{
    RtString path("a\\b\\c");
    // The path is changed in place, and the return equals its length (5 here, though only two
    // bytes change), or 0 for an empty string.
    EXPECT_EQ(txt_backslash_to_slash(path), 5);
    EXPECT_EQ(text_of(path), "a/b/c");
    RtString empty;
    EXPECT_EQ(txt_backslash_to_slash(empty), 0);
}

} // namespace

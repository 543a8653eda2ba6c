/*
 * Checks RtString, a byte string with explicit length and capacity whose empty state points at the
 * shared txt_empty_text with capacity 0, and the global txt_command_line. Capacities follow one
 * rule set by reserve, so several tests compare exact capacities after construction, append and
 * assignment. bytes_of and with_bytes read and build strings by length, which lets embedded NULs
 * be tested.
 */
#include "core/rt_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

namespace {

std::string bytes_of(RtString const& s)
{
    return std::string(s.data, s.length);
}

// Builds through reserve and writes bytes directly, since text constructors stop at the first NUL.
RtString with_bytes(char const* bytes, uint32_t n)
{
    RtString s;
    s.reserve(n, false);
    std::memcpy(s.data, bytes, n);
    s.data[n] = '\0';
    s.length = n;
    return s;
}

TEST(RtString, EmptyStringsShareTheEmptyText)
{
    RtString a;
    RtString b("");
    RtString c(a);
    RtString owned("x");
    owned.truncate(0);
    RtString d(owned); // a copy of length 0 does not copy the buffer
    for (RtString const* s : { &a, &b, &c, &d }) {
        EXPECT_EQ(s->data, txt_empty_text);
        EXPECT_EQ(s->capacity, 0u);
        EXPECT_EQ(s->length, 0u);
    }
    EXPECT_EQ(txt_empty_text[0], '\0');
}

TEST(RtString, ReserveFollowsTheCapacityRule)
{
    struct Case {
        uint32_t n;
        uint32_t capacity;
    };
    // Every case fits (n + 1) rounded down to a multiple of 4, plus 4: n = 3 gives 4 + 4 = 8, n =
    // 7 gives 8 + 4 = 12.
    Case const cases[] = { { 1, 4 },  { 2, 4 },   { 3, 8 },   { 4, 8 },   { 6, 8 },
                           { 7, 12 }, { 15, 20 }, { 36, 40 }, { 63, 68 }, { 1024, 1028 } };
    for (Case const& c : cases) {
        RtString s;
        s.reserve(c.n, false);
        EXPECT_EQ(s.capacity, c.capacity) << "n = " << c.n;
        EXPECT_EQ(s.length, 0u);
        EXPECT_EQ(s.data[0], '\0');
    }
}

TEST(RtString, ReserveKeepsOrDropsTheText)
{
    RtString s("abc");
    char* before = s.data;
    s.reserve(0, true);
    s.reserve(7, true); // capacity 8 already holds 7 + 1
    EXPECT_EQ(s.data, before);

    // 10 + 1 exceeds 8, so a new 12-byte buffer takes the text over.
    s.reserve(10, true);
    EXPECT_NE(s.data, before);
    EXPECT_EQ(s.capacity, 12u);
    EXPECT_STREQ(s.data, "abc");
    EXPECT_EQ(s.length, 3u);

    s.reserve(20, false); // only constructors do this: text gone, length kept
    EXPECT_EQ(s.data[0], '\0');
    EXPECT_EQ(s.length, 3u);
}

TEST(RtString, ReserveNeverHandsOutLessThanAsked)
{
    RtString s("abc");
    // n + 1 wraps to 0 in 32 bits; the rule's sum wraps near 2^32 as well.
    EXPECT_THROW(s.reserve(0xFFFFFFFFu, true), std::bad_alloc);
    // For 0xFFFFFFFD, n + 1 rounds down to 0xFFFFFFFC and adding 4 wraps to 0; reserve must throw
    // instead of handing out that tiny buffer.
    EXPECT_THROW(s.reserve(0xFFFFFFFDu, true), std::bad_alloc);
    // Negative sizes convert to huge unsigned ones, which throw too.
    EXPECT_THROW(s.buffer(-1), std::bad_alloc);
    EXPECT_THROW(s.buffer(INT32_MIN), std::bad_alloc);
    // The failed calls leave text and capacity as they were.
    EXPECT_STREQ(s.data, "abc");
    EXPECT_EQ(s.capacity, 8u);
}

TEST(RtString, BufferAndUpdateLength)
{
    RtString empty;
    // Asking an empty string for 0 bytes hands back the shared empty text instead of a buffer of
    // its own.
    EXPECT_EQ(empty.buffer(0), txt_empty_text);
    empty.update_length();
    EXPECT_EQ(empty.length, 0u);

    RtString s;
    std::strcpy(s.buffer(5), "hello");
    EXPECT_EQ(s.capacity, 8u);
    // update_length takes the length from the first NUL and returns the string itself.
    EXPECT_EQ(s.update_length().length, 5u);

    // No NUL within the capacity: the text is cut to capacity - 1.
    std::memset(s.data, 'x', s.capacity);
    s.update_length();
    EXPECT_EQ(s.length, 7u);
    EXPECT_EQ(s.data[7], '\0');
}

TEST(RtString, AssignText)
{
    RtString s("hello world");
    // The source overlaps the buffer being written. Capacity falls from 16 for hello world to 8,
    // the rule's value for five characters, so assign_text sizes the buffer to the new text.
    s.assign_text(s.data + 6); // from its own buffer
    EXPECT_STREQ(s.data, "world");
    EXPECT_EQ(s.length, 5u);
    EXPECT_EQ(s.capacity, 8u);

    s.assign_text(s.data); // its own text
    EXPECT_STREQ(s.data, "world");

    // assign_text_exact allocates exactly length + 1 bytes, and empty text returns to the shared
    // empty state.
    s.assign_text_exact("abcdef");
    EXPECT_EQ(s.capacity, 7u);
    EXPECT_EQ(s.length, 6u);
    EXPECT_STREQ(s.data, "abcdef");
    s.assign_text_exact("");
    EXPECT_EQ(s.data, txt_empty_text);
    EXPECT_EQ(s.capacity, 0u);
}

TEST(RtString, AppendGrowsExactly)
{
    RtString s;
    s.append_text("");
    s.append(RtString());
    EXPECT_EQ(s.data, txt_empty_text);

    s.append_text("ab");
    EXPECT_EQ(s.capacity, 4u);
    // Appending the string to itself must read its text before the buffer grows; 4 characters give
    // capacity 8 by the reserve rule.
    s.append(s); // to itself
    EXPECT_EQ(bytes_of(s), "abab");
    EXPECT_EQ(s.length, 4u);
    EXPECT_EQ(s.capacity, 8u);

    s.append(with_bytes("x\0y", 3)); // all `length` bytes, NUL included
    EXPECT_EQ(bytes_of(s), std::string("ababx\0y", 7));
    EXPECT_EQ(s.data[7], '\0');
}

TEST(RtString, CopyKeepsEmbeddedNuls)
{
    RtString s = with_bytes("a\0b", 3);
    RtString copy(s);
    EXPECT_EQ(copy.length, 3u);
    EXPECT_EQ(bytes_of(copy), std::string("a\0b", 3));
    // compare_text stops at the embedded NUL, so a\0b compares equal to a.
    EXPECT_EQ(copy.compare_text("a"), 0);
    EXPECT_LT(RtString("abc").compare_text("abd"), 0);
}

TEST(RtString, AssignmentAndMoves)
{
    RtString a("first");
    RtString b("second one");
    a = b;
    EXPECT_STREQ(a.data, "second one");
    EXPECT_NE(a.data, b.data);
    RtString const& same = a;
    a = same; // self-assignment
    EXPECT_STREQ(a.data, "second one");
    RtString c(std::move(a));
    EXPECT_STREQ(c.data, "second one");
    // A moved-from string is left in the shared empty state.
    EXPECT_EQ(a.data, txt_empty_text);
    b = std::move(c);
    EXPECT_STREQ(b.data, "second one");
}

TEST(RtString, Clear)
{
    RtString s("abc");
    // clear gives the buffer up and returns to the shared empty text.
    s.clear();
    EXPECT_EQ(s.data, txt_empty_text);
    EXPECT_EQ(s.capacity, 0u);
    EXPECT_EQ(s.length, 0u);
}

TEST(RtString, Truncate)
{
    RtString s("abcdef"); // capacity 8
    // Negative lengths and lengths at or past the capacity are ignored.
    s.truncate(-1).truncate(8);
    EXPECT_STREQ(s.data, "abcdef");
    s.truncate(7); // beyond the text but inside the buffer
    EXPECT_EQ(s.length, 7u);
    s.truncate(3);
    EXPECT_STREQ(s.data, "abc");
    EXPECT_EQ(s.length, 3u);
    s.truncate(0);
    EXPECT_EQ(s.length, 0u);
    // truncate(0) keeps the owned buffer, unlike clear.
    EXPECT_TRUE(s.owns_buffer());

    RtString empty;
    empty.truncate(0);
    EXPECT_EQ(empty.data, txt_empty_text);
}

TEST(RtString, TrimControlTail)
{
    // Only control bytes are cut from the end; the space stays.
    RtString a("abc \r\n");
    a.trim_control_tail();
    EXPECT_EQ(bytes_of(a), "abc ");
    RtString b("\n\t");
    b.trim_control_tail();
    EXPECT_EQ(b.length, 0u);
    EXPECT_TRUE(b.owns_buffer());
    // As a signed char, 200 reads as negative, so bytes must be compared as unsigned for it to
    // stay.
    RtString c("ab\xC8");
    c.trim_control_tail();
    EXPECT_EQ(c.length, 3u); // the byte 200 is no control character
}

TEST(RtString, CaseChangesAsciiOnly)
{
    // Only ASCII letters change: { comes right after z but stays, and the byte 0xE9 is left alone.
    RtString s("aZ{\xE9");
    s.to_upper();
    EXPECT_EQ(bytes_of(s), "AZ{\xE9");
    s.to_lower();
    EXPECT_EQ(bytes_of(s), "az{\xE9");
}

TEST(RtString, CommandLine)
{
    // txt_command_line is a process-wide string; append_text returns the string, so calls chain.
    for (char const* arg : { "prog", "x", "y" })
        txt_command_line.append_text(arg).append_text(" ");
    EXPECT_STREQ(txt_get_command_line().data, "prog x y ");
    // Assigning the string its own text must leave that text intact.
    txt_command_line.assign_text(txt_command_line.data);
    EXPECT_STREQ(txt_command_line.data, "prog x y ");
    // After the free the data pointer is null rather than the shared empty text.
    txt_free_command_line();
    EXPECT_EQ(txt_command_line.data, nullptr);
    new (&txt_command_line) RtString(); // alive again for whatever runs next
}

} // namespace

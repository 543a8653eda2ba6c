// Empty strings never allocate: this program counts every global operator
// new while its tests run.
#include "core/rt_string.h"
#include "core/txt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {

// Counts each call of the replacement operator new and new[] below; frees are not counted, so it
// only ever grows.
long allocations = 0;

// Shared body of both replacements: a request of zero bytes asks malloc for one byte, so a
// successful new never returns null, and a failed malloc throws bad_alloc as the standard
// operators do.
void* counted_allocation(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

} // namespace

// Replacing the global operator counts every allocation in the program, gtest's own included, so
// each measurement keeps its work inside the lambda handed to allocations_of.
void* operator new(std::size_t size)
{
    return counted_allocation(size);
}

void* operator new[](std::size_t size)
{
    return counted_allocation(size);
}

// Each delete form frees with std::free to match the malloc in counted_allocation; the sized forms
// ignore the size.
void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

// Allocations made by fn.
template<typename Fn>
long allocations_of(Fn fn)
{
    // The result is the counter's difference across fn, so objects built before the call, such as
    // owned or left, do not count.
    long before = allocations;
    fn();
    return allocations - before;
}

TEST(EmptyStrings, NeverAllocate)
{
    // owned starts from a non-empty text and is cut to length 0 outside the measured lambdas, so
    // its copy below shows that the length alone decides whether a copy allocates.
    RtString owned("abc");
    owned.truncate(0);
    EXPECT_EQ(allocations_of([] { RtString s; }), 0);
    EXPECT_EQ(allocations_of([] { RtString s(""); }), 0);
    EXPECT_EQ(allocations_of([] { RtString s = RtString::from_text(""); }), 0);
    EXPECT_EQ(allocations_of([&] { RtString s(owned); }), 0); // a copy of length 0
    EXPECT_EQ(allocations_of([] {
                  RtString a;
                  RtString b(a);
                  b = a;
                  b = RtString();
              }),
              0);
    EXPECT_EQ(allocations_of([] {
                  RtString s;
                  s.append_text("").append(RtString());
                  s.clear();
              }),
              0);
    EXPECT_EQ(allocations_of([] {
                  RtString s;
                  s.reserve(0, true);
                  s.buffer(0);
                  s.update_length();
              }),
              0);
    EXPECT_EQ(allocations_of([] { RtString s = txt_concat_st(RtString(), ""); }), 0);
    EXPECT_EQ(allocations_of([] { RtString s = txt_concat_tt("", ""); }), 0);
    // Starting at 5 in a text of one character gives an empty result, so the one allocation
    // counted is for building RtString("x").
    EXPECT_EQ(allocations_of([] { RtString s = txt_mid(RtString("x"), 5, 1); }), 1); // the operand only
}

TEST(EmptyStrings, AppendOfNothingToATextAllocatesNothing)
{
    RtString s("abc");
    EXPECT_EQ(allocations_of([&] {
                  s.append_text("");
                  s.append(RtString());
              }),
              0);
}

TEST(Concatenation, AllocatesAtMostTwice)
{
    RtString left("Level ");
    EXPECT_EQ(allocations_of([&] { RtString s = txt_concat_st(left, "12345"); }), 2);
    EXPECT_EQ(allocations_of([&] { RtString s = txt_concat_ss(left, left); }), 2);
    // The number forms make their number text as well.
    EXPECT_EQ(allocations_of([&] { RtString s = txt_concat_sf(left, 1250.0f); }), 3);
    // One allocation for the number text alone; with the two of a concatenation this matches the
    // three counted for txt_concat_sf.
    EXPECT_EQ(allocations_of([] { RtString s = RtString::from_float(0.5f); }), 1);
}

} // namespace

// The sixteen concatenations: the left part made by its constructor, the
// right part appended once.
#include "core/txt_concat.h"

RtString txt_concat_ss(RtString const& a, RtString const& b)
{
    // b is read after the copy of a exists: a and b may be the same string.
    RtString result(a);
    result.append(b);
    return result;
}

// The text a becomes the left part through the RtString constructor; b is then appended whole by
// the RtString overload of append.
RtString txt_concat_ts(char const* a, RtString const& b)
{
    RtString result(a);
    result.append(b);
    return result;
}

// The number's text is built first as its own string and becomes the left part, so b follows it
// unchanged.
RtString txt_concat_is(int32_t a, RtString const& b)
{
    RtString result = RtString::from_int(a);
    result.append(b);
    return result;
}

RtString txt_concat_fs(float a, RtString const& b)
{
    RtString result = RtString::from_float(a);
    result.append(b);
    return result;
}

// from_double prints a float64 left part at double precision rather than through from_float.
RtString txt_concat_ds(double a, RtString const& b)
{
    RtString result = RtString::from_double(a);
    result.append(b);
    return result;
}

// A text right part goes through append_text instead of append, because it arrives as a bare
// pointer with no length.
RtString txt_concat_st(RtString const& a, char const* b)
{
    RtString result(a);
    result.append_text(b);
    return result;
}

RtString txt_concat_tt(char const* a, char const* b)
{
    RtString result(a);
    result.append_text(b);
    return result;
}

RtString txt_concat_it(int32_t a, char const* b)
{
    RtString result = RtString::from_int(a);
    result.append_text(b);
    return result;
}

RtString txt_concat_ft(float a, char const* b)
{
    RtString result = RtString::from_float(a);
    result.append_text(b);
    return result;
}

RtString txt_concat_dt(double a, char const* b)
{
    RtString result = RtString::from_double(a);
    result.append_text(b);
    return result;
}

// A number on the right is appended by append_int after the copy of a, so its text comes last.
RtString txt_concat_si(RtString const& a, int32_t b)
{
    RtString result(a);
    result.append_int(b);
    return result;
}

RtString txt_concat_ti(char const* a, int32_t b)
{
    RtString result(a);
    result.append_int(b);
    return result;
}

RtString txt_concat_sf(RtString const& a, float b)
{
    RtString result(a);
    result.append_float(b);
    return result;
}

RtString txt_concat_tf(char const* a, float b)
{
    RtString result(a);
    result.append_float(b);
    return result;
}

// append_double, not append_float, so a float64 right part prints as a double.
RtString txt_concat_sd(RtString const& a, double b)
{
    RtString result(a);
    result.append_double(b);
    return result;
}

RtString txt_concat_td(char const* a, double b)
{
    RtString result(a);
    result.append_double(b);
    return result;
}

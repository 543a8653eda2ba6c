// The sixteen concatenations: the left part made by its constructor, the
// right part appended once.
#include "core/txt_concat.h"

RtString txt_concat_ss(const RtString& a, const RtString& b)
{
    // b is read after the copy of a exists: a and b may be the same string.
    RtString result(a);
    result.append(b);
    return result;
}

RtString txt_concat_ts(const char* a, const RtString& b)
{
    RtString result(a);
    result.append(b);
    return result;
}

RtString txt_concat_is(int32_t a, const RtString& b)
{
    RtString result = RtString::from_int(a);
    result.append(b);
    return result;
}

RtString txt_concat_fs(float a, const RtString& b)
{
    RtString result = RtString::from_float(a);
    result.append(b);
    return result;
}

RtString txt_concat_ds(double a, const RtString& b)
{
    RtString result = RtString::from_double(a);
    result.append(b);
    return result;
}

RtString txt_concat_st(const RtString& a, const char* b)
{
    RtString result(a);
    result.append_text(b);
    return result;
}

RtString txt_concat_tt(const char* a, const char* b)
{
    RtString result(a);
    result.append_text(b);
    return result;
}

RtString txt_concat_it(int32_t a, const char* b)
{
    RtString result = RtString::from_int(a);
    result.append_text(b);
    return result;
}

RtString txt_concat_ft(float a, const char* b)
{
    RtString result = RtString::from_float(a);
    result.append_text(b);
    return result;
}

RtString txt_concat_dt(double a, const char* b)
{
    RtString result = RtString::from_double(a);
    result.append_text(b);
    return result;
}

RtString txt_concat_si(const RtString& a, int32_t b)
{
    RtString result(a);
    result.append_int(b);
    return result;
}

RtString txt_concat_ti(const char* a, int32_t b)
{
    RtString result(a);
    result.append_int(b);
    return result;
}

RtString txt_concat_sf(const RtString& a, float b)
{
    RtString result(a);
    result.append_float(b);
    return result;
}

RtString txt_concat_tf(const char* a, float b)
{
    RtString result(a);
    result.append_float(b);
    return result;
}

RtString txt_concat_sd(const RtString& a, double b)
{
    RtString result(a);
    result.append_double(b);
    return result;
}

RtString txt_concat_td(const char* a, double b)
{
    RtString result(a);
    result.append_double(b);
    return result;
}

// RtString: growth, copies, appends and the small in-place edits.
#include "core/rt_string.h"

#include "core/ascii_case.h"

#include <cstring>
#include <new>
#include <utility>

namespace {

// Room for n characters: the smallest multiple of 4 above n + 1, so 1 to 4
// spare bytes. Worked in 64 bits: near 2^32 the 32-bit sum wraps to a tiny
// buffer, and a size the capacity field cannot hold is an allocation failure.
uint32_t capacity_for(uint64_t n)
{
    uint64_t bytes = ((n + 1) & ~uint64_t(3)) + 4;
    if (bytes > UINT32_MAX)
        throw std::bad_array_new_length();
    return static_cast<uint32_t>(bytes);
}

void release(char* data)
{
    if (data != txt_empty_text)
        delete[] data;
}

} // namespace

RtString::RtString(char const* text)
    : RtString()
{
    size_t n = std::strlen(text);
    if (n == 0)
        return;
    reserve(static_cast<uint32_t>(n), false);
    std::memcpy(data, text, n + 1);
    length = static_cast<uint32_t>(n);
}

RtString::RtString(RtString const& source)
    : RtString()
{
    if (source.length == 0)
        return;
    reserve(source.length, false);
    std::memcpy(data, source.data, source.length);
    data[source.length] = '\0';
    length = source.length;
}

RtString::RtString(RtString&& other) noexcept
    : RtString()
{
    swap(other);
}

RtString& RtString::operator=(RtString const& other)
{
    RtString copy(other);
    swap(copy);
    return *this;
}

RtString& RtString::operator=(RtString&& other) noexcept
{
    RtString taken(std::move(other));
    swap(taken);
    return *this;
}

RtString::~RtString()
{
    release(data);
    data = nullptr;
    capacity = 0;
    length = 0;
}

void RtString::swap(RtString& other) noexcept
{
    std::swap(data, other.data);
    std::swap(capacity, other.capacity);
    std::swap(length, other.length);
}

void RtString::reserve(uint32_t n, bool keep)
{
    if (n == 0 || uint64_t(capacity) >= uint64_t(n) + 1)
        return;
    uint32_t bytes = capacity_for(n);
    char* fresh = new char[bytes];
    if (keep && length > 0) {
        std::memcpy(fresh, data, length);
        fresh[length] = '\0';
    } else {
        fresh[0] = '\0';
    }
    release(data);
    data = fresh;
    capacity = bytes;
}

char* RtString::buffer(int32_t n)
{
    if (n < 0)
        throw std::bad_array_new_length();
    reserve(static_cast<uint32_t>(n), true);
    return data;
}

RtString& RtString::update_length()
{
    if (capacity == 0) {
        length = 0;
        return *this;
    }
    void const* nul = std::memchr(data, '\0', capacity);
    if (nul) {
        length = static_cast<uint32_t>(static_cast<char const*>(nul) - data);
    } else {
        data[capacity - 1] = '\0';
        length = capacity - 1;
    }
    return *this;
}

void RtString::assign_text(char const* text)
{
    RtString fresh(text);
    swap(fresh);
}

void RtString::assign_text_exact(char const* text)
{
    release(data);
    size_t n = std::strlen(text);
    length = static_cast<uint32_t>(n);
    if (n == 0) {
        data = txt_empty_text;
        capacity = 0;
        return;
    }
    data = nullptr;
    capacity = 0;
    data = new char[n + 1];
    capacity = static_cast<uint32_t>(n + 1);
    std::memcpy(data, text, n + 1);
}

char* RtString::extend(uint64_t n)
{
    uint64_t total = uint64_t(length) + n;
    if (total >= UINT32_MAX)
        throw std::bad_array_new_length();
    reserve(static_cast<uint32_t>(total), true);
    char* tail = data + length;
    length = static_cast<uint32_t>(total);
    data[length] = '\0';
    return tail;
}

RtString& RtString::append_text(char const* text)
{
    size_t n = std::strlen(text);
    if (n != 0)
        std::memcpy(extend(n), text, n);
    return *this;
}

RtString& RtString::append(RtString const& other)
{
    uint32_t n = other.length;
    if (n == 0)
        return *this;
    char* tail = extend(n);
    // other.data is read after the buffer grew: appending a string to itself
    // must copy from the new buffer, the old one is gone.
    std::memcpy(tail, other.data, n);
    return *this;
}

RtString& RtString::append_int(int32_t value)
{
    return append(from_int(value));
}

RtString& RtString::append_float(float value)
{
    return append(from_float(value));
}

RtString& RtString::append_double(double value)
{
    return append(from_double(value));
}

void RtString::clear()
{
    release(data);
    data = txt_empty_text;
    capacity = 0;
    length = 0;
}

RtString& RtString::truncate(int32_t n)
{
    if (n >= 0 && static_cast<int64_t>(n) < static_cast<int64_t>(capacity)) {
        data[n] = '\0';
        length = static_cast<uint32_t>(n);
    }
    return *this;
}

RtString& RtString::trim_control_tail()
{
    while (length > 0 && static_cast<unsigned char>(data[length - 1]) < 32) {
        data[length - 1] = '\0';
        --length;
    }
    return *this;
}

char* RtString::to_upper()
{
    for (uint32_t i = 0; i < length; ++i)
        data[i] = ascii_upper(data[i]);
    return data;
}

char* RtString::to_lower()
{
    for (uint32_t i = 0; i < length; ++i)
        data[i] = ascii_lower(data[i]);
    return data;
}

int32_t RtString::compare_text(char const* text) const
{
    return std::strcmp(data, text);
}

namespace {

// Built at constant initialisation and never destroyed by the runtime:
// txt_free_command_line releases it, run as an exit handler that start-up
// registers, so no static destructor may free it a second time.
union CommandLineStorage {
    RtString value;
    constexpr CommandLineStorage()
        : value()
    {
    }
    ~CommandLineStorage() {}
};

CommandLineStorage command_line_storage;

} // namespace

RtString& txt_command_line = command_line_storage.value;

RtString txt_get_command_line()
{
    return RtString(txt_command_line);
}

void txt_free_command_line()
{
    // The destructor's state, written here rather than by ~RtString, whose
    // last stores the compiler may drop: a second call must find null.
    RtString& s = txt_command_line;
    if (s.data != txt_empty_text)
        delete[] s.data;
    s.data = nullptr;
    s.capacity = 0;
    s.length = 0;
}

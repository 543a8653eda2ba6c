// RtString: the runtime's string value. It owns a NUL-terminated byte buffer
// and keeps its length; every empty string points at one shared read-only
// empty text, so creating, copying and clearing empty strings never allocates.
#pragma once

#include <cstdint>

// The one shared empty text. It lives in read-only storage and its address is
// a link-time constant, so static strings constructed before main may use it.
inline constexpr char txt_empty_storage[1] = { '\0' };
inline constexpr char* txt_empty_text = const_cast<char*>(txt_empty_storage);

class RtString {
public:
    // Public, in this order, because commands of other folders read all three
    // and write results through buffer() and update_length().
    char* data;        // txt_empty_text or an owned buffer of `capacity` bytes
    uint32_t capacity; // 0 exactly when data is txt_empty_text
    uint32_t length;   // characters before the terminating NUL, NULs inside counted

    constexpr RtString() noexcept
        : data(txt_empty_text)
        , capacity(0)
        , length(0)
    {
    }
    explicit RtString(char const* text);
    RtString(RtString const& source);
    // A moved-from string is empty; moves never allocate.
    RtString(RtString&& other) noexcept;
    RtString& operator=(RtString const& other);
    RtString& operator=(RtString&& other) noexcept;
    ~RtString();

    // Named constructors. from_int/from_float/from_double print with the
    // number-to-text rule of core/num_text.h.
    static RtString from_text(char const* text) { return RtString(text); }
    static RtString copy(RtString const& source) { return RtString(source); }
    static RtString from_int(int32_t value);
    static RtString from_float(float value);
    static RtString from_double(double value);

    // Makes room for n characters: nothing when n is 0 or capacity >= n + 1,
    // else a buffer of ((n + 1) & ~3) + 4 bytes; keep copies the old text.
    // The length never changes. Sizes beyond the capacity field throw
    // std::bad_array_new_length, like any failed allocation.
    void reserve(uint32_t n, bool keep);
    // reserve(n, true), then the buffer to write at most n characters and a
    // NUL into; follow with update_length(). A negative n throws
    // std::bad_array_new_length. For n = 0 on an empty string this is the
    // shared empty text, which must not be written.
    char* buffer(int32_t n);
    // length := index of the first NUL within capacity; without one the text
    // is cut to capacity - 1 characters.
    RtString& update_length();

    // Replaces the text; text may point into this string's own buffer.
    void assign_text(char const* text);
    // Replaces the text with a buffer of exactly strlen + 1 bytes; text must
    // not point into this string's own buffer.
    void assign_text_exact(char const* text);
    // Appends in place; text must not point into this string's own buffer.
    RtString& append_text(char const* text);
    // Appends in place; appending a string to itself doubles it.
    RtString& append(RtString const& other);
    RtString& append_int(int32_t value);
    RtString& append_float(float value);
    RtString& append_double(double value);
    // Back to the shared empty text, releasing the buffer.
    void clear();

    // When 0 <= n < capacity: NUL at n and length n; anything else is ignored.
    RtString& truncate(int32_t n);
    // Drops trailing bytes below 32 (the blank and bytes 128..255 stay).
    RtString& trim_control_tail();
    // ASCII only, over all `length` bytes; returns data.
    char* to_upper();
    char* to_lower();

    // strcmp of data and text.
    int32_t compare_text(char const* text) const;
    // Text to number by the rules of core/num_text.h (C locale, int32 saturation).
    float to_float() const;
    int32_t to_int() const;

    bool owns_buffer() const { return capacity != 0; }
    void swap(RtString& other) noexcept;

private:
    // Lengthens the text by n > 0 characters: makes room, moves the NUL to
    // the new end and returns where the n characters go. Lengths the field
    // cannot hold throw std::bad_array_new_length.
    char* extend(uint64_t n);
};

// The command line, arguments joined with a blank after each. Start-up fills
// it. No static destructor runs for it: txt_free_command_line releases it
// (leaving data null, as a destructor does; a second call is harmless) and is
// meant to be registered as an exit handler by start-up.
extern RtString& txt_command_line;
RtString txt_get_command_line();
void txt_free_command_line();

// The file channels: a table of eight FileStreams with typed, text and line
// reads and writes, and the name commands size, exists and copy.
#include "files/file_channel.h"

#include <cstring>
#include <vector>

#include "core/num_text.h"
#include "end/end.h"
#include "files/file_pack.h"
#include "platform/platform.h"

// The table that every channel number indexes. channel_at checks the range before any access, and
// the two close-all functions walk all eight entries.
FileStream file_channels[file_channel_count];

namespace {

// Stores code as the program's end code, converted to float, then ends the program. Callers can
// treat a call as the end of their path.
[[noreturn]] void end_with(int code)
{
    app_set_end_code(float(code));
    app_end();
}

// Negative numbers are as bad as those above 7: both would index outside
// the table.
FileStream& channel_at(int32_t channel)
{
    if (channel < 0 || channel >= file_channel_count)
        end_with(7);
    return file_channels[channel];
}

int32_t saturate(int64_t v)
{
    // Clamps a 64-bit result to the int32_t range instead of letting it wrap. For example, a pos
    // of 2147483000 plus an offset of 1000 gives 2147483647.
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

void write_exact(int32_t channel, void const* data, size_t n)
{
    FileStream& s = channel_at(channel);
    // A channel without a file counts as a failed write and ends with code 3. This covers a closed
    // channel and a memory block, which is read-only. A write the stream reports as short ends the
    // same way.
    if (!s.file || !file_stream_write(s, data, n))
        end_with(3);
}

// w bytes into out (zeroed first). A file must give all of them; a block
// may give a short tail, whose missing high bytes stay 0.
void read_value(int32_t channel, uint8_t* out, int w)
{
    FileStream& s = channel_at(channel);
    std::memset(out, 0, size_t(w));
    // Only a negative result ends the program. A file returns -1 on any short read, and a channel
    // with neither a file nor a block also returns -1.
    if (file_stream_read(s, out, w) < 0)
        end_with(3);
}

uint32_t le32(uint8_t const* b)
{
    // Little-endian assembly: the bytes 78 56 34 12 give 0x12345678.
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void read_line_into(int32_t channel, char* buf)
{
    FileStream& s = channel_at(channel);
    // The stream's reader cuts a line at file_path_room - 1 bytes. A read at the end of the data,
    // or on a closed channel, ends with code 3.
    if (!file_stream_read_line(s, buf, file_path_room))
        end_with(3);
}

void write_text_line(int32_t channel, char const* text, size_t n)
{
    write_exact(channel, text, n);
    // CR LF goes as a second write, so a failure on either part ends with code 3.
    write_exact(channel, "\r\n", 2);
}

} // namespace

int32_t file_channel_open(int32_t channel, RtString const& name, int32_t mode)
{
    FileStream& s = channel_at(channel);
    // Closing first commits any pending write the channel still had before it is reused.
    file_stream_close(s);
    char const* text = name.data;
    if (mode >= 1) {
        char resolved[file_path_room];
        // Names over file_max_name skip the pack and the copy into resolved, which holds only
        // file_path_room bytes.
        if (std::strlen(text) > size_t(file_max_name))
            return file_stream_open_read(s, text);
        std::memcpy(resolved, text, std::strlen(text) + 1);
        // The pack resolves in place. With to_memory set, a pack entry comes back as a memory
        // name, which the stream opens as a block. A failed resolve can empty resolved, and the
        // open then fails.
        if (file_general_pack)
            file_general_pack->resolve(resolved, resolved, true);
        return file_stream_open_read(s, resolved);
    }
    // Writes go through file_open_write_case. The data lands in a temporary file that replaces the
    // target only when the channel is closed.
    if (mode == 0)
        return file_open_write_case(s, text);
    // Append refuses memory names and opens the file directly with "ab", with no pending temporary
    // file. Its size and pos stay 0.
    if (file_is_mem_name(text))
        return 0;
    s.file = file_fopen_case(text, "ab");
    return s.file ? 1 : 0;
}

void file_close(int32_t channel)
{
    file_stream_close(channel_at(channel));
    // The platform sync hook runs on every close, whatever the channel held.
    platform_ops().sync_after_write();
}

void file_close_all()
{
    for (int32_t c = 0; c < file_channel_count; ++c)
        file_stream_close(file_channels[c]);
}

void file_close_all_at_exit()
{
    // Same closing as file_close_all, from channel 7 down to 0.
    for (int32_t c = file_channel_count - 1; c >= 0; --c)
        file_stream_close(file_channels[c]);
}

int32_t file_channel_at_end(int32_t channel)
{
    FileStream& s = channel_at(channel);
    // Write and append channels leave size and pos at 0, so they report 1 until seeked. For a read
    // channel, pos past the measured size also counts as the end.
    return s.pos >= s.size ? 1 : 0;
}

int32_t file_channel_position(int32_t channel)
{
    return channel_at(channel).pos;
}

void file_seek(int32_t channel, int32_t offset, int32_t mode)
{
    FileStream& s = channel_at(channel);
    if (!s.file && !s.mem)
        return;
    // Worked examples: mode -1 with offset -4 on a 100-byte file gives 96, and mode 1 with offset
    // 10 from pos 20 gives 30. A negative result is stored as it is, and a later block read then
    // fails with code 3.
    int64_t from = mode < 0 ? s.size : mode == 0 ? 0 : s.pos;
    s.pos = saturate(from + offset);
    // Only a file moves its system position. A block reads straight from pos.
    if (s.file)
        std::fseek(s.file, long(s.pos), SEEK_SET);
}

void file_write_u8(int32_t channel, int32_t value)
{
    uint8_t b = uint8_t(value);
    write_exact(channel, &b, 1);
}

void file_write_u16(int32_t channel, int32_t value)
{
    // Low byte first: 0x1234 is written as 34 12, and bits above 16 are dropped.
    uint8_t b[2] = { uint8_t(value), uint8_t(uint32_t(value) >> 8) };
    write_exact(channel, b, 2);
}

void file_write_u32(int32_t channel, int32_t value)
{
    uint32_t v = uint32_t(value);
    uint8_t b[4] = { uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24) };
    write_exact(channel, b, 4);
}

void file_write_float64(int32_t channel, float value)
{
    // The float widens exactly to a double, and its 8-byte bit pattern is written low byte first.
    double d = value;
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    uint8_t b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = uint8_t(bits >> (8 * i));
    write_exact(channel, b, 8);
}

void file_write_bytes(int32_t channel, RtString const& text)
{
    write_exact(channel, text.data, text.length);
}

void file_write_line(int32_t channel, RtString const& text)
{
    write_text_line(channel, text.data, text.length);
}

void file_write_line_float(int32_t channel, float& value)
{
    RtString text = RtString::from_float(value);
    write_text_line(channel, text.data, text.length);
}

void file_write_line_int(int32_t channel, int32_t& value)
{
    char text[16];
    // 16 bytes hold the longest int32 text, "-2147483648", and its NUL.
    int n = std::snprintf(text, sizeof text, "%d", int(value));
    write_text_line(channel, text, size_t(n));
}

void file_read_u8(int32_t channel, int32_t& out)
{
    uint8_t b[1];
    read_value(channel, b, 1);
    out = b[0];
}

void file_read_s16(int32_t channel, int32_t& out)
{
    uint8_t b[2];
    read_value(channel, b, 2);
    // The value passes through int16_t, so FF FF gives -1 here, where file_read_u16 gives 65535.
    out = int16_t(uint16_t(b[0] | b[1] << 8));
}

void file_read_u16(int32_t channel, int32_t& out)
{
    uint8_t b[2];
    read_value(channel, b, 2);
    out = b[0] | b[1] << 8;
}

void file_read_u32(int32_t channel, int32_t& out)
{
    uint8_t b[4];
    read_value(channel, b, 4);
    // The bit pattern is taken as signed: FF FF FF FF gives -1.
    out = int32_t(le32(b));
}

void file_read_float64(int32_t channel, float& out)
{
    uint8_t b[8];
    read_value(channel, b, 8);
    uint64_t bits = uint64_t(le32(b)) | uint64_t(le32(b + 4)) << 32;
    double d;
    std::memcpy(&d, &bits, 8);
    out = num_narrow_to_float(d);
}

void file_read_string(int32_t channel, RtString& out, int32_t count)
{
    if (count < 1) {
        out.clear();
        return;
    }
    FileStream& s = channel_at(channel);
    // Room grows with what actually arrives, so a huge count costs nothing
    // up front and never overflows a size computation.
    std::vector<char> bytes;
    if (s.file) {
        // For a file, pos moves by the full count before reading, as file_stream_read does.
        s.pos = saturate(int64_t(s.pos) + count);
        size_t want = size_t(count);
        while (bytes.size() < want) {
            // At most 65536 bytes are read per pass. A file shorter than count ends with code 3
            // once the bytes that exist have been read.
            size_t chunk = want - bytes.size() < 65536 ? want - bytes.size() : 65536;
            size_t at = bytes.size();
            bytes.resize(at + chunk);
            size_t got = std::fread(bytes.data() + at, 1, chunk, s.file);
            if (got != chunk)
                end_with(3);
        }
    } else if (s.mem) {
        int64_t left = int64_t(s.size) - s.pos;
        if (s.pos < 0 || left < 0)
            end_with(3);
        // A block yields only what is left: a count of 10 with 4 bytes left gives 4 bytes and no
        // error.
        bytes.resize(size_t(left < count ? left : count));
        file_stream_read(s, bytes.data(), int32_t(bytes.size()));
    } else {
        end_with(3);
    }
    // The appended zero ends the text even when no zero byte arrived.
    bytes.push_back(0);
    out.assign_text(bytes.data());
}

void file_read_line(int32_t channel, RtString& out)
{
    char line[file_path_room];
    read_line_into(channel, line);
    out.assign_text(line);
}

void file_read_line_int(int32_t channel, int32_t& out)
{
    char line[file_path_room];
    read_line_into(channel, line);
    out = num_text_to_int(line);
}

void file_read_line_float(int32_t channel, float& out)
{
    char line[file_path_room];
    read_line_into(channel, line);
    out = num_text_to_float(line);
}

int32_t file_get_size(RtString const& name)
{
    FileStream s;
    if (!file_stream_open_read(s, name.data))
        return 0;
    // measure has already clamped the size to INT32_MAX. The local stream is closed before
    // returning.
    int32_t size = s.size;
    file_stream_close(s);
    return size;
}

float file_exists(RtString const& name)
{
    FileStream s;
    // A memory name exists only while it is published with a matching length. The open takes a
    // reference and the close drops it.
    int ok = file_stream_open_read(s, name.data);
    file_stream_close(s);
    return ok ? 1.0f : 0.0f;
}

void file_copy(RtString const& source, RtString const& destination)
{
    FileStream from;
    // Failure is silent, and the destination is left untouched.
    if (!file_stream_open_read(from, source.data))
        return;
    FileStream to;
    if (!file_open_write_case(to, destination.data)) {
        file_stream_close(from);
        return;
    }
    // One static block serves every call.
    static char block[4096];
    // Exactly the size measured at open is copied. A short read or a failed write aborts, which
    // removes the temporary file and leaves the destination as it was.
    int64_t left = from.size;
    while (left > 0) {
        size_t n = size_t(left < int64_t(sizeof block) ? left : int64_t(sizeof block));
        if (file_stream_read(from, block, int32_t(n)) != int32_t(n) || !file_stream_write(to, block, n)) {
            file_stream_close(from);
            file_stream_abort(to);
            return;
        }
        left -= int64_t(n);
    }
    file_stream_close(from);
    // Renames the temporary file over the destination; the result is not checked here.
    file_stream_finish_write(to);
}

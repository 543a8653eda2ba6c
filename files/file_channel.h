// The eight numbered file channels of the dialect and the commands that work
// on file names (size, exists, copy). A channel holds a file opened for
// reading, writing or appending, or a read-only memory block (a pack
// extract, which the channel keeps alive while it reads it). Typed values are
// little-endian; text lines end with CR LF. A bad channel number ends the
// program with end code 7, a failed write or a read without data with 3.
#pragma once

#include <cstdint>

#include "core/rt_string.h"
#include "files/file_stream.h"

constexpr int32_t file_channel_count = 8;

// The channel table; start-up registers file_close_all_at_exit.
extern FileStream file_channels[file_channel_count];

// mode >= 1 read (through the general pack), 0 write, < 0 append; 1 when open.
int32_t file_channel_open(int32_t channel, RtString const& name, int32_t mode);
void file_close(int32_t channel);
void file_close_all();
void file_close_all_at_exit();

int32_t file_channel_at_end(int32_t channel);
int32_t file_channel_position(int32_t channel);
// mode < 0: from the size measured at open; 0: from the start; > 0: relative.
void file_seek(int32_t channel, int32_t offset, int32_t mode);

void file_write_u8(int32_t channel, int32_t value);
void file_write_u16(int32_t channel, int32_t value);
void file_write_u32(int32_t channel, int32_t value);
void file_write_float64(int32_t channel, float value);
void file_write_bytes(int32_t channel, RtString const& text);
void file_write_line(int32_t channel, RtString const& text);
void file_write_line_float(int32_t channel, float& value);
void file_write_line_int(int32_t channel, int32_t& value);

void file_read_u8(int32_t channel, int32_t& out);
void file_read_s16(int32_t channel, int32_t& out);
void file_read_u16(int32_t channel, int32_t& out);
void file_read_u32(int32_t channel, int32_t& out);
void file_read_float64(int32_t channel, float& out);
// count bytes, cut at the first zero byte; a count below 1 gives an empty
// text before the channel is looked at.
void file_read_string(int32_t channel, RtString& out, int32_t count);
void file_read_line(int32_t channel, RtString& out);
void file_read_line_int(int32_t channel, int32_t& out);
void file_read_line_float(int32_t channel, float& out);

// Size in bytes of a file or memory block; 0 when it does not open.
int32_t file_get_size(RtString const& name);
// 1.0 when the name opens for reading (the pack is not consulted), else 0.0.
float file_exists(RtString const& name);
// Copies in 4096-byte blocks; the destination is replaced only when the
// whole copy succeeded.
void file_copy(RtString const& source, RtString const& destination);

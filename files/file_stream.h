// The file request layer: case-folded opens, memory names and FileStream,
// the stream record that the channels, the INI reader, the image readers and
// the 3D object readers share. Every reader accepts a memory name; every
// writer refuses one. Messages go to standard output, nothing here ends the
// program.
#pragma once

#include <cstdint>
#include <cstdio>

// Names handled by the layer are at most this long; longer ones are refused
// as not found so that they never reach the 1024-byte result buffers.
constexpr int file_max_name = 1021;
// Every result buffer of the layer holds this many bytes (1023 and a NUL).
constexpr int file_path_room = 1024;

struct FileStreamPendingWrite;

// An open stream over a file or over a read-only block of memory.
// At most one of `file` and `mem` is set; a closed stream has both null and
// `size` and `pos` 0. The stream never frees the block, but while it reads one
// it holds a counted reference, so the block outlives the pack's next request.
// Not copyable: the stream owns its FILE and its reference.
struct FileStream {
    FILE* file = nullptr;
    uint8_t const* mem = nullptr;
    int32_t size = 0;
    int32_t pos = 0;

    // Live handle of the memory block read through `mem` (0: none).
    uint32_t mem_handle = 0;
    // Set by file_open_write_case: the data goes to a temporary file beside
    // the target and replaces it only when the stream closes after
    // successful writes, so a failed write never destroys the old file.
    FileStreamPendingWrite* pending = nullptr;

    FileStream() = default;
    FileStream(FileStream const&) = delete;
    FileStream& operator=(FileStream const&) = delete;
    ~FileStream();
};

// 1 and out (file_path_room bytes) = a path that opens for name; 0 when
// nothing matches. Prints nothing.
int file_find_nocase(char const* name, char* out);

// fopen(name, mode), but the last path component may differ from the disk in
// ASCII case. Writing and appending modes reuse an existing entry's name,
// else create the exact name. Prints the request lines on failure.
FILE* file_fopen_case(char const* name, char const* mode);

// Opens stream for writing ("wb"); 1 when open, else 0 (memory names give 0
// and print nothing). The old file is replaced only when the stream closes
// after writes that all succeeded.
int file_open_write_case(FileStream& stream, char const* name);

// Opens stream for reading on a file or a memory name; 1 when open, else 0.
int file_stream_open_read(FileStream& stream, char const* name);

// One line (without its line feed and a CR before it) into buf, NUL-
// terminated; 1, or 0 at the end of the data. A line holds at most max-1
// bytes: the rest of a longer line is skipped up to and including its line
// feed.
int file_stream_read_line(FileStream& stream, char* buf, int32_t max);

// Reads n bytes at pos into out with the channel rules: a file must give
// all n (pos advances by n first); a block gives what is left of it (pos
// advances by that much). The count delivered, or -1: a short file read, a
// block position outside the block, a closed stream, n < 0.
int32_t file_stream_read(FileStream& stream, void* out, int32_t n);

// Closes the file (committing a pending whole-file write) or forgets the
// block; the stream is then closed. Harmless on a closed stream.
void file_stream_close(FileStream& stream);

// Closes a stream opened for writing; 1 when a file was open and all its
// data reached the target, else 0 (the old file then stays as it was).
int file_stream_finish_write(FileStream& stream);

// Writes n bytes to a stream opened for writing; false on a short write, on
// a stream without a file, and from then on for the stream's pending file
// (which is then discarded at close instead of replacing the target).
bool file_stream_write(FileStream& stream, void const* data, size_t n);

// Closes a stream opened for writing without replacing the target: the
// temporary file is removed and the old file stays as it was.
void file_stream_abort(FileStream& stream);

// Memory names: "mem://" + "%8x" length + "." + "%8x" handle, 23 characters.
// The handle names a block held by the memory-block registry; a name whose
// handle is not live is simply not found. Never parse one yourself: open it
// with file_stream_open_read.
constexpr int file_mem_name_length = 23;

// 1 when name begins with "mem://" (case matters).
bool file_is_mem_name(char const* name);

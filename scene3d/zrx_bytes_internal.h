// The bytes of a ZRX file or memory block, for the two readers of this
// folder. A memory block is read in place (the open stream keeps it alive).
// A regular file is read where the reader needs it, a window at a time, so
// loading it makes no copy of the whole file: a fresh process then touches
// little more memory than the mesh it builds. Anything else that opens as a
// file (a pipe) is read whole first, up to its end.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "files/file_stream.h"

class ZrxSource {
public:
    // Opens path as every reader does ("mem://" names too); false when
    // nothing opens or what opened cannot be read.
    bool open(char const* path)
    {
        if (!file_stream_open_read(m_stream, path))
            return false;
        if (m_stream.mem) {
            m_memory = m_stream.mem;
            m_size = m_stream.size;
            return m_size >= 0;
        }
        struct stat st;
        if (fstat(fileno(m_stream.file), &st) == 0 && S_ISREG(st.st_mode)) {
            m_size = st.st_size;
            return true;
        }
        return read_to_end();
    }

    ~ZrxSource() { file_stream_close(m_stream); }

    int64_t size() const { return m_size; }
    // The bytes themselves when they are in memory, else null.
    uint8_t const* memory() const { return m_memory; }

    // Exactly n bytes from offset into out; false when the data ends first
    // or the file cannot be read (it may have shrunk meanwhile).
    bool read_at(int64_t offset, void* out, size_t n) const
    {
        if (offset < 0 || static_cast<int64_t>(n) > m_size - offset)
            return false;
        if (m_memory) {
            std::memcpy(out, m_memory + offset, n);
            return true;
        }
        // Where file offsets have 32 bits, a file past them is not read.
        if (static_cast<int64_t>(static_cast<off_t>(m_size)) != m_size)
            return false;
        auto* to = static_cast<uint8_t*>(out);
        while (n > 0) {
            ssize_t const got = pread(fileno(m_stream.file), to, n, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            to += got;
            offset += got;
            n -= static_cast<size_t>(got);
        }
        return true;
    }

    // The whole content in memory, for the text form: the block itself, or
    // the file read at once into storage of exactly its size. Null when the
    // file cannot be read.
    uint8_t const* whole()
    {
        static uint8_t const nothing = 0;
        if (m_size == 0)
            return m_memory ? m_memory : &nothing;
        if (!m_memory) {
            m_owned.resize(static_cast<size_t>(m_size));
            if (!read_at(0, m_owned.data(), m_owned.size()))
                return nullptr;
            m_memory = m_owned.data();
        }
        return m_memory;
    }

private:
    bool read_to_end()
    {
        size_t const chunk = 1 << 16;
        size_t got = 0;
        for (;;) {
            if (got + chunk > static_cast<size_t>(INT32_MAX))
                return false;
            m_owned.resize(got + chunk);
            size_t const n = std::fread(m_owned.data() + got, 1, chunk, m_stream.file);
            got += n;
            if (n < chunk)
                break;
        }
        m_owned.resize(got);
        m_memory = m_owned.data();
        m_size = static_cast<int64_t>(got);
        return true;
    }

    FileStream m_stream;
    std::vector<uint8_t> m_owned;
    uint8_t const* m_memory = nullptr;
    int64_t m_size = 0;
};

// Reads a source front to back from an offset: in place when the bytes are
// in memory, else out of a window of its own that is refilled from the file.
class ZrxWindow {
public:
    static constexpr size_t window_bytes = 16384;

    ZrxWindow(ZrxSource const& source, int64_t offset)
        : m_source(source)
        , m_position(offset)
    {
    }
    ZrxWindow(ZrxWindow const&) = delete;
    ZrxWindow& operator=(ZrxWindow const&) = delete;

    int64_t position() const { return m_position; }
    int64_t left() const { return m_source.size() - m_position; }

    // The next n bytes (n at most window_bytes), or null when the data ends
    // before them; valid until the next call.
    uint8_t const* next(size_t n)
    {
        if (static_cast<int64_t>(n) > left())
            return nullptr;
        uint8_t const* at;
        if (uint8_t const* memory = m_source.memory()) {
            at = memory + m_position;
        } else {
            if (m_end - m_begin < n && !refill(n))
                return nullptr;
            at = m_buffer + m_begin;
            m_begin += n;
        }
        m_position += static_cast<int64_t>(n);
        return at;
    }

    bool take(void* out, size_t n)
    {
        uint8_t const* at = next(n);
        if (at)
            std::memcpy(out, at, n);
        return at != nullptr;
    }

    // Passes over n bytes; false when the data ends before them.
    bool skip(int64_t n)
    {
        if (n < 0 || n > left())
            return false;
        int64_t const buffered = static_cast<int64_t>(m_end - m_begin);
        if (n <= buffered) {
            m_begin += static_cast<size_t>(n);
        } else {
            m_begin = m_end = 0;
        }
        m_position += n;
        return true;
    }

private:
    // Keeps what is left of the window, then reads on behind it.
    bool refill(size_t n)
    {
        size_t const kept = m_end - m_begin;
        std::memmove(m_buffer, m_buffer + m_begin, kept);
        m_begin = 0;
        m_end = kept;
        int64_t const unread = left() - static_cast<int64_t>(kept);
        size_t const more = static_cast<size_t>(std::min<int64_t>(unread, static_cast<int64_t>(window_bytes - kept)));
        if (n > window_bytes || !m_source.read_at(m_position + static_cast<int64_t>(kept), m_buffer + kept, more))
            return false;
        m_end += more;
        return m_end >= n;
    }

    ZrxSource const& m_source;
    int64_t m_position;
    size_t m_begin = 0;
    size_t m_end = 0;
    uint8_t m_buffer[window_bytes];
};

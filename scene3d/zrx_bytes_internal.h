// The whole content of a ZRX file or memory block, for the two readers of
// this folder: read at once from a file, or the block itself (kept alive by
// the open stream while the bytes are in use).
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "files/file_stream.h"

class ZrxBytes {
public:
    // Opens path as every reader does ("mem://" names too); false when
    // nothing opens or a file cannot be read whole.
    bool open(char const* path)
    {
        if (!file_stream_open_read(m_stream, path))
            return false;
        if (m_stream.mem) {
            m_data = m_stream.mem;
            m_size = m_stream.size;
            return m_size >= 0;
        }
        // Read up to the end the file really has: the size a stream
        // reports is not trusted for the allocation (a directory opened as
        // a file reports the largest size there is).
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
        m_data = m_owned.data();
        m_size = static_cast<int32_t>(got);
        return true;
    }

    ~ZrxBytes() { file_stream_close(m_stream); }

    uint8_t const* data() const { return m_data; }
    int32_t size() const { return m_size; }

private:
    FileStream m_stream;
    std::vector<uint8_t> m_owned;
    uint8_t const* m_data = nullptr;
    int32_t m_size = 0;
};

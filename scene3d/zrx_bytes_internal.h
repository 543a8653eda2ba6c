// The whole content of a ZRX file or memory block, for the two readers of
// this folder: read at once from a file, or the block itself (kept alive by
// the open stream while the bytes are in use).
#pragma once

#include <cstdint>
#include <vector>

#include "app/file_stream.h"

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
        if (m_stream.size < 0)
            return false;
        m_owned.resize(static_cast<size_t>(m_stream.size));
        m_data = m_owned.data();
        m_size = m_stream.size;
        return m_size == 0 || file_stream_read(m_stream, m_owned.data(), m_size) == m_size;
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

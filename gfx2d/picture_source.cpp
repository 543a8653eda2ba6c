// Reading a picture's bytes through the file request layer.
#include "gfx2d/image.h"
#include "gfx2d/picture_source_internal.h"

#include <climits>
#include <cstdio>
#include <new>

bool PictureSource::open(char const* name)
{
    close();
    if (!name || !file_stream_open_read(stream, name))
        return false;
    if (stream.mem) {
        data = stream.mem;
        size = static_cast<size_t>(stream.size > 0 ? stream.size : 0);
        return true;
    }
    if (!stream.file)
        return false;
    // The size by seeking to the end and back; a file beyond the int32 range
    // is not a picture this engine can hold.
    if (std::fseek(stream.file, 0, SEEK_END) != 0)
        return false;
    long const length = std::ftell(stream.file);
    if (length < 0 || length > INT32_MAX || std::fseek(stream.file, 0, SEEK_SET) != 0)
        return false;
    owned.reset(new (std::nothrow) uint8_t[static_cast<size_t>(length) + 1]);
    if (!owned)
        return false;
    size = static_cast<size_t>(length);
    if (std::fread(owned.get(), 1, size, stream.file) != size)
        return false;
    data = owned.get();
    return true;
}

void PictureSource::close()
{
    file_stream_close(stream);
    owned.reset();
    data = nullptr;
    size = 0;
}

// Any bytes through the PNG reader, then into an Image: a refusal must leave
// the target as it was.
#include "gfx2d/image.h"
#include "gfx2d/picture_source_internal.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // libpng reports its errors on standard error; the reader's own messages
    // go to standard output. Both are noise at fuzzing speed.
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    RgbaImage picture;
    int32_t const key = size > 0 && (data[size - 1] & 1) ? 0x8000FF : -1;
    if (!gfx_decode_png(data, size, "fuzz", key, picture)) {
        if (picture.data || picture.width || picture.height)
            std::abort();
        return 0;
    }
    if (static_cast<int64_t>(picture.width) * picture.height * 4 > picture.capacity)
        std::abort();
    Image image;
    image.from_rgba(picture, 0x8000FF);
    return 0;
}

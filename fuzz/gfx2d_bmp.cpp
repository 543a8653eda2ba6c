// Any bytes through the BMP reader, then into an Image: a refusal must leave
// the picture empty, an acceptance must hold exactly width x height pixels.
#include "gfx2d/image.h"
#include "gfx2d/picture_source_internal.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    RgbaImage picture;
    int32_t const key = size > 0 && (data[0] & 1) ? 0x8000FF : -1;
    if (!gfx_decode_bmp(data, size, key, picture)) {
        if (picture.data || picture.width || picture.height || picture.capacity)
            std::abort();
        return 0;
    }
    if (static_cast<int64_t>(picture.width) * picture.height * 4 > picture.capacity)
        std::abort();
    Image image;
    image.from_rgba(picture, 0x8000FF);
    return 0;
}

// Golden pictures for the tests: RGB565 pixels shown as 8-bit RGB the way a
// viewer shows them, and a frame checked bit for bit against a PNG that was
// looked at once. SORVEL_UPDATE_GOLDEN=1 rewrites the PNG instead (then look
// at it again before keeping it).
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace golden_picture {

// Each channel's bits repeated into its low bits.
inline void expand_rgb565(uint16_t p, uint8_t* rgb)
{
    int const r = p >> 11, g = (p >> 5) & 0x3F, b = p & 0x1F;
    rgb[0] = static_cast<uint8_t>(r << 3 | r >> 2);
    rgb[1] = static_cast<uint8_t>(g << 2 | g >> 4);
    rgb[2] = static_cast<uint8_t>(b << 3 | b >> 2);
}

// frame: width x height pixels of 8-bit RGB, row by row.
inline void expect_frame_matches(std::vector<uint8_t> const& frame, int width, int height, std::string const& path)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (std::getenv("SORVEL_UPDATE_GOLDEN")) {
        image.width = static_cast<uint32_t>(width);
        image.height = static_cast<uint32_t>(height);
        image.format = PNG_FORMAT_RGB;
        ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, frame.data(), 0, nullptr));
        GTEST_SKIP() << "golden picture rewritten: " << path;
    }
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path;
    image.format = PNG_FORMAT_RGB;
    ASSERT_EQ(image.width, static_cast<uint32_t>(width));
    ASSERT_EQ(image.height, static_cast<uint32_t>(height));
    std::vector<uint8_t> golden(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, golden.data(), 0, nullptr));
    int differing = 0;
    for (size_t i = 0; i < golden.size(); i += 3)
        differing += std::memcmp(&golden[i], &frame[i], 3) != 0;
    EXPECT_EQ(differing, 0) << "pixels differing from " << path;
}

// A frame dumped as raw little-endian RGB565 (the host's frame dump) against
// the PNG at path.
inline void expect_rgb565_dump_matches(std::string const& dump, int width, int height, std::string const& path)
{
    std::ifstream in(dump, std::ios::binary);
    ASSERT_TRUE(in) << dump << " was not dumped";
    std::vector<uint8_t> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(raw.size(), static_cast<size_t>(width) * height * 2);
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        // Little-endian pixels, whatever the machine running the test.
        uint16_t p = static_cast<uint16_t>(raw[2 * i] | raw[2 * i + 1] << 8);
        expand_rgb565(p, &rgb[3 * i]);
    }
    expect_frame_matches(rgb, width, height, path);
}

} // namespace golden_picture

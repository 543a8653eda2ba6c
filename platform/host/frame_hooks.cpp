// Host frame hooks for end-to-end runs: a frame limit that ends the program
// the normal way, and a dump of chosen presented frames.
#include "platform/host/instruments.h"

#include "gfx2d/colour.h"
#include "platform/host/host_env.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Count of presents so far; it is bumped before anything else in host_frame_presented, so the
// first present is frame 1 in both the dump list and the hash file.
uint32_t frames_presented = 0;

// True when `frame` is listed in SORVEL_FRAME_DUMP ("1,5,60").
bool frame_is_chosen(uint32_t frame)
{
    char const* list = host::env_text("SORVEL_FRAME_DUMP");
    if (!list)
        return false;
    // For "1,5,60" and frame 5: strtoul reads 1 and stops at ',', the list moves to "5,60", then 5
    // matches. Text that is not a number, or a number followed by anything but ',' or the end,
    // stops the search with false.
    while (*list) {
        char* end = nullptr;
        unsigned long n = std::strtoul(list, &end, 10);
        if (end == list)
            return false;
        if (n == frame)
            return true;
        list = *end == ',' ? end + 1 : end;
        if (*end && *end != ',')
            return false;
    }
    return false;
}

// Closes the file on every early return; the success paths take the handle out first so they can
// report fclose's own result.
struct File {
    FILE* f;
    ~File()
    {
        if (f)
            std::fclose(f);
    }
};

} // namespace

bool host_write_frame_raw(char const* path, uint16_t const* pixels, int width, int height, int pitch)
{
    File out { std::fopen(path, "wb") };
    if (!out.f)
        return false;
    // Two bytes per pixel, low byte first, so the file is little-endian whatever the machine's
    // byte order.
    std::vector<uint8_t> row(static_cast<size_t>(width) * 2);
    for (int y = 0; y < height; ++y) {
        // The stride is counted in pixels, not bytes.
        uint16_t const* src = pixels + static_cast<size_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            row[2 * x] = static_cast<uint8_t>(src[x] & 0xFF);
            row[2 * x + 1] = static_cast<uint8_t>(src[x] >> 8);
        }
        if (std::fwrite(row.data(), 1, row.size(), out.f) != row.size())
            return false;
    }
    FILE* f = out.f;
    // Cleared so the guard does not close the file a second time; fclose can still fail while
    // flushing buffered rows, and that counts as a failed write.
    out.f = nullptr;
    return std::fclose(f) == 0;
}

bool host_write_frame_png(char const* path, uint16_t const* pixels, int width, int height, int pitch)
{
    File out { std::fopen(path, "wb") };
    if (!out.f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    // libpng jumps back here on an error during writing; the guard then closes the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out.f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        uint16_t const* src = pixels + static_cast<size_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            Rgb8 const c = gfx_rgb565_to_rgb8(src[x]);
            row[3 * x] = c.r;
            row[3 * x + 1] = c.g;
            row[3 * x + 2] = c.b;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    FILE* f = out.f;
    out.f = nullptr;
    return std::fclose(f) == 0;
}

uint64_t host_frame_hash(uint16_t const* pixels, int width, int height, int pitch)
{
    // FNV-1a's 64-bit offset basis and prime. Each pixel feeds its low byte, then its high byte,
    // the same byte order host_write_frame_raw writes.
    uint64_t h = 0xCBF29CE484222325ull;
    for (int y = 0; y < height; ++y) {
        uint16_t const* src = pixels + static_cast<size_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            h = (h ^ (src[x] & 0xFF)) * 0x100000001B3ull;
            h = (h ^ (src[x] >> 8)) * 0x100000001B3ull;
        }
    }
    return h;
}

namespace {

void write_frame_hash(uint16_t const* pixels, int width, int height, int pitch)
{
    // Set up once, on the first present: the file is truncated for this run, and an unwritable
    // path is reported only once, after which no hashes are written.
    static FILE* hashes = [] {
        char const* path = host::env_text("SORVEL_FRAME_HASHES");
        FILE* f = path ? std::fopen(path, "w") : nullptr;
        if (path && !f)
            std::fprintf(stderr, "frame hashes: can't write %s\n", path);
        return f;
    }();
    if (!hashes)
        return;
    // A present without pixels still gets a line, with hash 0, so line numbers keep matching frame
    // numbers.
    std::fprintf(hashes, "%u %016llx\n", frames_presented,
                 pixels ? static_cast<unsigned long long>(host_frame_hash(pixels, width, height, pitch)) : 0ull);
    // Complete whichever way the process ends.
    std::fflush(hashes);
}

} // namespace

bool host_frame_presented(uint16_t const* pixels, int width, int height, int pitch)
{
    ++frames_presented;
    write_frame_hash(pixels, width, height, pitch);
    if (pixels && frame_is_chosen(frames_presented)) {
        char const* dir = host::env_text("SORVEL_FRAME_DUMP_DIR");
        char const* format = host::env_text("SORVEL_FRAME_DUMP_FORMAT");
        // Any format other than exactly "rgb565" gives a PNG.
        bool raw = format && std::strcmp(format, "rgb565") == 0;
        char path[1024];
        // Frame 7 with no directory set gives "./frame-00007.png".
        std::snprintf(path, sizeof path, "%s/frame-%05u.%s", dir ? dir : ".", frames_presented, raw ? "rgb565" : "png");
        bool ok = raw ? host_write_frame_raw(path, pixels, width, height, pitch)
                      : host_write_frame_png(path, pixels, width, height, pitch);
        if (!ok)
            std::fprintf(stderr, "frame dump: can't write %s\n", path);
    }
    // Read on every present. Unset or invalid means no limit; with a limit of 3, the third present
    // and every later one return true.
    int64_t limit = host::env_number("SORVEL_FRAME_LIMIT", 0);
    return limit > 0 && frames_presented >= static_cast<uint64_t>(limit);
}

uint32_t host_frames_presented()
{
    return frames_presented;
}

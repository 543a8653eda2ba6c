// The asset generator, run into a temporary directory: every file the game
// loads is there under its exact name, in the form the engine's loaders
// accept, with the sizes the levels and screens rely on, and the same bytes
// on a second run.
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

uint32_t le16(Bytes const& b, size_t at)
{
    return b[at] | b[at + 1] << 8;
}
uint32_t le32(Bytes const& b, size_t at)
{
    return le16(b, at) | le16(b, at + 2) << 16;
}

int run_generator(std::string const& out)
{
    std::vector<std::string> words;
    std::istringstream prefix(SORVEL_GEN_RUN_PREFIX);
    for (std::string w; std::getline(prefix, w, '\t');)
        if (!w.empty())
            words.push_back(w);
    words.push_back(SORVEL_GEN_ASSETS);
    words.push_back(out);
    words.push_back(SORVEL_LAME);
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

char const* const picture_names[]
    = { "gfx/splash.png",  "gfx/splash2.png", "gfx/explosion.png", "gfx/plane.png",   "gfx/up.png",
        "gfx/down.png",    "gfx/tisch.png",   "gfx/regal.png",     "gfx/stachel.png", "gfx/globus.png",
        "gfx/tropfen.png", "gfx/enemy.png",   "gfx/schalter.png",  "gfx/1up.png",     "gfx/up1.png",
        "gfx/ring.png",    "gfx/menu.png",    "gfx/menbg.png",     "gfx/gameover.png" };
char const* const background_names[]
    = { "gfx/back1.bmp", "gfx/back2.bmp", "gfx/back3.bmp", "gfx/back4.bmp", "gfx/back5.bmp", "gfx/back6.bmp" };
char const* const sample_names[]
    = { "sound/bang.wav", "sound/selection1.wav", "sound/selection2.wav", "sound/selection3.wav", "sound/light.wav" };
char const* const music_names[] = { "sound/world1.mp3", "sound/world2.mp3", "sound/world3.mp3" };

struct Rgb8 {
    int width = 0, height = 0, bit_depth = 0, colour_type = -1;
    std::vector<uint8_t> rgb; // 3 bytes per pixel, top row first
    bool ok = false;
    uint8_t const* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

// Decodes with libpng, without conversions, so the file's own form shows.
Rgb8 read_png(std::string const& path)
{
    Rgb8 img;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return img;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        img.ok = false;
        return img;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    img.width = int(png_get_image_width(png, info));
    img.height = int(png_get_image_height(png, info));
    img.bit_depth = png_get_bit_depth(png, info);
    img.colour_type = png_get_color_type(png, info);
    if (img.bit_depth == 8 && img.colour_type == PNG_COLOR_TYPE_RGB) {
        img.rgb.resize(size_t(img.width) * img.height * 3);
        std::vector<png_bytep> rows(img.height);
        for (int y = 0; y < img.height; ++y)
            rows[y] = &img.rgb[size_t(y) * img.width * 3];
        png_read_image(png, rows.data());
        img.ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return img;
}

int rgb565(uint8_t const* p)
{
    return ((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3);
}

// The transparent colour the game sets before loading its sprites.
uint8_t const key[3] = { 45, 139, 89 };

bool is_key(uint8_t const* p)
{
    return p[0] == key[0] && p[1] == key[1] && p[2] == key[2];
}

struct PictureCounts {
    int key_pixels = 0;
    int near_key_pixels = 0; // opaque, yet the same RGB565 value as the key
};

PictureCounts count(Rgb8 const& img)
{
    PictureCounts c;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            if (is_key(img.at(x, y)))
                ++c.key_pixels;
            else if (rgb565(img.at(x, y)) == rgb565(key))
                ++c.near_key_pixels;
        }
    return c;
}

class Assets : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        out_dir = new TempDir;
        out = out_dir->path();
        ASSERT_FALSE(out.empty());
        generator_status = run_generator(out);
    }
    static void TearDownTestSuite()
    {
        delete out_dir;
        out_dir = nullptr;
    }
    void SetUp() override { ASSERT_EQ(generator_status, 0) << "the generator failed"; }
    static std::string path(char const* name) { return out + "/" + name; }

    static TempDir* out_dir;
    static std::string out;
    static int generator_status;
};

TempDir* Assets::out_dir = nullptr;
std::string Assets::out;
int Assets::generator_status = -1;

TEST_F(Assets, SecondRunWritesTheSameBytes)
{
    TempDir again_dir;
    std::string const& again = again_dir.path();
    ASSERT_EQ(run_generator(again), 0);
    std::vector<std::string> names = { "smalfont.png" };
    for (auto list : { std::vector<char const*>(std::begin(picture_names), std::end(picture_names)),
                       std::vector<char const*>(std::begin(background_names), std::end(background_names)),
                       std::vector<char const*>(std::begin(sample_names), std::end(sample_names)),
                       std::vector<char const*>(std::begin(music_names), std::end(music_names)) })
        names.insert(names.end(), list.begin(), list.end());
    for (std::string const& name : names) {
        Bytes a = read_bytes(out + "/" + name), b = read_bytes(again + "/" + name);
        EXPECT_FALSE(a.empty()) << name;
        EXPECT_TRUE(a == b) << name << " differs between two runs";
    }
}

TEST_F(Assets, PicturesAreRgbPngsWhoseOnlyTransparentColourIsTheKey)
{
    for (char const* name : picture_names) {
        Rgb8 img = read_png(path(name));
        ASSERT_TRUE(img.ok) << name << ": depth " << img.bit_depth << ", colour type " << img.colour_type;
        EXPECT_EQ(count(img).near_key_pixels, 0) << name << " has opaque pixels the screen shows as the key";
    }
}

// Sizes and transparency the game's code relies on. max_w/max_h of 0 mean
// no bound; "solid" pictures must have no key pixel at all, "keyed" ones some.
struct PictureRule {
    char const* name;
    int min_w, min_h, max_w, max_h;
    enum { Solid, Keyed, Either } transparency;
};

PictureRule const picture_rules[] = {
    { "gfx/splash.png", 320, 240, 320, 240, PictureRule::Solid },
    { "gfx/splash2.png", 320, 240, 320, 240, PictureRule::Solid },
    { "gfx/gameover.png", 320, 240, 320, 240, PictureRule::Solid },
    // Three frames of 40 x 35 in one row.
    { "gfx/explosion.png", 120, 35, 159, 35, PictureRule::Keyed },
    // A small glider: the corridors of the levels are laid out for it.
    { "gfx/plane.png", 8, 4, 24, 10, PictureRule::Keyed },
    // Air columns are tested at the glider's height and drawn from y 1:
    // solid and a whole screen tall.
    { "gfx/up.png", 12, 240, 24, 0, PictureRule::Solid },
    { "gfx/down.png", 12, 240, 24, 0, PictureRule::Solid },
    { "gfx/up1.png", 12, 240, 24, 0, PictureRule::Keyed },
    // A shelf more than 7 rows thick would hit the glider that the low
    // updraft of level 1-4 holds at y 140 under the shelf at y 130: each
    // frame lifts it to 137 before the shelf is tested.
    { "gfx/regal.png", 20, 2, 60, 7, PictureRule::Keyed },
    { "gfx/tisch.png", 20, 20, 60, 0, PictureRule::Keyed },
    { "gfx/stachel.png", 8, 8, 28, 28, PictureRule::Keyed },
    { "gfx/globus.png", 8, 8, 36, 44, PictureRule::Keyed },
    { "gfx/tropfen.png", 4, 4, 12, 16, PictureRule::Keyed },
    { "gfx/enemy.png", 8, 8, 32, 20, PictureRule::Keyed },
    { "gfx/schalter.png", 4, 4, 20, 24, PictureRule::Keyed },
    { "gfx/1up.png", 4, 4, 24, 24, PictureRule::Keyed },
    { "gfx/ring.png", 16, 16, 40, 40, PictureRule::Keyed },
    // The menu cuts 128 x 14 marks at rows 0 and 66 and the 128 x 80 panel
    // at row 80.
    { "gfx/menu.png", 128, 160, 0, 0, PictureRule::Keyed },
    { "gfx/menbg.png", 8, 8, 160, 110, PictureRule::Either },
};

TEST_F(Assets, PicturesHaveTheSizesTheGameCutsAndPlaces)
{
    for (PictureRule const& r : picture_rules) {
        Rgb8 img = read_png(path(r.name));
        ASSERT_TRUE(img.ok) << r.name;
        EXPECT_GE(img.width, r.min_w) << r.name;
        EXPECT_GE(img.height, r.min_h) << r.name;
        if (r.max_w) {
            EXPECT_LE(img.width, r.max_w) << r.name;
        }
        if (r.max_h) {
            EXPECT_LE(img.height, r.max_h) << r.name;
        }
        int keyed = count(img).key_pixels;
        if (r.transparency == PictureRule::Solid) {
            EXPECT_EQ(keyed, 0) << r.name;
        }
        if (r.transparency == PictureRule::Keyed) {
            EXPECT_GT(keyed, 0) << r.name;
        }
    }
}

TEST_F(Assets, MenuMarksLeaveTheItemTextVisible)
{
    // Each mark is drawn over the panel; most of it must be key so that the
    // item's text shows through, yet it must show something.
    Rgb8 img = read_png(path("gfx/menu.png"));
    ASSERT_TRUE(img.ok);
    for (int top : { 0, 66 }) {
        int keyed = 0;
        for (int y = top; y < top + 14; ++y)
            for (int x = 0; x < 128; ++x)
                keyed += is_key(img.at(x, y));
        EXPECT_GT(keyed, 128 * 14 / 2) << "mark at row " << top;
        EXPECT_LT(keyed, 128 * 14) << "mark at row " << top;
    }
    // The panel itself is opaque in its middle.
    EXPECT_FALSE(is_key(img.at(64, 120)));
}

TEST_F(Assets, FontIsSixteenColumnsOfNarrowCellsOnBlack)
{
    Rgb8 img = read_png(path("smalfont.png"));
    ASSERT_TRUE(img.ok);
    ASSERT_EQ(img.width % 16, 0);
    // Wider than high: 128 glyphs in 8 rows of cells.
    ASSERT_GE(img.width, img.height);
    ASSERT_EQ(img.height % 8, 0);
    int const cell_w = img.width / 16, cell_h = img.height / 8;
    // The end screen's first line, printed at x 10, with a score and a time
    // as long as the number-to-text rule makes them.
    std::string const longest = "SCORE: -1234.567871 in 1234.567871 Sekunden";
    EXPECT_LE(10 + int(longest.size()) * cell_w, 320);
    // The end screen prints lines 10 pixels apart.
    EXPECT_LE(cell_h, 10);
    // Black is transparent in glyphs; every glyph pixel must stay visible.
    int black = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            uint8_t const* p = img.at(x, y);
            if (p[0] == 0 && p[1] == 0 && p[2] == 0) {
                ++black;
            } else {
                EXPECT_NE(rgb565(p), 0) << "glyph pixel at " << x << ", " << y << " draws as transparent";
            }
        }
    EXPECT_GT(black, img.width * img.height / 2);
    // 'A' (65) has pixels, ' ' (32) has none.
    auto cell_pixels = [&](int ch) {
        int n = 0;
        for (int y = 0; y < cell_h; ++y)
            for (int x = 0; x < cell_w; ++x) {
                uint8_t const* p = img.at((ch % 16) * cell_w + x, (ch / 16) * cell_h + y);
                n += p[0] || p[1] || p[2];
            }
        return n;
    };
    EXPECT_GT(cell_pixels('A'), 8);
    EXPECT_EQ(cell_pixels(' '), 0);
}

TEST_F(Assets, BackgroundsAre24BitBmpsWithTheFortyByteHeader)
{
    for (char const* name : background_names) {
        Bytes b = read_bytes(path(name));
        ASSERT_GE(b.size(), 54u) << name;
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(le32(b, 10), 54u) << name << ": no palette, pixels right after the headers";
        EXPECT_EQ(le32(b, 14), 40u) << name;
        EXPECT_EQ(int32_t(le32(b, 18)), 320) << name;
        EXPECT_EQ(int32_t(le32(b, 22)), 240) << name;
        EXPECT_EQ(le16(b, 28), 24u) << name;
        EXPECT_EQ(le32(b, 30), 0u) << name << ": uncompressed";
        EXPECT_EQ(b.size(), 54u + 320u * 3 * 240) << name;
    }
}

TEST_F(Assets, SamplesAreShortPcmWavs)
{
    for (char const* name : sample_names) {
        Bytes b = read_bytes(path(name));
        ASSERT_GE(b.size(), 44u) << name;
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF") << name;
        EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ") << name;
        EXPECT_EQ(le32(b, 4), b.size() - 8) << name;
        EXPECT_EQ(le16(b, 20), 1u) << name << ": PCM";
        uint32_t const channels = le16(b, 22), rate = le32(b, 24), bits = le16(b, 34);
        EXPECT_EQ(bits, 16u) << name;
        EXPECT_EQ(le32(b, 28), rate * channels * bits / 8) << name;
        EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data") << name;
        uint32_t const data = le32(b, 40);
        EXPECT_EQ(data, b.size() - 44) << name;
        double const seconds = double(data) / (rate * channels * bits / 8);
        EXPECT_GT(seconds, 0.03) << name;
        EXPECT_LT(seconds, 1.0) << name;
    }
}

// Length in bytes of the MPEG audio layer III frame whose header starts at
// p, or 0 when there is no valid header there.
size_t mp3_frame_length(uint8_t const* p)
{
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return 0;
    int const version = (p[1] >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    int const layer = (p[1] >> 1) & 3;   // 1: layer III
    int const bitrate_index = p[2] >> 4, rate_index = (p[2] >> 2) & 3, padding = (p[2] >> 1) & 1;
    if (version == 1 || layer != 1 || bitrate_index == 0 || bitrate_index == 15 || rate_index == 3)
        return 0;
    static int const kbps_v1[15] = { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 };
    static int const kbps_v2[15] = { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 };
    static int const rate_v1[3] = { 44100, 48000, 32000 };
    int const rate = rate_v1[rate_index] / (version == 3 ? 1 : version == 2 ? 2 : 4);
    int const kbps = version == 3 ? kbps_v1[bitrate_index] : kbps_v2[bitrate_index];
    return size_t((version == 3 ? 144 : 72) * kbps * 1000 / rate + padding);
}

TEST_F(Assets, MusicIsMp3FramesFromStartToEnd)
{
    for (char const* name : music_names) {
        Bytes b = read_bytes(path(name));
        ASSERT_GT(b.size(), 4000u) << name;
        size_t at = 0, frames = 0;
        while (at + 4 <= b.size()) {
            size_t len = mp3_frame_length(&b[at]);
            ASSERT_GT(len, 0u) << name << ": no frame sync at byte " << at;
            at += len;
            ++frames;
        }
        EXPECT_EQ(at, b.size()) << name << ": the last frame is cut short";
        // Several seconds of music, not a stub.
        EXPECT_GT(frames, 200u) << name;
    }
}

} // namespace

// The MMSP2 display on the emulated console: the register sequences of the
// screen open, the flip, the blitter fills and copies and the clean-up, and
// the pixels they leave in the frame buffers.
#include "platform/gp2x/blitter.h"
#include "platform/gp2x/emulated/mmsp2_window.h"
#include "platform/gp2x/mmsp2_display.h"
#include "platform/gp2x/upper_memory.h"

#include "gfx2d/image.h"
#include "gfx2d/render_target.h"
#include "render/swr_state.h"

#include "gp2x_test_support.h"

#include <SDL.h>

#include <cstring>

using gp2x_test::b;
using gp2x_test::m;
using mmsp2_emu::RegWrite;
using Writes = std::vector<RegWrite>;

namespace {

Writes operator+(Writes a, Writes const& more)
{
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

Writes const flush = { b(0x00, 0x60),  b(0x04, 0x03101000), b(0x08, 4),          b(0x0C, 0x120),
                       b(0x20, 0x30),  b(0x24, 0xFFFFFFFF), b(0x28, 0xFFFFFFFF), b(0x2C, 32 + (1 << 16)),
                       b(0x30, 0x7AA), b(0x34, 1) };

// The clear of frame buffer B, or (at `back`) A.
Writes clear_of(uint32_t back)
{
    return Writes {
        b(0x00, 0x20),  b(0x04, back), b(0x08, 640), b(0x20, 0x30), b(0x24, 0), b(0x28, 0), b(0x2C, 320 + (240 << 16)),
        b(0x30, 0x3F0), b(0x34, 1)
    }
    + flush;
}

// An image whose buffers are upper-memory blocks, as every image of the
// F100/F200 program has; given back before the image is destroyed.
struct UpperImage {
    Image image;

    UpperImage(int32_t w, int32_t h)
    {
        image.width = w;
        image.height = h;
        image.pixels = static_cast<uint16_t*>(UpperMalloc(static_cast<uint32_t>(w * h * 2)));
        for (int32_t i = 0; i < w * h; ++i)
            image.pixels[i] = static_cast<uint16_t>(0x100 + i);
        image.row_key_flags = static_cast<uint8_t*>(UpperMalloc(static_cast<uint32_t>(h)));
        std::memset(image.row_key_flags, 1, static_cast<size_t>(h));
    }
    ~UpperImage()
    {
        UpperFree(image.pixels);
        UpperFree(image.row_key_flags);
        image.pixels = nullptr;
        image.row_key_flags = nullptr;
    }
    uint32_t phys() const { return plat_upper_phys_addr(image.pixels); }
};

class Display : public gp2x_test::Console {
protected:
    void SetUp() override
    {
        Console::SetUp();
        // Frame buffer B as the console leaves it: not black.
        std::memset(mmsp2_emu::physical(0x03381000, 153600), 0xFF, 153600);
        testing::internal::CaptureStdout();
        plat_mmsp2_screen_open(target, 7, 320, 240, 0);
        opened = testing::internal::GetCapturedStdout();
        open_writes = mmsp2_emu::writes();
        mmsp2_emu::clear_writes();
    }
    void TearDown() override
    {
        testing::internal::CaptureStdout();
        plat_mmsp2_display_cleanup(target);
        testing::internal::GetCapturedStdout();
        target.set_alpha_mode(0);
        Console::TearDown();
    }

    uint16_t pixel(int x, int y) const { return target.colour_buffer[y * 320 + x]; }
    uint16_t const* frame(uint32_t phys) { return reinterpret_cast<uint16_t*>(mmsp2_emu::physical(phys, 153600)); }

    RenderTarget& target = gfx_render_target;
    std::string opened;
    Writes open_writes;
};

TEST_F(Display, ScreenOpenShowsFrameBufferAAndClearsBToDrawInto)
{
    Writes const expected = Writes {
        m(0x090A, 0xFFFF), m(0x0904, 0x02C1 | 0x0400), m(0x0910, 0x5904), m(0x2912, 0x1000),   m(0x290E, 0x1000),
        m(0x2914, 0x0310), m(0x2910, 0x0310),          b(0x00, 0x60),     b(0x04, 0x03101000), b(0x0C, 0x100),
        b(0x20, 0),        b(0x2C, 8 + (1 << 16)),     b(0x30, 0x3AA),    b(0x34, 1),
    } + clear_of(0x03381000);
    EXPECT_EQ(open_writes, expected);
    std::istringstream lines(opened);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(gp2x_test::up_to_address(line), "Got /dev/mem at ");
    std::getline(lines, line);
    EXPECT_EQ(gp2x_test::up_to_address(line), "Got blitter at: ");
    // Each of the three operations waited for idle before and after its start.
    EXPECT_EQ(mmsp2_emu::blitter_reads(0x34), 3u * 4u);

    EXPECT_EQ(mmsp2_emu::displayed_address(), 0x03101000u);
    EXPECT_EQ(target.width, 320);
    EXPECT_EQ(target.height, 240);
    EXPECT_EQ(target.viewport_width, 320);
    EXPECT_EQ(target.viewport_height, 240);
    EXPECT_EQ(target.creation_tag, 7);
    EXPECT_EQ(target.pixel_count, 320 * 240);
    // The colour buffer is frame buffer B, the second one A: the same memory.
    ASSERT_NE(target.colour_buffer, nullptr);
    ASSERT_NE(target.second_colour_buffer, nullptr);
    target.colour_buffer[321] = 0x1234;
    target.second_colour_buffer[5] = 0x4321;
    EXPECT_EQ(frame(0x03381000)[321], 0x1234);
    EXPECT_EQ(frame(0x03101000)[5], 0x4321);
    target.colour_buffer[321] = 0;
    for (int i = 0; i < 320 * 240; ++i)
        ASSERT_EQ(target.colour_buffer[i], 0) << i;
    // The depth buffer is the first upper-memory block, every value 0x7F7F.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(target.depth_buffer), plat_upper_mem_base());
    EXPECT_EQ(plat_upper_block_entry(0), 150);
    EXPECT_EQ(target.depth_buffer[0], 0x7F7F);
    EXPECT_EQ(target.depth_buffer[320 * 240 - 1], 0x7F7F);
    EXPECT_EQ(target.depth_dirty, 0);
    EXPECT_EQ(g_swr.colour_buffer, target.colour_buffer);
    EXPECT_EQ(g_swr.depth_buffer, target.depth_buffer);
    EXPECT_EQ(g_swr.pitch, 320);
}

struct FlipSeen {
    uint64_t vsync_reads;
    uint64_t blitter_polls;
    uint32_t shown;
};

TEST_F(Display, PresentFlipsAtTheStartOfAVerticalSync)
{
    std::vector<FlipSeen> flips;
    mmsp2_emu::set_display_observer(
        [](void* seen, uint16_t const*, uint32_t phys) {
            static_cast<std::vector<FlipSeen>*>(seen)->push_back(
                { mmsp2_emu::mmsp2_reads(0x1182), mmsp2_emu::blitter_reads(0x34), phys });
        },
        &flips);
    uint16_t* const drawn = target.colour_buffer;
    uint64_t const polls_before = mmsp2_emu::blitter_reads(0x34);
    target.set_alpha_mode(-100);

    plat_mmsp2_present(target);
    EXPECT_EQ(mmsp2_emu::writes(),
              (Writes { m(0x2912, 0x1000), m(0x2914, 0x0338), m(0x290E, 0x1000), m(0x2910, 0x0338) }));
    EXPECT_EQ(target.second_colour_buffer, drawn);
    target.colour_buffer[0] = 0xABCD;
    EXPECT_EQ(frame(0x03101000)[0], 0xABCD) << "frame buffer A is drawn now";
    EXPECT_EQ(g_swr.colour_buffer, target.colour_buffer);
    EXPECT_EQ(target.alpha, 0);
    EXPECT_EQ(target.pixel_operator, &RenderTarget::op_store);

    mmsp2_emu::clear_writes();
    plat_mmsp2_present(target);
    EXPECT_EQ(mmsp2_emu::writes(),
              (Writes { m(0x2912, 0x1000), m(0x2914, 0x0310), m(0x290E, 0x1000), m(0x2910, 0x0310) }));
    EXPECT_EQ(target.colour_buffer, drawn) << "two presents: A on display again";
    mmsp2_emu::set_display_observer(nullptr, nullptr);

    // The sync bit reads clear three times, then set three times. The first
    // present finds it clear and waits for it to be set (4 reads); the second
    // finds it set, waits for clear, then for set again (6 more).
    ASSERT_EQ(flips.size(), 2u);
    EXPECT_EQ(flips[0].vsync_reads, 4u);
    EXPECT_EQ(flips[1].vsync_reads, 10u);
    EXPECT_EQ(flips[0].shown, 0x03381000u);
    EXPECT_EQ(flips[1].shown, 0x03101000u);
    // Each flip asked the blitter whether it was idle first.
    EXPECT_EQ(flips[0].blitter_polls, polls_before + 1);
    EXPECT_EQ(flips[1].blitter_polls, polls_before + 2);
}

TEST_F(Display, FlipToPrimaryFlipsOnlyWhileBIsShownAndTheClockSetsThePll)
{
    plat_mmsp2_flip_to_primary(target);
    EXPECT_TRUE(mmsp2_emu::writes().empty());
    plat_mmsp2_flip(target);
    EXPECT_EQ(mmsp2_emu::displayed_address(), 0x03381000u);
    plat_mmsp2_flip_to_primary(target);
    EXPECT_EQ(mmsp2_emu::displayed_address(), 0x03101000u);

    mmsp2_emu::clear_writes();
    plat_mmsp2_set_cpu_clock(240);
    plat_mmsp2_set_cpu_clock(200);
    EXPECT_EQ(mmsp2_emu::writes(), (Writes { m(0x0910, 0x5904), m(0x0910, 0x4904) }));
}

TEST_F(Display, ClearFillsTheWholeBackFrameBufferWhateverTheTargetsSize)
{
    target.colour_buffer[0] = target.colour_buffer[320 * 240 - 1] = 0xFFFF;
    target.width = 100;
    plat_mmsp2_clear(target);
    target.width = 320;
    EXPECT_EQ(mmsp2_emu::writes(), clear_of(0x03381000));
    EXPECT_EQ(pixel(0, 0), 0);
    EXPECT_EQ(pixel(319, 239), 0);

    // After a flip the clear goes to frame buffer A.
    plat_mmsp2_flip(target);
    mmsp2_emu::clear_writes();
    plat_mmsp2_clear_dup(target);
    EXPECT_EQ(mmsp2_emu::writes(), clear_of(0x03101000));
}

TEST_F(Display, FillsAreClippedToTheViewportAndMarkAnOddFirstPixel)
{
    target.origin_x = 3;
    target.origin_y = 2;
    target.viewport_width = 100;
    target.viewport_height = 50;
    // (48, 8) of the viewport is (51, 10) of the buffer: byte 0x1966 of B,
    // the upper half of the word at 0x1964.
    plat_mmsp2_fill_rect(target, 48, 8, 7, 3, 0x07E0);
    EXPECT_EQ(mmsp2_emu::writes(),
              (Writes { b(0x00, 0x30), b(0x04, 0x03382964), b(0x08, 640), b(0x0C, 0), b(0x20, 0x30), b(0x24, 0x07E0),
                        b(0x28, 0x07E0), b(0x2C, 7 + (3 << 16)), b(0x30, 0x7F0), b(0x34, 1) }
               + flush));
    for (int y = 9; y <= 13; ++y)
        for (int x = 50; x <= 58; ++x)
            EXPECT_EQ(pixel(x, y), (x >= 51 && x <= 57 && y >= 10 && y <= 12) ? 0x07E0 : 0) << x << "," << y;

    // A negative width reaches left of x; the viewport cuts the right and bottom.
    target.origin_x = target.origin_y = 0;
    target.viewport_width = 320;
    target.viewport_height = 240;
    mmsp2_emu::clear_writes();
    plat_mmsp2_fill_rect(target, 50, 100, -10, 1, 0xF800);
    EXPECT_EQ(mmsp2_emu::writes()[1], b(0x04, 0x03381000 + 100 * 640 + 40 * 2));
    EXPECT_EQ(mmsp2_emu::writes()[7], b(0x2C, 10 + (1 << 16)));
    EXPECT_EQ(pixel(39, 100), 0);
    EXPECT_EQ(pixel(40, 100), 0xF800);
    EXPECT_EQ(pixel(49, 100), 0xF800);
    EXPECT_EQ(pixel(50, 100), 0);
    mmsp2_emu::clear_writes();
    plat_mmsp2_fill_rect(target, 300, 230, 50, 50, 0x001F);
    EXPECT_EQ(mmsp2_emu::writes()[7], b(0x2C, 20 + (10 << 16)));
    mmsp2_emu::clear_writes();
    plat_mmsp2_fill_rect(target, 320, 0, 5, 5, 0x001F);
    plat_mmsp2_fill_rect(target, -5, 0, 5, 5, 0x001F);
    EXPECT_TRUE(mmsp2_emu::writes().empty()) << "nothing of these is visible";
}

TEST_F(Display, FillsAtOtherAlphaModesGoThroughThePixelOperator)
{
    target.colour_buffer[5 * 320 + 5] = 0x001F;
    target.set_alpha_mode(-128);
    plat_mmsp2_fill_rect(target, 5, 5, 2, 1, 0xF800);
    EXPECT_TRUE(mmsp2_emu::writes().empty());
    // Half of the red and half of what was there, each channel on its own.
    EXPECT_EQ(pixel(5, 5), 0x7800 | 0x000F);
    EXPECT_EQ(pixel(6, 5), 0x7800);
    EXPECT_EQ(pixel(7, 5), 0);
}

TEST_F(Display, ImageBlitsCopyTheClippedRectangleByTheBlitter)
{
    UpperImage upper(5, 4);
    Image& image = upper.image;
    // Source [1, 4) x [1, 3) to (10, 20): 3 x 2 pixels.
    plat_mmsp2_image_blit(image, 10, 20, 1, 1, 4, 3);
    uint32_t const src = upper.phys() + 1 * 10 + 1 * 2;
    EXPECT_EQ(mmsp2_emu::writes(),
              (Writes { b(0x00, 0x20), b(0x04, 0x03381000 + 20 * 640 + 20), b(0x08, 640), b(0x0C, 0x1A0), b(0x10, src),
                        b(0x14, 10), b(0x20, 0), b(0x2C, 3 + (2 << 16)), b(0x30, 0x7CC), b(0x34, 1) }
               + flush));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(pixel(10 + x, 20 + y), 0x100 + (1 + y) * 5 + 1 + x) << x << "," << y;
    EXPECT_EQ(pixel(13, 20), 0);

    // Partly outside on the left and the top: the blitter starts at the first visible pixel.
    mmsp2_emu::clear_writes();
    plat_mmsp2_image_blit(image, -2, -1, 0, 0, 5, 4);
    EXPECT_EQ(mmsp2_emu::writes()[7], b(0x2C, 3 + (3 << 16)));
    EXPECT_EQ(pixel(0, 0), 0x100 + 1 * 5 + 2);
    EXPECT_EQ(pixel(2, 2), 0x100 + 3 * 5 + 4);
}

TEST_F(Display, AnOddWidthImageKeepsItsColumnsOnOddRows)
{
    // Width 5: row 1 starts 10 bytes in, in the middle of a word although its
    // column is even.
    UpperImage upper(5, 4);
    plat_mmsp2_image_blit(upper.image, 0, 0, 0, 1, 2, 2);
    EXPECT_EQ(mmsp2_emu::writes()[3], b(0x0C, 0x1B0));
    EXPECT_EQ(mmsp2_emu::writes()[4], b(0x10, upper.phys() + 8));
    EXPECT_EQ(pixel(0, 0), 0x105);
    EXPECT_EQ(pixel(1, 0), 0x106);
}

TEST_F(Display, KeyedImagesLeaveTheirKeyPixelsOut)
{
    UpperImage upper(2, 1);
    upper.image.pixels[0] = 0xF810;
    upper.image.has_key = 1;
    target.colour_buffer[0] = 0x0123;
    plat_mmsp2_image_blit(upper.image, 0, 0, 0, 0, 2, 1);
    EXPECT_EQ(mmsp2_emu::writes()[8], b(0x30, 0xFCC + (0xF810u << 16)));
    EXPECT_EQ(pixel(0, 0), 0x0123);
    EXPECT_EQ(pixel(1, 0), 0x101);

    // At another alpha mode the processor draws, the blitter stays still.
    mmsp2_emu::clear_writes();
    target.set_alpha_mode(200);
    plat_mmsp2_image_blit(upper.image, 0, 1, 0, 0, 2, 1);
    EXPECT_TRUE(mmsp2_emu::writes().empty());
    EXPECT_EQ(pixel(0, 1), 0);
    EXPECT_NE(pixel(1, 1), 0);
}

TEST_F(Display, TheBackgroundCopyTakesTheTopLeftOfALargerImage)
{
    UpperImage upper(400, 300);
    target.set_alpha_mode(50); // ignored
    plat_mmsp2_image_blit_full(upper.image);
    EXPECT_EQ(mmsp2_emu::writes()[5], b(0x14, 800));
    EXPECT_EQ(mmsp2_emu::writes()[7], b(0x2C, 320 + (240 << 16)));
    EXPECT_EQ(pixel(0, 0), 0x100);
    EXPECT_EQ(pixel(319, 239), static_cast<uint16_t>(0x100 + 239 * 400 + 319));

    Image empty;
    mmsp2_emu::clear_writes();
    plat_mmsp2_image_blit_full(empty);
    EXPECT_TRUE(mmsp2_emu::writes().empty());
}

TEST_F(Display, CleanUpRestoresTheClocksAndReleasesUpperMemory)
{
    testing::internal::CaptureStdout();
    plat_mmsp2_display_cleanup(target);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Cleaning up...");
    EXPECT_EQ(mmsp2_emu::writes(), (Writes { m(0x0904, 0x02C1), m(0x090A, 0x0013), m(0x0910, 0x4904) }));
    EXPECT_EQ(target.colour_buffer, nullptr);
    EXPECT_EQ(target.second_colour_buffer, nullptr);
    EXPECT_EQ(target.depth_buffer, nullptr);
    EXPECT_EQ(plat_upper_block_entry(0), 0) << "the depth buffer went back";
    EXPECT_EQ(plat_upper_mem_base(), nullptr);
    EXPECT_EQ(plat_upper_mem_fd(), -1);
}

TEST_F(Display, AWaitForABlitterThatNeverFinishesIsAbandoned)
{
    mmsp2_emu::config().blitter_busy_reads = gp2x::wait_poll_limit + 10;
    testing::internal::CaptureStderr();
    plat_blitter_flush_operation();
    std::string const said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(mmsp2_emu::abandoned_waits(), 1u);
    EXPECT_NE(said.find("blitter still busy"), std::string::npos) << said;
    power_cycle();
}

TEST_F(Display, TheWindowShowsTheFrameOnDisplayAfterEachFlip)
{
    ASSERT_TRUE(mmsp2_window_open());
    SDL_Surface* screen = SDL_GetVideoSurface();
    auto window_pixel = [&](int x, int y) {
        return reinterpret_cast<uint16_t const*>(static_cast<uint8_t const*>(screen->pixels) + y * screen->pitch)[x];
    };
    target.colour_buffer[0] = 0xF800;
    target.colour_buffer[320 * 240 - 1] = 0x001F;
    plat_mmsp2_present(target);
    EXPECT_EQ(window_pixel(0, 0), 0xF800);
    EXPECT_EQ(window_pixel(319, 239), 0x001F);
    target.colour_buffer[0] = 0x07E0;
    plat_mmsp2_present(target);
    EXPECT_EQ(window_pixel(0, 0), 0x07E0);
    EXPECT_FALSE(mmsp2_window_switched_off());

    // Esc is the power switch.
    SDL_Event escape {};
    escape.type = SDL_KEYDOWN;
    escape.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&escape);
    plat_mmsp2_present(target);
    EXPECT_TRUE(mmsp2_window_switched_off());
    mmsp2_window_close();
}

} // namespace

// The per-frame call's own decisions before the present: the exit
// combination on the pad and a quit or Esc already queued, each ending the
// program inside the frame. Run through the real frame on the virtual clock,
// the pad on a button-device file under a device root.
#include "app/app.h"
#include "input/gpio_pad.h"
#include "tests/support/frame_fixture.h"
#include "tests/support/temp_dir.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

namespace b = pad_button;

class Present : public FrameFixture {
protected:
    void device_file(uint32_t word) { FrameFixture::device_file(devices.path(), word); }

    TempDir devices;
};

TEST_F(Present, ExitCombinationAtThePresentNeedsBothVolumeButtonsWhileItIsOn)
{
    // A frame that goes on reaches the exit with status 42; one that ends the
    // program ends with status 0 inside the present.
    constexpr int went_on = 42;
    struct Case {
        uint32_t word;
        float combination;
        int status;
        char const* what;
    };
    Case const cases[] = {
        { b::vol_up | b::vol_down, 1.0f, 0, "both volume buttons end the program" },
        { b::vol_up, 1.0f, went_on, "Vol+ alone does not" },
        { b::vol_down, 1.0f, went_on, "Vol- alone does not" },
        { b::vol_up | b::vol_down, 0.0f, went_on, "both do not while the combination is off" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        device_file(c.word);
        app_set_exit_combo(c.combination);
        EXPECT_EXIT(
            {
                app_present_frame();
                std::exit(went_on);
            },
            testing::ExitedWithCode(c.status), "");
    }
    app_set_exit_combo(1.0f);
}

TEST_F(Present, EscAlreadyQueuedAtThePresentEndsTheProgram)
{
    // Under the virtual clock the present never waits, so only the poll
    // before it can see the key; a late frame on the console is the same case.
    SDL_Event esc {};
    esc.type = SDL_KEYDOWN;
    esc.key.keysym.sym = SDLK_ESCAPE;
    EXPECT_EXIT(
        {
            SDL_PushEvent(&esc);
            app_present_frame();
        },
        testing::ExitedWithCode(0), "");
    app_present_frame(); // nothing queued here: the frame just goes on
}

} // namespace

// The real per-frame call (app_present_frame) without the program around
// it: the virtual clock, the frame sequence, a graphics context on a
// 320 x 240 screen, the scene and the pad, as start-up leaves them; and the
// pad's sources a test drives it with. For the tests of the frame itself and
// of the commands that present frames of their own.
#pragma once

#include "app/app.h"
#include "gfx2d/context/graphics_context.h"
#include "input/gpio_pad.h"
#include "platform/host/pad_device.h"
#include "scene3d/halcyon3d.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

class FrameFixture : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SORVEL_CLOCK", "virtual", 1);
        app_set_frame_sequence(app_frame);
        gfx_context = new OpenGLHalcyon;
        testing::internal::CaptureStdout();
        ASSERT_EQ(gfx_context->init_video(nullptr, 320, 240, 0, 60, 0, 0), 1);
        testing::internal::GetCapturedStdout();
        x3d_scene = new Halcyon3D(gfx_context);
        inp_pad = new GpioPad;
    }
    static void TearDownTestSuite()
    {
        inp_pad->close();
        delete inp_pad;
        inp_pad = nullptr;
        delete x3d_scene;
        x3d_scene = nullptr;
        delete gfx_context;
        gfx_context = nullptr;
    }

    // Opens the pad again on `source`.
    static void reopen(PadSource source)
    {
        inp_pad->close();
        pad_device_select(source);
        testing::internal::CaptureStdout();
        inp_pad->open(0, 0);
        testing::internal::GetCapturedStdout();
    }

    // The pad on the button device as a file under a device root in `root`:
    // `bytes` of the word.
    static void device_file(std::string const& root, uint32_t word, size_t bytes = 4)
    {
        std::string const dev = root + "/dev";
        mkdir(dev.c_str(), 0755);
        std::ofstream out(dev + "/GPIO", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(&word), static_cast<std::streamsize>(bytes));
        out.close();
        setenv("SORVEL_DEVICE_ROOT", root.c_str(), 1);
        reopen(PadSource::device_file);
    }
};

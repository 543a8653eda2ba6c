// Samples on the virtual clock: a sample holds its channel for its length on
// that clock, however fast the audio device plays it out in real time, and
// the channels are taken first free first.
#include "audio/sound.h"

#include "sound_files.h"

#include "core/rt_string.h"
#include "platform/host/instruments.h"

#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Chosen before anything reads the clock.
struct UseVirtualClock {
    UseVirtualClock() { setenv("SORVEL_CLOCK", "virtual", 1); }
} const use_virtual_clock;

TEST(SoundOnTheVirtualClock, ASampleHoldsItsChannelForItsLengthOnThatClock)
{
    ASSERT_TRUE(host_clock_is_virtual());
    testing::internal::CaptureStdout();
    snd_system = new SoundSystem;
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(snd_system->audio_open());
    snd_create_slot_table();
    // 0.2 s of 8-bit mono at 11025 Hz: 0.2 s too once the mixer has it in
    // its own format (22050 Hz, 16-bit stereo).
    TempDir temp;
    std::string const wav = temp.file("tone.wav");
    write_file(wav, sound_files::pcm_wave(1, 11025, 8, 2205));
    snd_load_sample(RtString(wav.c_str()), 3, 0);
    ASSERT_NE(snd_slots[3].chunk, nullptr);

    // Eight channels, taken in order, 10 ms apart; then none is free.
    std::vector<int32_t> handles;
    for (int32_t channel = 0; channel < 8; ++channel) {
        handles.push_back(snd_play_sample(3, 0.0f, 1.0f));
        EXPECT_EQ(handles.back(), channel + 3 * 256);
        host_virtual_advance(10.0);
    }
    EXPECT_EQ(snd_play_sample(3, 0.0f, 1.0f), -1);
    // Real time counts for nothing: the device has long played them out.
    SDL_Delay(300);
    for (int32_t h : handles)
        EXPECT_EQ(snd_sample_playing(h), 1) << h;

    // The first ends 200 ms after its start, the second 10 ms later.
    host_virtual_advance(119.0);
    EXPECT_EQ(snd_sample_playing(handles[0]), 1);
    host_virtual_advance(1.0);
    EXPECT_EQ(snd_sample_playing(handles[0]), 0);
    EXPECT_EQ(snd_sample_playing(handles[1]), 1);
    EXPECT_EQ(snd_play_sample(3, 0.0f, 1.0f), 0 + 3 * 256) << "the channel that came free";
    EXPECT_EQ(snd_play_sample(3, 0.0f, 1.0f), -1);

    // Stopped, every channel is free at once.
    snd_stop_sounds();
    for (int32_t channel = 0; channel < 8; ++channel)
        EXPECT_EQ(snd_channel_playing(channel), 0) << channel;
    EXPECT_EQ(snd_play_sample(3, 0.0f, 1.0f), 0 + 3 * 256);
    EXPECT_EQ(snd_channel_playing(8), 0);
    EXPECT_EQ(snd_channel_playing(-2), 0);

    snd_free_slot_table();
    delete snd_system;
    snd_system = nullptr;
    // With the device closed no channel plays.
    EXPECT_EQ(snd_channel_playing(0), 0);
}

} // namespace

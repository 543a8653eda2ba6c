// Samples and music under the dummy audio driver: slots and handles, the
// volume and pan arithmetic, running out of channels, music volume and
// looping, files that do not load, and sound files inside a resource pack.
#include "audio/sound.h"

#include "sound_files.h"

#include "core/rt_string.h"
#include "files/file_pack.h"

#include "tests/support/file_bytes.h"
#include "tests/support/pack_builder.h"
#include "tests/support/temp_dir.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;

void put16(Bytes& b, uint32_t v)
{
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}

// A 16-bit stereo PCM WAV of a 440 Hz tone at the device's rate.
Bytes make_wav(double seconds)
{
    uint32_t frames = static_cast<uint32_t>(seconds * 22050);
    Bytes b;
    for (char c : std::string("RIFF"))
        b.push_back(c);
    put_le32(b, 36 + frames * 4);
    for (char c : std::string("WAVEfmt "))
        b.push_back(c);
    put_le32(b, 16);
    put16(b, 1); // PCM
    put16(b, 2); // stereo
    put_le32(b, 22050);
    put_le32(b, 22050 * 4); // bytes per second
    put16(b, 4);            // block align
    put16(b, 16);
    for (char c : std::string("data"))
        b.push_back(c);
    put_le32(b, frames * 4);
    for (uint32_t i = 0; i < frames; ++i) {
        auto v = static_cast<int16_t>(8000 * std::sin(i * 2 * pi * 440 / 22050));
        put16(b, static_cast<uint16_t>(v));
        put16(b, static_cast<uint16_t>(v));
    }
    return b;
}

bool has_lame()
{
    return std::system("command -v lame >/dev/null 2>&1") == 0;
}

int chunk_volume(int32_t slot)
{
    return Mix_VolumeChunk(snd_slots[slot].chunk, -1);
}

class Sound : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir.empty());
        file_pack_set_temp_dir((dir + "/sd").c_str());
        mkdir((dir + "/sd").c_str(), 0755);
        testing::internal::CaptureStdout();
        snd_system = new SoundSystem;
        open_output = testing::internal::GetCapturedStdout();
        snd_create_slot_table();
        file_music_pack = new FilePack;
        file_general_pack = new FilePack;
        tone = dir + "/tone.wav";
        write_file(tone, make_wav(2.0));
    }

    void TearDown() override
    {
        snd_music_stop();
        snd_free_slot_table();
        delete snd_system;
        snd_system = nullptr;
        delete file_music_pack;
        delete file_general_pack;
        file_music_pack = file_general_pack = nullptr;
    }

    // Loads quietly: a miss prints the file layer's request lines.
    void load(std::string const& name, int32_t slot)
    {
        testing::internal::CaptureStdout();
        snd_load_sample(RtString(name.c_str()), slot, 0);
        last_output = testing::internal::GetCapturedStdout();
    }

    void play_music(std::string const& name, int32_t loop)
    {
        testing::internal::CaptureStdout();
        snd_play_music(RtString(name.c_str()), loop);
        last_output = testing::internal::GetCapturedStdout();
    }

    TempDir temp;
    std::string const& dir = temp.path();
    std::string tone;
    std::string open_output;
    std::string last_output;
};

} // namespace

TEST_F(Sound, DeviceOpensWithItsVolumes)
{
    ASSERT_TRUE(snd_system->audio_open()) << open_output;
    EXPECT_EQ(open_output, "");
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
    EXPECT_EQ(frequency, 22050);
    EXPECT_EQ(format, AUDIO_S16LSB);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(Mix_AllocateChannels(-1), 8);
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(Mix_Volume(c, -1), 128);
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);
    for (int32_t i = 0; i < snd_table_size; ++i)
        ASSERT_EQ(snd_slots[i].chunk, nullptr);
}

TEST_F(Sound, HandlesNameChannelAndSlot)
{
    load(tone, 5);
    ASSERT_NE(snd_slots[5].chunk, nullptr);
    int32_t handle = snd_play_sample(5, 0.0f, 1.0f);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(handle / 256, 5);
    int32_t channel = handle % 256;
    EXPECT_LT(channel, 8);
    EXPECT_EQ(snd_sample_playing(handle), 1);
    EXPECT_EQ(snd_channel_playing(channel), 1);
    EXPECT_EQ(snd_sample_playing(-1), 0);
    EXPECT_EQ(snd_channel_playing(-1), 0);

    // Slots above 127 within the table are slot 127.
    load(tone, 300);
    ASSERT_NE(snd_slots[127].chunk, nullptr);
    EXPECT_EQ(snd_slots[300].chunk, nullptr);
    int32_t high = snd_play_sample(2047, 0.0f, 1.0f);
    ASSERT_GE(high, 0);
    EXPECT_EQ(high / 256, 127);

    snd_stop_sounds();
    EXPECT_EQ(snd_sample_playing(handle), 0);
    EXPECT_EQ(snd_sample_playing(high), 0);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(Sound, SlotNumbersOutsideTheTableAreIgnored)
{
    load(tone, 127);
    Mix_Chunk* chunk = snd_slots[127].chunk;
    ASSERT_NE(chunk, nullptr);
    for (int32_t slot : { -1, -128, 2048, 100000, INT32_MIN, INT32_MAX }) {
        load(tone, slot);
        EXPECT_EQ(snd_play_sample(slot, 0.0f, 1.0f), -1) << slot;
    }
    EXPECT_EQ(snd_slots[127].chunk, chunk); // not reloaded
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(Sound, VolumeAndPanArithmetic)
{
    load(tone, 1);
    struct Case {
        float volume;
        int chunk_volume;
    } const cases[] = {
        { 0.5f, 64 },
        { 1.0f, 128 },
        { 2.0f, 128 },
        { -0.3f, 0 },
        { 0.999f, 126 },
        { 0.0f, 0 },
        { 0.25f, 32 },
        // 0.01 as a float32 lies just below 0.01: percent 0.
        { 0.01f, 0 },
        { -1e30f, 0 },
        { 1e30f, 128 },
        { NAN, 0 },
        { INFINITY, 128 },
        { -INFINITY, 0 },
    };
    for (Case const& c : cases) {
        int32_t handle = snd_play_sample(1, 0.0f, c.volume);
        EXPECT_GE(handle, 0) << c.volume;
        EXPECT_EQ(chunk_volume(1), c.chunk_volume) << c.volume;
        snd_stop_sounds();
    }
    // Any pan is accepted and changes nothing audible.
    for (float pan : { 3.0f, -7.0f, -1.0f, 1.0f, NAN, INFINITY, -INFINITY }) {
        int32_t handle = snd_play_sample(1, pan, 0.5f);
        EXPECT_GE(handle, 0) << pan;
        EXPECT_EQ(chunk_volume(1), 64);
        snd_stop_sounds();
    }
}

TEST_F(Sound, ChannelsRunOut)
{
    load(tone, 5);
    load(tone, 6);
    std::vector<int32_t> handles;
    for (int i = 0; i < 8; ++i) {
        int32_t handle = snd_play_sample(5, 0.0f, 1.0f);
        ASSERT_GE(handle, 0) << i;
        handles.push_back(handle);
    }
    EXPECT_EQ(snd_play_sample(6, 0.0f, 1.0f), -1);
    for (int32_t h : handles)
        EXPECT_EQ(snd_sample_playing(h), 1);

    // A handle names a channel: once another sample takes the channel over,
    // the old handle still reports it playing.
    Mix_HaltChannel(2);
    int32_t other = snd_play_sample(6, 0.0f, 1.0f);
    ASSERT_EQ(other, 2 + 6 * 256);
    EXPECT_EQ(snd_sample_playing(2 + 5 * 256), 1);

    // The volume belongs to the sample: copies still sounding follow it.
    snd_play_sample(5, 0.0f, 0.25f);
    EXPECT_EQ(chunk_volume(5), 32);
    snd_stop_sounds();
    EXPECT_EQ(snd_sample_playing(other), 0);
}

TEST_F(Sound, SampleFilesThatDoNotLoad)
{
    load(tone, 3);
    ASSERT_NE(snd_slots[3].chunk, nullptr);
    // A miss empties the slot and the play gives -1; nothing of ours is printed.
    load(dir + "/missing.wav", 3);
    EXPECT_EQ(snd_slots[3].chunk, nullptr);
    EXPECT_EQ(snd_play_sample(3, 0.0f, 1.0f), -1);
    EXPECT_EQ(last_output.find("PLAYMUSIC"), std::string::npos);

    std::string junk = dir + "/junk.wav";
    write_file(junk, Bytes { 'R', 'I', 'F', 'F', 1, 2, 3 });
    load(junk, 3);
    EXPECT_EQ(snd_slots[3].chunk, nullptr);
    EXPECT_EQ(snd_play_sample(3, 0.0f, 1.0f), -1);

    write_file(junk, Bytes {});
    load(junk, 3);
    EXPECT_EQ(snd_slots[3].chunk, nullptr);

    // Damaged headers: lengths past the end, no channels, odd sample sizes.
    Bytes good = make_wav(0.1);
    auto damaged = [&](size_t at, std::vector<uint8_t> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + at);
        return b;
    };
    Bytes const broken[] = {
        damaged(40, { 0x00, 0x00, 0x01, 0x00 }), // data past the end
        damaged(16, { 0x00, 0x00, 0x01, 0x00 }), // fmt past the end
        damaged(22, { 0, 0 }),                   // no channels
        damaged(24, { 0, 0, 0, 0 }),             // rate 0
        damaged(24, { 0xFF, 0xFF, 0xFF, 0x7F }), // rate 2^31 - 1
        damaged(34, { 12, 0 }),                  // bits per sample
        damaged(20, { 0x55, 0x00 }),             // an unknown encoding
        Bytes(good.begin(), good.begin() + 44),  // header only
        Bytes(good.begin(), good.begin() + 30),  // cut in the header
    };
    for (Bytes const& b : broken) {
        write_file(junk, b);
        load(junk, 3);
        if (&b - broken < 5) {
            EXPECT_EQ(snd_slots[3].chunk, nullptr);
        }
        if (snd_slots[3].chunk) // what the mixer accepts must also play
            snd_play_sample(3, 0.0f, 1.0f);
        snd_stop_sounds();
    }

    // A name too long for the layer's buffers loads nothing.
    load(std::string(2000, 'a'), 3);
    EXPECT_EQ(snd_slots[3].chunk, nullptr);
    load("", 3);
    EXPECT_EQ(snd_slots[3].chunk, nullptr);

    // The file name is matched in any case, like every file read.
    std::string upper = dir + "/TONE.WAV";
    rename(tone.c_str(), upper.c_str());
    load(dir + "/Tone.wav", 4);
    EXPECT_NE(snd_slots[4].chunk, nullptr);
}

TEST_F(Sound, SamplesOfEveryFormatStillLoad)
{
    // Samples decoded whole and converted to 16-bit stereo at 22050 Hz: 4
    // bytes a frame. IMA blocks of 256 bytes hold 505 frames, Microsoft ones 500.
    std::map<std::string, uint32_t> const lengths = {
        { "IMA ADPCM mono", 3 * 505 * 4 },
        { "Microsoft ADPCM mono", 3 * 500 * 4 },
        { "PCM 16-bit stereo 22050 Hz", 300 * 4 },
        { "PCM 8-bit mono 11025 Hz", 600 * 4 },
    };
    std::string const file = dir + "/sample";
    for (sound_files::NamedSample const& s : sound_files::well_formed_samples()) {
        write_file(file, s.bytes);
        load(file, 2);
        ASSERT_NE(snd_slots[2].chunk, nullptr) << s.name;
        if (lengths.count(s.name)) {
            EXPECT_EQ(snd_slots[2].chunk->alen, lengths.at(s.name)) << s.name;
        }
        EXPECT_GE(snd_play_sample(2, 0.0f, 1.0f), 0) << s.name;
        snd_stop_sounds();
    }
}

TEST_F(Sound, FilesThatEndedTheProgramLeaveTheSlotEmpty)
{
    std::string const file = dir + "/hostile.wav";
    for (sound_files::NamedSample const& s : sound_files::hostile_samples()) {
        load(tone, 4);
        ASSERT_NE(snd_slots[4].chunk, nullptr);
        write_file(file, s.bytes);
        load(file, 4);
        EXPECT_EQ(snd_slots[4].chunk, nullptr) << s.name;
        EXPECT_EQ(snd_play_sample(4, 0.0f, 1.0f), -1) << s.name;
        EXPECT_EQ(last_output, "") << s.name;
    }
}

TEST_F(Sound, MusicVolume)
{
    std::string music = dir + "/music.wav";
    write_file(music, make_wav(1.0));
    snd_music_volume(0.5f);
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);
    Mix_VolumeMusic(10); // behind the command's back: a skipped call leaves it
    snd_music_volume(0.5f);
    EXPECT_EQ(Mix_VolumeMusic(-1), 10);
    snd_music_volume(0.25f);
    EXPECT_EQ(Mix_VolumeMusic(-1), 32);

    play_music(music, 1);
    EXPECT_EQ(last_output, "");
    EXPECT_EQ(snd_music_playing(), 1);
    EXPECT_EQ(Mix_VolumeMusic(-1), 128);
    Mix_VolumeMusic(10);
    snd_music_volume(1.0f); // a music start set 1.0 already
    EXPECT_EQ(Mix_VolumeMusic(-1), 10);
    snd_music_volume(0.999f);
    EXPECT_EQ(Mix_VolumeMusic(-1), 127);
    snd_music_volume(NAN);  // no crash; the mixer refuses nothing sensible
    snd_music_volume(2.0f); // not clamped here; the mixer keeps 128 at most
    EXPECT_EQ(Mix_VolumeMusic(-1), 128);

    snd_music_stop();
    EXPECT_EQ(snd_music_playing(), 0);
    Mix_VolumeMusic(10);
    snd_music_volume(2.0f); // the stop forgot the last value
    EXPECT_EQ(Mix_VolumeMusic(-1), 128);
}

TEST_F(Sound, MusicLoopsOrPlaysOnce)
{
    std::string music = dir + "/short.wav";
    write_file(music, make_wav(0.1));
    play_music(music, 0);
    EXPECT_EQ(snd_music_playing(), 1);
    // No exact timings: a tenth of a second of music ends well within 3 s.
    for (int i = 0; i < 300 && snd_music_playing(); ++i)
        SDL_Delay(10);
    EXPECT_EQ(snd_music_playing(), 0);

    play_music(music, 1);
    SDL_Delay(600); // several times its length
    EXPECT_EQ(snd_music_playing(), 1);
}

TEST_F(Sound, MusicFilesThatDoNotLoad)
{
    std::string music = dir + "/music.wav";
    write_file(music, make_wav(1.0));
    play_music(music, 1);
    ASSERT_EQ(snd_music_playing(), 1);

    // A name the request cannot serve: the music stops, nothing else happens.
    play_music(dir + "/missing.ogg", 1);
    EXPECT_EQ(snd_music_playing(), 0);
    EXPECT_EQ(last_output.find("PLAYMUSIC"), std::string::npos) << last_output;

    // A file that is there but is no music: the mixer's complaint.
    std::string junk = dir + "/junk.ogg";
    write_file(junk, Bytes(100, 0x55));
    play_music(junk, 0);
    EXPECT_EQ(snd_music_playing(), 0);
    EXPECT_EQ(last_output.rfind("PLAYMUSIC:\n", 0), 0u) << last_output;
    EXPECT_EQ(last_output.back(), '\n');
    EXPECT_GT(last_output.size(), std::strlen("PLAYMUSIC:\n\n") - 1);
    EXPECT_EQ(Mix_VolumeMusic(-1), 128); // full again whether or not it started

    // A WAV with another chunk before its format: SDL_mixer's streamer
    // would free that chunk twice and end the program.
    Bytes const wav = make_wav(0.1);
    Bytes junk_first = bytes_of("JUNK");
    junk_first.insert(junk_first.end(), { 4, 0, 0, 0, 1, 2, 3, 4 });
    junk_first.insert(junk_first.begin(), wav.begin(), wav.begin() + 12);
    junk_first.insert(junk_first.end(), wav.begin() + 12, wav.end());
    std::string const junk_wav = dir + "/junk.wav";
    write_file(junk_wav, junk_first);
    play_music(junk_wav, 1);
    EXPECT_EQ(snd_music_playing(), 0);
    EXPECT_EQ(last_output.rfind("PLAYMUSIC:\n", 0), 0u) << last_output;
}

TEST_F(Sound, Mp3Music)
{
    if (!has_lame())
        GTEST_SKIP() << "lame is not installed (tools/setup.sh installs it)";
    std::string wav = dir + "/source.wav";
    std::string mp3 = dir + "/music.mp3";
    write_file(wav, make_wav(1.0));
    ASSERT_EQ(std::system(("lame --quiet -b 64 '" + wav + "' '" + mp3 + "'").c_str()), 0);
    play_music(mp3, 1);
    EXPECT_EQ(last_output, "");
    EXPECT_EQ(snd_music_playing(), 1);
}

TEST_F(Sound, SoundsAndMusicFromAResourcePack)
{
    std::vector<PackItem> entries = {
        { "Jump.WAV", lzo_pack(make_wav(0.5)) },
        { "theme.wav", lzo_pack(make_wav(1.0)) },
    };
    std::string mp3_source = dir + "/source.wav";
    std::string mp3 = dir + "/source.mp3";
    bool with_mp3 = has_lame();
    if (with_mp3) {
        write_file(mp3_source, make_wav(1.0));
        ASSERT_EQ(std::system(("lame --quiet -b 64 '" + mp3_source + "' '" + mp3 + "'").c_str()), 0);
        entries.push_back({ "tune.mp3", lzo_pack(read_bytes(mp3)) });
    }
    std::string base = dir + "/program";
    // Something the pack is appended to.
    write_file(base, append_pack(bytes_of("JUNK"), entries));
    file_set_pack_paths(base.c_str(), base.c_str());

    // Neither file is on disk: the entries are unpacked to temporary files.
    load("sound/jump.wav", 7);
    ASSERT_NE(snd_slots[7].chunk, nullptr) << last_output;
    EXPECT_GE(snd_play_sample(7, 0.0f, 1.0f), 7 * 256);

    play_music("sound/THEME.wav", 1);
    EXPECT_EQ(last_output.find("PLAYMUSIC"), std::string::npos) << last_output;
    EXPECT_EQ(snd_music_playing(), 1);
    std::string extract = file_music_pack->temp_path;
    EXPECT_EQ(extract.rfind(dir + "/sd/sbx", 0), 0u) << extract;
    struct stat st;
    EXPECT_EQ(stat(extract.c_str(), &st), 0);

    // Sample requests go through the other pack and leave the music's file.
    load("jump.wav", 8);
    EXPECT_NE(snd_slots[8].chunk, nullptr);
    EXPECT_EQ(stat(extract.c_str(), &st), 0);

    if (with_mp3) {
        play_music("tune.mp3", 0);
        EXPECT_EQ(snd_music_playing(), 1) << last_output;
        EXPECT_NE(stat(extract.c_str(), &st), 0); // the old extract is gone
    }

    // An entry that is not in the pack: nothing loads, nothing plays.
    load("nothere.wav", 9);
    EXPECT_EQ(snd_slots[9].chunk, nullptr);
    play_music("nothere.ogg", 1);
    EXPECT_EQ(snd_music_playing(), 0);
    EXPECT_EQ(last_output.find("PLAYMUSIC"), std::string::npos);
}

TEST(SoundWithoutDevice, CommandsStaySafe)
{
    // After program end there is no table and no device: nothing plays.
    ASSERT_EQ(snd_slots, nullptr);
    snd_load_sample(RtString("x.wav"), 1, 0);
    EXPECT_EQ(snd_play_sample(1, 0.0f, 1.0f), -1);
    EXPECT_EQ(snd_sample_playing(5), 0);
    EXPECT_EQ(snd_channel_playing(5), 0);
    snd_stop_sounds();
    EXPECT_EQ(snd_music_playing(), 0);
    snd_free_slot_table();
}

TEST(SoundWithoutDevice, AudioThatDoesNotOpen)
{
    TempDir temp;
    std::string wav = temp.file("tone.wav");
    write_file(wav, make_wav(0.2));
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStdout();
    snd_system = new SoundSystem;
    std::string output = testing::internal::GetCapturedStdout();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_EQ(output, "Can't init audio\n");
    EXPECT_FALSE(snd_system->audio_open());

    // The program goes on without sound: the mixer's calls fail.
    snd_create_slot_table();
    snd_load_sample(RtString(wav.c_str()), 1, 0);
    EXPECT_LT(snd_play_sample(1, 0.0f, 1.0f), 0);
    EXPECT_EQ(snd_sample_playing(1), 0);
    snd_stop_sounds();
    testing::internal::CaptureStdout();
    snd_play_music(RtString(wav.c_str()), 1);
    testing::internal::GetCapturedStdout();
    snd_music_volume(0.5f);
    snd_music_stop();
    snd_free_slot_table();
    delete snd_system;
    snd_system = nullptr;
}

/*
 * Synthesises the game's sound effects and music as mono signals of doubles at sample_rate, then
 * turns them into 16-bit samples. Each voice is added into a shared Signal by tone, noise or an
 * inline oscillator loop, so overlapping voices sum. smooth low-passes the mix, and to_pcm scales
 * and clips it last. Sound effects go straight to WAV files. Music is rendered from a Piece
 * (melody text plus one chord per bar) into a temporary WAV, which a spawned lame process encodes
 * to MP3 before the WAV is removed.
 */
#include "tools/gen_assets/sounds.h"

#include "tools/gen_assets/canvas.h"
#include "tools/gen_assets/writers.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

// posix_spawn takes the environment explicitly, so the child is given this process's own.
extern char** environ;

namespace gen {

namespace {

using Signal = std::vector<double>;

std::vector<int16_t> to_pcm(Signal const& s, double gain)
{
    std::vector<int16_t> out(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        double v = s[i] * gain;
        v = v > 1 ? 1 : v < -1 ? -1 : v;
        out[i] = int16_t(v * 32000);
    }
    return out;
}

// Equal temperament from a table, so no pow() decides a sample.
double note_hz(int midi)
{
    static double const semitone[12] = { 1.0,
                                         1.0594630943592953,
                                         1.122462048309373,
                                         1.189207115002721,
                                         1.2599210498948732,
                                         1.3348398541700344,
                                         1.4142135623730951,
                                         1.4983070768766815,
                                         1.5874010519681994,
                                         1.681792830507429,
                                         1.7817974362806785,
                                         1.887748625363387 };
    // midi must be at least 21, or the index and octave count go negative. For midi 72: from_a0 is
    // 51, the table gives 27.5 × 1.18921 at index 3, and four doublings give about 523.25 Hz.
    int from_a0 = midi - 21; // A0 = 27.5 Hz
    double f = 27.5 * semitone[from_a0 % 12];
    for (int o = 0; o < from_a0 / 12; ++o)
        f *= 2;
    return f;
}

// phase is in [0, 1); the output is +1 for the first duty fraction of each cycle.
double pulse(double phase, double duty)
{
    return phase < duty ? 1.0 : -1.0;
}
double triangle(double phase)
{
    // Rises from -1 at phase 0 to +1 at 0.5 and falls back to -1 at 1.
    return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
}

// Mixes a tone into s from sample start for n samples with a short attack
// and an exponential-like release computed by repeated multiplication.
enum class Wave { Pulse25, Pulse50, Triangle, Sine };

void tone(Signal& s, size_t start, size_t n, double hz, Wave wave, double volume, double decay_per_s = 0)
{
    // phase is an accumulator wrapped into [0, 1). fall is the per-sample decay factor:
    // decay_per_s 12 gives about 0.999456, so level reaches about e^-12 after a second. A decay of
    // 0 keeps level at 1.
    double phase = 0, step = hz / sample_rate;
    double level = 1, fall = 1 - decay_per_s / sample_rate;
    // Integer division gives an attack of 55 samples and a release of 367. A note shorter than 367
    // samples is already in its release ramp at sample 0.
    size_t attack = sample_rate / 400, release = sample_rate / 60;
    // Samples past the end of s are dropped, so callers may pass an n that runs beyond the signal.
    for (size_t i = 0; i < n && start + i < s.size(); ++i) {
        double env = level;
        if (i < attack)
            env *= double(i) / attack;
        if (i + release > n)
            env *= double(n - i) / release;
        double v = wave == Wave::Pulse25 ? pulse(phase, 0.25)
            : wave == Wave::Pulse50      ? pulse(phase, 0.5)
            : wave == Wave::Triangle     ? triangle(phase)
                                         : dsin(2 * pi * phase);
        s[start + i] += v * env * volume;
        phase += step;
        if (phase >= 1)
            phase -= 1;
        level *= fall;
    }
}

// Noise with a one-pole low-pass (cut between 0 dark and 1 bright).
void noise(Signal& s, size_t start, size_t n, double volume, double decay_per_s, double cut, uint32_t seed)
{
    // Each call starts its own generator from seed. Unlike tone, noise has no attack or release
    // ramp.
    Random rnd(seed);
    double level = 1, fall = 1 - decay_per_s / sample_rate, lp = 0;
    for (size_t i = 0; i < n && start + i < s.size(); ++i) {
        double white = rnd.unit() * 2 - 1;
        // One-pole filter: with cut 1 the white sample passes unchanged; with cut 0.35, lp moves
        // 35% of the way towards each new sample.
        lp += (white - lp) * cut;
        s[start + i] += lp * level * volume;
        level *= fall;
    }
}

// A soft one-pole low-pass over the whole signal takes the edge off the
// square waves.
void smooth(Signal& s, double cut)
{
    // lp starts at 0, so the output rises from silence. With cut 0.5, inputs 1, 1, 1 give 0.5,
    // 0.75, 0.875.
    double lp = 0;
    for (double& v : s) {
        lp += (v - lp) * cut;
        v = lp;
    }
}

size_t secs(double t)
{
    // Truncates, so secs(0.32) is 7056 samples.
    return size_t(t * sample_rate);
}

} // namespace

std::vector<int16_t> make_bang()
{
    Signal s(secs(0.32));
    noise(s, 0, s.size(), 0.9, 9, 0.35, 0xBA46);
    // A falling thump under the noise.
    double phase = 0, hz = 110, level = 1;
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] += dsin(2 * pi * phase) * level * 0.7;
        phase += hz / sample_rate;
        if (phase >= 1)
            phase -= 1;
        // The pitch falls by about e^-1.5 per second and the level by about e^-7. Over the 0.32 s,
        // that takes 110 Hz to about 68 Hz and the level to about 0.11.
        hz *= 1 - 1.5 / sample_rate;
        level *= 1 - 7.0 / sample_rate;
    }
    return to_pcm(s, 0.85);
}

std::vector<int16_t> make_blip(bool up)
{
    // Here secs(0.09) is 1984 samples, so each half is 992. up plays midi 74 then 79, and !up
    // plays the reverse.
    Signal s(secs(0.09));
    size_t half = s.size() / 2;
    tone(s, 0, half, note_hz(up ? 74 : 79), Wave::Pulse50, 0.5);
    tone(s, half, s.size() - half, note_hz(up ? 79 : 74), Wave::Pulse50, 0.5, 12);
    smooth(s, 0.5);
    return to_pcm(s, 0.8);
}

std::vector<int16_t> make_confirm()
{
    Signal s(secs(0.40));
    int const notes[] = { 72, 76, 79, 84 };
    for (int i = 0; i < 4; ++i) {
        size_t at = secs(0.06 * i);
        // Each note starts 0.06 s after the last and lasts to the end of the signal, so the four
        // stack into a chord. Their releases all end on the last sample.
        tone(s, at, s.size() - at, note_hz(notes[i]), Wave::Pulse25, 0.28, 7);
        tone(s, at, s.size() - at, note_hz(notes[i]) * 2, Wave::Sine, 0.12, 9);
    }
    smooth(s, 0.45);
    return to_pcm(s, 0.9);
}

std::vector<int16_t> make_light()
{
    Signal s(secs(0.30));
    // A bright 264-sample click with no decay.
    noise(s, 0, secs(0.012), 0.8, 0, 0.9, 0x11647);
    // The light hums up to full.
    double phase = 0;
    // The hum starts at sample 220, under the click's tail. t is the position in the whole signal,
    // so the pitch sweeps towards 880 Hz. The level holds at 0.5 until t = 0.8, then falls
    // linearly to 0. The last factor is a tremolo of 30 cycles across the sound.
    for (size_t i = secs(0.01); i < s.size(); ++i) {
        double t = double(i) / s.size();
        double hz = 220 + 660 * t;
        double env = t < 0.8 ? 0.5 : 0.5 * (1 - t) / 0.2;
        s[i] += (triangle(phase) * 0.7 + pulse(phase, 0.5) * 0.15) * env * (0.8 + 0.2 * dsin(2 * pi * 30 * t));
        phase += hz / sample_rate;
        if (phase >= 1)
            phase -= 1;
    }
    smooth(s, 0.6);
    return to_pcm(s, 0.8);
}

namespace {

struct Chord {
    int root; // midi note of the bass
    // Selects a minor third (3 semitones) instead of a major one (4) for the arpeggio.
    bool minor;
};

struct Piece {
    double bpm;
    char const* melody;        // notes as "C5:2" (length in sixteenths), "-:4" rests
    std::vector<Chord> chords; // one per bar
    int lead_shift;            // semitones for the second pass of the melody
};

// Reads one token: a letter A–G, an optional # or b, one octave digit, ':' and a decimal length,
// then skips trailing spaces. It leaves p at the next token or the terminating NUL. A rest ('-')
// returns -1. The colon is skipped unchecked, so the input must be well formed.
int parse_note(char const*& p, int& length)
{
    int midi = -1;
    if (*p != '-') {
        static int const base[7] = { 9, 11, 0, 2, 4, 5, 7 }; // A B C D E F G
        int n = base[*p - 'A'];
        ++p;
        if (*p == '#') {
            ++n;
            ++p;
        } else if (*p == 'b') {
            --n;
            ++p;
        }
        int octave = *p++ - '0';
        // For example, "C5" gives 12 × 6 + 0 = 72, and "Bb5" gives 72 + 11 - 1 = 82.
        midi = 12 * (octave + 1) + n;
    } else {
        ++p;
    }
    ++p; // ':'
    length = 0;
    while (*p >= '0' && *p <= '9')
        length = length * 10 + (*p++ - '0');
    while (*p == ' ')
        ++p;
    return midi;
}

std::vector<int16_t> render(Piece const& piece)
{
    // At bpm 132, a sixteenth is 60 / 132 / 4 ≈ 0.1136 s.
    double const sixteenth = 60.0 / piece.bpm / 4;
    int const bars = int(piece.chords.size());
    int const passes = 2;
    // Sixteen sixteenths per bar, over two passes. One spare sample guards against truncation.
    Signal s(secs(sixteenth * 16 * bars * passes) + 1);
    // Each onset is computed from its absolute step, so truncation to whole samples does not
    // accumulate over the piece.
    auto at = [&](int step) { return secs(step * sixteenth); };
    for (int pass = 0; pass < passes; ++pass) {
        int offset = pass * 16 * bars;
        // Melody.
        int step = 0;
        for (char const* p = piece.melody; *p;) {
            int len = 0;
            int midi = parse_note(p, len);
            if (midi >= 0) {
                // The second pass shifts the melody by lead_shift; every piece uses -12.
                int m = midi + (pass == 1 ? piece.lead_shift : 0);
                // Cutting 220 samples from each note leaves a gap before the next one. The
                // triangle on the following line sits 0.3% sharp, so it beats against the pulse,
                // at about 1.3 Hz for 440 Hz.
                tone(s, at(offset + step), at(len) - secs(0.01), note_hz(m), Wave::Pulse25, 0.22, 1.5);
                tone(s, at(offset + step), at(len) - secs(0.01), note_hz(m) * 1.003, Wave::Triangle, 0.12, 1);
            }
            step += len;
        }
        for (int bar = 0; bar < bars; ++bar) {
            Chord const& c = piece.chords[bar];
            int b = offset + bar * 16;
            // Bass: root, octave, fifth.
            int const bass[][2] = { { 0, 4 }, { 12, 2 }, { 7, 2 }, { 0, 4 }, { 7, 4 } };
            int k = 0;
            for (auto const& n : bass) {
                tone(s, at(b + k), at(n[1]) - secs(0.012), note_hz(c.root + n[0]), Wave::Triangle, 0.34);
                k += n[1];
            }
            // Arpeggio of the chord two octaves up, very soft.
            int const third = c.minor ? 3 : 4;
            // Root, third, fifth and octave, all two octaves above the bass root, cycled once per
            // sixteenth.
            int const arp[4] = { 24, 24 + third, 31, 36 };
            for (int i = 0; i < 16; ++i)
                tone(s, at(b + i), at(1), note_hz(c.root + arp[i % 4]), Wave::Pulse50, 0.045, 14);
            // Drums: kick on 1 and 3, snare on 2 and 4, hats on the eighths.
            for (int beat = 0; beat < 4; ++beat) {
                size_t t = at(b + beat * 4);
                // Beats 0 and 2 get a 0.12 s kick: a 120 Hz sine that falls in pitch and level.
                // The others get a noise snare. Seeds depend on bar and beat, so both passes
                // repeat the same drum sounds.
                if (beat % 2 == 0) {
                    double phase = 0, hz = 120, level = 0.5;
                    for (size_t i = 0; i < secs(0.12) && t + i < s.size(); ++i) {
                        s[t + i] += dsin(2 * pi * phase) * level;
                        phase += hz / sample_rate;
                        if (phase >= 1)
                            phase -= 1;
                        hz *= 1 - 8.0 / sample_rate;
                        level *= 1 - 25.0 / sample_rate;
                    }
                } else {
                    noise(s, t, secs(0.12), 0.28, 28, 0.55, 0x5A4E + uint32_t(bar * 4 + beat));
                }
                // The hat lands two sixteenths after each beat, on the off-beat eighth.
                noise(s, t + at(2), secs(0.03), 0.07, 90, 0.95, 0x4A7 + uint32_t(bar * 4 + beat));
            }
        }
    }
    smooth(s, 0.6);
    return to_pcm(s, 0.8);
}

// Any n other than 1 or 2 returns the third piece.
Piece piece(int n)
{
    // Chord roots as bass notes in the second octave (C2 = 36).
    if (n == 1)
        return { 132,
                 "E5:2 G5:2 C6:4 B5:2 G5:2 E5:4 "
                 "D5:2 G5:2 B5:4 A5:2 G5:2 D5:4 "
                 "C5:2 E5:2 A5:4 G5:2 E5:2 C5:4 "
                 "F5:4 A5:4 G5:2 F5:2 E5:2 D5:2 "
                 "E5:2 G5:2 C6:4 D6:2 C6:2 B5:2 G5:2 "
                 "B5:4 D6:4 B5:2 A5:2 G5:4 "
                 "A5:2 C6:2 A5:2 F5:2 G5:2 A5:2 B5:4 "
                 "D6:4 B5:4 G5:4 -:4",
                 { { 36, false },
                   { 43, false },
                   { 45, true },
                   { 41, false },
                   { 36, false },
                   { 43, false },
                   { 41, false },
                   { 43, false } },
                 -12 };
    if (n == 2)
        return { 120,
                 "A4:4 C5:2 E5:2 A5:4 G5:2 E5:2 "
                 "F5:4 E5:2 C5:2 A4:4 C5:4 "
                 "G5:4 E5:2 G5:2 C6:4 B5:2 G5:2 "
                 "B5:4 A5:2 G5:2 D5:8 "
                 "A5:2 B5:2 C6:4 B5:2 A5:2 E5:4 "
                 "F5:2 G5:2 A5:4 G5:2 F5:2 C5:4 "
                 "E5:2 G#5:2 B5:4 D6:4 B5:4 "
                 "G#5:4 E5:4 B4:4 -:4",
                 { { 45, true },
                   { 41, false },
                   { 36, false },
                   { 43, false },
                   { 45, true },
                   { 41, false },
                   { 40, false },
                   { 40, false } },
                 -12 };
    return { 112,
             "C5:2 F5:2 A5:4 C6:6 A5:2 "
             "G5:4 E5:2 G5:2 C6:8 "
             "D6:4 C6:2 A5:2 F5:4 A5:4 "
             "Bb5:4 D6:4 C6:4 Bb5:4 "
             "A5:2 C6:2 F6:4 E6:2 D6:2 C6:4 "
             "Bb5:2 A5:2 G5:4 E5:4 C5:4 "
             "D5:4 F5:4 E5:4 G5:4 "
             "F5:12 -:4",
             { { 41, false },
               { 36, false },
               { 38, true },
               { 46, false },
               { 41, false },
               { 36, false },
               { 36, false },
               { 41, false } },
             -12 };
}

bool run_lame(std::string const& lame, std::string const& wav, std::string const& mp3)
{
    // A mono WAV in, constant 64 kbit/s out: the same input gives the same
    // bytes. No shell: the paths go to lame as they are.
    std::vector<std::string> args = { lame, "--quiet", "-m", "m", "-b", "64", "--cbr", "--noreplaygain", wav, mp3 };
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    // posix_spawn does not search PATH, so lame must be a path to the program.
    if (posix_spawn(&pid, lame.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "gen_assets: cannot run the MP3 encoder %s\n", lame.c_str());
        return false;
    }
    int status = 0;
    // This fails if waitpid errs, the child ends by a signal, or it exits with a non-zero status.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "gen_assets: %s failed to encode %s\n", lame.c_str(), mp3.c_str());
        return false;
    }
    return true;
}

} // namespace

std::vector<int16_t> make_music(int n)
{
    return render(piece(n));
}

bool write_sounds(std::string const& out)
{
    struct Item {
        char const* name;
        std::vector<int16_t> samples;
    };
    // All five sounds are synthesised before any file is written. The first write that fails stops
    // the loop, and files already written stay.
    Item const items[] = {
        { "sound/bang.wav", make_bang() },          { "sound/selection1.wav", make_blip(false) },
        { "sound/selection2.wav", make_confirm() }, { "sound/selection3.wav", make_blip(true) },
        { "sound/light.wav", make_light() },
    };
    for (Item const& item : items)
        if (!write_wav(out + "/" + item.name, item.samples, sample_rate)) {
            std::fprintf(stderr, "gen_assets: cannot write %s/%s\n", out.c_str(), item.name);
            return false;
        }
    return true;
}

bool write_music(std::string const& out, std::string const& lame)
{
    // The temporary WAV is removed whether or not encoding succeeds. A failure stops the loop,
    // leaving the MP3s of earlier worlds in place.
    for (int n = 1; n <= 3; ++n) {
        std::string base = out + "/sound/world" + std::to_string(n);
        std::string wav = base + ".wav.tmp";
        if (!write_wav(wav, make_music(n), sample_rate)) {
            std::fprintf(stderr, "gen_assets: cannot write %s\n", wav.c_str());
            std::remove(wav.c_str());
            return false;
        }
        bool ok = run_lame(lame, wav, base + ".mp3");
        std::remove(wav.c_str());
        if (!ok)
            return false;
    }
    return true;
}

} // namespace gen

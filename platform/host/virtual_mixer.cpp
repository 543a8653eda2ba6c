// The mixer's channels on the virtual clock. Frames there take no real time,
// so a sample that the mixer's audio thread plays out in real time would end
// after a different number of frames in every run (and after none when the
// device drains at once). Instead a sample holds its channel for its length
// on the virtual clock, and the mixer's channel of that number sounds it.
#include "platform/host/instruments.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <vector>

namespace {

// When each channel's sample ends on the virtual clock; a channel whose end
// is not later than now is free.
std::vector<double>& channel_ends()
{
    static std::vector<double> ends;
    return ends;
}

// The ends of the channels the mixer has now (none while the device is
// closed); channels it did not have before are free.
std::vector<double>& current_channels()
{
    std::vector<double>& ends = channel_ends();
    ends.resize(static_cast<size_t>(std::max(Mix_AllocateChannels(-1), 0)), 0.0);
    return ends;
}

// How long the chunk sounds: its bytes are in the device's format.
double length_ms(Mix_Chunk const& chunk)
{
    int rate = 0;
    uint16_t format = 0;
    int channels = 0;
    if (!Mix_QuerySpec(&rate, &format, &channels) || rate <= 0 || channels <= 0)
        return 0.0;
    int const bytes_per_frame = (format & 0xFF) / 8 * channels;
    return static_cast<double>(chunk.alen) / bytes_per_frame * 1000.0 / rate;
}

} // namespace

int32_t host_virtual_sample_play(Mix_Chunk* chunk)
{
    std::vector<double>& ends = current_channels();
    double const now = host_virtual_ticks();
    auto const free = std::find_if(ends.begin(), ends.end(), [now](double end) { return end <= now; });
    if (free == ends.end())
        return -1;
    int const channel = static_cast<int>(free - ends.begin());
    // Whatever the audio thread still plays there gives way.
    if (Mix_PlayChannelTimed(channel, chunk, 0, -1) != channel)
        return -1;
    *free = now + length_ms(*chunk);
    return channel;
}

bool host_virtual_channel_playing(int32_t channel)
{
    std::vector<double> const& ends = current_channels();
    return channel >= 0 && static_cast<size_t>(channel) < ends.size() && ends[channel] > host_virtual_ticks();
}

void host_virtual_channels_free()
{
    std::vector<double>& ends = channel_ends();
    std::fill(ends.begin(), ends.end(), 0.0);
}

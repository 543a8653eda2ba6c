// One side of a real two-process game, through the runtime's commands on
// the process's one game: "host PORT" hosts, waits for the joiner, greets it
// and waits for its thanks and its leaving; "join PORT" joins, waits for the
// greeting and thanks the sender. Exit status 0 when every step happened.
// Names are answered on this machine alone.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "core/rt_string.h"
#include "net/net_game.h"
#include "tests/support/net_loopback_names.h"

namespace {

// Every wait is bounded; emulated runs are slow, so the bound is generous.
bool within(int seconds, std::function<bool()> const& done)
{
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

int fail(char const* step)
{
    std::printf("failed: %s\n", step);
    return 1;
}

std::string next_text(int32_t id, int seconds)
{
    std::string text;
    within(seconds, [&] { return !(text = net_game_receive_text(id).data).empty(); });
    return text;
}

int host(int32_t port)
{
    if (net_game_host(port) != 1)
        return fail("host");
    int32_t me = net_game_create_player(RtString("Hostess"));
    if (me != 101)
        return fail("own player");
    std::printf("hosting\n");
    std::fflush(stdout);
    if (!within(60, [] { return net_game_player_count() == 2; }))
        return fail("joiner's player");
    int32_t other = net_game_player_id(1);
    if (std::strcmp(net_game_player_name(other).data, "Joiner") != 0)
        return fail("joiner's name");
    if (net_game_send_text(me, other, RtString("welcome")) != 1)
        return fail("greeting");
    if (next_text(me, 60) != "thanks" || net_game_last_sender() != other)
        return fail("thanks");
    // The joiner's program end says goodbye for its player and its query
    // player; the player leaves last.
    int32_t left = 0;
    if (!within(60, [&] { return (left = net_game_pop_left_player()) == other; }))
        return fail("leaving");
    std::printf("host done\n");
    return 0;
}

int join(int32_t port)
{
    // The host may still be starting: try again until it answers.
    if (!within(60, [&] { return net_game_join(RtString("127.0.0.1"), port) == 1; }))
        return fail("join");
    int32_t me = net_game_create_player(RtString("Joiner"));
    if (me == 0)
        return fail("own player");
    if (next_text(me, 60) != "welcome")
        return fail("greeting");
    if (net_game_send_text(me, net_game_last_sender(), RtString("thanks")) != 1)
        return fail("thanks");
    std::printf("join done\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return fail("usage: net_game_peer host|join PORT");
    net_test::LoopbackNames names;
    net_game = net_game_create();
    int32_t port = std::atoi(argv[2]);
    int status = std::strcmp(argv[1], "host") == 0 ? host(port) : join(port);
    net_game_release(*net_game);
    delete net_game;
    net_game = nullptr;
    return status;
}

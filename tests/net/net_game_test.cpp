// Multiplayer sessions on loopback in one process: a host with its own local
// players, scripted raw-socket clients speaking the protocol byte by byte, a
// second game joining, a scripted host, and peers that misbehave.
#include "tests/net/raw_peer.h"

#include "core/rt_string.h"
#include "net/net_game.h"
#include "net/net_game_internal.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>

using namespace net_test;
using namespace std::chrono_literals;

namespace {

// A short look for something that must not come.
constexpr auto quiet = 300ms;

std::string text_of(RtString const& s)
{
    return s.data;
}

class GameSession : public ::testing::Test {
protected:
    LoopbackNames names;
    NetGame* game = nullptr;
    uint16_t port = 0;
    int64_t (*clock_ms)() = net_game_steady_ms;

    void SetUp() override
    {
        game = net_game_create();
        game->clock_ms = clock_ms;
        port = free_port();
        ASSERT_EQ(net_game_host(*game, port), 1);
    }

    void TearDown() override
    {
        net_game_release(*game);
        delete game;
    }

    int32_t player(char const* name) { return net_game_create_player(*game, RtString(name)); }

    // The next text for a local player, waited for.
    std::string text_for(int32_t id)
    {
        std::string t;
        eventually([&] { return !(t = text_of(net_game_receive_text(*game, id))).empty(); });
        return t;
    }

    // Connections that send nothing. A few at a time: the listener's backlog
    // holds ten, and a connect beyond it would wait a second for its retry.
    void open_idle(std::vector<RawPeer>& idle, int n)
    {
        int32_t listener;
        {
            NetGameLock lock(*game);
            listener = game->listen_slot;
        }
        auto taken_in = [&] {
            NetWaitSlot w { listener };
            net_wait(&w, 1, 0);
            return !w.ready;
        };
        for (int i = 0; i < n; ++i) {
            idle.emplace_back(port);
            if (i % 8 == 7) {
                ASSERT_TRUE(eventually(taken_in));
            }
        }
    }

    int32_t popped_left()
    {
        int32_t id = 0;
        eventually([&] { return (id = net_game_pop_left_player(*game)) != 0; });
        return id;
    }
};

TEST(GameObject, CreatedIdleAndCloseIsHarmless)
{
    NetGame* game = net_game_create();
    EXPECT_EQ(game->next_id, 101);
    EXPECT_EQ(game->listen_slot, -1);
    EXPECT_EQ(game->connection_slot, -1);
    EXPECT_EQ(game->stop, 1);
    EXPECT_EQ(game->accept_joins, 1);
    EXPECT_NE(game->mutex, nullptr);
    EXPECT_EQ(net_game_is_running(*game), 0);
    EXPECT_EQ(net_game_player_count(*game), 0);
    EXPECT_EQ(text_of(net_game_player_name(*game, 101)), "NO_DATA");
    EXPECT_EQ(net_game_send_text(*game, 101, 0, RtString("x")), 0);
    net_game_close(*game);
    net_game_close(*game);
    net_game_release(*game);
    delete game;
}

TEST(GameObject, CommandsWithoutTheProcessGameFail)
{
    ASSERT_EQ(net_game, nullptr);
    EXPECT_EQ(net_game_host(0), 0);
    EXPECT_EQ(net_game_create_player(RtString("a")), 0);
    EXPECT_EQ(text_of(net_game_player_name(1)), "NO_DATA");
    net_game_close();
}

TEST_F(GameSession, HostsOwnPlayersGoThroughRegistration)
{
    EXPECT_EQ(net_game_is_running(*game), 1);
    EXPECT_EQ(player("Ann"), 101);
    EXPECT_EQ(net_game_player_count(*game), 1); // its query player is not counted
    EXPECT_EQ(net_game_player_id(*game, 0), 101);
    EXPECT_EQ(net_game_player_id(*game, 1), 0);
    EXPECT_EQ(text_of(net_game_player_name(*game, 101)), "Ann");
    EXPECT_EQ(text_of(net_game_player_name(*game, 999)), "NO_DATA");
    EXPECT_EQ(text_of(net_game_player_name(*game, 102)), "query");
    EXPECT_EQ(net_game_create_player(*game, RtString("")), 103); // a real player with no name
    EXPECT_EQ(text_of(net_game_player_name(*game, 103)), "NO_DATA");
    EXPECT_EQ(net_game_player_count(*game), 2);
}

TEST_F(GameSession, CountWithNoPlayersIsZero)
{
    EXPECT_EQ(net_game_player_count(*game), 0);
}

TEST_F(GameSession, ScriptedClientSpeaksTheProtocol)
{
    ASSERT_EQ(player("Ann"), 101);
    RawPeer bob(port);
    ASSERT_TRUE(bob.connected());
    // Registration: the answer is type 2 with the id as dest, nothing else.
    ASSERT_TRUE(bob.send(message(1, 0, 0, registration("Bob"))));
    EXPECT_EQ(bob.next(), std::string("\x02\x00\x00\x66\x00\x00\x00\x00", 8));
    uint16_t asker = bob.join("query", 1);
    EXPECT_EQ(asker, 103);

    // Requests carry the asker's id; answers come back to it.
    ASSERT_TRUE(bob.send(message(101, 0, asker)));
    EXPECT_EQ(bob.next(), std::string("\x65\x02\x00\x67\x00\x00\x00\x02\x00\x00", 10));
    ASSERT_TRUE(bob.send(message(102, 0, asker, le16(1))));
    EXPECT_EQ(bob.next(), std::string("\x66\x02\x00\x67\x00\x00\x00\x66\x00\x00", 10));
    ASSERT_TRUE(bob.send(message(102, 0, asker, le16(5))));
    EXPECT_EQ(bob.next(), std::string("\x66\x02\x00\x67\x00\x00\x00\x00\x00\x00", 10));
    ASSERT_TRUE(bob.send(message(103, 0, asker, le16(101))));
    EXPECT_EQ(bob.next(), message(103, asker, 0, "Ann"));
    ASSERT_TRUE(bob.send(message(103, 0, asker, le16(4242))));
    EXPECT_EQ(bob.next(), message(103, asker, 0, "NO_DATA"));
    ASSERT_TRUE(bob.send(message(104, 0, asker)));
    EXPECT_EQ(bob.next(), message(104, asker, 0, le16(1)));

    // Texts: direct, and to everyone (the copy carries the receiver's id).
    EXPECT_EQ(net_game_send_text(*game, 101, 102, RtString("Hi")), 1);
    EXPECT_EQ(bob.next(), std::string("\x03\x02\x00\x66\x00\x65\x00Hi\x00", 10));
    EXPECT_EQ(net_game_send_text(*game, 101, 0, RtString("Hello")), 1);
    EXPECT_EQ(bob.next(), message(3, 102, 101, "Hello"));
    EXPECT_EQ(bob.next(quiet), ""); // the query player gets no broadcast
    ASSERT_TRUE(bob.send(message(3, 101, 102, "yo")));
    ASSERT_TRUE(bob.send(message(3, 101, 102, "second")));
    EXPECT_EQ(text_for(101), "yo");
    EXPECT_EQ(text_for(101), "second");
    EXPECT_EQ(net_game_last_sender(), 102);
    ASSERT_TRUE(bob.send(message(3, 0xFFFF, 102, "to all")));
    EXPECT_EQ(text_for(101), "to all");
    EXPECT_EQ(text_of(net_game_receive_text(*game, 101)), ""); // the sender got no copy of its own
    EXPECT_EQ(bob.next(quiet), "");

    // A leave, then the connection closing: both ids come back, newest first.
    ASSERT_TRUE(bob.send(message(4, 0, 102)));
    EXPECT_TRUE(eventually([&] { return net_game_player_count(*game) == 1; }));
    bob.hang_up();
    EXPECT_TRUE(eventually([&] {
        NetGameLock lock(*game);
        return game->left_ids.count == 2;
    }));
    EXPECT_EQ(popped_left(), 103);
    EXPECT_EQ(popped_left(), 102);
    EXPECT_EQ(net_game_pop_left_player(*game), 0);
}

TEST_F(GameSession, TextToAPlayerThatIsGoneIsDropped)
{
    ASSERT_EQ(player("Ann"), 101);
    EXPECT_EQ(net_game_send_text(*game, 101, 4000, RtString("lost")), 1);
    EXPECT_EQ(net_game_send_text(*game, 101, 101, RtString("self")), 1);
    EXPECT_EQ(text_for(101), "self");
    EXPECT_EQ(text_of(net_game_receive_text(*game, 101)), "");
}

TEST_F(GameSession, JoinsRefusedWhileTheHostSaysSo)
{
    RawPeer early(port);
    ASSERT_NE(early.join("Early"), 0); // connected and registered
    net_game_set_accept_joins(*game, 0);
    ASSERT_TRUE(early.send(message(1, 0, 0, registration("Second"))));
    EXPECT_EQ(early.next(quiet), ""); // dropped without an answer
    RawPeer late(port);
    ASSERT_TRUE(late.send(message(1, 0, 0, registration("Late"))));
    EXPECT_EQ(late.next(quiet), ""); // not even taken in
    net_game_set_accept_joins(*game, 1);
    EXPECT_EQ(late.next().substr(0, 1), "\x02");
    EXPECT_NE(early.join("Third"), 0);
}

TEST_F(GameSession, SecondGameJoinsAndTalks)
{
    ASSERT_EQ(player("Ann"), 101);
    NetGame* guest = net_game_create();
    ASSERT_EQ(net_game_join(*guest, RtString("127.0.0.1"), port), 1);
    EXPECT_EQ(net_game_is_running(*guest), 1);
    int32_t ben = net_game_create_player(*guest, RtString("Ben"));
    EXPECT_EQ(ben, 103); // 102 is the guest's query player
    EXPECT_EQ(net_game_player_count(*guest), 2);
    EXPECT_EQ(text_of(net_game_player_name(*guest, 101)), "Ann");
    EXPECT_EQ(net_game_send_text(*guest, ben, 101, RtString("hello Ann")), 1);
    EXPECT_EQ(text_for(101), "hello Ann");
    EXPECT_EQ(net_game_send_text(*game, 101, 0, RtString("hello all")), 1);
    std::string got;
    EXPECT_TRUE(eventually([&] { return !(got = text_of(net_game_receive_text(*guest, ben))).empty(); }));
    EXPECT_EQ(got, "hello all");
    EXPECT_EQ(net_game_last_sender(), 101);

    // The guest's game ends: its players leave and it is gone.
    net_game_end(*guest);
    delete guest;
    std::vector<int32_t> left { popped_left(), popped_left() };
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<int32_t> { 102, 103 }));
    EXPECT_EQ(net_game_is_running(*game), 1);
    EXPECT_EQ(net_game_player_count(*game), 1);
}

TEST_F(GameSession, ClosingTheHostEndsTheGuestsGame)
{
    NetGame* guest = net_game_create();
    ASSERT_EQ(net_game_join(*guest, RtString("127.0.0.1"), port), 1);
    net_game_close(*game);
    EXPECT_EQ(net_game_is_running(*game), 0);
    EXPECT_TRUE(eventually([&] { return net_game_is_running(*guest) == 0; }));
    EXPECT_EQ(guest->connection_slot, -1);
    EXPECT_EQ(guest->next_id, 101);
    net_game_end(*guest);
    delete guest;
}

TEST_F(GameSession, IdsAreNeverGivenTwiceAcrossTheWrap)
{
    ASSERT_EQ(player("Keeps101"), 101);
    ASSERT_EQ(player("Keeps102"), 102);
    {
        NetGameLock lock(*game);
        game->next_id = 0xFEFE; // as after 65,000 registrations
    }
    RawPeer peer(port);
    EXPECT_EQ(peer.join("a"), 0xFEFE);
    EXPECT_EQ(peer.join("b"), 0xFEFF);
    EXPECT_EQ(peer.join("c"), 103); // round again, past the ids still held
    ASSERT_TRUE(peer.send(message(4, 0, 0xFEFE)));
    EXPECT_EQ(popped_left(), 0xFEFE);
    {
        NetGameLock lock(*game);
        game->next_id = 0xFEFE;
    }
    EXPECT_EQ(peer.join("d"), 0xFEFE); // free again
    EXPECT_EQ(peer.join("e"), 104);
}

TEST_F(GameSession, ProgramsOwnSocketsSurviveAGame)
{
    net_init();
    int32_t mine = net_udp_open(0);
    ASSERT_GE(mine, 0);
    net_game_close(*game);
    ASSERT_EQ(net_game_host(*game, port), 1);
    net_game_close(*game);
    EXPECT_EQ(net_close(mine), 0); // still the program's, still open
    net_shutdown();
}

TEST(GameHostPorts, ZeroNegativeAndHighPortsMeanTheDefault)
{
    LoopbackNames names;
    NetGame* game = net_game_create();
    for (int32_t port : { 0, -5, 65536 + 27910 }) {
        SCOPED_TRACE(port);
        ASSERT_EQ(net_game_host(*game, port), 1);
        RawPeer peer(27910);
        EXPECT_TRUE(peer.connected());
        EXPECT_NE(peer.join("p"), 0);
    }
    net_game_release(*game);
    delete game;
}

TEST(GameJoin, NothingListeningOrNoAnswer)
{
    LoopbackNames names;
    NetGame* guest = net_game_create();
    EXPECT_EQ(net_game_join(*guest, RtString("127.0.0.1"), free_port()), 0);
    EXPECT_EQ(net_game_is_running(*guest), 0);
    EXPECT_EQ(net_game_join(*guest, RtString("no.such.host"), 1), 0);

    NetGame* host = net_game_create();
    uint16_t port = free_port();
    ASSERT_EQ(net_game_host(*host, port), 1);
    net_game_set_accept_joins(*host, 0);
    EXPECT_EQ(net_game_join(*guest, RtString("127.0.0.1"), port), 0); // times out
    EXPECT_EQ(net_game_is_running(*guest), 0);
    EXPECT_EQ(guest->connection_slot, -1);
    net_game_end(*guest);
    net_game_release(*host);
    delete guest;
    delete host;
}

// A scripted host: what a joining game sends, byte for byte, and how it
// takes what a hostile host sends back.
class ScriptedHost : public ::testing::Test {
protected:
    LoopbackNames names;
    NetGame* guest = net_game_create();
    int listener = -1;
    uint16_t port = 0;

    void SetUp() override
    {
        listener = loopback_listen(port, 4);
        ASSERT_GE(listener, 0);
    }

    void TearDown() override
    {
        net_game_end(*guest);
        delete guest;
        close(listener);
    }

    // Joins while the script plays the host on the accepted connection.
    int32_t join_with(std::function<void(RawPeer&)> const& script)
    {
        std::thread host([&] {
            RawPeer peer = RawPeer::adopt(accept(listener, nullptr, nullptr));
            script(peer);
        });
        int32_t r = net_game_join(*guest, RtString("127.0.0.1"), port);
        host.join();
        return r;
    }
};

TEST_F(ScriptedHost, JoinSendsItsQueryRegistrationAndTheHandshake)
{
    EXPECT_EQ(join_with([](RawPeer& peer) {
                  std::string expected = std::string("\x01\x94\x00\x00\x00\x00\x00", 7) + registration("query", 1)
                      + std::string(1, '\0');
                  EXPECT_EQ(peer.next(), expected);
                  peer.send(message(2, 0x0200, 0));
                  EXPECT_EQ(peer.next(), std::string("\x68\x00\x00\x00\x00\x00\x02\x00", 8));
                  peer.send(message(104, 0x0200, 0, le16(1)));
              }),
              1);
}

TEST_F(ScriptedHost, OversizedMessageFromTheHostEndsTheGame)
{
    std::string header_only = std::string("\x03\x01\x04\x00\x02\x65\x00", 7) + std::string(1100, 'x');
    EXPECT_EQ(join_with([&](RawPeer& peer) {
                  peer.next();
                  peer.send(message(2, 0x0200, 0));
                  peer.next();
                  peer.send(message(104, 0x0200, 0, le16(1)));
                  peer.send(header_only); // len 1025: more than a message can hold
                  EXPECT_TRUE(peer.closed_by_other_side());
              }),
              1);
    EXPECT_TRUE(eventually([&] { return net_game_is_running(*guest) == 0; }));
}

TEST_F(ScriptedHost, AnswersAndIdsFromAFloodingHostAreBounded)
{
    std::atomic<bool> done { false };
    EXPECT_EQ(join_with([&](RawPeer& peer) {
                  peer.next();
                  peer.send(message(2, 0x0200, 0));
                  peer.next();
                  peer.send(message(104, 0x0200, 0, le16(1)));
                  // Unasked answers, ids for nobody and out-of-range ids.
                  std::string flood;
                  for (int i = 0; i < 200; ++i)
                      flood
                          += message(101, 0x0200, 0, le16(uint16_t(i))) + message(2, 0xFFFF, 0) + message(2, 0x0300, 0);
                  peer.send(flood);
                  peer.send(message(3, 0xFFFC, 0x0300, "to a pending player"));
                  EXPECT_FALSE(peer.closed_by_other_side(quiet));
                  done = true;
              }),
              1);
    EXPECT_TRUE(done);
    EXPECT_TRUE(eventually([&] { return net_game_dropped_count(*guest) > 0; }));
    NetGameLock lock(*guest);
    EXPECT_LE(guest->replies.count, net_game_max_replies);
    for (auto* n = guest->local_players.head; n; n = n->next)
        EXPECT_TRUE(net_is_player_id(n->value.id));
}

// ---- Peers that misbehave ----------------------------------------------------

TEST_F(GameSession, LengthOverTheLimitDropsTheConnection)
{
    ASSERT_EQ(player("Ann"), 101);
    RawPeer bad(port);
    ASSERT_NE(bad.join("Bad"), 0);
    ASSERT_TRUE(bad.send(std::string("\x03\x01\x04\x65\x00\x66\x00", 7) + std::string(1500, 'x')));
    EXPECT_TRUE(bad.closed_by_other_side());
    EXPECT_EQ(popped_left(), 102);
    EXPECT_EQ(net_game_player_count(*game), 1);
}

TEST_F(GameSession, MessagesInPiecesAreReadWholeAndHalfAHeaderFreezesNothing)
{
    RawPeer halting(port);
    ASSERT_TRUE(halting.send(std::string("\x01\x94\x00", 3))); // and then nothing
    RawPeer slow(port);
    std::string reg = message(1, 0, 0, registration("Slow"));
    for (size_t at = 0; at < reg.size(); at += 7) {
        ASSERT_TRUE(slow.send(reg.substr(at, 7)));
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(slow.next().substr(0, 1), "\x02");
    RawPeer other(port);
    EXPECT_NE(other.join("Other"), 0);
    EXPECT_EQ(player("Ann"), 103);
    // The halting client finishes its registration later.
    ASSERT_TRUE(halting.send(reg.substr(3)));
    EXPECT_EQ(halting.next(), message(2, 104, 0));
}

TEST_F(GameSession, NamesAreAlwaysTerminatedAndShortRecordsPickUpNothing)
{
    RawPeer a(port);
    std::string long_name(128, 'N'); // fills the field: no terminating zero
    ASSERT_TRUE(a.send(message(1, 0, 0, registration(long_name))));
    std::string first = a.next();
    ASSERT_EQ(first.size(), 8u);
    uint16_t id = le16_at(first, 3);
    EXPECT_EQ(text_of(net_game_player_name(*game, id)), std::string(127, 'N'));

    // Right after a long name on another connection, a record cut short:
    // its name is empty, not the other's bytes.
    RawPeer b(port);
    ASSERT_TRUE(a.send(message(1, 0, 0, registration(std::string(100, 'L')))));
    ASSERT_TRUE(b.send(message(1, 0, 0, registration("").substr(0, 7))));
    a.next();
    std::string answer = b.next();
    ASSERT_EQ(answer.size(), 8u);
    uint16_t short_id = le16_at(answer, 3);
    EXPECT_EQ(text_of(net_game_player_name(*game, short_id)), "NO_DATA");
}

TEST_F(GameSession, NobodySpeaksForAnotherConnectionsPlayers)
{
    ASSERT_EQ(player("Ann"), 101);
    RawPeer alice(port), mallory(port);
    uint16_t a = alice.join("Alice");
    uint16_t m = mallory.join("Mallory");
    ASSERT_TRUE(a && m);
    ASSERT_TRUE(mallory.send(message(3, 101, a, "forged")));
    ASSERT_TRUE(mallory.send(message(3, 0xFFFF, a, "forged to all")));
    ASSERT_TRUE(mallory.send(message(4, 0, a)));
    ASSERT_TRUE(mallory.send(message(101, 0, a)));
    ASSERT_TRUE(mallory.send(message(3, 101, m, "honest")));
    EXPECT_EQ(text_for(101), "honest"); // everything before it was dropped
    EXPECT_EQ(alice.next(quiet), "");
    EXPECT_EQ(net_game_player_count(*game), 3);
    EXPECT_EQ(net_game_pop_left_player(*game), 0);
}

TEST_F(GameSession, TextFloodAgainstAPlayerThatNeverReads)
{
    ASSERT_EQ(player("Ann"), 101);
    RawPeer flooder(port);
    uint16_t f = flooder.join("Flood");
    std::string burst;
    for (int i = 0; i < 2000; ++i)
        burst += message(3, 101, f, "text " + std::to_string(i));
    ASSERT_TRUE(flooder.send(burst));
    uint32_t const expected_drops = 2000 - net_game_max_texts_per_player;
    EXPECT_TRUE(eventually([&] { return net_game_dropped_count(*game) >= expected_drops; }));
    {
        NetGameLock lock(*game);
        EXPECT_EQ(game->local_players.head->value.packets.count, net_game_max_texts_per_player);
    }
    EXPECT_EQ(text_for(101), "text 0"); // the oldest are kept
    EXPECT_EQ(net_game_player_count(*game), 2);
}

long resident_kb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST_F(GameSession, AClientThatNeverReadsIsDroppedAndTheGameGoesOn)
{
    ASSERT_EQ(player("Ann"), 101);
    RawPeer sleeper(port, 4096); // a small window, and it never reads
    uint16_t s = sleeper.join("Sleeper");
    RawPeer talker(port);
    uint16_t t = talker.join("Talker");
    ASSERT_TRUE(s && t);
    long before = resident_kb();
    std::string const text(1000, 't');
    std::string burst;
    for (int i = 0; i < 100; ++i)
        burst += message(3, 0xFFFF, t, text);
    // Bursts of texts to everyone, each taken in whole by Ann before the
    // next, until the host gives up on the sleeper.
    bool dropped = false;
    int received = 0;
    for (int round = 1; round <= 1000 && !dropped; ++round) {
        ASSERT_TRUE(talker.send(burst));
        auto give_up = std::chrono::steady_clock::now() + patience;
        while (received < round * 100 && std::chrono::steady_clock::now() < give_up) {
            if (net_game_receive_text(*game, 101).length)
                ++received;
            else
                std::this_thread::sleep_for(100us);
        }
        ASSERT_EQ(received, round * 100);
        dropped = net_game_pop_left_player(*game) == s;
    }
    EXPECT_TRUE(dropped);
    EXPECT_LT(resident_kb() - before, 64 * 1024);
    // The others are still served.
    ASSERT_TRUE(talker.send(message(3, 101, t, "still here")));
    std::string got;
    EXPECT_TRUE(eventually([&] { return (got = text_of(net_game_receive_text(*game, 101))) == "still here"; }));
    EXPECT_EQ(net_game_player_count(*game), 2);
    auto start = std::chrono::steady_clock::now();
    net_game_close(*game);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

// The host's worker on a clock that moves only when the test moves it: no
// registration deadline passes unless the test says so.
std::atomic<int64_t> test_now_ms { 0 };

int64_t test_clock_ms()
{
    return test_now_ms.load();
}

class GameOnTestClock : public GameSession {
protected:
    GameOnTestClock()
    {
        test_now_ms = 1000000;
        clock_ms = test_clock_ms;
    }
};

TEST_F(GameOnTestClock, UnregisteredConnectionsCloseAtTheDeadline)
{
    RawPeer idle(port);
    RawPeer halting(port); // half a registration, then nothing
    std::string const reg = message(1, 0, 0, registration("Slow"));
    ASSERT_TRUE(halting.send(reg.substr(0, 80)));
    RawPeer trickler(port); // never silent for long, never done
    size_t trickled = 0;
    ASSERT_TRUE(trickler.send(reg.substr(trickled++, 1)));
    RawPeer asker(port); // asks without a player of its own: dropped unanswered
    ASSERT_TRUE(asker.send(message(101, 0, 101)));
    // Taken in after the others, so they have all been accepted by now.
    RawPeer member(port);
    uint16_t m = member.join("Member");
    ASSERT_NE(m, 0);
    ASSERT_TRUE(member.send(message(4, 0, m))); // gone again: the connection stays registered

    test_now_ms += net_game_registration_deadline_ms - 1;
    ASSERT_TRUE(trickler.send(reg.substr(trickled++, 1)));
    EXPECT_FALSE(idle.closed_by_other_side(quiet));
    EXPECT_FALSE(halting.closed_by_other_side(10ms));
    EXPECT_FALSE(trickler.closed_by_other_side(10ms));
    EXPECT_FALSE(asker.closed_by_other_side(10ms));

    test_now_ms += 1;
    EXPECT_TRUE(idle.closed_by_other_side());
    EXPECT_TRUE(halting.closed_by_other_side());
    EXPECT_TRUE(trickler.closed_by_other_side());
    EXPECT_TRUE(asker.closed_by_other_side());

    // Registered connections keep their place however long they stay quiet,
    // and so does the host's own, which registers its first player only now.
    test_now_ms += 3600 * 1000;
    uint16_t again = member.join("Member again");
    EXPECT_NE(again, 0);
    EXPECT_EQ(player("Ann"), again + 1);
    EXPECT_FALSE(member.closed_by_other_side(quiet));
    EXPECT_EQ(net_game_player_count(*game), 2);
}

TEST_F(GameOnTestClock, AFullTableMakesRoomByTheOldestUnregistered)
{
    RawPeer member(port);
    ASSERT_NE(member.join("Member"), 0);
    // With the host's own connection and the member, 126 idle ones fill the
    // table.
    std::vector<RawPeer> idle;
    open_idle(idle, net_game_max_clients - 2);
    RawPeer player_one(port);
    EXPECT_NE(player_one.join("One"), 0);
    EXPECT_TRUE(idle[0].closed_by_other_side());
    RawPeer silent(port); // a place for it too, at the next oldest's cost
    EXPECT_TRUE(idle[1].closed_by_other_side());
    EXPECT_FALSE(idle[2].closed_by_other_side(quiet));
    EXPECT_FALSE(member.closed_by_other_side(10ms));
    EXPECT_NE(member.join("Member's second"), 0);
    EXPECT_NE(player("Ann"), 0);
}

TEST_F(GameOnTestClock, ManyConnectionsAreBoundedAndTheGameGoesOn)
{
    ASSERT_EQ(player("Ann"), 101);
    // One after the other: the host takes one new connection per pass. The
    // clock stands still, so what closes here was refused at once.
    std::vector<RawPeer> peers;
    int registered = 0, refused = 0;
    for (int i = 0; i < net_game_max_clients + 2; ++i) {
        peers.emplace_back(port);
        if (peers.back().join("p"))
            ++registered;
        else if (peers.back().closed_by_other_side(5s))
            ++refused;
    }
    // The host's own connection takes one of the 128 places.
    EXPECT_EQ(registered, net_game_max_clients - 1);
    EXPECT_EQ(refused, 3);
    EXPECT_EQ(net_game_player_count(*game), 1 + registered);
    EXPECT_EQ(net_game_send_text(*game, 101, 0, RtString("all")), 1);
    EXPECT_EQ(peers.front().next(), message(3, 102, 101, "all"));
}

// Raises the soft limit on open descriptors to `wanted` when the hard limit
// allows; false when it does not.
bool descriptors_for(rlim_t wanted)
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted)
            return false;
        limit.rlim_cur = wanted;
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            return false;
    }
    return true;
}

TEST_F(GameSession, IdleConnectionsLockNobodyOut)
{
    // 200 idle sockets on this side, up to 128 accepted ends on the host's,
    // the game's own and the guest's.
    if (!descriptors_for(512))
        GTEST_SKIP() << "fewer than 512 descriptors allowed";
    ASSERT_EQ(player("Ann"), 101);
    std::vector<RawPeer> idle;
    open_idle(idle, 200);
    auto const start = std::chrono::steady_clock::now();
    NetGame* guest = net_game_create();
    EXPECT_EQ(net_game_join(*guest, RtString("127.0.0.1"), port), 1);
    int32_t ben = net_game_create_player(*guest, RtString("Ben"));
    EXPECT_NE(ben, 0);
    EXPECT_EQ(net_game_send_text(*guest, ben, 101, RtString("let me in")), 1);
    EXPECT_EQ(text_for(101), "let me in");
    // In within a second, while the idle connections were held: not once
    // they had expired.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    net_game_end(*guest);
    delete guest;
}

double cpu_seconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

TEST_F(GameSession, OutOfDescriptorsTheHostWaitsInsteadOfSpinning)
{
    ASSERT_EQ(player("Ann"), 101);
    net_game_set_accept_joins(*game, 0);
    // Once a text has gone round, the worker has begun a pass since.
    ASSERT_EQ(net_game_send_text(*game, 101, 101, RtString("round")), 1);
    EXPECT_EQ(text_for(101), "round");
    RawPeer waiting(port); // left in the backlog
    ASSERT_TRUE(waiting.connected());
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // Every descriptor below the lowest free one is in use: a limit there
    // makes the next accept fail.
    int lowest_free = open("/dev/null", O_RDONLY);
    ASSERT_GE(lowest_free, 0);
    close(lowest_free);
    rlimit low = saved;
    low.rlim_cur = rlim_t(lowest_free);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    EXPECT_LT(socket(AF_INET, SOCK_STREAM, 0), 0);
    EXPECT_EQ(errno, EMFILE);
    net_game_set_accept_joins(*game, 1);
    std::this_thread::sleep_for(50ms);
    double const cpu_before = cpu_seconds();
    auto const wall_before = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(500ms);
    double const cpu = cpu_seconds() - cpu_before;
    double const wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    // A worker that retried at once would keep a core busy the whole time.
    EXPECT_LT(cpu, wall / 2) << cpu << " s of processor time in " << wall << " s";
    // With descriptors to spare again, the waiting connection is taken in.
    EXPECT_NE(waiting.join("Late"), 0);
}

TEST_F(GameSession, PlayersPerConnectionAreBounded)
{
    RawPeer greedy(port);
    for (int i = 0; i < net_game_max_players_per_connection; ++i)
        ASSERT_NE(greedy.join("g" + std::to_string(i)), 0);
    ASSERT_TRUE(greedy.send(message(1, 0, 0, registration("one too many"))));
    EXPECT_EQ(greedy.next(quiet), "");
    EXPECT_EQ(player("Ann"), 101 + net_game_max_players_per_connection);
}

} // namespace

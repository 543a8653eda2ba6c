// The multiplayer commands: host, join and close, players, texts and the
// requests about the player list, and the object's creation and release.
// All of them run on the main thread; the worker (net_game_worker.cpp) does
// the reading, relaying and answering.
#include "net/net_game.h"

#include "core/rt_string.h"
#include "net/net_game_internal.h"
#include "net/socket_layer.h"
#include "net/socket_layer_internal.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <vector>

// The process's one game, used by the commands without a game argument; while it is null they do
// nothing and return 0, an empty text or "NO_DATA".
NetGame* net_game = nullptr;

namespace {

using Clock = std::chrono::steady_clock;

// The sender of the last text taken by any game's receive, kept outside the games so
// net_game_last_sender works even with no game.
int32_t last_sender = 0;

uint16_t game_port(int32_t port)
{
    // Ports below 1 give the default; others keep their low 16 bits, so 70000 becomes 4464 and
    // 65536 becomes 0.
    return port < 1 ? net_default_port : uint16_t(port & 0xFFFF);
}

uint16_t low16(int32_t value)
{
    return uint16_t(value & 0xFFFF);
}

void pause_ns(long ns)
{
    timespec t { 0, ns };
    nanosleep(&t, nullptr);
}

// not_yet keeps polling; never ends the wait at once with false, as when the worker has stopped.
enum class Answer { yes, not_yet, never };

// Polls `check` with the lock held until it answers or the host's time is
// up: every 20 us at first, then every millisecond.
template<typename Check>
bool wait_for_answer(NetGame& game, Check const& check)
{
    // The deadline is fixed before the first poll, so a wait lasts at most the answer timeout plus
    // one pause.
    Clock::time_point give_up = Clock::now() + std::chrono::milliseconds(net_game_answer_timeout_ms);
    for (int polls = 0;; ++polls) {
        Answer a;
        {
            NetGameLock lock(game);
            // The check runs under the game's lock because it reads lists the worker fills from
            // its own thread.
            a = check();
        }
        if (a != Answer::not_yet)
            return a == Answer::yes;
        if (Clock::now() > give_up)
            return false;
        // The first 250 polls, about 5 ms, are 20 us apart for quick answers; after that a
        // millisecond apart to spare the processor.
        pause_ns(polls < 250 ? 20000 : 1000000);
    }
}

void stop_worker(NetGame& game)
{
    {
        NetGameLock lock(game);
        // With no worker running there is nothing to stop.
        if (!game.running)
            return;
        game.stop = 1;
    }
    // The worker finishes its pass, closes its sockets and clears `running`;
    // every wait inside a pass is bounded, so this ends.
    for (;;) {
        pause_ns(50000);
        NetGameLock lock(game);
        if (!game.running)
            return;
    }
}

} // namespace

int64_t net_game_steady_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

void net_game_close_sockets(NetGame& game)
{
    int32_t listen_slot, connection_slot;
    bool release;
    {
        // The slots are taken and cleared under the lock but closed outside it, so the lock is not
        // held during the closes.
        NetGameLock lock(game);
        listen_slot = game.listen_slot;
        connection_slot = game.connection_slot;
        release = game.holds_sockets != 0;
        game.listen_slot = -1;
        game.connection_slot = -1;
        game.holds_sockets = 0;
    }
    if (listen_slot != -1)
        net_close(listen_slot);
    if (connection_slot != -1)
        net_close(connection_slot);
    // Shutdown only when this game started the socket layer in begin_game, so the start and
    // shutdown stay paired.
    if (release)
        net_shutdown();
    NetGameLock lock(game);
    // The game is left as if never started: ids restart, joins are accepted again and the worker
    // flags read stopped.
    game.next_id = net_id_first_given;
    game.own_id = 0;
    game.accept_joins = 1;
    game.stop = 1;
    game.running = 0;
}

namespace {

// The start of a host or join: the last game ended, its players forgotten,
// the socket layer started for this one.
void begin_game(NetGame& game)
{
    // A game still open is closed first, with its worker stopped and sockets released, before its
    // lists are cleared.
    net_game_close(game);
    {
        NetGameLock lock(game);
        game.local_players.clear();
        game.remote_players.clear();
        game.left_ids.clear();
        game.next_id = net_id_first_given;
        game.own_id = 0;
    }
    // holds_sockets is set only after the start, so a close always matches it with one shutdown.
    net_init();
    NetGameLock lock(game);
    game.holds_sockets = 1;
}

// A failed host or join releases everything it had opened.
int32_t fail(NetGame& game)
{
    net_game_close(game);
    return 0;
}

bool start_worker(NetGame& game, uint8_t hosting)
{
    {
        NetGameLock lock(game);
        // running is set before the thread starts so stop_worker and the waits already see a
        // worker; a failed start clears it again.
        game.stop = 0;
        game.hosting = hosting;
        game.running = 1;
    }
    if (thr_start(net_game_worker, &game, 0) != -1)
        return true;
    NetGameLock lock(game);
    game.running = 0;
    return false;
}

int32_t connection_of(NetGame& game)
{
    NetGameLock lock(game);
    return game.connection_slot;
}

// Sends a request from this machine's query player and waits for the
// answer of that type (any type when `any` is set).
bool request(NetGame& game, uint8_t type, bool with_value, uint16_t value, NetPacket& answer, bool any = false)
{
    uint16_t own;
    {
        NetGameLock lock(game);
        own = game.own_id;
    }
    // The query player is registered on the first request and reused afterwards; 0 means none yet.
    if (own == 0) {
        own = uint16_t(net_game_register_player(game, nullptr));
        if (own == 0)
            return false;
        NetGameLock lock(game);
        game.own_id = own;
    }
    // Requests go to the host's id from the query player, with the value as a 16-bit payload when
    // one is given.
    NetPacket message
        = with_value ? net_make_packet_u16(type, net_id_host, own, value) : net_make_packet(type, net_id_host, own);
    int32_t slot;
    {
        NetGameLock lock(game);
        game.replies.clear(); // a stale answer must not be taken for this one
        slot = game.connection_slot;
    }
    // Without a connection no answer can come, so the request fails without waiting.
    if (slot == -1)
        return false;
    // The send's result is not checked; a lost request ends in the answer timeout or in never once
    // the worker stops.
    net_send_all(slot, message.bytes, message.wire_size(), nullptr);
    return wait_for_answer(game, [&] {
        NetPacket reply;
        // Replies of other types are popped and dropped while searching, so they are not seen by a
        // later request.
        while (game.replies.pop_front(reply)) {
            if (any || reply.type() == type) {
                answer = reply;
                return Answer::yes;
            }
        }
        // Without a worker no answer can come.
        return game.running ? Answer::not_yet : Answer::never;
    });
}

NetPacket leave_message(uint16_t id)
{
    return net_make_packet(net_msg_leave, net_id_host, id);
}

} // namespace

NetGame* net_game_create()
{
    // The mutex is created here and destroyed in net_game_end, which must come before the game is
    // used again.
    auto* game = new NetGame;
    thr_mutex_create(&game->mutex);
    return game;
}

void net_game_end(NetGame& game)
{
    std::vector<uint16_t> leaving;
    int32_t slot;
    {
        NetGameLock lock(game);
        for (auto* n = game.local_players.head; n; n = n->next) {
            // Only entries already given an id are sent a goodbye; ones still waiting for an id
            // are skipped.
            if (net_is_player_id(n->value.id))
                leaving.push_back(n->value.id);
        }
        slot = game.connection_slot;
    }
    // A host that stopped reading cannot hold up the end of the program:
    // all the goodbyes share one second.
    Clock::time_point give_up = Clock::now() + std::chrono::seconds(1);
    for (uint16_t id : leaving) {
        // The time left is recomputed for each goodbye: if the first send takes 700 ms, the next
        // gets at most 300.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - Clock::now()).count();
        if (slot == -1 || left <= 0)
            break;
        NetPacket m = leave_message(id);
        net_send_all_within(slot, m.bytes, m.wire_size(), nullptr, int32_t(left));
    }
    // The close comes before the mutex is destroyed because closing still takes the lock; the
    // lists are then cleared without it.
    net_game_close(game);
    thr_mutex_destroy(&game.mutex);
    game.left_ids.clear();
    game.replies.clear();
    game.received.clear();
    game.remote_players.clear();
    game.local_players.clear();
}

void net_game_release(NetGame& game)
{
    // net_shutdown_all then closes whatever the socket layer still holds, beyond this game's own
    // sockets.
    net_game_end(game);
    // The process ends: whatever is still open closes now.
    net_shutdown_all();
}

int32_t net_game_host(NetGame& game, int32_t port)
{
    uint16_t p = game_port(port);
    begin_game(game);
    int32_t listen_slot = net_tcp_listen(p);
    {
        NetGameLock lock(game);
        // The slot is stored even when it is -1, so the failure path's close sees the game's real
        // state.
        game.listen_slot = listen_slot;
    }
    if (listen_slot == -1)
        return fail(game);
    // The host is a client of itself, at its own first address.
    int32_t connection_slot = net_tcp_connect(net_resolve("", p));
    {
        NetGameLock lock(game);
        game.connection_slot = connection_slot;
    }
    // The host's worker starts with hosting set; a failed connection or thread start undoes the
    // whole host.
    if (connection_slot == -1 || !start_worker(game, 1))
        return fail(game);
    return 1;
}

int32_t net_game_join(NetGame& game, RtString const& host, int32_t port)
{
    uint16_t p = game_port(port);
    begin_game(game);
    NetAddress to = net_resolve(host.data, p);
    int32_t connection_slot = net_is_no_address(to) ? -1 : net_tcp_connect(to);
    {
        NetGameLock lock(game);
        game.connection_slot = connection_slot;
    }
    if (connection_slot == -1 || !start_worker(game, 0))
        return fail(game);
    NetPacket answer;
    // With any set, the first reply of whatever type completes the handshake.
    if (!request(game, net_msg_handshake, false, 0, answer, true))
        return fail(game);
    return 1;
}

void net_game_close(NetGame& game)
{
    stop_worker(game);
    net_game_close_sockets(game);
}

int32_t net_game_is_running(NetGame& game)
{
    NetGameLock lock(game);
    return game.running ? 1 : 0;
}

void net_game_set_accept_joins(NetGame& game, int32_t flag)
{
    NetGameLock lock(game);
    game.accept_joins = flag != 0 ? 1 : 0;
}

int32_t net_game_pop_left_player(NetGame& game)
{
    NetGameLock lock(game);
    uint16_t id = 0;
    // Left ids are reported only to the host, taken from the back of the list; 0 when there are
    // none or when joined.
    if (game.hosting)
        game.left_ids.pop_back(id);
    return id;
}

int32_t net_game_register_player(NetGame& game, char const* name)
{
    uint32_t serial;
    {
        NetGameLock lock(game);
        NetPlayer& p = game.local_players.emplace_back();
        // A null name makes the query player used by requests, stored under the name "query".
        p.query = name ? 0 : 1;
        std::strncpy(p.name, name ? name : "query", net_name_max);
        // The serial identifies the entry until the worker gives it an id.
        serial = p.serial = game.next_serial++;
    }
    // The entry is looked up again on each poll, under the lock, rather than held across unlocked
    // pauses.
    auto find = [&] { return game.local_players.find([&](NetPlayer const& p) { return p.serial == serial; }); };
    uint16_t id = 0;
    bool answered = wait_for_answer(game, [&] {
        auto* n = find();
        // An entry that vanished can no longer get an id, so the wait ends at once.
        if (!n)
            return Answer::never;
        if (net_is_player_id(n->value.id)) {
            id = n->value.id;
            return Answer::yes;
        }
        return game.running ? Answer::not_yet : Answer::never;
    });
    if (answered)
        return id;
    // On no answer the entry is removed, if still there, and 0 is returned.
    NetGameLock lock(game);
    if (auto* n = find())
        game.local_players.erase(n);
    return 0;
}

int32_t net_game_create_player(NetGame& game, RtString const& name)
{
    return net_game_register_player(game, name.data);
}

int32_t net_game_send_text(NetGame& game, int32_t from, int32_t to, RtString const& text)
{
    // Texts longer than one packet's payload are refused with 0 before anything is sent.
    if (text.length > uint32_t(net_payload_max))
        return 0;
    // Only the low 16 bits count, so 0 and 65536 both send to everyone.
    uint16_t dest = low16(to) == 0 ? net_id_everyone : low16(to);
    NetPacket m = net_make_packet(net_msg_text, dest, low16(from), text.data, int32_t(text.length));
    int32_t slot = connection_of(game);
    if (slot == -1)
        return 0;
    return net_send_all(slot, m.bytes, m.wire_size(), nullptr) > 0 ? 1 : 0;
}

void net_game_send_leave(NetGame& game, int32_t id)
{
    // Ids that are not player ids send nothing.
    if (!net_is_player_id(low16(id)))
        return;
    int32_t slot = connection_of(game);
    if (slot == -1)
        return;
    NetPacket m = leave_message(low16(id));
    net_send_all(slot, m.bytes, m.wire_size(), nullptr);
}

RtString net_game_receive_text(NetGame& game, int32_t id)
{
    NetPacket text;
    bool taken = false;
    {
        NetGameLock lock(game);
        auto* n = game.local_players.find([&](NetPlayer const& p) { return p.id == low16(id); });
        // The player's oldest text is taken; no such player or no text gives an empty result.
        taken = n && n->value.packets.pop_front(text);
    }
    if (!taken)
        return RtString();
    // Updated only when a text was taken, so an empty receive keeps the previous sender.
    last_sender = text.src();
    return RtString(text.text());
}

int32_t net_game_player_count(NetGame& game)
{
    {
        NetGameLock lock(game);
        // A stopped game answers 0 without sending a request.
        if (!game.running)
            return 0;
    }
    NetPacket answer;
    // The count is the first 16-bit value of the answer's payload; a failed request also gives 0.
    return request(game, net_msg_count, false, 0, answer) ? net_get_u16(answer.payload()) : 0;
}

int32_t net_game_player_id(NetGame& game, int32_t n)
{
    NetPacket answer;
    // n is passed to the host as a 16-bit value; the answer's first 16-bit value is the id, or 0
    // on failure.
    return request(game, net_msg_player_id, true, low16(n), answer) ? net_get_u16(answer.payload()) : 0;
}

RtString net_game_player_name(NetGame& game, int32_t id)
{
    NetPacket answer;
    // A failed request gives the text "NO_DATA" rather than an empty one.
    if (!request(game, net_msg_player_name, true, low16(id), answer))
        return RtString("NO_DATA");
    return RtString(answer.text());
}

uint32_t net_game_dropped_count(NetGame& game)
{
    NetGameLock lock(game);
    // The counter is read under the lock since the worker thread updates the game.
    return game.dropped;
}

// The same commands on the process's one game; without it they fail.

int32_t net_game_host(int32_t port)
{
    return net_game ? net_game_host(*net_game, port) : 0;
}

int32_t net_game_join(RtString const& host, int32_t port)
{
    return net_game ? net_game_join(*net_game, host, port) : 0;
}

void net_game_close()
{
    if (net_game)
        net_game_close(*net_game);
}

int32_t net_game_is_running()
{
    return net_game ? net_game_is_running(*net_game) : 0;
}

void net_game_set_accept_joins(int32_t flag)
{
    if (net_game)
        net_game_set_accept_joins(*net_game, flag);
}

int32_t net_game_pop_left_player()
{
    return net_game ? net_game_pop_left_player(*net_game) : 0;
}

int32_t net_game_create_player(RtString const& name)
{
    return net_game ? net_game_create_player(*net_game, name) : 0;
}

int32_t net_game_send_text(int32_t from, int32_t to, RtString const& text)
{
    return net_game ? net_game_send_text(*net_game, from, to, text) : 0;
}

void net_game_send_leave(int32_t id)
{
    if (net_game)
        net_game_send_leave(*net_game, id);
}

RtString net_game_receive_text(int32_t id)
{
    return net_game ? net_game_receive_text(*net_game, id) : RtString();
}

int32_t net_game_last_sender()
{
    return last_sender;
}

int32_t net_game_player_count()
{
    return net_game ? net_game_player_count(*net_game) : 0;
}

int32_t net_game_player_id(int32_t n)
{
    return net_game ? net_game_player_id(*net_game, n) : 0;
}

RtString net_game_player_name(int32_t id)
{
    // Without a game the answer is the same "NO_DATA" a failed request gives.
    return net_game ? net_game_player_name(*net_game, id) : RtString("NO_DATA");
}

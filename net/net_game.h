// The multiplayer game: the one NetGame of the process, its commands and its
// worker thread. A host listens (27910 unless told otherwise) and is a
// client of itself, so its own players register, ask and receive texts like
// everyone else's; clients talk only to the host, which relays texts and
// answers questions about the player list.
//
// The commands run on the main thread; the worker runs while a game is
// hosted or joined. They share the object under its one mutex, which the
// commands hold only for short steps, never while they send or sleep. Every
// queue that peers feed is bounded, and what falls past a bound is counted.
#pragma once

#include <cstdint>

#include "net/net_protocol.h"
#include "net/net_queue.h"
#include "thread/thread.h"

class RtString;

// A player: on the host, every registered player of every client; on each
// machine, the players created there (`slot` -1). The first fields are the
// registration record's, in its order.
struct NetPlayer {
    int32_t slot = -1;        // host: the connection it registered over
    uint16_t id = net_id_new; // 0xFFFE new, 0xFFFC announced, else its id
    uint8_t query = 0;        // 1: exists only to ask the host; never listed
    uint8_t spare = 0;
    char name[net_name_max + 1] = {};
    NetQueue<NetPacket> packets; // texts for a local player, oldest first
    // Which creation this is, so that a player can be found again after
    // the lock was released (its address may be reused by then).
    uint32_t serial = 0;
};

// A message the worker has read, with the connection it came from (-1: the
// connection to the host).
struct NetReceived {
    NetPacket packet;
    int32_t from_slot = -1;
};

// Milliseconds on the steady clock: the worker's clock unless a test puts
// another into the game.
int64_t net_game_steady_ms();

struct NetGame {
    uint16_t next_id = net_id_first_given; // the host's next id to give
    uint16_t own_id = 0;                   // this machine's query player
    int32_t listen_slot = -1;              // -1: not hosting
    int32_t connection_slot = -1;          // to the host (a host's to itself)
    NetQueue<NetPlayer> local_players;     // created here, in creation order
    NetQueue<NetPlayer> remote_players;    // host: every registered player
    uint8_t hosting = 0;
    uint8_t stop = 1;
    uint8_t running = 0;
    uint8_t accept_joins = 1;
    MutexHandle mutex = nullptr;    // guards everything here
    NetQueue<NetReceived> received; // read this pass, not yet handled
    NetQueue<NetPacket> replies;    // the host's answers to this machine
    NetQueue<uint16_t> left_ids;    // host: players that left, oldest first
    // This game's own start of the socket layer, held from host or join
    // until the game closes, so the program's own sockets never close with it.
    uint8_t holds_sockets = 0;
    uint32_t next_serial = 1;
    // Messages dropped at a bound (a full queue, a client that stopped
    // reading, a registration past its connection's share).
    uint32_t dropped = 0;
    // The clock of the worker's deadlines, read when the worker starts.
    int64_t (*clock_ms)() = net_game_steady_ms;
};

// Bounds on what peers can make the game hold.
constexpr int32_t net_game_max_clients = 128; // the host's own connection included
constexpr int32_t net_game_max_players_per_connection = 32;
constexpr int32_t net_game_max_texts_per_player = 256;
constexpr int32_t net_game_max_replies = 16;
constexpr int32_t net_game_max_left_ids = 1024;
constexpr int32_t net_game_max_reads_per_pass = 512;   // from the connection to the host
constexpr int32_t net_game_client_backlog = 64 * 1024; // bytes for a client that does not read
// How long a registration or a request waits for the host's answer.
constexpr int32_t net_game_answer_timeout_ms = 2500;
// How long the host keeps a connection over which no player has registered
// yet. A joining game gives up on its registration after the same time, so
// a connection that has not registered by then serves nobody.
constexpr int32_t net_game_registration_deadline_ms = net_game_answer_timeout_ms;

// The one game of the process: created by start-up, released at program end.
extern NetGame* net_game;

// A game in its state at creation: nothing open, stopped, joins accepted,
// its mutex made (null when that failed).
NetGame* net_game_create();
// The end of a game object: leave messages for its local players (all
// within one second), the worker stopped, its sockets closed, the mutex
// destroyed and the queues emptied.
void net_game_end(NetGame& game);
// Program end: net_game_end, then every socket of the process still open
// closes, whatever starts of the socket layer are unmatched.
void net_game_release(NetGame& game);

// The commands, on the given game and on the process's one game. Ids and
// counts are ints whose low 16 bits count; failures are 0, "" or "NO_DATA".
int32_t net_game_host(NetGame& game, int32_t port);
int32_t net_game_join(NetGame& game, RtString const& host, int32_t port);
void net_game_close(NetGame& game);
int32_t net_game_is_running(NetGame& game);
void net_game_set_accept_joins(NetGame& game, int32_t flag);
int32_t net_game_pop_left_player(NetGame& game);
int32_t net_game_create_player(NetGame& game, RtString const& name);
int32_t net_game_send_text(NetGame& game, int32_t from, int32_t to, RtString const& text);
void net_game_send_leave(NetGame& game, int32_t id);
RtString net_game_receive_text(NetGame& game, int32_t id);
int32_t net_game_player_count(NetGame& game);
int32_t net_game_player_id(NetGame& game, int32_t n);
RtString net_game_player_name(NetGame& game, int32_t id);
// A new local player (no name: the query player "query"), announced by the
// worker; its id once the host answers, else 0 and the player is gone.
int32_t net_game_register_player(NetGame& game, char const* name);
// Messages dropped at a bound so far.
uint32_t net_game_dropped_count(NetGame& game);

int32_t net_game_host(int32_t port);
int32_t net_game_join(RtString const& host, int32_t port);
void net_game_close();
int32_t net_game_is_running();
void net_game_set_accept_joins(int32_t flag);
int32_t net_game_pop_left_player();
int32_t net_game_create_player(RtString const& name);
int32_t net_game_send_text(int32_t from, int32_t to, RtString const& text);
void net_game_send_leave(int32_t id);
RtString net_game_receive_text(int32_t id);
// The sender of the text taken last by net_game_receive_text (either form).
int32_t net_game_last_sender();
int32_t net_game_player_count();
int32_t net_game_player_id(int32_t n);
RtString net_game_player_name(int32_t id);

// The worker's body, started detached by host and join with the game as its
// argument; it clears `running` as its very last change to the game.
void* net_game_worker(void* game);

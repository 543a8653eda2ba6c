// The multiplayer object as start-up and program end see it: created by
// app_init after "Init Network", released by app_shutdown. This is the least
// that start-up and shutdown need; the multiplayer game proper replaces it.
#pragma once

#include <cstdint>

#include "app/thread.h"

struct NetQueueNode {
    NetQueueNode* next = nullptr;
    void* payload = nullptr;
};

// A queue of nodes; what the payload is depends on the queue.
struct NetQueue {
    NetQueueNode* head = nullptr;
    NetQueueNode* tail = nullptr;
    int32_t count = 0;
};

struct NetPlayer {
    uint16_t id = 0;
    NetQueue packets;
};

struct NetGame {
    uint16_t next_player_id = 101;
    uint16_t own_player_id = 0;
    int32_t listen_slot = -1;
    int32_t connection_slot = -1;
    NetQueue local_players;  // payload: NetPlayer
    NetQueue remote_players; // payload: NetPlayer
    uint8_t hosting = 0;
    uint8_t stop_request = 1;
    uint8_t worker_running = 0;
    uint8_t accept_joins = 1;
    MutexHandle mutex = nullptr;
    NetQueue received_packets;
    NetQueue replies;
    NetQueue left_player_ids;
};

// Leave message (type 4, no payload) for ids 1..65279 on the connection slot.
void net_game_send_leave(NetGame& game, uint16_t id);
// Stops the worker, closes both slots and resets.
void net_game_close(NetGame& game);
// The program-end steps for the object: leave messages, close, every socket
// closed, the mutex destroyed and every queue emptied.
void net_game_release(NetGame& game);

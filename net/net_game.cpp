// Start-up and program-end side of the multiplayer object. This stand-in
// never starts a game, so it holds no start of the socket layer.
#include "net/net_game.h"

#include "net/socket_layer.h"
#include "net/socket_layer_internal.h"

#include <cstring>
#include <ctime>

namespace {

void free_queue(NetQueue& queue, bool holds_players)
{
    NetQueueNode* node = queue.head;
    while (node) {
        NetQueueNode* next = node->next;
        if (holds_players) {
            auto* player = static_cast<NetPlayer*>(node->payload);
            if (player)
                free_queue(player->packets, false);
            delete player;
        } else {
            delete[] static_cast<uint8_t*>(node->payload);
        }
        delete node;
        node = next;
    }
    queue = NetQueue {};
}

} // namespace

void net_game_send_leave(NetGame& game, uint16_t id)
{
    if (id < 1 || id > 65279)
        return;
    // Type 4, no payload, id as source: 8 bytes.
    uint8_t message[8] = { 4, 0, 0, 0, 0, 0, 0, 0 };
    std::memcpy(message + 2, &id, sizeof id);
    net_send_all(game.connection_slot, message, sizeof message, nullptr);
}

void net_game_close(NetGame& game)
{
    thr_mutex_lock(&game.mutex);
    bool running = game.worker_running != 0;
    thr_mutex_unlock(&game.mutex);
    if (running) {
        thr_mutex_lock(&game.mutex);
        game.stop_request = 1;
        thr_mutex_unlock(&game.mutex);
        for (;;) {
            thr_mutex_lock(&game.mutex);
            running = game.worker_running != 0;
            thr_mutex_unlock(&game.mutex);
            if (!running)
                break;
            struct timespec pause { 0, 50000 };
            nanosleep(&pause, nullptr);
        }
    }
    if (game.listen_slot != -1) {
        net_close(game.listen_slot);
        game.listen_slot = -1;
    }
    if (game.connection_slot != -1) {
        net_close(game.connection_slot);
        game.connection_slot = -1;
    }
    game.accept_joins = 1;
    game.own_player_id = 0;
    game.stop_request = 1;
    game.worker_running = 0;
    game.next_player_id = 101;
}

void net_game_release(NetGame& game)
{
    for (NetQueueNode* n = game.local_players.head; n; n = n->next) {
        if (auto* player = static_cast<NetPlayer*>(n->payload))
            net_game_send_leave(game, player->id);
    }
    net_game_close(game);
    // The process ends: whatever is still open closes now.
    net_shutdown_all();
    thr_mutex_destroy(&game.mutex);
    free_queue(game.left_player_ids, false);
    free_queue(game.replies, false);
    free_queue(game.received_packets, false);
    free_queue(game.remote_players, true);
    free_queue(game.local_players, true);
}

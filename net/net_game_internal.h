// What the multiplayer commands and the worker share. net/ only.
#pragma once

#include "net/net_game.h"

// Holds the game's mutex for a scope.
class NetGameLock {
public:
    explicit NetGameLock(NetGame& game)
        : m_game(game)
    {
        thr_mutex_lock(&m_game.mutex);
    }
    ~NetGameLock() { thr_mutex_unlock(&m_game.mutex); }
    NetGameLock(NetGameLock const&) = delete;
    NetGameLock& operator=(NetGameLock const&) = delete;

private:
    NetGame& m_game;
};

// Releases the game's mutex for a scope inside a NetGameLock.
class NetGameUnlock {
public:
    explicit NetGameUnlock(NetGame& game)
        : m_game(game)
    {
        thr_mutex_unlock(&m_game.mutex);
    }
    ~NetGameUnlock() { thr_mutex_lock(&m_game.mutex); }
    NetGameUnlock(NetGameUnlock const&) = delete;
    NetGameUnlock& operator=(NetGameUnlock const&) = delete;

private:
    NetGame& m_game;
};

// Closes the game's two sockets, gives back its start of the socket layer
// and resets the object, `running` last. Called by the worker as it ends,
// and by the commands when no worker runs.
void net_game_close_sockets(NetGame& game);

// The id of a player that left, for the host's program (lock held): the
// oldest goes when the queue is full.
inline void net_game_note_left(NetGame& game, uint16_t id)
{
    if (!game.hosting)
        return;
    if (game.left_ids.count >= net_game_max_left_ids) {
        uint16_t oldest;
        game.left_ids.pop_front(oldest);
        ++game.dropped;
    }
    game.left_ids.emplace_back(id);
}

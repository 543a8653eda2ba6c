// The multiplayer worker. Each pass announces new local players to the host,
// reads what arrived on the connection to the host and, on the host, takes
// one new client and one message from each client; then it delivers texts to
// the local players, does the host's work (registrations, leaves, relayed
// texts, answers) and the client's (assigned ids, answers), closes the
// connections that failed to register in time, and waits until a socket has
// something or 2 ms pass.
//
// Nothing a peer does can stall it: reads never wait, a message that comes in
// pieces is completed in a later pass, and what goes to a client is queued
// and sent as the client takes it; a client that stops taking is dropped
// once its queue is full. Every wait inside a pass is bounded, so a stop is
// seen soon whatever the peers do. Nor can connections that never register
// lock players out: they give way to newer ones when the table is full, and
// are closed at the registration deadline.
#include "net/net_game.h"

#include "net/net_game_internal.h"
#include "net/socket_layer.h"
#include "net/socket_layer_internal.h"

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// How long a registration may wait for the host to take it.
constexpr int32_t registration_send_timeout_ms = 500;
// The longest idle wait between passes.
constexpr int32_t idle_wait_ms = 2;

// Bytes read from one connection and not yet handed out as messages.
class MessageReader {
public:
    enum class Result { message, nothing, closed };

    // The next whole message, reading only when none is buffered. A length
    // beyond the payload area closes the connection: those bytes are never
    // copied anywhere.
    Result next(int32_t slot, NetPacket& out)
    {
        for (;;) {
            if (m_refused)
                return Result::closed;
            if (take(out))
                return Result::message;
            if (m_refused)
                return Result::closed;
            int32_t have = m_end - m_begin;
            if (m_begin > 0) {
                std::memmove(m_buffer, m_buffer + m_begin, size_t(have));
                m_begin = 0;
                m_end = have;
            }
            int32_t n = net_recv_within(slot, m_buffer + m_end, int32_t(sizeof m_buffer) - m_end, 0);
            if (n > 0)
                m_end += n;
            else if (n == net_recv_nothing)
                return Result::nothing;
            else
                return Result::closed; // closed, reset, or an error that will not pass
        }
    }

    bool has_message() const
    {
        int32_t have = m_end - m_begin;
        return have >= net_header_size + 1 && have >= length() + net_header_size + 1;
    }

private:
    int32_t length() const { return net_get_u16(m_buffer + m_begin + 1); }

    bool take(NetPacket& out)
    {
        int32_t have = m_end - m_begin;
        if (have < net_header_size + 1)
            return false;
        int32_t len = length();
        if (len > net_payload_max) {
            m_refused = true;
            return false;
        }
        int32_t size = net_header_size + len + 1;
        if (have < size)
            return false;
        std::memcpy(out.bytes, m_buffer + m_begin, size_t(size));
        // Whatever the sender put there: the text ends at len, and nothing of
        // an earlier message shows through a short one.
        std::memset(out.bytes + size - 1, 0, sizeof out.bytes - size_t(size - 1));
        m_begin += size;
        return true;
    }

    // Room for a whole message and a whole partial one behind it.
    uint8_t m_buffer[2 * net_message_max];
    int32_t m_begin = 0;
    int32_t m_end = 0;
    bool m_refused = false;
};

// Bytes waiting for a client to take them.
class Backlog {
public:
    // False when the bytes would pass the limit (nothing is added then).
    bool add(uint8_t const* bytes, int32_t n, size_t limit)
    {
        if (pending() + size_t(n) > limit)
            return false;
        m_bytes.insert(m_bytes.end(), bytes, bytes + n);
        return true;
    }

    size_t pending() const { return m_bytes.size() - m_sent; }

    // Sends what the connection takes now; false when it failed.
    bool flush(int32_t slot)
    {
        while (m_sent < m_bytes.size()) {
            int32_t n = net_send_some(slot, m_bytes.data() + m_sent, int32_t(m_bytes.size() - m_sent));
            if (n < 0)
                return false;
            if (n == 0)
                break;
            m_sent += size_t(n);
        }
        if (m_sent == m_bytes.size()) {
            m_bytes.clear();
            m_sent = 0;
        } else if (m_sent >= m_bytes.size() / 2) {
            m_bytes.erase(m_bytes.begin(), m_bytes.begin() + std::ptrdiff_t(m_sent));
            m_sent = 0;
        }
        return true;
    }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_sent = 0;
};

// One of the host's accepted connections.
struct Client {
    int32_t slot = -1;
    bool self = false;   // the host's own connection to itself
    bool failed = false; // to be dropped: it closed, stopped taking, or did not register in time
    // Until the host takes a registration over it, a connection holds a
    // place for nobody: it must register before the deadline.
    bool registered = false;
    int64_t accepted_ms = 0;
    uint64_t accepted_order = 0; // the oldest gives way first
    int32_t players = 0;
    MessageReader in;
    Backlog out;
};

class Worker {
public:
    explicit Worker(NetGame& game)
        : m_game(game)
        , m_owner(size_t(net_id_everyone) + 1, -1)
        , m_client_of_slot(size_t(net_slot_count), nullptr)
    {
        NetGameLock lock(m_game);
        m_connection = m_game.connection_slot;
        m_listen = m_game.listen_slot;
        m_clock_ms = m_game.clock_ms;
        for (auto* n = m_game.remote_players.head; n; n = n->next)
            m_owner[n->value.id] = int16_t(n->value.slot);
    }

    ~Worker()
    {
        for (auto& c : m_clients)
            net_close(c->slot);
    }

    Worker(Worker const&) = delete;
    Worker& operator=(Worker const&) = delete;

    // Passes until a stop or until the host's connection closes.
    void run()
    {
        if (m_listen != -1)
            m_know_self = net_local_endpoint(m_connection, &m_self);
        bool host_there = true;
        while (host_there && announce()) {
            m_now_ms = m_clock_ms();
            // What came before the host went is still handled.
            host_there = read_host_link();
            if (m_listen != -1 && host_there) {
                accept_client();
                read_clients();
            }
            {
                NetGameLock lock(m_game);
                check_senders();
                deliver_texts();
                if (m_listen != -1)
                    host_work();
                client_work();
                m_game.received.clear();
            }
            if (!host_there)
                break;
            close_unregistered();
            flush_clients();
            wait();
        }
    }

private:
    // Registrations of new local players; false once a stop is asked for.
    bool announce()
    {
        NetGameLock lock(m_game);
        for (;;) {
            if (m_game.stop)
                return false;
            auto* n = m_game.local_players.find([](NetPlayer const& p) { return p.id == net_id_new; });
            if (!n)
                return true;
            NetRegistration record;
            record.slot = n->value.slot;
            record.id = n->value.id;
            record.query = n->value.query;
            std::memcpy(record.name, n->value.name, sizeof record.name);
            // Announced whether the send succeeds or not: a registration that
            // is lost times out in the command that waits for it.
            n->value.id = net_id_announced;
            uint8_t payload[net_registration_size];
            net_encode_registration(record, payload);
            NetPacket m = net_make_packet(net_msg_register, net_id_host, 0, payload, net_registration_size);
            NetGameUnlock unlock(m_game);
            net_send_all_within(m_connection, m.bytes, m.wire_size(), nullptr, registration_send_timeout_ms);
        }
    }

    // Everything waiting on the connection to the host, up to a bound per
    // pass; false when the host has gone.
    bool read_host_link()
    {
        NetPacket p;
        for (int32_t i = 0; i < net_game_max_reads_per_pass; ++i) {
            switch (m_host_link.next(m_connection, p)) {
            case MessageReader::Result::message: {
                NetGameLock lock(m_game);
                m_game.received.emplace_back(NetReceived { p, -1 });
                break;
            }
            case MessageReader::Result::nothing:
                return true;
            case MessageReader::Result::closed:
                return false;
            }
        }
        return true;
    }

    void accept_client()
    {
        m_accept_failed = false;
        {
            NetGameLock lock(m_game);
            if (!m_game.accept_joins)
                return;
        }
        NetAddress peer;
        int32_t slot = net_tcp_accept_checked(m_listen, &peer, &m_accept_failed);
        if (slot >= 0)
            take_client(slot, peer);
    }

    // A full table makes room by closing the connection that has waited
    // longest without registering. Only when every place is held by
    // registered players (or the host's own connection) is the newcomer
    // refused, at once, so that it leaves the backlog rather than wait there.
    void take_client(int32_t slot, NetAddress const& peer)
    {
        if (m_clients.size() >= size_t(net_game_max_clients) && !drop_oldest_unregistered()) {
            net_close(slot);
            NetGameLock lock(m_game);
            ++m_game.dropped;
            return;
        }
        auto c = std::make_unique<Client>();
        c->slot = slot;
        c->self = m_know_self && peer.host == m_self.host && peer.port == m_self.port;
        c->accepted_ms = m_now_ms;
        c->accepted_order = m_accepted++;
        m_client_of_slot[size_t(slot)] = c.get();
        m_clients.push_back(std::move(c));
    }

    // The host's own connection registers its players whenever the host's
    // program makes them: it is never held to the deadline.
    static bool unregistered(Client const& c) { return !c.self && !c.registered; }

    bool drop_oldest_unregistered()
    {
        size_t oldest = m_clients.size();
        for (size_t k = 0; k < m_clients.size(); ++k) {
            Client const& c = *m_clients[k];
            if (unregistered(c) && (oldest == m_clients.size() || c.accepted_order < m_clients[oldest]->accepted_order))
                oldest = k;
        }
        if (oldest == m_clients.size())
            return false;
        drop_client(oldest);
        NetGameLock lock(m_game);
        ++m_game.dropped;
        return true;
    }

    // The deadline counts from the accept, not from the last byte: a peer
    // that sends half a registration, or a byte now and then, goes too. The
    // flush that follows drops it unflushed.
    void close_unregistered()
    {
        for (auto& c : m_clients) {
            if (unregistered(*c) && m_now_ms - c->accepted_ms >= net_game_registration_deadline_ms)
                c->failed = true;
        }
    }

    // At most one message from each client.
    void read_clients()
    {
        NetPacket p;
        for (size_t k = 0; k < m_clients.size(); ++k) {
            Client& c = *m_clients[k];
            switch (c.in.next(c.slot, p)) {
            case MessageReader::Result::message: {
                NetGameLock lock(m_game);
                m_game.received.emplace_back(NetReceived { p, c.slot });
                break;
            }
            case MessageReader::Result::nothing:
                break;
            case MessageReader::Result::closed:
                // The last client moves into k and waits for the next pass.
                drop_client(k);
                break;
            }
        }
    }

    // The client goes with its players, whose ids the host's program can
    // then pop as players that left.
    void drop_client(size_t k)
    {
        int32_t slot = m_clients[k]->slot;
        {
            NetGameLock lock(m_game);
            for (auto* n = m_game.remote_players.head; n;) {
                if (n->value.slot == slot) {
                    m_owner[n->value.id] = -1;
                    net_game_note_left(m_game, n->value.id);
                    n = m_game.remote_players.erase(n);
                } else {
                    n = n->next;
                }
            }
        }
        net_close(slot);
        m_client_of_slot[size_t(slot)] = nullptr;
        std::swap(m_clients[k], m_clients.back());
        m_clients.pop_back();
    }

    bool owns(int32_t slot, uint16_t id) const { return m_owner[id] == slot; }

    // A client may speak only for the players registered over its own
    // connection (lock held).
    void check_senders()
    {
        for (auto* n = m_game.received.head; n;) {
            NetReceived const& r = n->value;
            uint8_t type = r.packet.type();
            bool speaks_for_a_player
                = type == net_msg_text || type == net_msg_leave || (type >= net_msg_count && type <= net_msg_handshake);
            if (r.from_slot != -1 && speaks_for_a_player && !owns(r.from_slot, r.packet.src()))
                n = m_game.received.erase(n);
            else
                n = n->next;
        }
    }

    // Texts for players of this machine (lock held).
    void deliver_texts()
    {
        for (auto* n = m_game.received.head; n;) {
            NetPacket const& p = n->value.packet;
            NetQueueNode<NetPlayer>* player = nullptr;
            if (p.type() == net_msg_text && net_is_player_id(p.dest()))
                player = m_game.local_players.find([&](NetPlayer const& q) { return q.id == p.dest(); });
            if (!player) {
                n = n->next;
                continue;
            }
            if (player->value.packets.count < net_game_max_texts_per_player)
                player->value.packets.emplace_back(p);
            else
                ++m_game.dropped;
            n = m_game.received.erase(n);
        }
    }

    // Queues a message for a client; a client that stopped taking its
    // messages is dropped, except the host's own connection, which only
    // loses the message.
    void send_to(int32_t slot, NetPacket const& p)
    {
        Client* c = slot >= 0 && slot < net_slot_count ? m_client_of_slot[size_t(slot)] : nullptr;
        if (!c || c->failed)
            return;
        if (c->out.add(p.bytes, p.wire_size(), size_t(net_game_client_backlog)))
            return;
        ++m_game.dropped;
        if (!c->self)
            c->failed = true;
    }

    // Messages from the clients (lock held). Messages from the connection to
    // the host are the client's work.
    void host_work()
    {
        for (auto* n = m_game.received.head; n;) {
            NetReceived const& r = n->value;
            NetPacket const& p = r.packet;
            if (r.from_slot == -1) {
                n = n->next;
                continue;
            }
            uint8_t type = p.type();
            bool handled = true;
            if (type == net_msg_text)
                relay(p);
            else if (p.dest() != net_id_host)
                handled = false; // not for the host: left alone
            else if (type == net_msg_register)
                add_player(r.from_slot, p);
            else if (type == net_msg_leave)
                remove_player(p.src());
            else if (type >= net_msg_count && type <= net_msg_handshake)
                answer(p);
            else
                handled = false;
            n = handled ? m_game.received.erase(n) : n->next;
        }
    }

    void relay(NetPacket const& p)
    {
        if (p.dest() != net_id_everyone) {
            if (net_is_player_id(p.dest()) && m_owner[p.dest()] != -1)
                send_to(m_owner[p.dest()], p);
            return;
        }
        NetPacket copy = p;
        for (auto* n = m_game.remote_players.head; n; n = n->next) {
            NetPlayer const& player = n->value;
            if (player.query || player.id == p.src())
                continue;
            copy.set_dest(player.id);
            send_to(player.slot, copy);
        }
    }

    // The next id nobody holds, from 101 up to 0xFEFF and round again; 0
    // when every one is held.
    uint16_t free_id()
    {
        for (int32_t tries = 0; tries <= int32_t(net_id_last); ++tries) {
            uint16_t id = m_game.next_id;
            bool in_range = id >= net_id_first_given && id < net_id_last;
            m_game.next_id = in_range ? uint16_t(id + 1) : net_id_first_given;
            if (net_is_player_id(id) && m_owner[id] == -1)
                return id;
        }
        return 0;
    }

    void add_player(int32_t slot, NetPacket const& p)
    {
        if (!m_game.accept_joins)
            return;
        Client* c = m_client_of_slot[size_t(slot)];
        uint16_t id = c && c->players < net_game_max_players_per_connection ? free_id() : 0;
        if (!id) {
            ++m_game.dropped;
            return;
        }
        NetRegistration record = net_decode_registration(p.payload());
        NetPlayer& player = m_game.remote_players.emplace_back();
        player.slot = slot;
        player.id = id;
        player.query = record.query;
        std::memcpy(player.name, record.name, sizeof player.name);
        m_owner[id] = int16_t(slot);
        ++c->players;
        c->registered = true;
        send_to(slot, net_make_packet(net_msg_id, id, 0));
    }

    void remove_player(uint16_t id)
    {
        for (auto* n = m_game.remote_players.head; n;) {
            if (n->value.id != id) {
                n = n->next;
                continue;
            }
            if (Client* c = m_client_of_slot[size_t(n->value.slot)])
                --c->players;
            m_owner[id] = -1;
            net_game_note_left(m_game, id);
            n = m_game.remote_players.erase(n);
        }
    }

    // Requests about the player list; the answer goes to the asker's own
    // connection (the sender check made sure it has one).
    void answer(NetPacket const& request)
    {
        uint8_t type = request.type();
        uint16_t to = request.src();
        uint16_t value = net_get_u16(request.payload());
        auto listed = [](NetPlayer const& p) { return !p.query && net_is_player_id(p.id); };
        NetPacket reply;
        if (type == net_msg_count) {
            uint16_t count = 0;
            for (auto* n = m_game.remote_players.head; n; n = n->next)
                count += listed(n->value);
            reply = net_make_packet_u16(type, to, 0, count);
        } else if (type == net_msg_player_id) {
            uint16_t id = 0;
            uint16_t seen = 0;
            for (auto* n = m_game.remote_players.head; n && !id; n = n->next) {
                if (listed(n->value) && seen++ == value)
                    id = n->value.id;
            }
            reply = net_make_packet_u16(type, to, 0, id);
        } else if (type == net_msg_player_name) {
            auto* n = m_game.remote_players.find([&](NetPlayer const& p) { return p.id == value; });
            char const* name = n && n->value.name[0] ? n->value.name : "NO_DATA";
            reply = net_make_packet(type, to, 0, name, int32_t(std::strlen(name)));
        } else {
            reply = net_make_packet_u16(type, to, 0, 1);
        }
        if (m_owner[to] != -1)
            send_to(m_owner[to], reply);
    }

    // Ids and answers from the host (lock held); everything else left over
    // this pass is dropped after it.
    void client_work()
    {
        for (auto* n = m_game.received.head; n; n = n->next) {
            NetReceived const& r = n->value;
            if (r.from_slot != -1 || r.packet.src() != net_id_host)
                continue;
            uint8_t type = r.packet.type();
            if (type > 99) {
                if (m_game.replies.count < net_game_max_replies)
                    m_game.replies.emplace_back(r.packet);
                else
                    ++m_game.dropped;
            } else if (type == net_msg_id && net_is_player_id(r.packet.dest())) {
                // FIXME: the answer names no registration, so one that comes
                // after its player gave up waiting goes to the next player
                // announced, whose own answer then finds nobody: that player
                // holds an id the host gave to another registration.
                auto* waiting = m_game.local_players.find([](NetPlayer const& p) { return p.id == net_id_announced; });
                if (waiting)
                    waiting->value.id = r.packet.dest();
            }
        }
    }

    void flush_clients()
    {
        for (size_t k = 0; k < m_clients.size();) {
            Client& c = *m_clients[k];
            if (!c.failed && !c.out.flush(c.slot))
                c.failed = true;
            if (c.failed)
                drop_client(k); // the last client moves into k: flushed next
            else
                ++k;
        }
    }

    // Until a socket has something for this pass, or the idle wait is over.
    void wait()
    {
        bool joins;
        {
            NetGameLock lock(m_game);
            joins = m_game.accept_joins != 0;
        }
        bool work_buffered = m_host_link.has_message();
        m_waits.clear();
        m_waits.push_back(NetWaitSlot { m_connection });
        // A listener whose accept failed (out of descriptors) stays ready
        // while its connection waits: left out, it is tried again after the
        // idle wait rather than in a loop that never waits.
        if (m_listen != -1 && joins && !m_accept_failed)
            m_waits.push_back(NetWaitSlot { m_listen });
        for (auto const& c : m_clients) {
            m_waits.push_back(NetWaitSlot { c->slot, c->out.pending() > 0 });
            work_buffered = work_buffered || c->in.has_message();
        }
        net_wait(m_waits.data(), int32_t(m_waits.size()), work_buffered ? 0 : idle_wait_ms);
    }

    NetGame& m_game;
    int32_t m_connection = -1;
    int32_t m_listen = -1;
    bool m_accept_failed = false;
    int64_t (*m_clock_ms)() = nullptr;
    int64_t m_now_ms = 0; // read once per pass
    uint64_t m_accepted = 0;
    NetAddress m_self {};
    bool m_know_self = false;
    MessageReader m_host_link;
    std::vector<std::unique_ptr<Client>> m_clients;
    // The connection each remote player's id is held by (-1: a free id).
    std::vector<int16_t> m_owner;
    std::vector<Client*> m_client_of_slot;
    std::vector<NetWaitSlot> m_waits;
};

} // namespace

void* net_game_worker(void* argument)
{
    NetGame& game = *static_cast<NetGame*>(argument);
    {
        Worker worker(game);
        worker.run();
    }
    // Its last acts: the sockets closed, the game reset and `running`
    // cleared as the very last change; the game is not touched after it.
    net_game_close_sockets(game);
    return nullptr;
}

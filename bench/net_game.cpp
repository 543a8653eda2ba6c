// The multiplayer host over loopback: texts per second relayed through the
// host between 1, 8 and 32 scripted clients (each sends one text to the next
// client's player per round and reads the one sent to it), the round trip of
// a registration and of a request from a client, and the host's own count
// command through its connection to itself.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include "core/rt_string.h"
#include "net/net_game.h"
#include "tests/support/loopback_sockets.h"
#include "tests/support/net_loopback_names.h"

namespace {

// Two bytes, low byte first: 0x0102 gives "\x02\x01".
std::string le16(uint16_t v)
{
    return std::string { char(v & 0xFF), char(v >> 8) };
}

// A message is always 8 + payload bytes: type, payload length, dest and src (each two
// little-endian bytes), the payload, then one zero byte. get() relies on that total, so an empty
// payload gives exactly 8 bytes.
std::string message(uint8_t type, uint16_t dest, uint16_t src, std::string const& payload = "")
{
    return std::string(1, char(type)) + le16(uint16_t(payload.size())) + le16(dest) + le16(src) + payload
        + std::string(1, '\0');
}

std::string registration(std::string const& name, uint8_t query)
{
    // Eight fixed bytes come before the name, so resizing to 148 leaves room for 140 name bytes
    // and cuts any longer name.
    std::string r = std::string(4, '\xFF') + "\xFE\xFF" + char(query) + '\0' + name;
    r.resize(148, '\0');
    return message(1, 0, 0, r);
}

// A scripted client on a blocking plain socket.
struct Client {
    int fd = -1;

    explicit Client(uint16_t port) { fd = net_test::loopback_connect(port, 0, true); }
    ~Client() { close(fd); }

    bool put(std::string const& bytes)
    {
        return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }

    // One whole message; "" when the connection ended.
    std::string get()
    {
        std::string m(8, '\0');
        if (!read_exactly(&m[0], 8))
            return "";
        // The payload length sits in bytes 1 and 2. The first 8 bytes already hold the header plus
        // one byte, so len more bytes complete the message.
        size_t len = uint8_t(m[1]) | uint8_t(m[2]) << 8;
        m.resize(8 + len);
        // A partial message also yields "", so callers cannot tell it apart from a closed
        // connection.
        return read_exactly(&m[8], len) ? m : "";
    }

    uint16_t join(std::string const& name, uint8_t query = 0)
    {
        put(registration(name, query));
        std::string answer = get();
        // Only an answer with an empty payload counts as acceptance, and the id comes from its
        // dest field. Any other answer gives 0, which callers treat as failure.
        return answer.size() == 8 ? uint16_t(uint8_t(answer[3]) | uint8_t(answer[4]) << 8) : 0;
    }

    bool read_exactly(char* out, size_t n)
    {
        // recv may return fewer bytes than asked, so this loops; 0 or an error stops it with
        // false.
        for (size_t got = 0; got < n;) {
            ssize_t r = recv(fd, out + got, n - got, 0);
            if (r <= 0)
                return false;
            got += size_t(r);
        }
        return true;
    }
};

struct Host {
    net_test::LoopbackNames names;
    NetGame* game = net_game_create();
    uint16_t port = 0;

    Host()
    {
        // Tries ports 41000 to 41099 until the host accepts one. If none does, port ends at 41100
        // and clients connect there.
        for (port = 41000; port < 41100 && !net_game_host(*game, port); ++port) {}
    }
    ~Host()
    {
        net_game_release(*game);
        delete game;
    }
};

void BM_TextsThroughHost(benchmark::State& state)
{
    Host host;
    size_t const n = size_t(state.range(0));
    std::vector<std::unique_ptr<Client>> clients;
    std::vector<uint16_t> ids;
    for (size_t i = 0; i < n; ++i) {
        clients.push_back(std::make_unique<Client>(host.port));
        // Each client registers before the next one connects, under the names c0, c1 and so on.
        ids.push_back(clients.back()->join("c" + std::to_string(i)));
        if (!ids.back()) {
            state.SkipWithError("registration failed");
            return;
        }
    }
    std::vector<std::string> texts;
    for (size_t i = 0; i < n; ++i)
        texts.push_back(message(3, ids[(i + 1) % n], ids[i], "a text of some thirty bytes...."));
    for (auto _ : state) {
        // All sends go out before any read, so each client has exactly one text waiting when its
        // turn to read comes.
        for (size_t i = 0; i < n; ++i)
            clients[i]->put(texts[i]);
        for (size_t i = 0; i < n; ++i) {
            if (clients[i]->get().empty()) {
                state.SkipWithError("connection ended");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n));
}

void BM_RegistrationRoundTrip(benchmark::State& state)
{
    Host host;
    Client client(host.port);
    for (auto _ : state) {
        uint16_t id = client.join("p");
        if (!id) {
            state.SkipWithError("registration failed");
            return;
        }
        client.put(message(4, 0, id)); // leaves again: the next one is new
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RequestRoundTrip(benchmark::State& state)
{
    Host host;
    Client client(host.port);
    // Two registrations on one connection: the first, with query 1, supplies the src id of every
    // count request.
    uint16_t asker = client.join("query", 1);
    client.join("player");
    std::string const count = message(101, 0, asker);
    for (auto _ : state) {
        client.put(count);
        // The answer must carry a two-byte payload (8 + 2).
        if (client.get().size() != 10) {
            state.SkipWithError("no answer");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_HostCountCommand(benchmark::State& state)
{
    Host host;
    // The player is made on the host directly, so the count must stay 1 on every iteration.
    net_game_create_player(*host.game, RtString("Ann"));
    for (auto _ : state) {
        if (net_game_player_count(*host.game) != 1) {
            state.SkipWithError("wrong count");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// Wall time is measured, since much of each round is spent blocked in recv.
BENCHMARK(BM_TextsThroughHost)->ArgName("clients")->Arg(1)->Arg(8)->Arg(32)->UseRealTime();
BENCHMARK(BM_RegistrationRoundTrip)->UseRealTime();
BENCHMARK(BM_RequestRoundTrip)->UseRealTime();
BENCHMARK(BM_HostCountCommand)->UseRealTime();

} // namespace

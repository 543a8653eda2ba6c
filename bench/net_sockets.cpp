// Messages per second over one loopback TCP connection, 8-byte and 1 KB:
// through the socket layer (send-all, then receives until the message is
// in), and through plain BSD send and recv on the same kind of connection in
// the same run. The difference is the layer's cost per message: the slot
// lookups, the send turn and the bounded-wait bookkeeping.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/socket_layer.h"
#include "net/socket_layer_internal.h"
#include "tests/support/loopback_sockets.h"
#include "tests/support/net_loopback_names.h"

namespace {

struct LayerPair {
    int32_t server = -1, client = -1, accepted = -1;

    LayerPair()
    {
        net_init();
        server = net_tcp_listen(0);
        NetAddress local;
        net_local_endpoint(server, &local);
        NetAddress to;
        net_make_addr(&to, 127, 0, 0, 1, ntohs(local.port));
        client = net_tcp_connect(to);
        while (accepted < 0)
            accepted = net_tcp_accept(server, nullptr);
        net_set_blocking(accepted, 1);
    }
    ~LayerPair() { net_shutdown_all(); }
};

void BM_LayerMessages(benchmark::State& state)
{
    net_test::LoopbackNames names;
    LayerPair pair;
    int32_t size = int32_t(state.range(0));
    std::vector<char> out(size_t(size), 'm');
    std::vector<char> in(static_cast<size_t>(size));
    for (auto _ : state) {
        net_send_all(pair.client, out.data(), size, nullptr);
        for (int32_t got = 0; got < size;) {
            int32_t n = net_recv(pair.accepted, in.data() + got, size - got);
            if (n <= 0) {
                state.SkipWithError("receive failed");
                return;
            }
            got += n;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_PlainMessages(benchmark::State& state)
{
    uint16_t port = 0;
    int listener = net_test::loopback_listen(port, 1);
    int client = net_test::loopback_connect(port);
    int accepted = accept(listener, nullptr, nullptr);
    size_t size = size_t(state.range(0));
    std::vector<char> out(size, 'm');
    std::vector<char> in(size);
    for (auto _ : state) {
        for (size_t sent = 0; sent < size;)
            sent += size_t(send(client, out.data() + sent, size - sent, MSG_NOSIGNAL));
        for (size_t got = 0; got < size;)
            got += size_t(recv(accepted, in.data() + got, size - got, 0));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(size));
    close(accepted);
    close(client);
    close(listener);
}

BENCHMARK(BM_LayerMessages)->Arg(8)->Arg(1024);
BENCHMARK(BM_PlainMessages)->Arg(8)->Arg(1024);

} // namespace

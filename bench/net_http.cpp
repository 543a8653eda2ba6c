// HTTP GETs from the in-test server on 127.0.0.1: requests per second for a
// small page into a string, and megabytes per second for a 4 MB body into a
// string and into a file (through its temporary file and rename).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "core/rt_string.h"
#include "net/http.h"
#include "tests/support/http_test_server.h"
#include "tests/support/net_loopback_names.h"

namespace {

std::string reply(size_t body)
{
    return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + std::string(body, 'b');
}

void BM_SmallGets(benchmark::State& state)
{
    net_test::LoopbackNames names;
    net_test::HttpTestServer server({ reply(512) });
    RtString host("127.0.0.1"), path("/page");
    for (auto _ : state) {
        RtString body = net_http_get_to_string(host, path, server.port(), 4096);
        if (body.length != 512) {
            state.SkipWithError("short body");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_LargeGetToString(benchmark::State& state)
{
    net_test::LoopbackNames names;
    size_t const size = 4 << 20;
    net_test::HttpTestServer server({ reply(size) });
    RtString host("127.0.0.1"), path("/big");
    for (auto _ : state) {
        RtString body = net_http_get_to_string(host, path, server.port(), int32_t(size));
        benchmark::DoNotOptimize(body.data);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(size));
}

void BM_LargeGetToFile(benchmark::State& state)
{
    net_test::LoopbackNames names;
    size_t const size = 4 << 20;
    net_test::HttpTestServer server({ reply(size) });
    RtString host("127.0.0.1"), path("/big"), file("/tmp/sorvel-bench-net-http.bin");
    for (auto _ : state) {
        if (net_http_get_to_file(host, path, server.port(), file) != 1) {
            state.SkipWithError("fetch failed");
            return;
        }
    }
    std::remove(file.data);
    state.SetBytesProcessed(state.iterations() * int64_t(size));
}

BENCHMARK(BM_SmallGets)->UseRealTime();
BENCHMARK(BM_LargeGetToString)->UseRealTime();
BENCHMARK(BM_LargeGetToFile)->UseRealTime();

} // namespace

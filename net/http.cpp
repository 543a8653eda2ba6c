// The two GET commands: the request on a blocking connection, receives that
// give up after a silence, and the body into a file (through a temporary file
// that replaces the old one only on success) or into a string.
#include "net/http.h"

#include "core/rt_string.h"
#include "files/file_stream.h"
#include "net/http_response.h"
#include "net/socket_layer.h"
#include "net/socket_layer_internal.h"

#include <cstdio>
#include <string>

namespace {

// FIXME: the timeout bounds each receive, not the fetch: a server that
// sends a byte every nine seconds holds a GET (and the program waiting on
// it) for as long as it likes.
constexpr int32_t default_timeout_ms = 10000;
int32_t receive_timeout_ms = default_timeout_ms;

uint16_t http_port(int32_t port)
{
    uint16_t p = uint16_t(port & 0xFFFF);
    return p == 0 ? 80 : p;
}

int32_t receive_piece(void* context, uint8_t* buffer, int32_t size)
{
    int32_t n = net_recv_within(*static_cast<int32_t*>(context), buffer, size, receive_timeout_ms);
    return n >= 0 ? n : -1;
}

// Connects, sends the request and reads the response into sink; the socket
// layer's start and the connection are released on every path.
bool fetch(char const* host, std::string const& request, uint16_t port, HttpBodySink& sink)
{
    net_init();
    bool ok = false;
    NetAddress to = net_resolve(host, port);
    int32_t slot = net_is_no_address(to) ? -1 : net_tcp_connect(to);
    if (slot >= 0) {
        net_set_blocking(slot, 1);
        if (net_send_all(slot, request.data(), int32_t(request.size()), nullptr) > 0)
            ok = http_read_response(receive_piece, &slot, sink);
        net_close(slot);
    }
    net_shutdown();
    return ok;
}

class FileBody final : public HttpBodySink {
public:
    explicit FileBody(FileStream& stream)
        : m_stream(stream)
    {
    }
    bool take(uint8_t const* bytes, int32_t n) override { return file_stream_write(m_stream, bytes, size_t(n)); }

private:
    FileStream& m_stream;
};

} // namespace

int32_t net_http_get_to_file(RtString const& host, RtString const& path, int32_t port, RtString const& file)
{
    if (file_is_mem_name(file.data))
        return 0;
    std::string request;
    if (!http_build_request(host.data, path.data, request))
        return 0;
    // An empty name names no file: the write is refused before any traffic.
    if (!*file.data) {
        std::printf("can't write to file: %s\n", file.data);
        return 0;
    }
    FileStream stream;
    if (!file_open_write_case(stream, file.data))
        return 0;
    FileBody body(stream);
    if (!fetch(host.data, request, http_port(port), body)) {
        file_stream_abort(stream);
        return 0;
    }
    return file_stream_finish_write(stream);
}

RtString net_http_get_to_string(RtString const& host, RtString const& path, int32_t port, int32_t max_length)
{
    std::string request;
    if (!http_build_request(host.data, path.data, request))
        return RtString();
    HttpStringBody body(max_length);
    fetch(host.data, request, http_port(port), body);
    return RtString(body.text().c_str());
}

void net_http_set_receive_timeout(int32_t milliseconds)
{
    receive_timeout_ms = milliseconds < 1 ? default_timeout_ms : milliseconds;
}

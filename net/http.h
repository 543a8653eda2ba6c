// HTTP/1.0 GET over one TCP connection, into a file or a string. A minimal
// client: no status, header field, redirect or chunked encoding is looked
// at; the body is everything after the header's blank line until the server
// closes. Port 0 means 80; only the low 16 bits of a port count.
#pragma once

#include <cstdint>

class RtString;

// 1 when the request went out and the server closed in order after a whole
// header, with the body in the file; else 0, and the file is as it was. A
// memory name, or a host and path that do not fit one request or hold a CR
// or LF, give 0 before anything is opened or sent.
int32_t net_http_get_to_file(RtString const& host, RtString const& path, int32_t port, RtString const& file);

// The body, at most max_length bytes and cut at its first zero byte; what
// was received before a failure; "" when nothing was.
RtString net_http_get_to_string(RtString const& host, RtString const& path, int32_t port, int32_t max_length);

// The longest silence a fetch waits through before it gives up; 10 seconds
// unless set. Values below 1 restore the default.
void net_http_set_receive_timeout(int32_t milliseconds);

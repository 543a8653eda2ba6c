// Name resolution behind a narrow seam: the socket layer asks these three
// questions and nothing else, so a test can answer them without a query ever
// leaving the machine. Main thread only, like resolution itself.
#pragma once

#include <cstddef>
#include <cstdint>

struct NetNameService {
    // The machine's name (gethostname): 0, or -1 with errno set.
    int (*host_name)(char* out, size_t size);
    // The IPv4 addresses of a name as getaddrinfo gives them, in network
    // byte order, at most max: their number, or -1 with errno set.
    int (*addresses_of)(char const* name, uint32_t* out, int max);
    // The first IPv4 address of a name or dotted text (gethostbyname), in
    // network byte order: true when found, else false with errno set.
    bool (*lookup)(char const* name, uint32_t* out);
};

// The system's resolver until another is installed; null restores it.
// Returns the service it replaces.
NetNameService const* net_set_name_service(NetNameService const* service);
NetNameService const& net_name_service();

// The system's resolver behind the name-service seam.
#include "net/name_service.h"

#include <cerrno>
#include <cstring>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int system_host_name(char* out, size_t size)
{
    return gethostname(out, size);
}

// Entries that are not IPv4 or carry no address are skipped and do not count toward max; the list
// is freed before returning the count.
int system_addresses_of(char const* name, uint32_t* out, int max)
{
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &list) != 0)
        return -1;
    int n = 0;
    for (addrinfo* a = list; a && n < max; a = a->ai_next) {
        if (a->ai_family != AF_INET || !a->ai_addr)
            continue;
        out[n++] = reinterpret_cast<sockaddr_in const*>(a->ai_addr)->sin_addr.s_addr;
    }
    freeaddrinfo(list);
    return n;
}

bool system_lookup(char const* name, uint32_t* out)
{
    // Only the first address in the list is used; its four bytes are copied as they are, in
    // network byte order.
    hostent* h = gethostbyname(name);
    if (!h || h->h_addrtype != AF_INET || !h->h_addr_list || !h->h_addr_list[0])
        return false;
    std::memcpy(out, h->h_addr_list[0], sizeof *out);
    return true;
}

// The default service; current starts pointing at it and points back at it whenever null is
// installed.
NetNameService const system_service { system_host_name, system_addresses_of, system_lookup };
NetNameService const* current = &system_service;

} // namespace

NetNameService const* net_set_name_service(NetNameService const* service)
{
    NetNameService const* previous = current;
    // The previous service is returned so a test can put it back when it is done.
    current = service ? service : &system_service;
    return previous;
}

NetNameService const& net_name_service()
{
    return *current;
}

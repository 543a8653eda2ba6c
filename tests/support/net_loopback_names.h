// A name service that answers on this machine alone, for every test and
// benchmark of the network layer: no query ever leaves the machine. The
// machine is called "sorvel-test"; its addresses are whatever the test lists
// (none by default, so the machine's own address is 127.0.0.1); a lookup
// knows dotted texts, "localhost" and the machine's name.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include <arpa/inet.h>

#include "net/name_service.h"

namespace net_test {

inline std::vector<uint32_t>& own_addresses()
{
    static std::vector<uint32_t> addresses;
    return addresses;
}

inline uint32_t dotted(char const* text)
{
    in_addr a {};
    inet_aton(text, &a);
    return a.s_addr;
}

inline int loopback_host_name(char* out, size_t size)
{
    std::strncpy(out, "sorvel-test", size);
    return 0;
}

inline int loopback_addresses_of(char const* name, uint32_t* out, int max)
{
    if (std::strcmp(name, "sorvel-test") != 0) {
        errno = ENOENT;
        return -1;
    }
    int n = 0;
    for (uint32_t a : own_addresses()) {
        if (n < max)
            out[n++] = a;
    }
    return n;
}

inline bool loopback_lookup(char const* name, uint32_t* out)
{
    in_addr a {};
    if (inet_aton(name, &a)) {
        *out = a.s_addr;
        return true;
    }
    if (std::strcmp(name, "localhost") == 0) {
        *out = dotted("127.0.0.1");
        return true;
    }
    if (std::strcmp(name, "sorvel-test") == 0 && !own_addresses().empty()) {
        *out = own_addresses().front();
        return true;
    }
    errno = ENOENT;
    return false;
}

inline NetNameService const loopback_names { loopback_host_name, loopback_addresses_of, loopback_lookup };

// Installs the loopback names (with the given own addresses) for a scope.
class LoopbackNames {
public:
    explicit LoopbackNames(std::vector<char const*> addresses = {})
    {
        own_addresses().clear();
        for (char const* a : addresses)
            own_addresses().push_back(dotted(a));
        m_previous = net_set_name_service(&loopback_names);
    }
    ~LoopbackNames()
    {
        net_set_name_service(m_previous);
        own_addresses().clear();
    }
    LoopbackNames(LoopbackNames const&) = delete;
    LoopbackNames& operator=(LoopbackNames const&) = delete;

private:
    NetNameService const* m_previous;
};

} // namespace net_test

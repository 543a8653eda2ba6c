// The socket table. One lock guards the table; no socket call is made while
// it is held. An operation on a slot counts itself as a user of the slot's
// descriptor, and a slot closed meanwhile keeps its descriptor until the last
// user is done, so a descriptor is never reused under an operation that is
// still running on it.
#include "net/socket_layer.h"

#include "core/invariant.h"
#include "net/name_service.h"
#include "net/socket_layer_internal.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

std::atomic<int32_t> net_last_error { 0 };

namespace {

using Clock = std::chrono::steady_clock;

enum class SlotState : uint8_t {
    unavailable, // before the first start: nothing can be opened
    free,
    opening, // claimed by an open operation still under way
    open,
    closing, // closed while in use: the last user closes the socket
};

struct SocketSlot {
    int32_t fd = -1;
    sockaddr_in address {};
    uint8_t udp = 0;
    SlotState state = SlotState::unavailable;
    int32_t users = 0;    // operations running on fd
    bool sending = false; // a send owns the stream until it is done
};

struct SocketTable {
    std::mutex lock;
    std::condition_variable turn_released;
    SocketSlot slots[net_slot_count];
    int32_t start_count = 0;
};

SocketTable& table()
{
    static SocketTable t;
    return t;
}

// Result buffers of the three text operations (main thread).
char error_text[512];
char address_list[4096];
char dotted_text[32];

void set_error(int e)
{
    net_last_error.store(e, std::memory_order_relaxed);
}

bool valid_slot(int32_t slot)
{
    return slot >= 0 && slot < net_slot_count;
}

sockaddr_in any_address(uint16_t port)
{
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    return a;
}

void set_non_blocking(int fd, bool on)
{
    int value = on ? 1 : 0;
    ioctl(fd, FIONBIO, &value);
}

// The lowest free slot, claimed as `opening`; -1 and error 12 when none.
int32_t claim_slot()
{
    SocketTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    for (int32_t i = 0; i < net_slot_count; ++i) {
        SocketSlot& s = t.slots[i];
        if (s.state == SlotState::free) {
            s = SocketSlot {};
            s.state = SlotState::opening;
            return i;
        }
    }
    set_error(ENOMEM);
    return -1;
}

// The new socket takes its slot, non-blocking.
void finish_open(int32_t slot, int fd, sockaddr_in const& address, bool udp)
{
    set_non_blocking(fd, true);
    set_error(errno);
    SORVEL_INVARIANT(valid_slot(slot));
    SocketTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    SocketSlot& s = t.slots[slot];
    s.fd = fd;
    s.address = address;
    s.udp = udp ? 1 : 0;
    s.state = SlotState::open;
}

// Gives a claimed slot back after a failed socket call, keeping that call's
// errno as the last error.
int32_t fail_open(int32_t slot, int fd)
{
    SORVEL_INVARIANT(valid_slot(slot));
    int e = errno;
    if (fd >= 0)
        close(fd);
    SocketTable& t = table();
    {
        std::lock_guard<std::mutex> guard(t.lock);
        t.slots[slot] = SocketSlot {};
        t.slots[slot].state = SlotState::free;
    }
    set_error(e);
    return -1;
}

// A claimed slot and a new socket for it; slot -1 when either failed.
struct Opening {
    int32_t slot = -1;
    int fd = -1;
};

Opening begin_open(int type, int protocol)
{
    Opening o;
    o.slot = claim_slot();
    if (o.slot < 0)
        return o;
    o.fd = socket(AF_INET, type, protocol);
    if (o.fd < 0)
        o.slot = fail_open(o.slot, -1);
    return o;
}

// A socket taken out of the table, to be closed once the lock is released.
struct Released {
    int fd = -1;
    bool udp = false;
    bool deferred = false; // still in use: only shut down here
};

// Takes an open slot out of the table (lock held): free at once, or
// `closing` while operations still use its descriptor.
Released release_locked(SocketSlot& s)
{
    Released r { s.fd, s.udp != 0, s.users > 0 };
    if (r.deferred) {
        s.state = SlotState::closing;
    } else {
        s = SocketSlot {};
        s.state = SlotState::free;
    }
    return r;
}

// TCP: both directions shut down, then closed. A deferred socket is only
// shut down, which also wakes the operation still waiting on it.
int close_released(Released const& r)
{
    if (!r.udp)
        shutdown(r.fd, SHUT_RDWR);
    if (r.deferred)
        return 0;
    return close(r.fd);
}

void close_all_locked(SocketTable& t, std::vector<Released>& out)
{
    for (SocketSlot& s : t.slots) {
        if (s.state == SlotState::open)
            out.push_back(release_locked(s));
    }
    t.turn_released.notify_all();
}

// One operation's hold on an open slot: the descriptor stays valid until the
// hold ends, whoever closes the slot meanwhile.
class SlotUse {
public:
    explicit SlotUse(int32_t slot)
    {
        if (!valid_slot(slot)) {
            set_error(EBADF);
            return;
        }
        SocketTable& t = table();
        std::lock_guard<std::mutex> guard(t.lock);
        SocketSlot& s = t.slots[slot];
        if (s.state != SlotState::open) {
            set_error(EBADF);
            return;
        }
        ++s.users;
        fd = s.fd;
        udp = s.udp != 0;
        address = s.address;
        m_slot = slot;
    }

    ~SlotUse()
    {
        if (m_slot < 0)
            return;
        int to_close = -1;
        {
            SocketTable& t = table();
            std::lock_guard<std::mutex> guard(t.lock);
            SocketSlot& s = t.slots[m_slot];
            if (--s.users == 0 && s.state == SlotState::closing) {
                to_close = s.fd;
                s = SocketSlot {};
                s.state = SlotState::free;
            }
        }
        if (to_close >= 0)
            close(to_close);
    }

    SlotUse(SlotUse const&) = delete;
    SlotUse& operator=(SlotUse const&) = delete;

    explicit operator bool() const { return m_slot >= 0; }
    int32_t slot() const { return m_slot; }

    int fd = -1;
    bool udp = false;
    sockaddr_in address {};

private:
    int32_t m_slot = -1;
};

// The right to send on a TCP slot, so that two messages never interleave.
// Waits for it until the deadline; none when the slot is closed meanwhile.
// Datagrams need no turn: no deadline, no turn.
class SendTurn {
public:
    SendTurn(int32_t slot, Clock::time_point const* deadline)
        : m_slot(slot)
    {
        if (!deadline)
            return;
        SocketTable& t = table();
        std::unique_lock<std::mutex> guard(t.lock);
        SocketSlot& s = t.slots[slot];
        while (s.sending && s.state == SlotState::open) {
            if (t.turn_released.wait_until(guard, *deadline) == std::cv_status::timeout)
                break;
        }
        m_held = !s.sending && s.state == SlotState::open;
        if (m_held)
            s.sending = true;
    }

    ~SendTurn()
    {
        if (!m_held)
            return;
        SocketTable& t = table();
        std::lock_guard<std::mutex> guard(t.lock);
        t.slots[m_slot].sending = false;
        t.turn_released.notify_all();
    }

    SendTurn(SendTurn const&) = delete;
    SendTurn& operator=(SendTurn const&) = delete;

    bool held() const { return m_held; }

private:
    int32_t m_slot;
    bool m_held = false;
};

int remaining_ms(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : int(left);
}

} // namespace

int32_t net_init()
{
    SocketTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.start_count <= 0) {
        // Sockets opened while the layer was stopped stay open and theirs.
        for (SocketSlot& s : t.slots) {
            if (s.state == SlotState::unavailable)
                s.state = SlotState::free;
        }
        t.start_count = 0;
    }
    ++t.start_count;
    return 1;
}

void net_shutdown()
{
    SocketTable& t = table();
    std::vector<Released> closing;
    {
        std::lock_guard<std::mutex> guard(t.lock);
        if (--t.start_count > 0)
            return;
        t.start_count = 0;
        close_all_locked(t, closing);
    }
    for (Released const& r : closing)
        close_released(r);
}

void net_shutdown_all()
{
    SocketTable& t = table();
    std::vector<Released> closing;
    {
        std::lock_guard<std::mutex> guard(t.lock);
        t.start_count = 0;
        close_all_locked(t, closing);
    }
    for (Released const& r : closing)
        close_released(r);
}

int32_t net_tcp_listen(uint16_t port)
{
    auto [slot, fd] = begin_open(SOCK_STREAM, IPPROTO_TCP);
    if (slot < 0)
        return -1;
    // A game hosted again on its port right after the last one ended would
    // otherwise wait a minute for the old connections' TIME_WAIT to pass.
    int reuse = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in a = any_address(port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 10) != 0)
        return fail_open(slot, fd);
    finish_open(slot, fd, a, false);
    return slot;
}

int32_t net_tcp_accept(int32_t slot, NetAddress* peer)
{
    bool failed;
    return net_tcp_accept_checked(slot, peer, &failed);
}

int32_t net_tcp_accept_checked(int32_t slot, NetAddress* peer, bool* failed)
{
    *failed = false;
    SlotUse use(slot);
    if (!use)
        return -1;
    if (use.udp) {
        set_error(0);
        return -1;
    }
    sockaddr_in a {};
    socklen_t length = sizeof a;
    int fd;
    do {
        fd = accept(use.fd, reinterpret_cast<sockaddr*>(&a), &length);
    } while (fd < 0 && errno == EINTR);
    set_error(errno);
    if (fd < 0) {
        *failed = errno != EAGAIN && errno != EWOULDBLOCK;
        return -1;
    }
    int32_t fresh = claim_slot();
    if (fresh < 0) {
        close(fd);
        return -1;
    }
    finish_open(fresh, fd, a, false);
    if (peer) {
        peer->host = a.sin_addr.s_addr;
        peer->port = a.sin_port;
    }
    return fresh;
}

int32_t net_tcp_connect(NetAddress to)
{
    if (net_is_no_address(to))
        return -1;
    auto [slot, fd] = begin_open(SOCK_STREAM, IPPROTO_TCP);
    if (slot < 0)
        return -1;
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = to.host;
    a.sin_port = to.port;
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        return fail_open(slot, fd);
    finish_open(slot, fd, a, false);
    return slot;
}

int32_t net_udp_open(uint16_t port)
{
    auto [slot, fd] = begin_open(SOCK_DGRAM, IPPROTO_UDP);
    if (slot < 0)
        return -1;
    sockaddr_in a = any_address(port);
    if (port != 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        return fail_open(slot, fd);
    int on = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        char one = '1';
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, 1);
    }
    finish_open(slot, fd, a, true);
    return slot;
}

int32_t net_close(int32_t slot)
{
    if (!valid_slot(slot)) {
        set_error(EBADF);
        return -1;
    }
    SocketTable& t = table();
    Released r;
    {
        std::lock_guard<std::mutex> guard(t.lock);
        SocketSlot& s = t.slots[slot];
        if (s.state != SlotState::open) {
            set_error(EBADF);
            return -1;
        }
        r = release_locked(s);
        t.turn_released.notify_all();
    }
    if (r.udp) {
        close_released(r);
        return 0;
    }
    int rc = close_released(r);
    set_error(errno);
    return rc == 0 ? 0 : -1;
}

void net_set_blocking(int32_t slot, uint8_t blocking)
{
    SlotUse use(slot);
    if (use)
        set_non_blocking(use.fd, blocking == 0);
}

int32_t net_send_all(int32_t slot, void const* data, int32_t length, NetAddress const* to)
{
    return net_send_all_within(slot, data, length, to, net_send_timeout_ms);
}

int32_t net_send_all_within(int32_t slot, void const* data, int32_t length, NetAddress const* to, int32_t timeout_ms)
{
    SlotUse use(slot);
    if (!use)
        return -1;
    sockaddr_in destination = use.address;
    if (use.udp) {
        if (!to || net_is_no_address(*to))
            return -1;
        destination.sin_addr.s_addr = to->host;
        destination.sin_port = to->port;
    }
    if (length <= 0)
        return 0;
    // The peer must take something at least every timeout_ms.
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    SendTurn turn(use.slot(), use.udp ? nullptr : &deadline);
    if (!use.udp && !turn.held()) {
        set_error(ETIMEDOUT);
        return -1;
    }
    auto const* bytes = static_cast<uint8_t const*>(data);
    int32_t sent = 0;
    while (sent < length) {
        ssize_t n;
        size_t left = size_t(length - sent);
        if (use.udp)
            n = sendto(use.fd, bytes + sent, left, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&destination),
                       sizeof destination);
        else
            n = send(use.fd, bytes + sent, left, MSG_DONTWAIT | MSG_NOSIGNAL);
        set_error(errno);
        if (n >= 0) {
            sent += int32_t(n);
            deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return -1;
        pollfd p { use.fd, POLLOUT, 0 };
        int ready = poll(&p, 1, remaining_ms(deadline));
        if (ready == 0) {
            set_error(ETIMEDOUT);
            return -1;
        }
        if (ready < 0 && errno != EINTR) {
            set_error(errno);
            return -1;
        }
    }
    return length;
}

int32_t net_send_some(int32_t slot, void const* data, int32_t length)
{
    SlotUse use(slot);
    if (!use)
        return -1;
    if (length <= 0)
        return 0;
    Clock::time_point now = Clock::now();
    SendTurn turn(use.slot(), &now);
    if (!turn.held())
        return 0;
    for (;;) {
        ssize_t n = send(use.fd, data, size_t(length), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n >= 0)
            return int32_t(n);
        if (errno == EINTR)
            continue;
        set_error(errno);
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

int32_t net_recv(int32_t slot, void* buffer, int32_t size)
{
    int32_t n = net_recv_within(slot, buffer, size, 0);
    return n == net_recv_reset ? 0 : n;
}

int32_t net_recv_within(int32_t slot, void* buffer, int32_t size, int32_t wait_ms)
{
    SlotUse use(slot);
    if (!use)
        return net_recv_failed;
    if (size < 0) {
        set_error(EINVAL);
        return net_recv_failed;
    }
    // A wait is needed only when nothing is there yet: try first.
    ssize_t n;
    do {
        n = recv(use.fd, buffer, size_t(size), wait_ms > 0 ? MSG_DONTWAIT : 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && wait_ms > 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd p { use.fd, POLLIN, 0 };
        int ready;
        do {
            ready = poll(&p, 1, wait_ms);
        } while (ready < 0 && errno == EINTR);
        if (ready == 0) {
            set_error(ETIMEDOUT);
            return net_recv_nothing;
        }
        do {
            n = recv(use.fd, buffer, size_t(size), MSG_DONTWAIT);
        } while (n < 0 && errno == EINTR);
    }
    set_error(errno);
    if (n >= 0)
        return int32_t(n);
    if (errno == ECONNRESET)
        return net_recv_reset;
    if (errno == EAGAIN || errno == EWOULDBLOCK)
        return net_recv_nothing;
    return net_recv_failed;
}

void net_wait(NetWaitSlot* slots, int32_t count, int32_t timeout_ms)
{
    std::vector<pollfd> fds(size_t(count > 0 ? count : 0));
    bool any_gone = false;
    {
        SocketTable& t = table();
        std::lock_guard<std::mutex> guard(t.lock);
        for (int32_t i = 0; i < count; ++i) {
            pollfd& p = fds[size_t(i)];
            p = pollfd { -1, 0, 0 };
            int32_t s = slots[i].slot;
            if (valid_slot(s) && t.slots[s].state == SlotState::open) {
                p.fd = t.slots[s].fd;
                p.events = short(POLLIN | (slots[i].want_write ? POLLOUT : 0));
            } else {
                any_gone = true;
            }
        }
    }
    // A slot that is gone is ready at once, so its reader learns it now.
    int ready = poll(fds.data(), fds.size(), any_gone ? 0 : timeout_ms);
    for (int32_t i = 0; i < count; ++i) {
        pollfd const& p = fds[size_t(i)];
        slots[i].ready = p.fd < 0 || (ready > 0 && p.revents != 0);
    }
}

bool net_local_endpoint(int32_t slot, NetAddress* out)
{
    SlotUse use(slot);
    if (!use || !out)
        return false;
    sockaddr_in a {};
    socklen_t length = sizeof a;
    if (getsockname(use.fd, reinterpret_cast<sockaddr*>(&a), &length) != 0)
        return false;
    out->host = a.sin_addr.s_addr;
    out->port = a.sin_port;
    return true;
}

char const* net_local_address_list(int32_t* count, char const* separator)
{
    int32_t found = 0;
    if (count)
        *count = 0;
    if (!separator)
        separator = "";
    NetNameService const& names = net_name_service();
    if (names.host_name(address_list, 256) != 0) {
        set_error(errno);
        return nullptr;
    }
    address_list[255] = '\0';
    // More addresses than this cannot fit: each text is 7 bytes or more.
    static uint32_t addresses[1024];
    int n = names.addresses_of(address_list, addresses, 1024);
    if (n < 0) {
        set_error(errno);
        return nullptr;
    }
    address_list[0] = '\0';
    size_t used = 0;
    size_t total = 0;
    size_t const separator_length = std::strlen(separator);
    for (int i = 0; i < n; ++i) {
        char text[16];
        auto const* b = reinterpret_cast<uint8_t const*>(&addresses[i]);
        int length = std::snprintf(text, sizeof text, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
        // Skipped addresses count too: the total only bounds the buffer.
        total += separator_length + size_t(length);
        if (total >= sizeof address_list)
            break;
        if (std::strncmp(text, "127.", 4) == 0)
            continue;
        std::memcpy(address_list + used, text, size_t(length));
        std::memcpy(address_list + used + length, separator, separator_length);
        used += size_t(length) + separator_length;
        address_list[used] = '\0';
        ++found;
    }
    if (count)
        *count = found;
    return address_list;
}

NetAddress net_resolve(char const* name, uint16_t port)
{
    NetNameService const& names = net_name_service();
    uint32_t host = 0;
    bool found = false;
    if (!name || !*name) {
        int32_t count = 0;
        char const* list = net_local_address_list(&count, "\n");
        if (list && count > 0) {
            char first[1024];
            std::strncpy(first, list, sizeof first - 1);
            first[sizeof first - 1] = '\0';
            if (char* line_end = std::strchr(first, '\n'))
                *line_end = '\0';
            found = names.lookup(first, &host);
        }
        if (!found)
            found = names.lookup("127.0.0.1", &host);
    } else {
        found = names.lookup(name, &host);
    }
    if (!found) {
        set_error(errno);
        return NetAddress {};
    }
    NetAddress a;
    a.host = host;
    a.port = htons(port);
    return a;
}

char const* net_ip_to_text(uint32_t const* address)
{
    uint32_t value = address ? *address : 0;
    auto const* b = reinterpret_cast<uint8_t const*>(&value);
    std::snprintf(dotted_text, sizeof dotted_text, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    return dotted_text;
}

char const* net_error_text()
{
    int e = net_last_error.load(std::memory_order_relaxed);
    std::snprintf(error_text, sizeof error_text, "%d %s", e, std::strerror(e));
    return error_text;
}

uint32_t net_ntohl(uint32_t const* value)
{
    return ntohl(*value);
}

uint16_t net_ntohs(NetAddress address)
{
    return ntohs(address.port);
}

void net_make_addr(NetAddress* out, uint8_t o1, uint8_t o2, uint8_t o3, uint8_t o4, uint16_t port)
{
    out->host = htonl(uint32_t(o1) << 24 | uint32_t(o2) << 16 | uint32_t(o3) << 8 | o4);
    out->port = htons(port);
}

int32_t net_find_free_slot()
{
    SocketTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    for (int32_t i = 0; i < net_slot_count; ++i) {
        if (t.slots[i].state == SlotState::free)
            return i;
    }
    set_error(ENOMEM);
    return -1;
}

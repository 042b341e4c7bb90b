#pragma once
// The far side of the component's sockets in tests: plain blocking loopback sockets with the
// same framing, and a deadline loop for polling the component. Every wait here ends at a
// generous deadline, so a fault fails the test instead of hanging it.
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <corvane/network/INetwork.h>

namespace nettest {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::chrono::seconds kDeadline{20};

// A file descriptor closed on destruction.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.Take()) {}
    Fd& operator=(Fd&& other) noexcept;
    ~Fd();
    int Get() const { return fd_; }
    int Take();
    bool Valid() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// True when this machine can bind ::1.
bool HaveIPv6Loopback();

// A listening TCP socket on 127.0.0.1 or ::1 and an ephemeral port.
class Listener {
public:
    explicit Listener(int family = AF_INET);
    UINT Port() const { return port_; }
    // The next connection, or an invalid Fd when none came before the deadline.
    Fd Accept();

private:
    Fd fd_;
    UINT port_ = 0;
};

// A listener on 127.0.0.1 whose queue is full, so that the system drops the SYNs of any further
// connect: a server that never answers. Port() is 0 when it could not be made.
class SilentListener {
public:
    SilentListener();
    UINT Port() const { return port_; }

private:
    Fd fd_;
    Fd filler_;  // the one connection the queue holds
    UINT port_ = 0;
};

// A port on 127.0.0.1 that nothing listens on (bound, then released).
UINT UnusedPort();

Bytes Pattern(std::size_t size, std::uint8_t seed = 0);
Bytes Frame(const Bytes& message);

// Writes all of `bytes` in pieces of `piece` bytes, one send each (TCP_NODELAY on the peer).
bool WriteAll(int fd, const Bytes& bytes, std::size_t piece = SIZE_MAX);
// Reads one framed message, or nothing when the stream ends or the deadline passes.
std::optional<Bytes> ReadFrame(int fd);
// Closes with SO_LINGER 0, so the other side sees a reset.
void Reset(Fd& fd);

// One event as the component gave it, its message copied out.
struct Event {
    DWORD kind = 0;
    Bytes data;
};
// Polls until an event comes or the deadline passes (then kind 0). `idle` counts the polls
// that answered false.
Event PollEvent(ITcpConnection& connection, int* idle = nullptr);
// Polls until `expected` events have come (or the deadline).
std::vector<Event> PollEvents(ITcpConnection& connection, std::size_t expected);
// Reads `count` framed messages from `fd` on a thread while polling `connection`, so that what
// the component had to queue keeps moving; stops early at the end of the stream or deadline.
// Events that come meanwhile are counted into `events` when given.
std::vector<Bytes> ReadFramesWhilePolling(int fd, std::size_t count, ITcpConnection& connection,
                                          int* events = nullptr);
// Polls, taking at most one event, when one is there already; for tests that interleave.
std::optional<Event> PollOnce(ITcpConnection& connection);

}  // namespace nettest

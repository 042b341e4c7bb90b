#include "loopback_peer.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

namespace nettest {
namespace {

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

bool WaitFor(int fd, short events, Clock::time_point end) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int ready = ::poll(&p, 1, RemainingMs(end));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

bool ReadExactly(int fd, std::uint8_t* out, std::size_t size, Clock::time_point end) {
    while (size > 0) {
        if (!WaitFor(fd, POLLIN, end)) return false;
        const ssize_t got = ::recv(fd, out, size, 0);
        if (got <= 0) return false;
        out += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.Take();
    }
    return *this;
}

Fd::~Fd() {
    if (fd_ >= 0) ::close(fd_);
}

int Fd::Take() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

bool HaveIPv6Loopback() {
    Fd fd(::socket(AF_INET6, SOCK_DGRAM, 0));
    if (!fd.Valid()) return false;
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    return ::bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

Listener::Listener(int family) : fd_(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_storage storage{};
    socklen_t length;
    if (family == AF_INET6) {
        auto& v6 = reinterpret_cast<sockaddr_in6&>(storage);
        v6.sin6_family = AF_INET6;
        v6.sin6_addr = in6addr_loopback;
        length = sizeof v6;
    } else {
        auto& v4 = reinterpret_cast<sockaddr_in&>(storage);
        v4.sin_family = AF_INET;
        v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof v4;
    }
    auto* address = reinterpret_cast<sockaddr*>(&storage);
    if (::bind(fd_.Get(), address, length) != 0 || ::listen(fd_.Get(), 16) != 0) return;
    ::getsockname(fd_.Get(), address, &length);
    port_ = family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6&>(storage).sin6_port)
                               : ntohs(reinterpret_cast<sockaddr_in&>(storage).sin_port);
}

Fd Listener::Accept() {
    if (!WaitFor(fd_.Get(), POLLIN, Clock::now() + kDeadline)) return Fd();
    Fd peer(::accept4(fd_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    const int on = 1;
    ::setsockopt(peer.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return peer;
}

SilentListener::SilentListener() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    if (::bind(fd_.Get(), raw, length) != 0 || ::listen(fd_.Get(), 0) != 0) return;
    ::getsockname(fd_.Get(), raw, &length);
    filler_ = Fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (::connect(filler_.Get(), raw, length) == 0) port_ = ntohs(address.sin_port);
}

UINT UnusedPort() {
    Listener probe;
    return probe.Port();  // closed again when `probe` goes
}

Bytes Pattern(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + seed);
    return bytes;
}

Bytes Frame(const Bytes& message) {
    const auto length = static_cast<std::uint32_t>(message.size());
    Bytes frame(4 + message.size());
    for (int i = 0; i < 4; ++i) frame[i] = static_cast<std::uint8_t>(length >> (8 * i));
    std::copy(message.begin(), message.end(), frame.begin() + 4);
    return frame;
}

bool WriteAll(int fd, const Bytes& bytes, std::size_t piece) {
    const auto end = Clock::now() + kDeadline;
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (!WaitFor(fd, POLLOUT, end)) return false;
        const std::size_t size = std::min(piece, bytes.size() - done);
        const ssize_t sent = ::send(fd, bytes.data() + done, size, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        done += static_cast<std::size_t>(sent);
    }
    return true;
}

std::optional<Bytes> ReadFrame(int fd) {
    const auto end = Clock::now() + kDeadline;
    std::uint8_t header[4];
    if (!ReadExactly(fd, header, 4, end)) return std::nullopt;
    const std::uint32_t length =
        header[0] | header[1] << 8 | header[2] << 16 | static_cast<std::uint32_t>(header[3]) << 24;
    Bytes message(length);
    if (!ReadExactly(fd, message.data(), length, end)) return std::nullopt;
    return message;
}

void Reset(Fd& fd) {
    const linger abort{1, 0};
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    fd = Fd();
}

std::optional<Event> PollOnce(ITcpConnection& connection) {
    STcpEvent raw{};
    if (!connection.Poll(&raw)) return std::nullopt;
    Event event{raw.dwKind, {}};
    if (raw.dwKind == TCP_EVENT_DATA) {
        const auto* data = static_cast<const std::uint8_t*>(raw.pData);
        event.data.assign(data, data + raw.dwLength);
    }
    return event;
}

Event PollEvent(ITcpConnection& connection, int* idle) {
    const auto end = Clock::now() + kDeadline;
    while (Clock::now() < end) {
        if (auto event = PollOnce(connection)) return *event;
        if (idle != nullptr) ++*idle;
        ::usleep(200);  // the deadline loop's pace, not a wait for any particular moment
    }
    return {};
}

std::vector<Event> PollEvents(ITcpConnection& connection, std::size_t expected) {
    std::vector<Event> events;
    while (events.size() < expected) {
        Event event = PollEvent(connection);
        if (event.kind == 0) break;
        events.push_back(std::move(event));
    }
    return events;
}

}  // namespace nettest

namespace nettest {

std::vector<Bytes> ReadFramesWhilePolling(int fd, std::size_t count, ITcpConnection& connection,
                                          int* events) {
    std::vector<Bytes> frames;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (frames.size() < count) {
            auto frame = ReadFrame(fd);
            if (!frame) break;
            frames.push_back(std::move(*frame));
        }
        done.store(true);
    });
    while (!done.load()) {
        STcpEvent event{};
        if (connection.Poll(&event) && events != nullptr) ++*events;
        std::this_thread::yield();
    }
    reader.join();
    return frames;
}

}  // namespace nettest

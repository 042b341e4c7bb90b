#pragma once
// Plain loopback sockets for tests that speak to a server byte by byte: a TCP client with the
// Network component's framing (4-byte little-endian length, then the message) and a UDP
// socket. Every wait has a deadline; nothing here sleeps.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <tests/support/wire_bytes.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace raw_test {

using Bytes = std::vector<std::uint8_t>;
inline constexpr int kWaitMs = 5000;

// `address` is any of 127.0.0.0/8, all of it the loopback device's: tests stand for clients on
// other hosts with 127.0.0.2, 127.0.0.3, ...
inline sockaddr_in Loopback(std::uint16_t port, const char* address = "127.0.0.1") {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, address, &a.sin_addr);
    return a;
}

inline bool WaitReadable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, timeoutMs) == 1;
}

class TcpClient {
public:
    // `receiveBuffer`, when not 0, is set as SO_RCVBUF before connecting: a client that never
    // reads then fills its window sooner. `source` is the address it connects from (any of
    // 127.0.0.0/8, as for UdpClient).
    explicit TcpClient(std::uint16_t port, int receiveBuffer = 0,
                       const char* source = "127.0.0.1") {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (receiveBuffer)
            setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        const sockaddr_in from = Loopback(0, source);
        bind(fd_, reinterpret_cast<const sockaddr*>(&from), sizeof from);
        const sockaddr_in a = Loopback(port);
        connected_ = connect(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    }
    ~TcpClient() { close(fd_); }
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    bool Connected() const { return connected_; }
    int Fd() const { return fd_; }

    bool Send(const Bytes& message) {
        Bytes frame(4 + message.size());
        for (int i = 0; i < 4; ++i) frame[i] = static_cast<std::uint8_t>(message.size() >> (8 * i));
        std::copy(message.begin(), message.end(), frame.begin() + 4);
        return send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(frame.size());
    }
    // The next whole message, or nothing at the deadline or when the server closed.
    std::optional<Bytes> Receive(int timeoutMs = kWaitMs) {
        Bytes header;
        if (!ReadExactly(header, 4, timeoutMs)) return std::nullopt;
        const std::uint32_t length = header[0] | header[1] << 8 | header[2] << 16 |
                                     static_cast<std::uint32_t>(header[3]) << 24;
        Bytes message;
        if (!ReadExactly(message, length, timeoutMs)) return std::nullopt;
        return message;
    }
    // True when the server closed the connection (end of stream or reset) before the deadline.
    bool ClosedByServer(int timeoutMs = kWaitMs) {
        std::uint8_t byte;
        if (!WaitReadable(fd_, timeoutMs)) return false;
        return recv(fd_, &byte, 1, 0) <= 0;
    }

private:
    bool ReadExactly(Bytes& out, std::size_t count, int timeoutMs) {
        out.resize(count);
        for (std::size_t got = 0; got < count;) {
            if (!WaitReadable(fd_, timeoutMs)) return false;
            const ssize_t n = recv(fd_, out.data() + got, count - got, 0);
            if (n <= 0) return false;
            got += static_cast<std::size_t>(n);
        }
        return true;
    }

    int fd_ = -1;
    bool connected_ = false;
};

class UdpClient {
public:
    explicit UdpClient(const char* address = "127.0.0.1") {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const sockaddr_in a = Loopback(0, address);
        bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a);
        sockaddr_in bound{};
        socklen_t length = sizeof bound;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &length);
        port_ = ntohs(bound.sin_port);
    }
    ~UdpClient() { close(fd_); }
    UdpClient(const UdpClient&) = delete;
    UdpClient& operator=(const UdpClient&) = delete;

    std::uint16_t Port() const { return port_; }
    int Fd() const { return fd_; }
    void SendTo(std::uint16_t port, const Bytes& bytes) {
        const sockaddr_in a = Loopback(port);
        sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    }
    std::optional<Bytes> Receive(int timeoutMs = kWaitMs) {
        if (!WaitReadable(fd_, timeoutMs)) return std::nullopt;
        Bytes b(65536);
        const ssize_t n = recv(fd_, b.data(), b.size(), 0);
        if (n < 0) return std::nullopt;
        b.resize(static_cast<std::size_t>(n));
        return b;
    }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// Raises this process's descriptor limit to `wanted`, if its hard limit allows.
inline bool RaiseDescriptorLimit(rlim_t wanted) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    if (limit.rlim_cur >= wanted) return true;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted) return false;
    limit.rlim_cur = wanted;
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

using test_support::PutU16;
using test_support::PutU32;
inline std::uint16_t GetU16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b.at(at) | b.at(at + 1) << 8);
}
inline std::uint32_t GetU32(const Bytes& b, std::size_t at) {
    return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 |
           static_cast<std::uint32_t>(b.at(at + 3)) << 24;
}

}  // namespace raw_test

#include "loopback_side.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <bench/support/cpu_affinity.h>
#include <network/frame_decoder.h>

namespace benchnet {

int ConnectRaw(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    return fd;
}

LoopbackSide::LoopbackSide(Mode mode, int cpu) : mode_(mode) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof any;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&any), length);
    ::listen(listener_, 4);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&any), &length);
    port_ = ntohs(any.sin_port);
    thread_ = std::thread([this, cpu] { Run(cpu); });
}

LoopbackSide::~LoopbackSide() {
    stop_.store(true);
    thread_.join();
    ::close(listener_);
}

void LoopbackSide::Run(int cpu) {
    bench_support::PinToAllowedCpu(cpu);
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    network::FrameDecoder decoder(8u << 20);
    std::vector<std::uint8_t> reply;
    while (!stop_.load(std::memory_order_relaxed)) {
        auto space = decoder.WritableSpace(256 * 1024);
        const ssize_t got = ::recv(fd, space.data(), space.size(), 0);
        if (got == 0) break;
        if (got < 0) continue;  // nothing yet: poll again
        decoder.Commit(static_cast<std::size_t>(got));
        std::span<const std::uint8_t> message;
        while (decoder.Next(message) == network::FrameDecoder::Result::kMessage) {
            if (mode_ == Mode::kCount) {
                received_.fetch_add(1, std::memory_order_release);
                continue;
            }
            const auto size = static_cast<std::uint32_t>(message.size());
            reply.assign({static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
                          static_cast<std::uint8_t>(size >> 16),
                          static_cast<std::uint8_t>(size >> 24)});
            reply.insert(reply.end(), message.begin(), message.end());
            std::size_t sent = 0;
            while (sent < reply.size() && !stop_.load(std::memory_order_relaxed)) {
                const ssize_t n =
                    ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                if (n > 0)
                    sent += static_cast<std::size_t>(n);
                else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                    break;
            }
        }
    }
    ::close(fd);
}

}  // namespace benchnet

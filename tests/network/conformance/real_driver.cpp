// The real component, with plain blocking loopback sockets on the far side.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <map>

#include <network/network_root.h>
#include <tests/network/loopback_peer.h>

#include "component_driver.h"

namespace conformance {
namespace {

using nettest::Fd;

struct DatagramPeer {
    Fd fd;
    int family = AF_INET;
    UINT port = 0;
    sockaddr_storage lastSender{};
    socklen_t lastSenderLength = 0;
};

socklen_t Loopback(int family, UINT port, sockaddr_storage& storage) {
    storage = {};
    if (family == AF_INET6) {
        auto& v6 = reinterpret_cast<sockaddr_in6&>(storage);
        v6.sin6_family = AF_INET6;
        v6.sin6_addr = in6addr_loopback;
        v6.sin6_port = htons(port);
        return sizeof v6;
    }
    auto& v4 = reinterpret_cast<sockaddr_in&>(storage);
    v4.sin_family = AF_INET;
    v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    v4.sin_port = htons(port);
    return sizeof v4;
}

class RealDriver final : public Driver {
public:
    RealDriver() : root_(network::NewRoot()) {}
    ~RealDriver() override {
        accepted_.clear();
        if (root_) root_->Release();
    }

    INetwork& Root() override { return *root_; }

    UINT ServerPort() override { return listener_.Port(); }
    UINT ClosedPort() override { return nettest::UnusedPort(); }
    bool Accept(ITcpConnection& connection) override {
        Fd peer = listener_.Accept();
        if (!peer.Valid()) return false;
        accepted_[&connection] = std::move(peer);
        return true;
    }
    void Refuse(ITcpConnection&) override {}  // nothing listens: the system refuses
    bool ServerSends(ITcpConnection& connection, const Bytes& message) override {
        return nettest::WriteAll(accepted_[&connection].Get(), nettest::Frame(message));
    }
    std::optional<Bytes> ServerReceives(ITcpConnection& connection) override {
        // Polled meanwhile, so that what the component had to queue keeps moving.
        auto frames = nettest::ReadFramesWhilePolling(accepted_[&connection].Get(), 1, connection);
        if (frames.empty()) return std::nullopt;
        return frames.front();
    }
    void ServerEnds(ITcpConnection& connection, bool reset) override {
        Fd& peer = accepted_[&connection];
        if (reset) {
            nettest::Reset(peer);
        } else {
            peer = Fd();
        }
    }

    int NewPeer(int family) override {
        DatagramPeer peer;
        peer.family = family;
        peer.fd = Fd(::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        sockaddr_storage storage;
        socklen_t length = Loopback(family, 0, storage);
        ::bind(peer.fd.Get(), reinterpret_cast<sockaddr*>(&storage), length);
        ::getsockname(peer.fd.Get(), reinterpret_cast<sockaddr*>(&storage), &length);
        peer.port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(storage).sin6_port
                                             : reinterpret_cast<sockaddr_in&>(storage).sin_port);
        peers_.push_back(std::move(peer));
        return static_cast<int>(peers_.size() - 1);
    }
    UINT PeerPort(int peer) override { return peers_.at(peer).port; }
    std::optional<Bytes> PeerReceives(int index) override {
        DatagramPeer& peer = peers_.at(index);
        pollfd p{peer.fd.Get(), POLLIN, 0};
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(nettest::kDeadline);
        if (::poll(&p, 1, static_cast<int>(ms.count())) != 1) return std::nullopt;
        Bytes bytes(65536);
        peer.lastSenderLength = sizeof peer.lastSender;
        const ssize_t got =
            ::recvfrom(peer.fd.Get(), bytes.data(), bytes.size(), 0,
                       reinterpret_cast<sockaddr*>(&peer.lastSender), &peer.lastSenderLength);
        if (got < 0) return std::nullopt;
        bytes.resize(static_cast<std::size_t>(got));
        return bytes;
    }
    bool PeerReplies(int index, const Bytes& datagram) override {
        const DatagramPeer& peer = peers_.at(index);
        return ::sendto(peer.fd.Get(), datagram.data(), datagram.size(), 0,
                        reinterpret_cast<const sockaddr*>(&peer.lastSender),
                        peer.lastSenderLength) == static_cast<ssize_t>(datagram.size());
    }

private:
    INetwork* root_;
    nettest::Listener listener_;
    std::map<ITcpConnection*, Fd> accepted_;
    std::vector<DatagramPeer> peers_;
};

}  // namespace

std::unique_ptr<Driver> MakeRealDriver() {
    return std::make_unique<RealDriver>();
}

}  // namespace conformance

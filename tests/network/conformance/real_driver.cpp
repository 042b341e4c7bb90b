// The real component, with plain blocking loopback sockets on the far side.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>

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

// The system's lookup, scripted: a table of names, and the names whose lookups are held. Shared
// with the lookup threads, which may outlive the driver.
struct HostTable {
    std::mutex mutex;
    std::map<std::string, std::vector<std::string>> hosts;
    std::set<std::string> held;

    std::vector<network::Endpoint> Lookup(const std::string& name, std::uint16_t port) {
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (held.count(name) == 0) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<network::Endpoint> endpoints;
        const auto found = hosts.find(name);
        if (found == hosts.end()) return endpoints;
        for (const std::string& address : found->second)
            if (auto endpoint = network::ParseNumericAddress(address, port))
                endpoints.push_back(*endpoint);
        return endpoints;
    }
};

std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

class RealDriver final : public Driver {
public:
    RealDriver()
        : table_(std::make_shared<HostTable>()),
          root_(network::NewRoot([table = table_](const std::string& name, std::uint16_t port) {
              return table->Lookup(name, port);
          })) {}
    ~RealDriver() override {
        accepted_.clear();
        if (root_) root_->Release();
        // A lookup still held would never end.
        std::lock_guard<std::mutex> lock(table_->mutex);
        table_->held.clear();
    }

    INetwork& Root() override { return *root_; }

    UINT ServerPort() override { return listener_.Port(); }
    UINT ClosedPort() override { return nettest::UnusedPort(); }
    Event Accept(ITcpConnection& connection) override {
        // The system completes the handshake by itself; the connect of a name starts only once
        // Poll has seen its lookup done.
        const Event event = PollEvent(connection);
        Fd peer = listener_.Accept();
        if (!peer.Valid()) return {};
        accepted_[&connection] = std::move(peer);
        return event;
    }
    void Fail(ITcpConnection&, DWORD) override {}  // the system answers by itself
    // The system refuses TCP to a multicast group as unreachable.
    const wchar_t* UnreachableAddress() override { return L"224.0.0.1"; }
    std::optional<UINT> SilentPort() override {
        if (!silent_) silent_ = std::make_unique<nettest::SilentListener>();
        if (silent_->Port() == 0) return std::nullopt;
        return silent_->Port();
    }

    void SetHost(const std::wstring& name, std::vector<std::wstring> addresses) override {
        std::lock_guard<std::mutex> lock(table_->mutex);
        auto& entry = table_->hosts[Narrow(name)];
        entry.clear();
        for (const std::wstring& address : addresses) entry.push_back(Narrow(address));
    }
    void HoldLookup(const std::wstring& name, bool held) override {
        std::lock_guard<std::mutex> lock(table_->mutex);
        if (held) {
            table_->held.insert(Narrow(name));
        } else {
            table_->held.erase(Narrow(name));
        }
    }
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
    std::optional<Bytes> PeerReceives(int index, std::chrono::milliseconds wait) override {
        DatagramPeer& peer = peers_.at(index);
        pollfd p{peer.fd.Get(), POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(wait.count())) != 1) return std::nullopt;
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
    std::shared_ptr<HostTable> table_;
    INetwork* root_;
    std::unique_ptr<nettest::SilentListener> silent_;
    nettest::Listener listener_;
    std::map<ITcpConnection*, Fd> accepted_;
    std::vector<DatagramPeer> peers_;
};

}  // namespace

std::unique_ptr<Driver> MakeRealDriver() {
    return std::make_unique<RealDriver>();
}

}  // namespace conformance

// The scripted component, with the test's script playing the far side: what a real server or
// peer would cause is pushed as the event or datagram the real component would report.
#include <sys/socket.h>

#include <map>

#include <tests/support/fake_network.h>

#include "component_driver.h"

namespace conformance {
namespace {

constexpr UINT kServerPort = 7000;
constexpr UINT kClosedPort = 7001;

struct FakePeer {
    int family;
    UINT port;
    std::size_t seen = 0;  // udpSends looked at so far
    int lastSocket = 0;    // id of the socket it last heard from
};

fake::Connection& AsFake(ITcpConnection& connection) {
    return dynamic_cast<fake::Connection&>(connection);
}

class FakeDriver final : public Driver {
public:
    FakeDriver() {
        fake::Reset();
        root_ = NetworkCreate(kNetworkInterfaceVersion);
    }
    ~FakeDriver() override {
        if (root_) root_->Release();
        fake::Reset();
    }

    INetwork& Root() override { return *root_; }

    UINT ServerPort() override { return kServerPort; }
    UINT ClosedPort() override { return kClosedPort; }
    Event Accept(ITcpConnection& connection) override {
        fake::Connection& fake = AsFake(connection);
        const auto& connects = fake::Net().connects;
        for (auto it = connects.rbegin(); it != connects.rend(); ++it) {
            if (it->connection != fake.Id()) continue;
            if (it->port != kServerPort) return {};
            fake.SetReached(L"127.0.0.1");  // where the server is, whatever the name
            fake.Push(TCP_EVENT_CONNECTED);
            received_[fake.Id()] = fake::Net().tcpSends.size();
            return PollEvent(connection);
        }
        return {};
    }
    void Fail(ITcpConnection& connection, DWORD reason) override {
        AsFake(connection).Fail(reason);
    }
    const wchar_t* UnreachableAddress() override { return L"192.0.2.1"; }
    std::optional<UINT> SilentPort() override { return std::nullopt; }  // it has no clock

    void SetHost(const std::wstring& name, std::vector<std::wstring> addresses) override {
        fake::Net().hosts[name] = std::move(addresses);
    }
    void HoldLookup(const std::wstring& name, bool held) override {
        if (held) {
            fake::Net().slowNames.insert(name);
        } else {
            fake::Net().slowNames.erase(name);
        }
    }
    bool ServerSends(ITcpConnection& connection, const Bytes& message) override {
        AsFake(connection).Push(TCP_EVENT_DATA, message);
        return true;
    }
    std::optional<Bytes> ServerReceives(ITcpConnection& connection) override {
        const int id = AsFake(connection).Id();
        const auto& sends = fake::Net().tcpSends;
        for (std::size_t& next = received_[id]; next < sends.size();) {
            const fake::TcpSend& send = sends[next++];
            if (send.connection == id) return send.bytes;
        }
        return std::nullopt;
    }
    void ServerEnds(ITcpConnection& connection, bool) override {
        AsFake(connection).Push(TCP_EVENT_CLOSED);
    }

    int NewPeer(int family) override {
        peers_.push_back({family, 41000 + static_cast<UINT>(peers_.size())});
        return static_cast<int>(peers_.size() - 1);
    }
    UINT PeerPort(int peer) override { return peers_.at(peer).port; }
    std::optional<Bytes> PeerReceives(int index, std::chrono::milliseconds) override {
        FakePeer& peer = peers_.at(index);
        const auto& sends = fake::Net().udpSends;
        while (peer.seen < sends.size()) {
            const fake::UdpSend& send = sends[peer.seen++];
            if (send.port != peer.port || send.destination != Address(peer)) continue;
            peer.lastSocket = send.socket;
            return send.bytes;
        }
        return std::nullopt;
    }
    bool PeerReplies(int index, const Bytes& datagram) override {
        const FakePeer& peer = peers_.at(index);
        fake::Socket* socket = fake::SocketById(peer.lastSocket);
        if (socket == nullptr) return false;
        // A dual-stack socket hears an IPv4 sender as an IPv4-mapped address.
        socket->Push(peer.family == AF_INET6 ? L"::1" : L"::ffff:127.0.0.1", peer.port, datagram);
        return true;
    }

private:
    static std::wstring Address(const FakePeer& peer) {
        return peer.family == AF_INET6 ? L"::1" : L"127.0.0.1";
    }

    INetwork* root_ = nullptr;
    std::map<int, std::size_t> received_;  // per connection id: tcpSends looked at so far
    std::vector<FakePeer> peers_;
};

}  // namespace

std::unique_ptr<Driver> MakeFakeDriver() {
    return std::make_unique<FakeDriver>();
}

}  // namespace conformance

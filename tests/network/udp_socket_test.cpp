// The real component's UDP socket against raw loopback datagram sockets.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <corvane/network/INetwork.h>

#include "loopback_peer.h"

namespace {

using nettest::Bytes;
using nettest::Fd;

struct Releaser {
    template <class T>
    void operator()(T* object) const {
        object->Release();
    }
};
using Root = std::unique_ptr<INetwork, Releaser>;
using Socket = std::unique_ptr<IUdpSocket, Releaser>;

// A raw datagram socket bound to a loopback address and an ephemeral port.
struct RawPeer {
    Fd fd;
    UINT port = 0;
    int family;

    explicit RawPeer(int family)
        : fd(::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, 0)), family(family) {
        sockaddr_storage storage{};
        socklen_t length = Fill(storage, 0);
        ::bind(fd.Get(), reinterpret_cast<sockaddr*>(&storage), length);
        ::getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&storage), &length);
        port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(storage).sin6_port
                                        : reinterpret_cast<sockaddr_in&>(storage).sin_port);
    }
    socklen_t Fill(sockaddr_storage& storage, UINT toPort) const {
        if (family == AF_INET6) {
            auto& v6 = reinterpret_cast<sockaddr_in6&>(storage);
            v6.sin6_family = AF_INET6;
            v6.sin6_addr = in6addr_loopback;
            v6.sin6_port = htons(toPort);
            return sizeof v6;
        }
        auto& v4 = reinterpret_cast<sockaddr_in&>(storage);
        v4.sin_family = AF_INET;
        v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        v4.sin_port = htons(toPort);
        return sizeof v4;
    }
    // One datagram and its sender's port, or nothing by the deadline.
    std::optional<std::pair<Bytes, UINT>> Receive() {
        pollfd p{fd.Get(), POLLIN, 0};
        if (::poll(&p, 1, 20000) != 1) return std::nullopt;
        Bytes bytes(65536);
        sockaddr_storage from{};
        socklen_t length = sizeof from;
        const ssize_t got = ::recvfrom(fd.Get(), bytes.data(), bytes.size(), 0,
                                       reinterpret_cast<sockaddr*>(&from), &length);
        if (got < 0) return std::nullopt;
        bytes.resize(static_cast<std::size_t>(got));
        const UINT from_port =
            ntohs(from.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(from).sin6_port
                                             : reinterpret_cast<sockaddr_in&>(from).sin_port);
        return std::make_pair(bytes, from_port);
    }
    bool SendTo(UINT toPort, const Bytes& bytes) const {
        sockaddr_storage storage{};
        const socklen_t length = Fill(storage, toPort);
        return ::sendto(fd.Get(), bytes.data(), bytes.size(), 0,
                        reinterpret_cast<sockaddr*>(&storage),
                        length) == static_cast<ssize_t>(bytes.size());
    }
};

bool ReceiveWithDeadline(IUdpSocket& socket, SUdpDatagram& datagram) {
    const auto end = std::chrono::steady_clock::now() + nettest::kDeadline;
    while (std::chrono::steady_clock::now() < end) {
        if (socket.ReceiveFrom(&datagram)) return true;
        std::this_thread::yield();
    }
    return false;
}

struct RoundTrip {
    const wchar_t* sendTo;
    int peerFamily;
    const wchar_t* senderText;  // how the peer must appear to the component
};

class UdpRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(UdpRoundTrip, DatagramsGoOutAndComeBackWithACanonicalSender) {
    const RoundTrip& trip = GetParam();
    if (trip.peerFamily == AF_INET6 && !nettest::HaveIPv6Loopback()) GTEST_SKIP() << "no ::1";
    Root root(NetworkCreate(kNetworkInterfaceVersion));
    Socket socket(root->CreateUdpSocket());
    ASSERT_TRUE(socket->Open(0));
    RawPeer peer(trip.peerFamily);

    const Bytes out = nettest::Pattern(1200, 5);
    ASSERT_TRUE(socket->SendTo(trip.sendTo, peer.port, out.data(), out.size()));
    const auto received = peer.Receive();
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->first, out);

    const Bytes back = {0, 1, 2, 3};
    ASSERT_TRUE(peer.SendTo(received->second, back));
    SUdpDatagram datagram{};
    ASSERT_TRUE(ReceiveWithDeadline(*socket, datagram));
    EXPECT_STREQ(datagram.szAddress, trip.senderText);
    EXPECT_EQ(datagram.nPort, peer.port);
    ASSERT_EQ(datagram.dwLength, back.size());
    EXPECT_EQ(Bytes(static_cast<const std::uint8_t*>(datagram.pData),
                    static_cast<const std::uint8_t*>(datagram.pData) + datagram.dwLength),
              back);
}

INSTANTIATE_TEST_SUITE_P(Loopback, UdpRoundTrip,
                         ::testing::Values(RoundTrip{L"127.0.0.1", AF_INET, L"127.0.0.1"},
                                           RoundTrip{L"localhost", AF_INET, L"127.0.0.1"},
                                           RoundTrip{L"::1", AF_INET6, L"::1"}),
                         [](const auto& info) {
                             return std::to_string(info.index) +
                                    (info.param.peerFamily == AF_INET6 ? "IPv6" : "IPv4");
                         });

TEST(Udp, EmptySocketAnswersFalseAtOnce) {
    Root root(NetworkCreate(kNetworkInterfaceVersion));
    Socket socket(root->CreateUdpSocket());
    SUdpDatagram datagram{};
    EXPECT_FALSE(socket->ReceiveFrom(&datagram)) << "not open";
    ASSERT_TRUE(socket->Open(0));
    EXPECT_FALSE(socket->ReceiveFrom(&datagram));
    EXPECT_FALSE(socket->ReceiveFrom(nullptr));
}

TEST(Udp, RefusesWhatItCannotSendWithoutWaiting) {
    Root root(NetworkCreate(kNetworkInterfaceVersion));
    Socket socket(root->CreateUdpSocket());
    RawPeer peer(AF_INET);
    EXPECT_FALSE(socket->SendTo(L"127.0.0.1", peer.port, "x", 1)) << "not open";
    EXPECT_FALSE(socket->Open(65536));
    ASSERT_TRUE(socket->Open(0));
    EXPECT_FALSE(socket->Open(0)) << "already open";

    struct Bad {
        const wchar_t* address;
        UINT port;
    };
    for (const Bad& bad :
         {Bad{nullptr, peer.port}, Bad{L"", peer.port}, Bad{L"game.example", peer.port},
          Bad{L"127.1", peer.port}, Bad{L"127.0.0.1", 0}, Bad{L"127.0.0.1", 70000}}) {
        EXPECT_FALSE(socket->SendTo(bad.address, bad.port, "x", 1))
            << (bad.address ? std::wstring(bad.address).size() : 0) << " port " << bad.port;
    }
    const Bytes tooLong(70000);
    EXPECT_FALSE(socket->SendTo(L"127.0.0.1", peer.port, tooLong.data(), tooLong.size()));
}

}  // namespace

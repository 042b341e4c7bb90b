// ITcpConnection: connecting, the events, and messages on the wire.
#include <netinet/in.h>

#include <chrono>

#include "conformance_fixture.h"

namespace conformance {
namespace {

class TcpConformance : public Conformance {};
CONFORMANCE_SUITE(TcpConformance);

TEST_P(TcpConformance, ConnectsAndCarriesMessagesWholeBothWays) {
    ConnectionPtr connection = NewConnection();
    EXPECT_FALSE(connection->IsConnected());
    ASSERT_TRUE(connection->Connect(L"127.0.0.1", driver->ServerPort()));
    EXPECT_FALSE(connection->IsConnected()) << "connected before the event";
    ASSERT_EQ(driver->Accept(*connection).kind, TCP_EVENT_CONNECTED);
    EXPECT_TRUE(connection->IsConnected());
    EXPECT_FALSE(connection->Connect(L"127.0.0.1", driver->ServerPort())) << "already connected";

    for (std::size_t size : {0, 1, 6, 1500, 32767}) {
        const Bytes message = Pattern(size, static_cast<std::uint8_t>(size));
        ASSERT_TRUE(connection->Send(message.data(), static_cast<DWORD>(message.size()))) << size;
        EXPECT_EQ(driver->ServerReceives(*connection), message) << size;

        ASSERT_TRUE(driver->ServerSends(*connection, message));
        const Event event = PollEvent(*connection);
        EXPECT_EQ(event.kind, TCP_EVENT_DATA) << size;
        EXPECT_EQ(event.data, message) << size;
    }
    EXPECT_TRUE(PollsNothing(*connection));
}

TEST_P(TcpConformance, MessagesWaitingTogetherComeOnePerPollInOrder) {
    ConnectionPtr connection = Connected();
    ASSERT_TRUE(connection);
    ASSERT_TRUE(driver->ServerSends(*connection, {1}));
    ASSERT_TRUE(driver->ServerSends(*connection, {2, 2}));
    EXPECT_EQ(PollEvent(*connection).data, Bytes{1});
    EXPECT_EQ(PollEvent(*connection).data, (Bytes{2, 2}));
    EXPECT_FALSE(connection->Poll(nullptr));
}

TEST_P(TcpConformance, ARefusedConnectIsReportedOnceWithItsReasonAndTheObjectMayTryAgain) {
    ConnectionPtr connection = NewConnection();
    EXPECT_EQ(connection->GetLastConnectError(), TCP_CONNECT_NO_ERROR);
    ASSERT_TRUE(connection->Connect(L"127.0.0.1", driver->ClosedPort()));
    driver->Fail(*connection, TCP_CONNECT_REFUSED);
    EXPECT_EQ(PollEvent(*connection).kind, TCP_EVENT_CONNECT_FAILED);
    EXPECT_EQ(connection->GetLastConnectError(), TCP_CONNECT_REFUSED);
    EXPECT_TRUE(PollsNothing(*connection));
    EXPECT_FALSE(connection->IsConnected());
    EXPECT_FALSE(connection->Send("x", 1));

    ASSERT_TRUE(connection->Connect(L"127.0.0.1", driver->ServerPort()));
    EXPECT_EQ(connection->GetLastConnectError(), TCP_CONNECT_NO_ERROR) << "a new connect";
    EXPECT_EQ(driver->Accept(*connection).kind, TCP_EVENT_CONNECTED);
    EXPECT_EQ(connection->GetLastConnectError(), TCP_CONNECT_NO_ERROR);
}

struct FailureCase {
    const char* what;
    const wchar_t* address;  // null: the driver's unreachable address
    DWORD reason;
};

TEST_P(TcpConformance, EveryFailedConnectTellsWhy) {
    for (const FailureCase& c :
         {FailureCase{"unreachable", nullptr, TCP_CONNECT_UNREACHABLE},
          FailureCase{"unknown name", L"nowhere.test", TCP_CONNECT_NAME_NOT_FOUND},
          FailureCase{"impossible name", L"bad name\x4E2D", TCP_CONNECT_NAME_NOT_FOUND}}) {
        SCOPED_TRACE(c.what);
        ConnectionPtr connection = NewConnection();
        const wchar_t* address = c.address ? c.address : driver->UnreachableAddress();
        ASSERT_TRUE(connection->Connect(address, driver->ServerPort()));
        if (!c.address) driver->Fail(*connection, c.reason);
        EXPECT_EQ(connection->GetLastConnectError(), TCP_CONNECT_NO_ERROR) << "not reported yet";
        EXPECT_EQ(PollEvent(*connection).kind, TCP_EVENT_CONNECT_FAILED);
        EXPECT_EQ(connection->GetLastConnectError(), c.reason);
    }
}

TEST_P(TcpConformance, AConnectNobodyAnswersFailsAtItsTimeOut) {
    const auto port = driver->SilentPort();
    if (!port) GTEST_SKIP() << GetParam().name << " cannot leave a connect unanswered";
    ConnectionPtr connection = NewConnection();
    connection->SetConnectTimeout(300);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(connection->Connect(L"127.0.0.1", *port));
    EXPECT_EQ(PollEvent(*connection).kind, TCP_EVENT_CONNECT_FAILED);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(connection->GetLastConnectError(), TCP_CONNECT_TIMED_OUT);
}

TEST_P(TcpConformance, ANamesDatagramsGoWhereItsConnectionReachedIt) {
    // The name's first address has no server; the connect goes on to the second.
    driver->SetHost(L"game.test", {L"::1", L"127.0.0.1"});
    ConnectionPtr connection = NewConnection();
    ASSERT_TRUE(connection->Connect(L"game.test", driver->ServerPort()));
    ASSERT_EQ(driver->Accept(*connection).kind, TCP_EVENT_CONNECTED);

    SocketPtr socket = NewSocket();
    ASSERT_TRUE(socket->Open(0));
    wchar_t reached[kUdpAddressUnits];
    ASSERT_TRUE(socket->LookupAddress(L"GAME.test", reached, kUdpAddressUnits)) << "known at once";
    EXPECT_STREQ(reached, L"127.0.0.1");
    const int peer = driver->NewPeer(AF_INET);
    ASSERT_TRUE(socket->SendTo(L"game.test", driver->PeerPort(peer), "hi", 2));
    EXPECT_EQ(driver->PeerReceives(peer), (Bytes{'h', 'i'}));
}

TEST_P(TcpConformance, RejectsMalformedRequestsAndFailsNamesNoHostCanHave) {
    ConnectionPtr connection = NewConnection();
    EXPECT_FALSE(connection->Connect(nullptr, 80));
    EXPECT_FALSE(connection->Connect(L"127.0.0.1", 65536));
    EXPECT_TRUE(PollsNothing(*connection)) << "a refused request leaves no event";
    // Taken as a request, but no host has such a name: the failure comes as an event.
    ASSERT_TRUE(connection->Connect(L"bad name\x4E2D", 80));
    EXPECT_FALSE(connection->Connect(L"127.0.0.1", 80)) << "outcome not yet reported";
    EXPECT_EQ(PollEvent(*connection).kind, TCP_EVENT_CONNECT_FAILED);
    EXPECT_TRUE(PollsNothing(*connection));
}

TEST_P(TcpConformance, SendIsRefusedUnlessConnectedAndForWhatCannotBeAMessage) {
    ConnectionPtr connection = NewConnection();
    EXPECT_FALSE(connection->Send("x", 1)) << "never connected";
    ASSERT_TRUE(connection->Connect(L"127.0.0.1", driver->ServerPort()));
    EXPECT_FALSE(connection->Send("x", 1)) << "connecting, outcome not polled";
    ASSERT_EQ(driver->Accept(*connection).kind, TCP_EVENT_CONNECTED);

    const Bytes tooLong(kNetworkMaxMessageBytes + 1);
    EXPECT_FALSE(connection->Send(tooLong.data(), static_cast<DWORD>(tooLong.size())));
    EXPECT_FALSE(connection->Send(nullptr, 1));
    ASSERT_TRUE(connection->Send(nullptr, 0));
    EXPECT_EQ(driver->ServerReceives(*connection), Bytes{}) << "only the empty message went";
}

struct EndCase {
    const char* name;
    bool reset;
};
void PrintTo(const EndCase& end, std::ostream* out) {
    *out << end.name;
}
class TcpEnd : public ::testing::TestWithParam<std::tuple<DriverKind, EndCase>> {};

TEST_P(TcpEnd, TheServersEndIsReportedOnceAfterTheMessagesBeforeIt) {
    const auto& [kind, end] = GetParam();
    std::unique_ptr<Driver> driver = kind.make();
    ConnectionPtr connection(driver->Root().CreateTcpConnection(nullptr));
    ASSERT_TRUE(connection->Connect(L"127.0.0.1", driver->ServerPort()));
    ASSERT_EQ(driver->Accept(*connection).kind, TCP_EVENT_CONNECTED);

    if (!end.reset) {
        // A message written just before an orderly close still comes first.
        ASSERT_TRUE(driver->ServerSends(*connection, {42}));
        EXPECT_EQ(PollEvent(*connection).data, Bytes{42});
    }
    driver->ServerEnds(*connection, end.reset);
    EXPECT_EQ(PollEvent(*connection).kind, TCP_EVENT_CLOSED);
    EXPECT_FALSE(connection->IsConnected());
    EXPECT_FALSE(connection->Send("x", 1));
    EXPECT_TRUE(PollsNothing(*connection));

    // Once the close is reported the object may connect anew.
    ASSERT_TRUE(connection->Connect(L"127.0.0.1", driver->ServerPort()));
    EXPECT_EQ(driver->Accept(*connection).kind, TCP_EVENT_CONNECTED);
}

INSTANTIATE_TEST_SUITE_P(Both, TcpEnd,
                         ::testing::Combine(::testing::Values(kReal, kFake),
                                            ::testing::Values(EndCase{"Close", false},
                                                              EndCase{"Reset", true})),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace conformance

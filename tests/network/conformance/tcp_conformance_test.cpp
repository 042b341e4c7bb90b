// ITcpConnection: connecting, the events, and messages on the wire.
#include <netinet/in.h>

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
    ASSERT_TRUE(driver->Accept(*connection));
    ASSERT_EQ(PollEvent(*connection).kind, TCP_EVENT_CONNECTED);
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

TEST_P(TcpConformance, ARefusedConnectIsReportedOnceAndTheObjectMayTryAgain) {
    ConnectionPtr connection = NewConnection();
    ASSERT_TRUE(connection->Connect(L"127.0.0.1", driver->ClosedPort()));
    driver->Refuse(*connection);
    EXPECT_EQ(PollEvent(*connection).kind, TCP_EVENT_CONNECT_FAILED);
    EXPECT_TRUE(PollsNothing(*connection));
    EXPECT_FALSE(connection->IsConnected());
    EXPECT_FALSE(connection->Send("x", 1));

    ASSERT_TRUE(connection->Connect(L"127.0.0.1", driver->ServerPort()));
    ASSERT_TRUE(driver->Accept(*connection));
    EXPECT_EQ(PollEvent(*connection).kind, TCP_EVENT_CONNECTED);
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
    ASSERT_TRUE(driver->Accept(*connection));
    ASSERT_EQ(PollEvent(*connection).kind, TCP_EVENT_CONNECTED);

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
    ASSERT_TRUE(driver->Accept(*connection));
    ASSERT_EQ(PollEvent(*connection).kind, TCP_EVENT_CONNECTED);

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
    ASSERT_TRUE(driver->Accept(*connection));
    EXPECT_EQ(PollEvent(*connection).kind, TCP_EVENT_CONNECTED);
}

INSTANTIATE_TEST_SUITE_P(
    Both, TcpEnd,
    ::testing::Combine(::testing::Values(kReal, kFake),
                       ::testing::Values(EndCase{"Close", false}, EndCase{"Reset", true})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

}  // namespace
}  // namespace conformance

// The object, connecting, the tick's event pump, the close countdown and sending over TCP.
#include <cstring>

#include <platform/kernel/message_box.h>

#include "connection_fixture.h"

namespace connection_test {
namespace {

using Events = std::vector<std::wstring>;

TEST_F(ConnectionTest, ConstructionSetsTheDocumentedDefaults) {
    EXPECT_EQ(fake::Net().versionsAsked, std::vector<DWORD>{20111103});
    EXPECT_NE(link->Root(), nullptr);
    EXPECT_EQ(link->Connection(), nullptr);
    EXPECT_EQ(link->Socket(), nullptr);
    EXPECT_EQ(link->SessionId(), 0u);
    EXPECT_EQ(link->SessionTag(), 0x7FFF);
    EXPECT_EQ(link->SendSeq(), 0u);
    EXPECT_EQ(link->RecvSeq(), 0u);
    EXPECT_EQ(link->Countdown(), 0u);
    EXPECT_STREQ(link->ServerAddressField(), L"");
    EXPECT_STREQ(link->GetClientConfig()->szServerIP, L"");
    EXPECT_EQ(link->GetClientConfig()->nServerPort, 0);
    EXPECT_EQ(link->IsConnectionOpened(), 0);
}

TEST_F(ConnectionTest, TheWholeRoadOfEventsThroughTheTick) {
    link->ConnectToServer(nullptr, kServer, kServerPort);
    EXPECT_EQ(TakeEvents(), Events{L"status 0 连接服务器 10.0.0.1:7000"});
    ASSERT_EQ(fake::Net().connects.size(), 1u);
    EXPECT_EQ(fake::Net().connects[0].address, kServer);
    EXPECT_EQ(fake::Net().connects[0].port, kServerPort);
    EXPECT_EQ(fake::Net().openedPorts, std::vector<UINT>{0});

    fake::Connection* c = fake::LastConnection();
    c->Push(TCP_EVENT_CONNECTED);
    c->Push(TCP_EVENT_DATA, Message(999, 5));
    c->Push(TCP_EVENT_DATA, Message(998, 7));
    c->Push(TCP_EVENT_CLOSED);
    c->Push(TCP_EVENT_CONNECT_FAILED);
    c->Push(77);  // an unknown kind
    const Events perTick[] = {{L"status 0 连接服务器成功", L"open"},
                              {L"tcp 5"},
                              {L"tcp 7"},
                              {L"status 102 服务端关闭网络连接", L"close"},
                              {L"status 101 连接服务器失败"},
                              {},
                              {}};
    for (std::size_t i = 0; i < std::size(perTick); ++i) {
        link->CorvaneTick(16);
        EXPECT_EQ(TakeEvents(), perTick[i]) << "tick " << i;
    }
    EXPECT_EQ(link->TcpBytesReceived(), 12u);
    // The connection object stays after the server closed it.
    EXPECT_NE(link->Connection(), nullptr);
    EXPECT_EQ(link->IsConnectionOpened(), 0);
}

TEST_F(ConnectionTest, ConnectedEventSendsTheHelloOnlyThroughTheBase) {
    link->ConnectToServer(nullptr, kServer, kServerPort);
    fake::LastConnection()->Push(TCP_EVENT_CONNECTED);
    link->CorvaneTick(1);
    ASSERT_EQ(fake::Net().tcpSends.size(), 1u);
    EXPECT_EQ(fake::Net().tcpSends[0].bytes, (Bytes{100, 0, 0xB4, 0xDE, 0x32, 0x01}));
    EXPECT_EQ(link->IsConnectionOpened(), 1);

    link->baseOpen = false;
    link->coreVersion = 5;
    link->ConnectToServer(nullptr, kServer, kServerPort);
    fake::LastConnection()->Push(TCP_EVENT_CONNECTED);
    link->CorvaneTick(1);
    EXPECT_EQ(fake::Net().tcpSends.size(), 1u) << "an override without the base sends no hello";

    link->baseOpen = true;
    link->ConnectToServer(nullptr, kServer, kServerPort);
    fake::LastConnection()->Push(TCP_EVENT_CONNECTED);
    link->CorvaneTick(1);
    ASSERT_EQ(fake::Net().tcpSends.size(), 2u);
    EXPECT_EQ(fake::Net().tcpSends[1].bytes, (Bytes{100, 0, 5, 0, 0, 0}));
}

TEST_F(ConnectionTest, CloseCountdown) {
    struct Case {
        const char* name;
        DWORD countdown;
        std::vector<DWORD> ticks;
        std::vector<DWORD> remaining;  // after each tick
    };
    const Case cases[] = {
        {"5 with ticks of 3 floors at 0", 5, {3, 3}, {2, 0}},
        {"a tick of 0 leaves it", 5, {0, 4, 0, 1}, {5, 1, 1, 0}},
        {"exact", 3, {3}, {0}},
        {"huge tick", 1, {0xFFFFFFFF}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Connect();
        link->SetConnectionCloseCountdown(c.countdown);
        for (std::size_t i = 0; i < c.ticks.size(); ++i) {
            link->CorvaneTick(c.ticks[i]);
            EXPECT_EQ(link->Countdown(), c.remaining[i]) << "tick " << i;
            const bool closed = c.remaining[i] == 0;
            EXPECT_EQ(link->events, closed ? Events{L"close"} : Events{});
            EXPECT_EQ(link->Connection() == nullptr, closed);
            EXPECT_EQ(link->Socket() == nullptr, closed);
        }
        EXPECT_NE(link->Root(), nullptr);
    }
}

TEST_F(ConnectionTest, NoEventIsPolledOnTheTickTheCountdownExpires) {
    Connect();
    PushTcp(Message(999, 4));
    PushUdp(Datagram(1, 0, 0x7FFF));
    const int polls = fake::Net().tcpPolls, receives = fake::Net().udpReceives;
    link->SetConnectionCloseCountdown(10);
    link->CorvaneTick(10);
    EXPECT_EQ(TakeEvents(), Events{L"close"});
    EXPECT_EQ(fake::Net().tcpPolls, polls);
    EXPECT_EQ(fake::Net().udpReceives, receives);

    // Cancelling with 0; an expiry without any connection still calls the hook once.
    link->SetConnectionCloseCountdown(5);
    link->SetConnectionCloseCountdown(0);
    link->CorvaneTick(100);
    EXPECT_EQ(TakeEvents(), Events{});
    link->SetConnectionCloseCountdown(5);
    link->CorvaneTick(5);
    link->CorvaneTick(5);
    EXPECT_EQ(TakeEvents(), Events{L"close"});

    // A later ConnectToServer makes new objects from the kept root.
    link->ConnectToServer(nullptr, kServer, kServerPort);
    EXPECT_EQ(fake::Net().connectionsCreated, 2);
    EXPECT_EQ(fake::Net().socketsCreated, 2);
}

TEST_F(ConnectionTest, ReconnectingFromTheCountdownsCloseHookKeepsTheNewConnection) {
    Connect();
    link->onClose = [this] { link->ConnectToServer(nullptr, kServer, kServerPort); };
    link->SetConnectionCloseCountdown(1);
    link->CorvaneTick(1);
    link->onClose = nullptr;
    EXPECT_EQ(fake::Net().connectionsCreated, 2);
    ASSERT_NE(link->Connection(), nullptr);
    EXPECT_EQ(link->Connection(), fake::LastConnection());
    EXPECT_NE(link->Socket(), nullptr);
}

TEST_F(ConnectionTest, HooksMayDestroyTheLinkInTheMiddleOfATick) {
    // The server closes; the close hook destroys everything while the tick still has a datagram
    // step to do, and the countdown's hook does the same.
    ConnectWithSession(1, 2);
    PushUdp(Datagram(1, 1, 2));
    fake::LastConnection()->Push(TCP_EVENT_CLOSED);
    link->onClose = [this] { link->Destroy(); };
    link->CorvaneTick(1);
    EXPECT_EQ(TakeEvents(), (Events{L"status 102 服务端关闭网络连接", L"close"}));
    EXPECT_EQ(fake::Net().LiveObjects(), 0);
    link->CorvaneTick(1);
    EXPECT_EQ(TakeEvents(), Events{});

    Restart();
    Connect();
    link->onClose = [this] { link->Destroy(); };
    link->SetConnectionCloseCountdown(1);
    link->CorvaneTick(1);
    EXPECT_EQ(TakeEvents(), Events{L"close"});
    EXPECT_EQ(fake::Net().LiveObjects(), 0);
}

TEST_F(ConnectionTest, ReconnectWhileConnectedKeepsSocketTagAndNumbers) {
    ConnectWithSession(0x11223344, 0x0102);
    link->SendSeq() = 7;
    link->RecvSeq() = 9;
    const int old = fake::LastConnection()->Id();
    IUdpSocket* socket = link->Socket();

    link->ConnectToServer(nullptr, L"10.0.0.2", 7001);
    EXPECT_EQ(TakeEvents(), Events{L"status 0 连接服务器 10.0.0.2:7001"});
    EXPECT_EQ(fake::Net().connectionsReleased, 1);
    EXPECT_NE(fake::LastConnection()->Id(), old);
    EXPECT_EQ(link->Socket(), socket);
    EXPECT_EQ(fake::Net().socketsCreated, 1);
    EXPECT_EQ(link->SessionId(), 0u);
    EXPECT_EQ(link->SessionTag(), 0x0102);
    EXPECT_EQ(link->SendSeq(), 7u);
    EXPECT_EQ(link->RecvSeq(), 9u);
    EXPECT_STREQ(link->ServerAddressField(), L"10.0.0.2");
    EXPECT_EQ(link->ServerPort(), 7001u);
}

TEST_F(ConnectionTest, SendTcpDataAndTheJoinedMessageLimit) {
    std::vector<std::uint8_t> big(40000, 0x5A);
    EXPECT_EQ(link->SendTcpData(big.data(), 3), 0) << "no connection";
    EXPECT_EQ(link->SendTcpDataEx(big.data(), 3, big.data(), 3), 0) << "no connection";
    Connect();
    fake::Net().tcpSends.clear();

    struct Case {
        DWORD head, body;
        int result;
    };
    const Case cases[] = {{32767, 0, 1}, {0, 32767, 1}, {16383, 16384, 1}, {16384, 16384, 0},
                          {32768, 0, 0}, {0, 0, 1},     {0xFFFFFFFF, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.head << " + " << c.body);
        fake::Net().tcpSends.clear();
        EXPECT_EQ(link->SendTcpDataEx(big.data(), c.head, big.data(), c.body), c.result);
        ASSERT_EQ(fake::Net().tcpSends.size(), c.result ? 1u : 0u);
        if (c.result) {
            EXPECT_EQ(fake::Net().tcpSends[0].bytes.size(), c.head + c.body);
        }
    }
    EXPECT_EQ(link->IsConnectionOpened(), 1) << "a refused send leaves the connection";

    const std::uint8_t head[] = {1, 2}, body[] = {3, 4, 5};
    fake::Net().tcpSends.clear();
    EXPECT_EQ(link->SendTcpDataEx(head, 2, body, 3), 1);
    EXPECT_EQ(fake::Net().tcpSends.at(0).bytes, (Bytes{1, 2, 3, 4, 5}));
    EXPECT_EQ(link->SendTcpData(big.data(), 40000), 1) << "SendTcpData sets no limit";

    fake::Net().sendFails = true;
    EXPECT_EQ(link->SendTcpData(head, 2), 0);
    EXPECT_EQ(link->SendTcpDataEx(head, 2, body, 3), 0);
}

TEST_F(ConnectionTest, DestroyAndDestructionReleaseEverythingWithoutHooks) {
    Connect();
    link->Destroy();
    EXPECT_EQ(TakeEvents(), Events{});
    EXPECT_EQ(fake::Net().LiveObjects(), 0);
    EXPECT_EQ(link->Root(), nullptr);
    link->Destroy();  // twice is harmless

    link->ConnectToServer(nullptr, kServer, kServerPort);  // no root: nothing is made
    link.reset();
    EXPECT_EQ(fake::Net().LiveObjects(), 0);

    link = std::make_unique<RecordingCorvane>();
    Connect();
    link.reset();  // the destructor does not reach the derived OnConnectionClose
    EXPECT_EQ(fake::Net().LiveObjects(), 0);
}

TEST_F(ConnectionTest, ConnectWithoutAConnectionReportsAFailedConnectOnTheNextTick) {
    struct Case {
        const char* name;
        std::function<void(RecordingCorvane&)> prepare;
        const wchar_t* address;
        DWORD reason;
    };
    const Case cases[] = {
        {"after Destroy", [](RecordingCorvane& l) { l.Destroy(); }, kServer,
         TCP_CONNECT_OTHER_ERROR},
        {"the root gives no connection", [](RecordingCorvane&) { fake::Net().noConnection = true; },
         kServer, TCP_CONNECT_OTHER_ERROR},
        {"a null address", [](RecordingCorvane&) {}, nullptr, TCP_CONNECT_NAME_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        c.prepare(*link);
        link->ConnectToServer(nullptr, c.address, kServerPort);
        EXPECT_EQ(link->events.size(), 1u);
        EXPECT_EQ(link->Connection(), nullptr);
        EXPECT_EQ(fake::Net().connects.size(), 0u);
        link->CorvaneTick(1);
        link->CorvaneTick(1);
        EXPECT_EQ(link->events.back(), L"status 101 连接服务器失败");
        EXPECT_EQ(link->events.size(), 2u) << "reported once";
        EXPECT_EQ(link->GetLastConnectError(), c.reason);
        EXPECT_EQ(link->SendTcpData("x", 1), 0);
        EXPECT_EQ(link->IsConnectionOpened(), 0);
    }
}

TEST_F(ConnectionTest, AConnectTheComponentRefusesIsReportedAsFailedOnTheNextTick) {
    link->ConnectToServer(nullptr, kServer, 70000);
    ASSERT_EQ(fake::Net().connects.size(), 1u);
    link->CorvaneTick(1);
    link->CorvaneTick(1);
    EXPECT_EQ(TakeEvents(), (std::vector<std::wstring>{L"status 0 连接服务器 10.0.0.1:70000",
                                                       L"status 101 连接服务器失败"}));
    EXPECT_EQ(link->GetLastConnectError(), TCP_CONNECT_OTHER_ERROR);
}

TEST_F(ConnectionTest, EveryConnectTakesTheTimeOutAndAFailureTellsTheHookWhy) {
    EXPECT_EQ(link->GetLastConnectError(), TCP_CONNECT_NO_ERROR);
    link->ConnectToServer(nullptr, kServer, kServerPort);
    EXPECT_EQ(fake::LastConnection()->ConnectTimeout(), kNetworkDefaultConnectTimeoutMs);
    link->SetConnectTimeout(2500);
    link->ConnectToServer(nullptr, kServer, kServerPort);
    EXPECT_EQ(fake::LastConnection()->ConnectTimeout(), 2500u);

    DWORD seenByTheHook = 0;
    link->onStatus = [&](int code) {
        if (code == 101) seenByTheHook = link->GetLastConnectError();
    };
    for (DWORD reason : {TCP_CONNECT_REFUSED, TCP_CONNECT_NAME_NOT_FOUND, TCP_CONNECT_UNREACHABLE,
                         TCP_CONNECT_TIMED_OUT}) {
        link->ConnectToServer(nullptr, kServer, kServerPort);
        EXPECT_EQ(link->GetLastConnectError(), TCP_CONNECT_NO_ERROR) << "a new connect";
        fake::LastConnection()->Fail(reason);
        link->CorvaneTick(1);
        EXPECT_EQ(seenByTheHook, reason);
        EXPECT_EQ(link->GetLastConnectError(), reason);
        EXPECT_EQ(link->events.back(), L"status 101 连接服务器失败") << "the status text stays";
    }
}

TEST_F(ConnectionTest, NoSocketStillConnectsOverTcp) {
    fake::Net().noSocket = true;
    Connect();
    EXPECT_EQ(link->Socket(), nullptr);
    EXPECT_EQ(link->IsConnectionOpened(), 1);
    link->SessionId() = 1;
    link->SendUdpData("abc", 3);
    EXPECT_TRUE(fake::Net().udpSends.empty());
}

TEST_F(ConnectionTest, AnAddressLongerThanTheFieldIsUsedWholeForTcpAndDatagrams) {
    const std::wstring longAddress = L"2001:0db8:85a3:0000:0000:8a2e:0370:7334";  // 39 characters
    link->ConnectToServer(nullptr, longAddress.c_str(), kServerPort);
    EXPECT_EQ(link->events.at(0), L"status 0 连接服务器 " + longAddress + L":7000");
    EXPECT_EQ(std::wstring(link->ServerAddressField()), longAddress.substr(0, 32));
    EXPECT_EQ(fake::Net().connects.at(0).address, longAddress);

    fake::LastConnection()->Push(TCP_EVENT_CONNECTED);
    link->CorvaneTick(1);
    link->SessionId() = 9;
    link->SendUdpData("abc", 3);
    ASSERT_EQ(fake::Net().udpSends.size(), 1u);
    EXPECT_EQ(fake::Net().udpSends[0].address, longAddress);
}

TEST_F(ConnectionTest, AddressFieldCountsUtf16Units) {
    // 31 ASCII characters and one beyond U+FFFF (two units) fill the 32 units exactly; one
    // more such character does not fit and is left out whole.
    const std::wstring fits = std::wstring(31, L'a') + L"\U0001F600";
    link->ConnectToServer(nullptr, fits.c_str(), 1);
    EXPECT_EQ(std::wstring(link->ServerAddressField()), std::wstring(31, L'a'));
    const std::wstring exact = std::wstring(30, L'a') + L"\U0001F600";
    link->ConnectToServer(nullptr, exact.c_str(), 1);
    EXPECT_EQ(std::wstring(link->ServerAddressField()), exact);
}

TEST_F(ConnectionTest, LocalHostAddressComesFromTheRoot) {
    wchar_t buffer[8];
    EXPECT_EQ(link->GetLocalHostIP(buffer, 8), 1);
    EXPECT_STREQ(buffer, L"192.0.2");
    link->Destroy();
    wcscpy(buffer, L"keep");
    EXPECT_EQ(link->GetLocalHostIP(buffer, 8), 0);
    EXPECT_STREQ(buffer, L"keep");
}

TEST(CorvaneModuleVersion, AcceptsOnlyItsOwnVersion) {
    for (DWORD v : {0u, 20110922u, 20110924u, 20111028u, 0xFFFFFFFFu})
        EXPECT_EQ(CorvaneCheckModuleVersion(v), 0) << v;
    EXPECT_EQ(CorvaneCheckModuleVersion(20110923), 1);
}

TEST(CorvaneConstruction, ARefusedVersionShowsOneMessageBoxAndLeavesNoRoot) {
    fake::Reset();
    fake::Net().refuseVersion = true;
    struct Shown {
        HWND owner;
        std::wstring text;
        bool caption;
        UINT type;
    };
    std::vector<Shown> shown;
    auto previous = platform::SetMessageBoxHandler(
        [&shown](HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
            shown.push_back({owner, text ? text : L"", caption != nullptr, type});
            return IDOK;
        });
    {
        RecordingCorvane refused;
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].owner, nullptr);
        EXPECT_EQ(shown[0].text, L"Network版本不匹配");
        EXPECT_FALSE(shown[0].caption);
        EXPECT_EQ(shown[0].type, MB_OK);
        wchar_t buffer[4] = L"abc";
        EXPECT_EQ(refused.GetLocalHostIP(buffer, 4), 0);
        refused.ConnectToServer(nullptr, kServer, kServerPort);
        refused.CorvaneTick(1);
        refused.SendUdpData("abc", 3);
        EXPECT_EQ(refused.SendTcpData("abc", 3), 0);
        refused.Destroy();
    }
    EXPECT_EQ(shown.size(), 1u);
    platform::SetMessageBoxHandler(std::move(previous));
    fake::Reset();
}

}  // namespace
}  // namespace connection_test

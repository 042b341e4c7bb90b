// Create, Destroy and the destructor: what is held, what is released, what is refused.
#include "p2p_fixture.h"

namespace peer_test {
namespace {

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { fake::Reset(); }
    void TearDown() override { fake::Reset(); }
};

TEST_F(LifecycleTest, CreateOpensAnyPortAndRegisters) {
    RecordingP2P p2p;
    ASSERT_EQ(p2p.Create(kServer, kServerPort, kOwnId), 1);
    EXPECT_EQ(fake::Net().versionsAsked, (std::vector<DWORD>{20111103}));
    EXPECT_EQ(fake::Net().openedPorts, (std::vector<UINT>{0}));
    ASSERT_EQ(fake::Net().udpSends.size(), 1u);
    const fake::UdpSend& s = fake::Net().udpSends[0];
    EXPECT_EQ(s.address, kServer);
    EXPECT_EQ(s.port, kServerPort);
    EXPECT_EQ(s.bytes, (Bytes{101, 0, 0x04, 0x03, 0x02, 0x01}));
    p2p.Destroy();
    EXPECT_EQ(fake::Net().LiveObjects(), 0);
}

struct FailureCase {
    const char* name;
    void (*knob)(fake::State&);
};

class CreateFailureTest : public LifecycleTest,
                          public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CreateFailureTest, AnswersZeroHoldsNothingAndStaysInert) {
    GetParam().knob(fake::Net());
    RecordingP2P p2p;
    EXPECT_EQ(p2p.Create(kServer, kServerPort, kOwnId), 0);
    EXPECT_EQ(fake::Net().LiveObjects(), 0);

    p2p.Tick(3000);
    const Bytes data{1};
    SCorvaneUdpPacket packet{};
    EXPECT_EQ(p2p.Send(5, data.data(), 1), 0);
    EXPECT_EQ(p2p.Receive(&packet), 0);
    EXPECT_EQ(p2p.TickCount(), 0u);
    EXPECT_TRUE(fake::Net().udpSends.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Component, CreateFailureTest,
    ::testing::Values(FailureCase{"versionRefused", [](fake::State& s) { s.refuseVersion = true; }},
                      FailureCase{"noSocket", [](fake::State& s) { s.noSocket = true; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, SocketThatCannotOpenIsHeldUntilDestroy) {
    fake::Net().openFails = true;
    RecordingP2P p2p;
    EXPECT_EQ(p2p.Create(kServer, kServerPort, kOwnId), 0);
    EXPECT_EQ(fake::Net().LiveObjects(), 2);    // one root, one socket
    EXPECT_TRUE(fake::Net().udpSends.empty());  // no register through an unopened socket
    p2p.Destroy();
    EXPECT_EQ(fake::Net().LiveObjects(), 0);
}

TEST_F(LifecycleTest, CreateAgainReleasesTheOldStateWithoutHooks) {
    RecordingP2P p2p;
    ASSERT_EQ(p2p.Create(kServer, kServerPort, kOwnId), 1);
    fake::LastSocket()->Push(kServer, kServerPort, Introduction(5, L"10.0.0.5", 4000));
    SCorvaneUdpPacket packet{};
    p2p.Receive(&packet);
    p2p.Tick(1000);

    ASSERT_EQ(p2p.Create(kServer, kServerPort, 77), 1);
    EXPECT_EQ(fake::Net().LiveObjects(), 2);  // one root, one socket
    EXPECT_TRUE(p2p.Peers().empty());
    EXPECT_EQ(p2p.TickCount(), 0u);
    EXPECT_EQ(p2p.events, (std::vector<std::string>{"open 5"}));
    EXPECT_EQ(fake::Net().udpSends.back().bytes, Register(77));
    EXPECT_EQ(fake::Net().udpSends.back().socket, fake::LastSocket()->Id());
}

TEST_F(LifecycleTest, DestroyThenCreateStartsWithNoPeers) {
    RecordingP2P p2p;
    ASSERT_EQ(p2p.Create(kServer, kServerPort, kOwnId), 1);
    fake::LastSocket()->Push(kServer, kServerPort, Introduction(5, L"10.0.0.5", 4000));
    SCorvaneUdpPacket packet{};
    p2p.Receive(&packet);

    p2p.Destroy();
    EXPECT_TRUE(p2p.Peers().empty());
    EXPECT_EQ(fake::Net().LiveObjects(), 0);
    const Bytes data{1};
    EXPECT_EQ(p2p.Send(5, data.data(), 1), 0);

    ASSERT_EQ(p2p.Create(kServer, kServerPort, kOwnId), 1);
    EXPECT_TRUE(p2p.Peers().empty());
    fake::Net().udpSends.clear();
    EXPECT_EQ(p2p.Send(5, data.data(), 1), 0);  // unknown again: a request
    EXPECT_EQ(fake::Net().udpSends.back().bytes, Request(5, kOwnId));
    EXPECT_EQ(p2p.events, (std::vector<std::string>{"open 5"}));
}

TEST_F(LifecycleTest, DestructorReleasesEverythingWithoutHooks) {
    std::vector<std::string> events;
    {
        RecordingP2P p2p;
        ASSERT_EQ(p2p.Create(kServer, kServerPort, kOwnId), 1);
        fake::LastSocket()->Push(kServer, kServerPort, Introduction(5, L"10.0.0.5", 4000));
        SCorvaneUdpPacket packet{};
        p2p.Receive(&packet);
        p2p.onClose = [&](DWORD id) { events.push_back("close " + std::to_string(id)); };
    }
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(fake::Net().LiveObjects(), 0);
}

// The server may be named in any numeric form; its introductions are then accepted under the
// text the component reports the sender with.
struct ServerNameCase {
    const char* name;
    std::wstring given;
    std::wstring sender;
};

class ServerNameTest : public LifecycleTest,
                       public ::testing::WithParamInterface<ServerNameCase> {};

TEST_P(ServerNameTest, IntroductionsAreAcceptedFromTheCanonicalSender) {
    const ServerNameCase& c = GetParam();
    RecordingP2P p2p;
    ASSERT_EQ(p2p.Create(c.given.c_str(), kServerPort, kOwnId), 1);
    EXPECT_EQ(fake::Net().udpSends.back().address, c.given);  // sent as given
    fake::LastSocket()->Push(c.sender, kServerPort, Introduction(5, L"10.0.0.5", 4000));
    SCorvaneUdpPacket packet{};
    p2p.Receive(&packet);
    EXPECT_EQ(p2p.events, (std::vector<std::string>{"open 5"}));
}

INSTANTIATE_TEST_SUITE_P(
    Names, ServerNameTest,
    ::testing::Values(ServerNameCase{"ipv4", L"127.0.0.1", L"127.0.0.1"},
                      ServerNameCase{"ipv6", L"::1", L"::1"},
                      ServerNameCase{"ipv6LongForm", L"0:0:0:0:0:0:0:1", L"::1"},
                      ServerNameCase{"ipv6UpperCase", L"2001:DB8::A", L"2001:db8::a"},
                      ServerNameCase{"ipv4Mapped", L"::ffff:127.0.0.1", L"127.0.0.1"}),
    [](const auto& info) { return std::string(info.param.name); });

// A server named by a host name: registered with once the name is found, and heard only from
// the address its datagrams go to, not from the name's other addresses.
TEST_F(LifecycleTest, ANamedServerIsRegisteredWithOnceFoundAndHeardFromWhereItsDatagramsGo) {
    fake::Net().hosts[L"game.test"] = {L"10.0.0.9", L"::9"};
    fake::Net().slowNames.insert(L"game.test");
    RecordingP2P p2p;
    ASSERT_EQ(p2p.Create(L"Game.Test", kServerPort, kOwnId), 1);
    SCorvaneUdpPacket packet{};
    fake::LastSocket()->Push(L"10.0.0.9", kServerPort, Introduction(5, L"10.0.0.5", 4000));
    EXPECT_EQ(p2p.Receive(&packet), 0);
    EXPECT_TRUE(p2p.events.empty()) << "the server's address is not known yet";
    EXPECT_TRUE(fake::Net().udpSends.empty()) << "the register waits for the name";

    fake::Net().slowNames.clear();
    EXPECT_EQ(p2p.Receive(&packet), 0);
    ASSERT_EQ(fake::Net().udpSends.size(), 1u);
    EXPECT_EQ(fake::Net().udpSends[0].destination, L"10.0.0.9");
    EXPECT_EQ(fake::Net().udpSends[0].bytes, Register(kOwnId));

    fake::LastSocket()->Push(L"::9", kServerPort, Introduction(6, L"10.0.0.6", 4000));
    fake::LastSocket()->Push(L"10.0.0.9", kServerPort, Introduction(7, L"10.0.0.7", 4000));
    EXPECT_EQ(p2p.Receive(&packet), 0);
    EXPECT_EQ(p2p.Receive(&packet), 0);
    EXPECT_EQ(p2p.events, (std::vector<std::string>{"open 7"}));
}

TEST_F(LifecycleTest, RefusedServersAnswerZeroAndHoldNothing) {
    const std::wstring tooLong = L"2001:db8:1111:2222:3333:4444:5:66";  // numeric, 33 characters
    const struct {
        const wchar_t* address;
        unsigned port;
    } cases[] = {{nullptr, kServerPort},         {L"", kServerPort},
                 {L"bad name", kServerPort},     {L"\x4E2D.test", kServerPort},
                 {tooLong.c_str(), kServerPort}, {L"127.0.0.1", 65536}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address ? std::string(c.address, c.address + wcslen(c.address)) : "null");
        RecordingP2P p2p;
        EXPECT_EQ(p2p.Create(c.address, c.port, kOwnId), 0);
        EXPECT_EQ(fake::Net().LiveObjects(), 0);
        EXPECT_TRUE(fake::Net().udpSends.empty());
    }
}

}  // namespace
}  // namespace peer_test

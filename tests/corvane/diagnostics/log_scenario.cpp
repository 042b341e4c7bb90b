// Drives a link and a peer table through their events against the scripted component, for
// log_test.cpp, which runs it with CORVANE_LOG set and reads its standard error. The session it
// is given and the data it receives carry values that no log line may show.
#include <cstdio>

#include <corvane/connection/CCorvane.h>
#include <corvane/peer/CCorvaneP2P.h>
#include <tests/support/fake_network.h>
#include <tests/support/wire_bytes.h>

namespace {

using fake::Bytes;
using test_support::PutU16;
using test_support::PutU32;

constexpr const wchar_t* kServer = L"10.0.0.1";
constexpr UINT kServerPort = 7000;
constexpr DWORD kSessionId = 0x5EC12E7;  // 99422951
constexpr WORD kSessionTag = 0x7A6;      // 1958

class Link : public CCorvane {
protected:
    void OnStatusMessage(int, const wchar_t*, ...) override {}
    void OnConnectionInit(BOOL) override {}
};

Bytes Message(unsigned type, std::size_t length) {
    Bytes b(length, 0);
    PutU16(b, 0, type);
    return b;
}

void DriveLink() {
    Link link;
    link.ConnectToServer(nullptr, kServer, kServerPort);
    fake::Connection& connection = *fake::LastConnection();
    connection.Push(TCP_EVENT_CONNECTED);
    connection.Push(TCP_EVENT_DATA, Message(200, 4));
    Bytes session = Message(202, 8);
    PutU32(session, 2, kSessionId);
    PutU16(session, 6, kSessionTag);
    connection.Push(TCP_EVENT_DATA, session);
    for (int i = 0; i < 3; ++i) link.CorvaneTick(1);
    Bytes other(14, 'S');  // a datagram of another session, its payload "SSSS"
    PutU32(other, 0, 1);
    PutU32(other, 4, kSessionId + 1);
    PutU16(other, 8, kSessionTag);
    fake::LastSocket()->Push(kServer, kServerPort, other);
    connection.Push(TCP_EVENT_CLOSED);
    link.CorvaneTick(1);
}

Bytes Introduction(DWORD id, DWORD port, bool offersRelay) {
    Bytes b(80, 0);
    PutU16(b, 0, 203);
    PutU32(b, 2, id);
    const char address[] = "10.0.1.2";
    for (std::size_t i = 0; address[i]; ++i) PutU16(b, 6 + 2 * i, address[i]);
    PutU32(b, 72, port);
    PutU32(b, 76, offersRelay ? 1 : 0);
    return b;
}

void DrivePeers() {
    CCorvaneP2P peers;
    peers.Create(kServer, kServerPort, 1001);
    fake::Socket& socket = *fake::LastSocket();
    SCorvaneUdpPacket packet{};
    socket.Push(kServer, kServerPort, Introduction(1002, 9002, true));
    socket.Push(L"10.0.0.66", 9002, Bytes{'S', 'S', 'S'});
    peers.Receive(&packet);
    peers.Receive(&packet);
    const BYTE data[] = {'S'};
    peers.Send(1003, data, sizeof data);
    for (int i = 0; i < 11; ++i) peers.Tick(1000);
}

}  // namespace

int main() {
    fake::Reset();
    DriveLink();
    DrivePeers();
    std::puts("done");
    return 0;
}

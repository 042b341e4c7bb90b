// Peer sessions: two clients in one program register with a rendezvous server, one sends to the
// other, the server introduces them, and the data goes directly between them.
// Usage: peer_sessions PORT, the rendezvous server's UDP port on 127.0.0.1 (the reference
// server's, docs/refserver.md).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <corvane/peer/CCorvaneP2P.h>

namespace {

// [docs:peers]
class Peers : public CCorvaneP2P {
public:
    int received = 0;

    void OnP2PSessionOpen(DWORD peerId) override { std::printf("session with %u\n", peerId); }
    void OnP2PSessionClose(DWORD peerId) override { std::printf("%u fell silent\n", peerId); }
};
// [docs-end:peers]

void HandlePeerData(Peers& peers, DWORD peerId, const void* data, DWORD length) {
    std::printf("from %u: %.*s\n", peerId, static_cast<int>(length),
                static_cast<const char*>(data));
    ++peers.received;
}

// [docs:poll]
// Each tick of the game's timer: the tick, then the waiting datagrams. Receive answers 1 for
// a peer's data and 0 both for a control message it handled and for an empty socket, so a 0
// does not mean that nothing is left: take up to a bound each step.
constexpr int kDatagramsPerStep = 32;

void Poll(Peers& peers, DWORD elapsedMs) {
    peers.Tick(elapsedMs);
    SCorvaneUdpPacket packet{};
    for (int i = 0; i < kDatagramsPerStep; ++i) {
        if (peers.Receive(&packet))
            HandlePeerData(peers, packet.dwPeerId, packet.pData, packet.dwLength);
    }
}
// [docs-end:poll]

}  // namespace

int main(int argc, char** argv) {
    const int rendezvousPort = argc > 1 ? std::atoi(argv[1]) : 0;
    if (rendezvousPort <= 0 || rendezvousPort > 65535) {
        std::fputs("usage: peer_sessions PORT\n", stderr);
        return 2;
    }
    Peers alice, bob;
    // [docs:create]
    alice.Create(L"127.0.0.1", rendezvousPort, 1001);  // registers with the server
    bob.Create(L"127.0.0.1", rendezvousPort, 1002);
    // [docs-end:create]
    bool sent = false;
    for (int step = 0; step < 400 && bob.received == 0; ++step) {
        // [docs:send]
        // 0 while 1002 is unknown: the server is asked to introduce it. Then 1 once sent.
        if (!sent) sent = alice.Send(1002, "hello", 5) == 1;
        // [docs-end:send]
        Poll(alice, 5);
        Poll(bob, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    alice.Destroy();
    bob.Destroy();
    return bob.received > 0 ? 0 : 1;
}

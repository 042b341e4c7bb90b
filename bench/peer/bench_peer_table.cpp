// How CCorvaneP2P's own work grows with the peer table. The component here is an in-process
// stand-in that hands out one prepared datagram and counts sends, so the figures are the
// library's work alone; BM_RawLoopbackDatagram is one sendto + recvfrom on loopback beside them,
// for scale. Data lookup compares every peer, so data from the last peer is the worst case.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <corvane/peer/CCorvaneP2P.h>
#include <corvane/peer/internal/peer_wire.h>
#include <platform/base/utf16.h>

namespace {

constexpr const wchar_t* kServer = L"127.0.0.1";
constexpr UINT kServerPort = 7000;

struct Prepared {
    std::wstring address;
    UINT port = 0;
    std::vector<std::uint8_t> bytes;
};
Prepared g_next;  // what every ReceiveFrom hands out
long g_sends = 0;

class BenchSocket final : public IUdpSocket {
public:
    bool Open(UINT) override { return true; }
    bool SendTo(const wchar_t*, UINT, const void*, DWORD) override { return ++g_sends, true; }
    bool ReceiveFrom(SUdpDatagram* d) override {
        platform::CopyTruncated(d->szAddress, kUdpAddressUnits, g_next.address);
        d->nPort = g_next.port;
        d->pData = g_next.bytes.data();
        d->dwLength = static_cast<DWORD>(g_next.bytes.size());
        return true;
    }
    void Release() override { delete this; }
    // The server is named numerically: its text is its own canonical form.
    bool LookupAddress(const wchar_t* address, wchar_t* buffer, DWORD size) override {
        return platform::CopyTruncated(buffer, size, address);
    }
};

class BenchRoot final : public INetwork {
public:
    DWORD GetInterfaceVersion() override { return kNetworkInterfaceVersion; }
    ITcpConnection* CreateTcpConnection(HWND) override { return nullptr; }
    IUdpSocket* CreateUdpSocket() override { return new BenchSocket; }
    bool GetLocalHostIP(wchar_t*, DWORD) override { return false; }
    void Release() override { delete this; }
};

std::wstring PeerAddress(DWORD id) {
    return L"10." + std::to_wstring(id / 250 % 250) + L"." + std::to_wstring(id % 250) + L".1";
}

class TableP2P : public CCorvaneP2P {
public:
    void Fill(DWORD count) {
        for (DWORD id = 1; id <= count; ++id) {
            const auto intro = corvane::peer_wire::EncodeIntroduction(id, PeerAddress(id), 9000);
            g_next = {kServer, kServerPort, {intro.begin(), intro.end()}};
            SCorvaneUdpPacket packet{};
            Receive(&packet);
        }
    }
    void Refresh() {
        for (auto& [id, peer] : m_Peers) peer->dwIdleTime = 0;
    }
};

void Create(TableP2P& p2p, benchmark::State& state) {
    p2p.Create(kServer, kServerPort, 0);  // not among the peers' ids, which an own id would be
    p2p.Fill(static_cast<DWORD>(state.range(0)));
}

void BM_ReceiveDataFromLastPeer(benchmark::State& state) {
    TableP2P p2p;
    Create(p2p, state);
    g_next = {PeerAddress(static_cast<DWORD>(state.range(0))), 9000,
              std::vector<std::uint8_t>(64, 7)};
    SCorvaneUdpPacket packet{};
    for (auto _ : state) benchmark::DoNotOptimize(p2p.Receive(&packet));
    if (packet.dwPeerId != state.range(0)) state.SkipWithError("lookup missed");
}

void BM_ReceiveKeepAlive(benchmark::State& state) {
    TableP2P p2p;
    Create(p2p, state);
    const DWORD id = static_cast<DWORD>(state.range(0));
    const auto ka = corvane::peer_wire::EncodeKeepAlive(id);
    g_next = {PeerAddress(id), 9000, {ka.begin(), ka.end()}};
    SCorvaneUdpPacket packet{};
    for (auto _ : state) benchmark::DoNotOptimize(p2p.Receive(&packet));
}

// Ticks of 1 ms: idle times and the time-out pass every tick, a burst every 3000th.
void BM_Tick(benchmark::State& state) {
    TableP2P p2p;
    Create(p2p, state);
    long ticks = 0;
    for (auto _ : state) {
        p2p.Tick(1);
        if (++ticks % 5000 == 0) p2p.Refresh();  // keep the table full
    }
}

// Ticks of 3000 ms: every tick a burst to every peer.
void BM_TickWithBurst(benchmark::State& state) {
    TableP2P p2p;
    Create(p2p, state);
    for (auto _ : state) {
        p2p.Tick(3000);
        p2p.Refresh();
    }
}

void BM_RawLoopbackDatagram(benchmark::State& state) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    std::uint8_t buffer[64] = {};
    for (auto _ : state) {
        sendto(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        benchmark::DoNotOptimize(
            recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLen));
    }
    close(fd);
}

BENCHMARK(BM_ReceiveDataFromLastPeer)->Arg(8)->Arg(64)->Arg(1024);
BENCHMARK(BM_ReceiveKeepAlive)->Arg(8)->Arg(64)->Arg(1024);
BENCHMARK(BM_Tick)->Arg(8)->Arg(64)->Arg(1024);
BENCHMARK(BM_TickWithBurst)->Arg(8)->Arg(64)->Arg(1024);
BENCHMARK(BM_RawLoopbackDatagram);

}  // namespace

// The program's own component: wins over libNetwork.so's for libCorvane.
extern "C" CORVANE_API INetwork* NetworkCreate(DWORD version) {
    return version == kNetworkInterfaceVersion ? new BenchRoot : nullptr;
}

BENCHMARK_MAIN();

// How CCorvaneP2P's own work grows with the peer table: each row runs a table of n peers against
// the same work on a table of 1 peer, its anchor, paired in batches (bench/support/
// paired_batches.h). The component is an in-process stand-in whose sockets each hand out one
// prepared datagram and count sends, so the figures are the library's work alone; one sendto and
// recvfrom on loopback is printed beside them for scale.
//   receive data        a data datagram from the last peer introduced, named by address and port
//   receive keep-alive  a keep-alive of the last peer: found by id, its idle time reset
//   idle tick           Tick(1) that closes no one and sends no burst (each batch stops short of
//                       the burst on every 3000th tick, which is prepared untimed)
//   burst tick          Tick(3000): a register and a keep-alive to every peer, one send each, so
//                       it grows with the peers by nature
// The table comes first (`--rounds=N`, default 5; `--table-only`), then Google Benchmark runs each
// side alone (`--no-table`, and the usual --benchmark_* flags).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <bench/support/paired_batches.h>
#include <bench/support/table_main.h>
#include <corvane/peer/CCorvaneP2P.h>
#include <corvane/peer/internal/peer_wire.h>
#include <platform/base/utf16.h>

namespace {

namespace wire = corvane::peer_wire;
using bench_support::BatchSide;

constexpr const wchar_t* kServer = L"127.0.0.1";
constexpr UINT kServerPort = 7000;
constexpr UINT kPeerPort = 9000;
constexpr DWORD kCounts[] = {10, 100, 1000, 4000};
constexpr int kReceiveBatch = 1000;
constexpr int kIdleTickBatch = 2999;  // the 3000th tick of 1 ms bursts
constexpr int kBurstTickBatch = 3;    // 9000 ms: every peer refreshed before a batch stays
constexpr double kFlatTarget = 1.20;

struct Prepared {
    std::wstring address;
    UINT port = 0;
    std::vector<std::uint8_t> bytes;
};

class BenchSocket final : public IUdpSocket {
public:
    Prepared next;  // what every ReceiveFrom hands out
    long sends = 0;

    bool Open(UINT) override { return true; }
    bool SendTo(const wchar_t*, UINT, const void*, DWORD) override { return ++sends, true; }
    bool ReceiveFrom(SUdpDatagram* d) override {
        platform::CopyTruncated(d->szAddress, kUdpAddressUnits, next.address);
        d->nPort = next.port;
        d->pData = next.bytes.data();
        d->dwLength = static_cast<DWORD>(next.bytes.size());
        return true;
    }
    void Release() override { delete this; }
    // The server is named numerically: its text is its own canonical form.
    bool LookupAddress(const wchar_t* address, wchar_t* buffer, DWORD size) override {
        return platform::CopyTruncated(buffer, size, address);
    }
};

BenchSocket* g_lastSocket = nullptr;

class BenchRoot final : public INetwork {
public:
    DWORD GetInterfaceVersion() override { return kNetworkInterfaceVersion; }
    ITcpConnection* CreateTcpConnection(HWND) override { return nullptr; }
    IUdpSocket* CreateUdpSocket() override { return g_lastSocket = new BenchSocket; }
    bool GetLocalHostIP(wchar_t*, DWORD) override { return false; }
    void Release() override { delete this; }
};

std::wstring PeerAddress(DWORD id) {
    return L"10." + std::to_wstring(id / 250 % 250) + L"." + std::to_wstring(id % 250) + L".1";
}

template <std::size_t N>
std::vector<std::uint8_t> Vector(const std::array<std::uint8_t, N>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// A created client whose table holds `count` peers, introduced by the server.
class Table : public CCorvaneP2P {
public:
    explicit Table(DWORD count) : count_(count) {
        Create(kServer, kServerPort, 0);  // not among the peers' ids, which an own id would be
        socket_ = g_lastSocket;
        for (DWORD id = 1; id <= count; ++id)
            HandOne({kServer, kServerPort,
                     Vector(wire::EncodeIntroduction(id, PeerAddress(id), kPeerPort))});
    }
    ~Table() override { Destroy(); }

    DWORD Count() const { return count_; }
    std::size_t Size() const { return m_Peers.size(); }
    long Sends() const { return socket_->sends; }
    void Offer(Prepared datagram) { socket_->next = std::move(datagram); }
    void HandOne(Prepared datagram) {
        Offer(std::move(datagram));
        SCorvaneUdpPacket packet{};
        Receive(&packet);
    }
    int ReceiveOffered() {
        SCorvaneUdpPacket packet{};
        return Receive(&packet);
    }
    // Every peer heard from now.
    void RefreshAll() {
        for (DWORD id = 1; id <= count_; ++id)
            HandOne({PeerAddress(id), kPeerPort, Vector(wire::EncodeKeepAlive(id))});
    }
    // Ticks of 1 ms up to the next burst, so that the next 2999 ticks send none.
    void TickToBurst() {
        while (m_dwTickCount % 3000 != 0) Tick(1);
    }

private:
    DWORD count_;
    BenchSocket* socket_ = nullptr;
};

Table& TableOf(DWORD count) {
    static std::map<DWORD, std::unique_ptr<Table>> tables;
    auto& table = tables[count];
    if (!table) table = std::make_unique<Table>(count);
    return *table;
}

// Receives, again and again, `bytes` from the last peer introduced.
BatchSide Receiving(Table& t, const char* name, std::vector<std::uint8_t> bytes) {
    Prepared datagram{PeerAddress(t.Count()), kPeerPort, std::move(bytes)};
    return {name,
            [&t](int n) {
                for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(t.ReceiveOffered());
            },
            [&t, datagram] { t.Offer(datagram); }};
}

BatchSide ReceiveData(Table& t) {
    return Receiving(t, "receive data", std::vector<std::uint8_t>(64, 7));
}

BatchSide ReceiveKeepAlive(Table& t) {
    return Receiving(t, "receive keep-alive", Vector(wire::EncodeKeepAlive(t.Count())));
}

BatchSide IdleTick(Table& t) {
    return {"idle tick",
            [&t](int n) {
                for (int i = 0; i < n; ++i) t.Tick(1);
            },
            [&t] {
                t.TickToBurst();
                t.RefreshAll();
            }};
}

BatchSide BurstTick(Table& t) {
    return {"burst tick",
            [&t](int n) {
                for (int i = 0; i < n; ++i) t.Tick(3000);
            },
            [&t] { t.RefreshAll(); }};
}

struct Row {
    const char* what;
    BatchSide (*side)(Table&);
    int batch;
    bool flat;  // held to kFlatTarget
};
const Row kRows[] = {
    {"receive data from the last peer", ReceiveData, kReceiveBatch, true},
    {"receive a keep-alive of the last peer", ReceiveKeepAlive, kReceiveBatch, true},
    {"idle tick (1 ms, no close, no burst)", IdleTick, kIdleTickBatch, true},
    {"burst tick (one send per peer)", BurstTick, kBurstTickBatch, false},
};

// One sendto and one recvfrom of 64 bytes on loopback.
BatchSide RawLoopbackDatagram() {
    static const int fd = [] {
        const int s = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        return s;
    }();
    return {
        "loopback sendto + recvfrom",
        [](int n) {
            sockaddr_in addr{};
            socklen_t len = sizeof addr;
            getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
            std::uint8_t buffer[64] = {};
            for (int i = 0; i < n; ++i) {
                sendto(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&addr),
                       sizeof addr);
                benchmark::DoNotOptimize(recvfrom(fd, buffer, sizeof buffer, 0, nullptr, nullptr));
            }
        },
        {}};
}

void PrintTable(int rounds) {
    std::printf(
        "\nPaired over %d rounds, fastest of %d batches each: n peers / 1 peer (the "
        "anchor), median (min-max)\n",
        rounds, bench_support::kBatchesPerRound);
    std::printf("%-40s %6s  %-7s %-20s %-24s %-22s %s\n", "row", "peers", "anchor", "n / anchor",
                "ns, n peers", "ns, anchor", "target");
    for (const Row& row : kRows) {
        for (DWORD count : kCounts) {
            Table& ours = TableOf(count);
            Table& anchor = TableOf(1);
            const auto figures =
                bench_support::PairBatches({row.side(anchor), row.side(ours)}, row.batch, rounds);
            if (ours.Size() != count || anchor.Size() != 1) {
                std::printf("%s: the tables lost peers; the figures are void\n", row.what);
                return;
            }
            const bench_support::SideFigures& n = figures[1];
            char target[48] = "grows with the peers";
            if (row.flat) {
                std::snprintf(target, sizeof target, "<= %.2f: %s", kFlatTarget,
                              n.ratio.median <= kFlatTarget ? "met" : "MISSED");
            }
            std::printf("%-40s %6u  %-7s %-20s %-24s %-22s %s\n", row.what, count, "1 peer",
                        bench_support::SpreadText(n.ratio).c_str(),
                        bench_support::SpreadText(n.nsPerOp, 1).c_str(),
                        bench_support::SpreadText(figures[0].nsPerOp, 1).c_str(), target);
        }
    }
    const auto raw = bench_support::PairBatches({RawLoopbackDatagram()}, kReceiveBatch, rounds);
    std::printf("for scale: %s, ns: %s\n", RawLoopbackDatagram().name.c_str(),
                bench_support::SpreadText(raw[0].nsPerOp, 1).c_str());
}

void RegisterBenchmarks() {
    for (const Row& row : kRows) {
        for (DWORD count : {1u, 10u, 100u, 1000u, 4000u}) {
            Table& table = TableOf(count);
            bench_support::RegisterSide(row.side(table).name + "/" + std::to_string(count),
                                        row.side(table), row.batch);
        }
    }
    bench_support::RegisterSide(RawLoopbackDatagram().name, RawLoopbackDatagram(), kReceiveBatch);
}

}  // namespace

// The program's own component: wins over libNetwork.so's for libCorvane.
extern "C" CORVANE_API INetwork* NetworkCreate(DWORD version) {
    return version == kNetworkInterfaceVersion ? new BenchRoot : nullptr;
}

int main(int argc, char** argv) {
    return bench_support::RunTableThenBenchmarks(argc, argv, PrintTable, RegisterBenchmarks);
}

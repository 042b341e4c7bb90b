// CCorvaneP2P on the real Network component beside bare system calls, paired run by run:
//   send/*  one data Send to a known peer, against one sendto of the same bytes
//   rtt/*   A sends, B receives and sends back, A receives; against the same round trip on two
//           raw UDP sockets. Both sides poll without blocking, B on its own thread.
// The measured side runs pinned to the first CPU the process may use, the far side to the
// second (taskset -c A,B chooses them). Raw sockets are of the kind the component opens
// (dual-stack IPv6, IPv4 peers as mapped addresses), so the ratio is the library's and the
// component's own work. Each round runs ours, then the anchor, and prints the ratio; the medians
// over rounds, with their least and greatest, close the output. `--rounds=N` (default 5) before
// benchmark flags.
#include <arpa/inet.h>
#include <bench/support/cpu_affinity.h>
#include <bench/support/median.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include <corvane/peer/CCorvaneP2P.h>
#include <corvane/peer/internal/peer_wire.h>

namespace {

namespace wire = corvane::peer_wire;

constexpr std::size_t kPayload = 64;
constexpr DWORD kIdA = 1, kIdB = 2;

// A non-blocking dual-stack UDP socket on an ephemeral port, as the component opens one.
int OpenRaw() {
    const int fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int off = 0;
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    sockaddr_in6 any{};
    any.sin6_family = AF_INET6;
    ::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any);
    return fd;
}

std::uint16_t PortOf(int fd) {
    sockaddr_in6 bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    return ntohs(bound.sin6_port);
}

// 127.0.0.1:port as a dual-stack socket addresses it.
sockaddr_in6 Loopback(std::uint16_t port) {
    sockaddr_in6 to{};
    to.sin6_family = AF_INET6;
    ::inet_pton(AF_INET6, "::ffff:127.0.0.1", &to.sin6_addr);
    to.sin6_port = htons(port);
    return to;
}

void SendRaw(int fd, const void* data, std::size_t length, const sockaddr_in6& to) {
    ::sendto(fd, data, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// A client whose peer table the set-up can look at.
class BenchP2P : public CCorvaneP2P {
public:
    bool Knows(DWORD id) const { return m_Peers.count(id) != 0; }
};

// Two clients introduced to each other by a stand-in rendezvous server on a raw socket: it
// reads both registrations and answers each with a 203 about the other. What is left in
// flight afterwards is only the keep-alives answering the 203s, which no side echoes.
struct PeerPair {
    BenchP2P a, b;
    bool ready = false;

    PeerPair() {
        const int server = OpenRaw();
        if (a.Create(L"127.0.0.1", PortOf(server), kIdA) == 1 &&
            b.Create(L"127.0.0.1", PortOf(server), kIdB) == 1) {
            Introduce(server);
        }
        ::close(server);
    }

private:
    void Introduce(int server) {
        std::map<DWORD, std::uint16_t> ports;  // id -> port it registered from
        for (int i = 0; i < 1000000 && ports.size() < 2; ++i) {
            std::uint8_t buffer[16];
            sockaddr_in6 from{};
            socklen_t length = sizeof from;
            const ssize_t got = ::recvfrom(server, buffer, sizeof buffer, 0,
                                           reinterpret_cast<sockaddr*>(&from), &length);
            if (got != static_cast<ssize_t>(wire::kRegisterSize)) continue;
            ports[*wire::DecodeId(wire::Bytes(buffer, wire::kRegisterSize))] =
                ntohs(from.sin6_port);
        }
        if (ports.size() < 2) return;
        for (auto [to, about] : {std::pair{kIdA, kIdB}, std::pair{kIdB, kIdA}}) {
            const auto intro = wire::EncodeIntroduction(about, L"127.0.0.1", ports[about]);
            SendRaw(server, intro.data(), intro.size(), Loopback(ports[to]));
        }
        SCorvaneUdpPacket packet{};
        for (int i = 0; i < 1000000 && !(a.Knows(kIdB) && b.Knows(kIdA)); ++i) {
            a.Receive(&packet);
            b.Receive(&packet);
        }
        ready = a.Knows(kIdB) && b.Knows(kIdA);
    }
};

// --- one data send to a known peer ---

void SendOurs(benchmark::State& state) {
    PeerPair pair;
    if (!pair.ready) return state.SkipWithError("no introduction");
    const std::vector<std::uint8_t> data(kPayload, 0x5A);
    for (auto _ : state)
        benchmark::DoNotOptimize(pair.a.Send(kIdB, data.data(), static_cast<DWORD>(data.size())));
}

void SendRawAnchor(benchmark::State& state) {
    const int from = OpenRaw(), sink = OpenRaw();
    const sockaddr_in6 to = Loopback(PortOf(sink));
    const std::vector<std::uint8_t> data(kPayload, 0x5A);
    for (auto _ : state)
        benchmark::DoNotOptimize(::sendto(from, data.data(), data.size(), 0,
                                          reinterpret_cast<const sockaddr*>(&to), sizeof to));
    ::close(from);
    ::close(sink);
}

// --- round trip ---

// Runs `echo` in a loop on CPU 1 until the object is destroyed.
class FarSide {
public:
    template <class Echo>
    explicit FarSide(Echo echo)
        : thread_([this, echo]() mutable {
              bench_support::PinToAllowedCpu(1);
              while (!stop_.load(std::memory_order_relaxed)) echo();
          }) {}
    ~FarSide() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void RttOurs(benchmark::State& state) {
    PeerPair pair;
    if (!pair.ready) return state.SkipWithError("no introduction");
    SCorvaneUdpPacket packet{};
    const std::vector<std::uint8_t> data(kPayload, 0x5A);
    {
        FarSide echo([&pair] {
            SCorvaneUdpPacket got{};
            if (pair.b.Receive(&got) == 1) pair.b.Send(got.dwPeerId, got.pData, got.dwLength);
        });
        for (auto _ : state) {
            pair.a.Send(kIdB, data.data(), static_cast<DWORD>(data.size()));
            while (pair.a.Receive(&packet) != 1) {
            }
            benchmark::DoNotOptimize(packet.pData);
        }
    }
}

void RttRawAnchor(benchmark::State& state) {
    const int a = OpenRaw(), b = OpenRaw();
    const sockaddr_in6 toA = Loopback(PortOf(a)), toB = Loopback(PortOf(b));
    std::vector<std::uint8_t> data(kPayload, 0x5A), buffer(65536);
    {
        FarSide echo([b, &toA] {
            std::uint8_t got[65536];
            sockaddr_in6 from{};
            socklen_t length = sizeof from;
            const ssize_t n =
                ::recvfrom(b, got, sizeof got, 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (n >= 0) SendRaw(b, got, static_cast<std::size_t>(n), toA);
        });
        for (auto _ : state) {
            SendRaw(a, data.data(), data.size(), toB);
            for (;;) {
                sockaddr_in6 from{};
                socklen_t length = sizeof from;
                if (::recvfrom(a, buffer.data(), buffer.size(), 0,
                               reinterpret_cast<sockaddr*>(&from), &length) >= 0)
                    break;
            }
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    ::close(a);
    ::close(b);
}

// Collects each run's figure while the console shows it as usual.
class Collector : public benchmark::ConsoleReporter {
public:
    Collector() : ConsoleReporter(OO_Tabular) {}
    double last_time = 0;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) last_time = run.error_occurred ? 0 : run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

struct Pair {
    std::string name;
    std::string ours, raw;  // benchmark names, as filters
};

}  // namespace

BENCHMARK(SendOurs)->Name("send/peer")->Unit(benchmark::kNanosecond);
BENCHMARK(SendRawAnchor)->Name("send/raw")->Unit(benchmark::kNanosecond);
BENCHMARK(RttOurs)->Name("rtt/peer")->Unit(benchmark::kNanosecond);
BENCHMARK(RttRawAnchor)->Name("rtt/raw")->Unit(benchmark::kNanosecond);

int main(int argc, char** argv) {
    int rounds = 5;
    if (argc > 1 && std::strncmp(argv[1], "--rounds=", 9) == 0) {
        rounds = std::max(1, std::atoi(argv[1] + 9));
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
    benchmark::Initialize(&argc, argv);
    bench_support::PinToAllowedCpu(0);

    const std::vector<Pair> pairs = {
        {"send 64 B to a known peer (time, target <= 1.20)", "^send/peer$", "^send/raw$"},
        {"peer round trip 64 B (time, target <= 1.30)", "^rtt/peer$", "^rtt/raw$"},
    };
    std::map<std::string, std::vector<double>> ratios;
    Collector collector;
    for (int round = 1; round <= rounds; ++round) {
        for (const Pair& pair : pairs) {
            benchmark::RunSpecifiedBenchmarks(&collector, pair.ours);
            const double ours = collector.last_time;
            benchmark::RunSpecifiedBenchmarks(&collector, pair.raw);
            const double raw = collector.last_time;
            const double ratio = raw > 0 ? ours / raw : 0;
            ratios[pair.name].push_back(ratio);
            std::printf("round %d  %-50s peer/raw = %.3f\n", round, pair.name.c_str(), ratio);
        }
    }
    std::printf("\npeer / raw over %d rounds, median (min-max); machine as it was\n", rounds);
    for (const Pair& pair : pairs)
        std::printf(
            "  %-50s %s\n", pair.name.c_str(),
            bench_support::SpreadText(bench_support::SpreadOf(ratios[pair.name]), 3).c_str());
    benchmark::Shutdown();
    return 0;
}

// The Network component beside raw non-blocking sockets, paired run by run:
//   rtt/*         round trip of a 6-byte message, both ends polling, one event per poll
//   idle/*        one idle TCP Poll plus one empty UDP ReceiveFrom, against recv plus recvfrom
//   throughput/*  one-way messages of 1 KB and 32 KB, against one raw send per message
// The peer thread (echo or sink) is the same for both sides and runs pinned to the second CPU
// the process may use, the measured side to the first (taskset -c A,B chooses them). Each round
// runs the component, then the anchor, and prints the ratio; the medians over rounds close the
// output. `--rounds=N` (default 5) before benchmark flags.
#include <arpa/inet.h>
#include <bench/support/cpu_affinity.h>
#include <bench/support/median.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <corvane/network/INetwork.h>

#include "loopback_side.h"

namespace {

using benchnet::LoopbackSide;

struct Releaser {
    template <class T>
    void operator()(T* object) const {
        object->Release();
    }
};

INetwork* Root() {
    static INetwork* root = NetworkCreate(kNetworkInterfaceVersion);
    return root;
}

std::unique_ptr<ITcpConnection, Releaser> ConnectComponent(std::uint16_t port) {
    std::unique_ptr<ITcpConnection, Releaser> connection(Root()->CreateTcpConnection(nullptr));
    connection->Connect(L"127.0.0.1", port);
    STcpEvent event{};
    while (!connection->Poll(&event)) {
    }
    return connection;
}

std::vector<std::uint8_t> Framed(std::size_t size) {
    std::vector<std::uint8_t> frame(4 + size, 0x5A);
    for (int i = 0; i < 4; ++i) frame[i] = static_cast<std::uint8_t>(size >> (8 * i));
    return frame;
}

// --- (a) round trip ---

void RttComponent(benchmark::State& state) {
    LoopbackSide echo(LoopbackSide::Mode::kEcho, 1);
    auto connection = ConnectComponent(echo.Port());
    const char message[6] = {'p', 'i', 'n', 'g', '!', 0};
    for (auto _ : state) {
        connection->Send(message, sizeof message);
        STcpEvent event{};
        while (!connection->Poll(&event)) {
        }
        benchmark::DoNotOptimize(event.pData);
    }
}

void RttRaw(benchmark::State& state) {
    LoopbackSide echo(LoopbackSide::Mode::kEcho, 1);
    const int fd = benchnet::ConnectRaw(echo.Port());
    const auto frame = Framed(6);
    std::vector<std::uint8_t> buffer(64 * 1024);
    std::size_t held = 0;
    for (auto _ : state) {
        ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
        // Poll the same way: one recv per poll, then look for one whole message.
        for (;;) {
            const ssize_t got = ::recv(fd, buffer.data() + held, buffer.size() - held, 0);
            if (got > 0) held += static_cast<std::size_t>(got);
            if (held >= 4) {
                std::uint32_t length;
                std::memcpy(&length, buffer.data(), 4);
                if (held >= 4 + length) {
                    held -= 4 + length;
                    std::memmove(buffer.data(), buffer.data() + 4 + length, held);
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    ::close(fd);
}

// --- (b) idle polls ---

struct IdleSockets {
    LoopbackSide echo{LoopbackSide::Mode::kEcho, 1};
};

void IdleComponent(benchmark::State& state) {
    IdleSockets sides;
    auto connection = ConnectComponent(sides.echo.Port());
    std::unique_ptr<IUdpSocket, Releaser> socket(Root()->CreateUdpSocket());
    socket->Open(0);
    for (auto _ : state) {
        STcpEvent event{};
        SUdpDatagram datagram{};
        benchmark::DoNotOptimize(connection->Poll(&event));
        benchmark::DoNotOptimize(socket->ReceiveFrom(&datagram));
    }
}

void IdleRaw(benchmark::State& state) {
    IdleSockets sides;
    const int tcp = benchnet::ConnectRaw(sides.echo.Port());
    const int udp = ::socket(AF_INET6, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in6 any{};
    any.sin6_family = AF_INET6;
    ::bind(udp, reinterpret_cast<sockaddr*>(&any), sizeof any);
    std::vector<std::uint8_t> buffer(64 * 1024), datagram(64 * 1024);
    for (auto _ : state) {
        sockaddr_storage from;
        socklen_t length = sizeof from;
        benchmark::DoNotOptimize(::recv(tcp, buffer.data(), buffer.size(), 0));
        benchmark::DoNotOptimize(::recvfrom(udp, datagram.data(), datagram.size(), 0,
                                            reinterpret_cast<sockaddr*>(&from), &length));
    }
    ::close(tcp);
    ::close(udp);
}

// --- (c) one-way throughput ---

void FinishThroughput(benchmark::State& state, std::size_t size) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void ThroughputComponent(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    LoopbackSide sink(LoopbackSide::Mode::kCount, 1);
    auto connection = ConnectComponent(sink.Port());
    const std::vector<std::uint8_t> message(size, 0x5A);
    std::uint64_t sent = 0;
    STcpEvent event{};
    for (auto _ : state) {
        while (!connection->Send(message.data(), static_cast<DWORD>(size))) {
            connection->Poll(&event);  // the queue is full: let it drain
        }
        ++sent;
    }
    while (sink.Received() < sent) connection->Poll(&event);
    FinishThroughput(state, size);
}

void ThroughputRaw(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    LoopbackSide sink(LoopbackSide::Mode::kCount, 1);
    const int fd = benchnet::ConnectRaw(sink.Port());
    const auto frame = Framed(size);
    std::uint64_t sent = 0;
    for (auto _ : state) {
        std::size_t done = 0;
        while (done < frame.size()) {
            const ssize_t n = ::send(fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
            if (n > 0) done += static_cast<std::size_t>(n);
        }
        ++sent;
    }
    while (sink.Received() < sent) {
    }
    ::close(fd);
    FinishThroughput(state, size);
}

// Collects each run's figure while the console shows it as usual.
class Collector : public benchmark::ConsoleReporter {
public:
    Collector() : ConsoleReporter(OO_Tabular) {}  // no colour codes between the ratio lines
    double last_time = 0;
    double last_rate = 0;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            last_time = run.GetAdjustedRealTime();
            const auto rate = run.counters.find("bytes_per_second");
            last_rate = rate == run.counters.end() ? 0 : rate->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

struct Pair {
    std::string name;       // shown in the ratio lines
    std::string component;  // benchmark names, as filters
    std::string raw;
    bool higherIsBetter;  // throughput: ratio of rates; else ratio of times
};

using bench_support::Median;

}  // namespace

BENCHMARK(RttComponent)->Name("rtt/component")->Unit(benchmark::kNanosecond);
BENCHMARK(RttRaw)->Name("rtt/raw")->Unit(benchmark::kNanosecond);
BENCHMARK(IdleComponent)->Name("idle/component")->Unit(benchmark::kNanosecond);
BENCHMARK(IdleRaw)->Name("idle/raw")->Unit(benchmark::kNanosecond);
BENCHMARK(ThroughputComponent)->Name("throughput/component")->Arg(1024)->Arg(32768);
BENCHMARK(ThroughputRaw)->Name("throughput/raw")->Arg(1024)->Arg(32768);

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
        {"rtt 6 B (time, target <= 1.15)", "^rtt/component$", "^rtt/raw$", false},
        {"idle poll (time, target <= 1.20)", "^idle/component$", "^idle/raw$", false},
        {"throughput 1 KB (rate, target >= 0.85)", "^throughput/component/1024$",
         "^throughput/raw/1024$", true},
        {"throughput 32 KB (rate, target >= 0.90)", "^throughput/component/32768$",
         "^throughput/raw/32768$", true},
    };
    std::map<std::string, std::vector<double>> ratios;
    Collector collector;
    for (int round = 1; round <= rounds; ++round) {
        for (const Pair& pair : pairs) {
            benchmark::RunSpecifiedBenchmarks(&collector, pair.component);
            const double ours = pair.higherIsBetter ? collector.last_rate : collector.last_time;
            benchmark::RunSpecifiedBenchmarks(&collector, pair.raw);
            const double raw = pair.higherIsBetter ? collector.last_rate : collector.last_time;
            const double ratio = raw > 0 ? ours / raw : 0;
            ratios[pair.name].push_back(ratio);
            std::printf("round %d  %-42s component/raw = %.3f\n", round, pair.name.c_str(), ratio);
        }
    }
    std::printf("\nmedians over %d rounds (component / raw)\n", rounds);
    for (const Pair& pair : pairs) {
        std::printf("  %-42s %.3f\n", pair.name.c_str(), Median(ratios[pair.name]));
    }
    benchmark::Shutdown();
    return 0;
}

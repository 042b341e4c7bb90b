// The whole server link beside raw sockets, against one reference server in this process. Each
// benchmark times our side and the raw side alternately, iteration by iteration, so that both
// see the same machine state; it reports both means and their ratio (ours / raw). The client
// thread and the server's thread are pinned to CPUs of their own, the second and third that the
// process may use (taskset -c chooses them), and both poll without blocking: the server loops
// on RunOnce(0), the link on CorvaneTick, the raw client on non-blocking recv.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <bench/support/cpu_affinity.h>
#include <corvane/connection/CCorvane.h>
#include <tools/refserver/options.h>
#include <tools/refserver/server.h>

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// The reference server on a pinned thread of its own, polling without blocking.
class ServerThread {
public:
    ServerThread() : server_(refserver::Options{}) {
        if (!server_.Start()) std::abort();
        thread_ = std::thread([this] {
            bench_support::PinToAllowedCpu(2);
            while (!stop_.load(std::memory_order_relaxed)) server_.RunOnce(0);
        });
    }
    ~ServerThread() {
        stop_ = true;
        thread_.join();
    }
    std::uint16_t Port() const { return server_.TcpPort(); }

private:
    refserver::Server server_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class BenchLink : public CCorvane {
public:
    long tcpReceived = 0, udpReceived = 0;
    bool sessionReady = false;

protected:
    void OnStatusMessage(int, const wchar_t*, ...) override {}
    void OnConnectionInit(BOOL) override {}
    void OnReceiveTcpData(const void* data, DWORD length) override {
        ++tcpReceived;
        CCorvane::OnReceiveTcpData(data, length);
        if (m_dwSessionId != 0) sessionReady = true;
    }
    void OnReceiveUdpData(const void*, DWORD) override { ++udpReceived; }
};

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A client of the same server on plain non-blocking sockets: the framing, a hello to get a
// session, and session datagrams.
class RawClient {
public:
    explicit RawClient(std::uint16_t port) : server_(Loopback(port)) {
        tcp_ = socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        setsockopt(tcp_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (connect(tcp_, reinterpret_cast<const sockaddr*>(&server_), sizeof server_) != 0)
            std::abort();
        udp_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        const std::uint8_t hello[] = {6, 0, 0, 0, 100, 0, 0xB4, 0xDE, 0x32, 0x01};
        if (send(tcp_, hello, sizeof hello, 0) != sizeof hello) std::abort();
        std::uint8_t answers[8 + 12];  // init result and session info, framed
        for (std::size_t got = 0; got < sizeof answers;) {
            const ssize_t n = recv(tcp_, answers + got, sizeof answers - got, 0);
            if (n <= 0) std::abort();
            got += static_cast<std::size_t>(n);
        }
        std::memcpy(sessionHeader_ + 4, answers + 8 + 6, 6);  // id and tag
        fcntl(tcp_, F_SETFL, fcntl(tcp_, F_GETFL) | O_NONBLOCK);
    }
    ~RawClient() {
        close(tcp_);
        close(udp_);
    }

    void TcpRoundTrip(const std::uint8_t* message, std::size_t length) {
        std::uint8_t frame[64];
        frame[0] = static_cast<std::uint8_t>(length);
        frame[1] = frame[2] = frame[3] = 0;
        std::memcpy(frame + 4, message, length);
        send(tcp_, frame, length + 4, 0);
        for (std::size_t got = 0; got < length + 4;) {
            const ssize_t n = recv(tcp_, buffer_ + got, sizeof buffer_ - got, 0);
            if (n > 0) got += static_cast<std::size_t>(n);
        }
    }
    // One session datagram to the server's port.
    void SendDatagram(const std::uint8_t* payload, std::size_t length) {
        ++seq_;
        std::memcpy(sessionHeader_, &seq_, 4);  // little-endian on this machine
        std::memcpy(datagram_, sessionHeader_, 10);
        std::memcpy(datagram_ + 10, payload, length);
        sendto(udp_, datagram_, length + 10, 0, reinterpret_cast<const sockaddr*>(&server_),
               sizeof server_);
    }
    void DatagramRoundTrip(const std::uint8_t* payload, std::size_t length) {
        SendDatagram(payload, length);
        while (recvfrom(udp_, buffer_, sizeof buffer_, 0, nullptr, nullptr) < 0) {
        }
    }
    // What an idle tick does with raw sockets: one empty recv, one empty recvfrom.
    void IdlePoll() {
        benchmark::DoNotOptimize(recv(tcp_, buffer_, sizeof buffer_, 0));
        sockaddr_in from;
        socklen_t length = sizeof from;
        benchmark::DoNotOptimize(recvfrom(udp_, buffer_, sizeof buffer_, 0,
                                          reinterpret_cast<sockaddr*>(&from), &length));
    }
    void Drain() {
        while (recvfrom(udp_, buffer_, sizeof buffer_, 0, nullptr, nullptr) >= 0) {
        }
    }

private:
    sockaddr_in server_;
    int tcp_ = -1, udp_ = -1;
    std::uint8_t sessionHeader_[10] = {};
    std::uint32_t seq_ = 0;
    std::uint8_t datagram_[64] = {};
    std::uint8_t buffer_[65536];
};

// The link, connected to the server with a session; ticks until `done`.
class Fixture {
public:
    Fixture() : raw(server.Port()) {
        bench_support::PinToAllowedCpu(1);
        link.ConnectToServer(nullptr, L"127.0.0.1", server.Port());
        TickUntil([&] { return link.sessionReady; });
    }
    template <typename Done>
    void TickUntil(Done done) {
        while (!done()) link.CorvaneTick(1);
    }

    ServerThread server;
    BenchLink link;
    RawClient raw;
};

Fixture& Shared() {
    static Fixture* fixture = new Fixture;  // lives for the run: its threads end with the process
    return *fixture;
}

template <typename Ours, typename Raw>
void Paired(benchmark::State& state, Ours ours, Raw raw) {
    double oursNs = 0, rawNs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        ours();
        auto t1 = Clock::now();
        raw();
        auto t2 = Clock::now();
        const double o = std::chrono::duration<double, std::nano>(t1 - t0).count();
        oursNs += o;
        rawNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        state.SetIterationTime(o * 1e-9);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ns"] = oursNs / n;
    state.counters["raw_ns"] = rawNs / n;
    state.counters["ratio"] = oursNs / rawNs;
}

const std::uint8_t kGameMessage[6] = {7, 0, 1, 2, 3, 4};

void BM_TcpRoundTrip(benchmark::State& state) {
    Fixture& f = Shared();
    Paired(
        state,
        [&] {
            const long before = f.link.tcpReceived;
            f.link.SendTcpData(kGameMessage, sizeof kGameMessage);
            f.TickUntil([&] { return f.link.tcpReceived != before; });
        },
        [&] { f.raw.TcpRoundTrip(kGameMessage, sizeof kGameMessage); });
}
BENCHMARK(BM_TcpRoundTrip)->UseManualTime();

void BM_DatagramRoundTrip(benchmark::State& state) {
    Fixture& f = Shared();
    Paired(
        state,
        [&] {
            const long before = f.link.udpReceived;
            f.link.SendUdpData(kGameMessage, sizeof kGameMessage);
            f.TickUntil([&] { return f.link.udpReceived != before; });
        },
        [&] { f.raw.DatagramRoundTrip(kGameMessage, sizeof kGameMessage); });
}
BENCHMARK(BM_DatagramRoundTrip)->UseManualTime();

// Sends in batches, draining the echoes between batches outside the timed part, so that a full
// receive buffer does not change what is measured.
void BM_SendRate(benchmark::State& state) {
    Fixture& f = Shared();
    constexpr int kBatch = 64;
    Paired(
        state,
        [&] {
            for (int i = 0; i < kBatch; ++i) f.link.SendUdpData(kGameMessage, sizeof kGameMessage);
        },
        [&] {
            for (int i = 0; i < kBatch; ++i) f.raw.SendDatagram(kGameMessage, sizeof kGameMessage);
        });
    state.counters["datagrams_per_batch"] = kBatch;
    // The link's echoes are dropped by its filter later; settle them now.
    for (int i = 0; i < 4 * kBatch; ++i) f.link.CorvaneTick(1);
    f.raw.Drain();
}
BENCHMARK(BM_SendRate)->UseManualTime();

void BM_IdleTick(benchmark::State& state) {
    Fixture& f = Shared();
    for (int i = 0; i < 100000; ++i) f.link.CorvaneTick(1);  // nothing left waiting
    f.raw.Drain();
    Paired(
        state, [&] { f.link.CorvaneTick(1); }, [&] { f.raw.IdlePoll(); });
}
BENCHMARK(BM_IdleTick)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();

// The whole server link beside raw sockets (the anchor), against one reference server in this
// process. Each row times the link and the raw side in turn, batch by batch
// (bench/support/paired_batches.h), and prints their ratio (link / raw) with its spread. The
// client thread and the server's thread are pinned to CPUs of their own, the second and third
// that the process may use (taskset -c chooses them), and both poll without blocking: the server
// loops on RunOnce(0), the link on CorvaneTick, the raw client on non-blocking recv. The table
// comes first (`--rounds=N`, default 5; `--table-only`), then Google Benchmark runs each side
// alone (`--no-table`, and the usual --benchmark_* flags).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <bench/support/cpu_affinity.h>
#include <bench/support/paired_batches.h>
#include <bench/support/table_main.h>
#include <corvane/connection/CCorvane.h>
#include <tools/refserver/options.h>
#include <tools/refserver/server.h>

namespace {

using bench_support::BatchSide;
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

// 127.0.0.1:port as a dual-stack socket addresses it.
sockaddr_in6 MappedLoopback(std::uint16_t port) {
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_port = htons(port);
    inet_pton(AF_INET6, "::ffff:127.0.0.1", &a.sin6_addr);
    return a;
}

// A non-blocking dual-stack UDP socket on any port: the kind the component opens, so that both
// sides' receives take the same way through the system.
int OpenDualStackUdp() {
    const int fd = socket(AF_INET6, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    const int off = 0;
    setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    sockaddr_in6 any{};
    any.sin6_family = AF_INET6;
    bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any);
    return fd;
}

// A client of the same server on plain non-blocking sockets: the framing, a hello to get a
// session, and session datagrams.
class RawClient {
public:
    explicit RawClient(std::uint16_t port)
        : server_(Loopback(port)), serverMapped_(MappedLoopback(port)) {
        tcp_ = socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        setsockopt(tcp_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (connect(tcp_, reinterpret_cast<const sockaddr*>(&server_), sizeof server_) != 0)
            std::abort();
        udp_ = OpenDualStackUdp();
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
        sendto(udp_, datagram_, length + 10, 0, reinterpret_cast<const sockaddr*>(&serverMapped_),
               sizeof serverMapped_);
    }
    void DatagramRoundTrip(const std::uint8_t* payload, std::size_t length) {
        SendDatagram(payload, length);
        while (recvfrom(udp_, buffer_, sizeof buffer_, 0, nullptr, nullptr) < 0) {
        }
    }
    // What an idle tick does with raw sockets: one empty recv, one empty recvfrom.
    void IdlePoll() {
        benchmark::DoNotOptimize(recv(tcp_, buffer_, sizeof buffer_, 0));
        sockaddr_in6 from;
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
    sockaddr_in6 serverMapped_;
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

const std::uint8_t kGameMessage[6] = {7, 0, 1, 2, 3, 4};

constexpr int kRoundTripBatch = 100;
constexpr int kSendBatch = 64;  // the echoes are drained between batches, untimed
constexpr int kIdleBatch = 1000;

struct Row {
    const char* what;
    int batch;
    double target;  // 0: none set
    BatchSide ours, raw;
};

// Everything left waiting on both sides is taken, so that idle ticks find nothing.
void Settle(Fixture& f) {
    for (int i = 0; i < 4 * kSendBatch; ++i) f.link.CorvaneTick(1);
    f.raw.Drain();
}

std::vector<Row> Rows(Fixture& f) {
    return {
        {"TCP round trip, 6 B",
         kRoundTripBatch,
         0,
         {"link",
          [&f](int n) {
              for (int i = 0; i < n; ++i) {
                  const long before = f.link.tcpReceived;
                  f.link.SendTcpData(kGameMessage, sizeof kGameMessage);
                  f.TickUntil([&] { return f.link.tcpReceived != before; });
              }
          },
          {}},
         {"raw TCP socket",
          [&f](int n) {
              for (int i = 0; i < n; ++i) f.raw.TcpRoundTrip(kGameMessage, sizeof kGameMessage);
          },
          {}}},
        {"datagram round trip, 6 B",
         kRoundTripBatch,
         0,
         {"link",
          [&f](int n) {
              for (int i = 0; i < n; ++i) {
                  const long before = f.link.udpReceived;
                  f.link.SendUdpData(kGameMessage, sizeof kGameMessage);
                  f.TickUntil([&] { return f.link.udpReceived != before; });
              }
          },
          {}},
         {"raw UDP socket",
          [&f](int n) {
              for (int i = 0; i < n; ++i)
                  f.raw.DatagramRoundTrip(kGameMessage, sizeof kGameMessage);
          },
          {}}},
        {"send a datagram, 6 B",
         kSendBatch,
         0,
         {"link",
          [&f](int n) {
              for (int i = 0; i < n; ++i) f.link.SendUdpData(kGameMessage, sizeof kGameMessage);
          },
          [&f] { Settle(f); }},
         {"raw UDP socket",
          [&f](int n) {
              for (int i = 0; i < n; ++i) f.raw.SendDatagram(kGameMessage, sizeof kGameMessage);
          },
          [&f] { Settle(f); }}},
        // One TCP poll and one UDP receive that find nothing, against recv and recvfrom.
        {"idle tick vs two empty recv calls",
         kIdleBatch,
         1.10,
         {"link",
          [&f](int n) {
              for (int i = 0; i < n; ++i) f.link.CorvaneTick(1);
          },
          [&f] { Settle(f); }},
         {"recv + recvfrom",
          [&f](int n) {
              for (int i = 0; i < n; ++i) f.raw.IdlePoll();
          },
          [&f] { Settle(f); }}},
    };
}

void PrintTable(int rounds) {
    Fixture& f = Shared();
    std::printf(
        "\nPaired over %d rounds, fastest of %d batches each: link / raw sockets (the "
        "anchor), median (min-max)\n",
        rounds, bench_support::kBatchesPerRound);
    std::printf("%-36s %-16s %-20s %-24s %-24s %s\n", "row", "anchor", "link / anchor", "ns, link",
                "ns, anchor", "target");
    for (Row& row : Rows(f)) {
        const auto figures = bench_support::PairBatches({row.raw, row.ours}, row.batch, rounds);
        char target[32] = "";
        if (row.target > 0) {
            std::snprintf(target, sizeof target, "<= %.2f: %s", row.target,
                          figures[1].ratio.median <= row.target ? "met" : "MISSED");
        }
        std::printf("%-36s %-16s %-20s %-24s %-24s %s\n", row.what, row.raw.name.c_str(),
                    bench_support::SpreadText(figures[1].ratio).c_str(),
                    bench_support::SpreadText(figures[1].nsPerOp, 1).c_str(),
                    bench_support::SpreadText(figures[0].nsPerOp, 1).c_str(), target);
    }
}

void RegisterBenchmarks() {
    for (Row& row : Rows(Shared())) {
        bench_support::RegisterSide(std::string(row.what) + " / link", row.ours, row.batch);
        bench_support::RegisterSide(std::string(row.what) + " / " + row.raw.name, row.raw,
                                    row.batch);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return bench_support::RunTableThenBenchmarks(argc, argv, PrintTable, RegisterBenchmarks);
}

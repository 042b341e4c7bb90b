// The reference server as a program, measured from outside: the round trip of a normal client
// (a 6-byte game message over TCP, a 16-byte session datagram over UDP) and the server's CPU
// time per round trip,
//   idle/N       alone (idle/1), then with N clients connected (100, 1,000, 5,000), N-1 of
//                them idle after their hello; the goal: 5,000 change the round trip by less
//                than 1.5x
//   pipeline     before, during and after one client that pipelines small messages without
//                pause; the goal: its median during stays within 2x of before
//   headers      the server's resident memory before and after 1,000 connections that each
//                send a frame header announcing 1,114,112 bytes and nothing more
//   peer flood   200,000 registers of random ids from one address, then the idle server's CPU
//                and the round trip
//   unread       256 clients from 32 addresses that send small messages whenever their sockets
//                take them and never read, and 64 that trickle a message, until held back or
//                4 s: the server's resident growth at its peak, the machine's TCP memory, and
//                the normal client's round trip meanwhile against before
//   forged       1-byte datagrams from 65,536 forged loopback sources, round and round, at
//                30,000 and 100,000 a second; 3 s into the flood (and into the send budget's
//                10 s window) two new players register and ask for each other every 100 ms:
//                the time until both are introduced (15 s when they are not)
// Each round starts a fresh server for each case. With --baseline=PATH every case also runs
// against that program, right after ours in the same round, so both see the same machine;
// --baseline-args="..." gives its options (ours always gets --max-clients 6000). The median
// over the rounds (default 5, --rounds=N) closes the output, with the min-max of the rounds.
// --cases=idle,pipeline,headers,peers,unread,forged picks cases (default all).
#include <bench/support/median.h>
#include <poll.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "clients.h"
#include "server_process.h"

namespace {

using benchref::ServerProcess;

struct Program {
    std::string name;
    std::string path;
    std::vector<std::string> args;
};

// One figure of one case, per round, for each program.
using Figures = std::map<std::string, std::vector<double>>;  // "case | program" -> rounds

struct Timed {
    double tcpMedianUs = 0, udpMedianUs = 0, tcpMaxUs = 0, udpMaxUs = 0, tcpMeanUs = 0;
    double cpuUsPerRoundTrip = 0;
    int answered = 0, asked = 0;
};

double MedianOf(std::vector<double> v) {
    return bench_support::Median(std::move(v));
}

// `count` round trips of each kind, or fewer when `deadlineMs` passes first.
Timed RoundTrips(benchref::NormalClient& client, const ServerProcess& server, int count,
                 int deadlineMs = 60000) {
    std::vector<double> tcp, udp;
    const double cpuBefore = server.CpuSeconds();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    Timed t;
    for (int i = 0; i < count && std::chrono::steady_clock::now() < deadline; ++i) {
        t.asked += 2;
        if (auto us = client.TcpRoundTrip()) tcp.push_back(*us), ++t.answered;
        if (auto us = client.DatagramRoundTrip()) udp.push_back(*us), ++t.answered;
    }
    const double cpu = server.CpuSeconds() - cpuBefore;
    if (!tcp.empty()) {
        t.tcpMaxUs = *std::max_element(tcp.begin(), tcp.end());
        for (double us : tcp) t.tcpMeanUs += us / static_cast<double>(tcp.size());
    }
    if (!udp.empty()) t.udpMaxUs = *std::max_element(udp.begin(), udp.end());
    t.tcpMedianUs = MedianOf(tcp);
    t.udpMedianUs = MedianOf(udp);
    t.cpuUsPerRoundTrip = t.answered ? cpu * 1e6 / t.answered : 0;
    return t;
}

std::unique_ptr<ServerProcess> Start(const Program& program) {
    auto server = ServerProcess::Start(program.path, program.args);
    if (!server)
        std::fprintf(stderr, "%s (%s) did not start\n", program.name.c_str(), program.path.c_str());
    return server;
}

// The normal client alone, then beside `clients` - 1 idle ones, in one server: the ratio pairs
// two measurements a moment apart, so that a busy machine moves both.
void Idle(const Program& program, int clients, Figures& figures) {
    auto server = Start(program);
    if (!server) return;
    benchref::NormalClient normal(server->Port());
    if (!normal.Ready()) return;
    RoundTrips(normal, *server, 200);  // warm-up
    const Timed alone = RoundTrips(normal, *server, 1000, 30000);
    benchref::IdleCrowd crowd(server->Port(), clients - 1);
    RoundTrips(normal, *server, 100);
    const Timed t = RoundTrips(normal, *server, 1000, 30000);
    const std::string key = "idle/" + std::to_string(clients);
    std::printf(
        "  %-10s %-9s connected %5d  tcp %8.1f us (alone %6.1f)  udp %8.1f us (alone %6.1f)"
        "  cpu %6.1f us/rt (alone %5.1f)\n",
        key.c_str(), program.name.c_str(), crowd.Connected() + 1, t.tcpMedianUs, alone.tcpMedianUs,
        t.udpMedianUs, alone.udpMedianUs, t.cpuUsPerRoundTrip, alone.cpuUsPerRoundTrip);
    figures["idle/1 tcp median us | " + program.name].push_back(alone.tcpMedianUs);
    figures["idle/1 cpu us per rt | " + program.name].push_back(alone.cpuUsPerRoundTrip);
    figures[key + " tcp median us | " + program.name].push_back(t.tcpMedianUs);
    figures[key + " udp median us | " + program.name].push_back(t.udpMedianUs);
    figures[key + " cpu us per rt | " + program.name].push_back(t.cpuUsPerRoundTrip);
    figures[key + " tcp vs alone | " + program.name].push_back(t.tcpMedianUs / alone.tcpMedianUs);
    figures[key + " udp vs alone | " + program.name].push_back(t.udpMedianUs / alone.udpMedianUs);
}

void Pipeline(const Program& program, Figures& figures) {
    auto server = Start(program);
    if (!server) return;
    benchref::NormalClient normal(server->Port());
    if (!normal.Ready()) return;
    RoundTrips(normal, *server, 200);
    const Timed before = RoundTrips(normal, *server, 500);
    Timed during;
    bool alive = false;
    double hostileMBps = 0;
    {
        benchref::Pipeliner hostile(server->Port());
        while (hostile.EchoedBytes() < (1 << 20) && hostile.Alive()) poll(nullptr, 0, 5);
        const long long echoedBefore = hostile.EchoedBytes();
        const auto start = std::chrono::steady_clock::now();
        during = RoundTrips(normal, *server, 500, 10000);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        hostileMBps = (hostile.EchoedBytes() - echoedBefore) / seconds / 1e6;
        alive = hostile.Alive();
    }
    const Timed after = RoundTrips(normal, *server, 500);
    std::printf(
        "  pipeline   %-9s tcp before %7.1f during %9.1f (mean %9.1f, max %9.1f) after"
        " %7.1f us; udp before %7.1f during %9.1f us; %d answers (tcp and udp) in the window;"
        " pipeliner echoed %.1f MB/s%s\n",
        program.name.c_str(), before.tcpMedianUs, during.tcpMedianUs, during.tcpMeanUs,
        during.tcpMaxUs, after.tcpMedianUs, before.udpMedianUs, during.udpMedianUs, during.answered,
        hostileMBps, alive ? "" : " (the pipelining client was cut off)");
    figures["pipeline tcp during/before | " + program.name].push_back(during.tcpMedianUs /
                                                                      before.tcpMedianUs);
    figures["pipeline udp during/before | " + program.name].push_back(during.udpMedianUs /
                                                                      before.udpMedianUs);
    figures["pipeline tcp max during us | " + program.name].push_back(during.tcpMaxUs);
    figures["pipeline tcp mean during/before | " + program.name].push_back(during.tcpMeanUs /
                                                                           before.tcpMeanUs);
}

// Waits until the resident size has not changed for a few samples.
long SettledRss(const ServerProcess& server) {
    long last = -1, rss = server.RssKiB();
    for (int i = 0; i < 100 && rss != last; ++i) {
        poll(nullptr, 0, 50);
        last = rss;
        rss = server.RssKiB();
    }
    return rss;
}

void Headers(const Program& program, Figures& figures) {
    auto server = Start(program);
    if (!server) return;
    const long before = SettledRss(*server);
    benchref::HeaderOnlyConnections headers(server->Port(), 1000, 1114112);
    const long after = SettledRss(*server);
    const long peak = server->PeakRssKiB();
    std::printf(
        "  headers    %-9s rss before %7.1f MiB, with 1,000 headers %7.1f MiB, peak"
        " %7.1f MiB\n",
        program.name.c_str(), before / 1024.0, after / 1024.0, peak / 1024.0);
    figures["headers rss growth MiB | " + program.name].push_back((after - before) / 1024.0);
    figures["headers peak rss MiB | " + program.name].push_back(peak / 1024.0);
}

void PeerFlood(const Program& program, Figures& figures) {
    auto server = Start(program);
    if (!server) return;
    benchref::NormalClient normal(server->Port());
    if (!normal.Ready()) return;
    RoundTrips(normal, *server, 200);
    const Timed before = RoundTrips(normal, *server, 500);
    benchref::FloodRegistrations(server->Port(), 200000);
    poll(nullptr, 0, 200);
    const double cpu0 = server->CpuSeconds();
    poll(nullptr, 0, 1000);
    const double idleCpu = (server->CpuSeconds() - cpu0) * 100;
    const Timed after = RoundTrips(normal, *server, 500, 20000);
    std::printf("  peer flood %-9s idle cpu after %5.1f %%; tcp before %7.1f after %7.1f us\n",
                program.name.c_str(), idleCpu, before.tcpMedianUs, after.tcpMedianUs);
    figures["peer flood idle cpu % | " + program.name].push_back(idleCpu);
    figures["peer flood tcp after/before | " + program.name].push_back(after.tcpMedianUs /
                                                                       before.tcpMedianUs);
}

// The machine's TCP memory in MiB (the kernel's count, of every socket on it).
double TcpMemoryMiB() {
    std::ifstream sockstat("/proc/net/sockstat");
    for (std::string word; sockstat >> word;) {
        if (word != "mem") continue;
        long pages = 0;
        sockstat >> pages;
        return pages * 4096.0 / (1 << 20);
    }
    return 0;
}

// Until the non-readers are held back (their sockets take nothing for a second) or 4 s have
// passed; a server that holds without bound is stopped early, at 1 GiB of its own or 512 MiB
// more of the machine's TCP memory, so that the bench does not starve the machine.
void Unread(const Program& program, Figures& figures) {
    auto server = Start(program);
    if (!server) return;
    benchref::NormalClient normal(server->Port());
    if (!normal.Ready()) return;
    RoundTrips(normal, *server, 200);
    const Timed before = RoundTrips(normal, *server, 500);
    const long rssBefore = SettledRss(*server);
    const double tcpBefore = TcpMemoryMiB();
    std::vector<double> during;
    long long taken = 0;
    double seconds = 0, tcpPeak = 0;
    const char* ended = "4 s";
    int cutOff = 0;
    {
        benchref::NonReaders nonReaders(server->Port(), 256, 32);
        benchref::Tricklers tricklers(server->Port(), 64);
        const auto start = std::chrono::steady_clock::now();
        auto lastTaken = start, lastDrip = start;
        for (;;) {
            const auto now = std::chrono::steady_clock::now();
            seconds = std::chrono::duration<double>(now - start).count();
            if (seconds > 4) break;
            const std::size_t pushed = nonReaders.Push();
            taken += static_cast<long long>(pushed);
            if (pushed > 0) lastTaken = now;
            if (now - lastTaken > std::chrono::seconds(1)) {
                ended = "held back";
                break;
            }
            if (now - lastDrip > std::chrono::milliseconds(100)) {
                lastDrip = now;
                tricklers.Drip();
                if (auto us = normal.TcpRoundTrip()) during.push_back(*us);
                tcpPeak = std::max(tcpPeak, TcpMemoryMiB() - tcpBefore);
                if (server->RssKiB() - rssBefore > (1 << 20) || tcpPeak > 512) {
                    ended = "stopped at the bench's limit";
                    break;
                }
            }
            if (pushed == 0) poll(nullptr, 0, 2);
        }
        cutOff = nonReaders.CutOff();
    }
    const double growth = (server->PeakRssKiB() - rssBefore) / 1024.0;
    const double duringUs = MedianOf(during);
    std::printf(
        "  unread     %-9s took %6.0f MB in %.1f s (%s, %d cut off); peak rss growth %7.1f MiB,"
        " tcp memory +%5.0f MiB; tcp before %6.1f during %9.1f us (%zu answered)\n",
        program.name.c_str(), taken / 1e6, seconds, ended, cutOff, growth, tcpPeak,
        before.tcpMedianUs, duringUs, during.size());
    figures["unread peak rss growth MiB | " + program.name].push_back(growth);
    figures["unread tcp memory growth MiB | " + program.name].push_back(tcpPeak);
    figures["unread held rss+tcp MiB | " + program.name].push_back(growth + tcpPeak);
    figures["unread tcp during/before | " + program.name].push_back(duringUs / before.tcpMedianUs);
}

void Forged(const Program& program, int perSecond, Figures& figures) {
    constexpr int kDeadlineMs = 15000;
    auto server = Start(program);
    if (!server) return;
    benchref::ForgedFlood flood(server->Port(), perSecond, 65536);
    poll(nullptr, 0, 3000);
    const auto wait =
        benchref::IntroductionWait(server->Port(), "127.3.0.1", "127.3.0.2", kDeadlineMs);
    const double seconds = 3 + (wait ? *wait : kDeadlineMs) / 1000;
    if (wait) {
        std::printf("  forged     %-9s %6d/s (%.0f/s sent): new players introduced after %.2f ms\n",
                    program.name.c_str(), perSecond, flood.Sent() / seconds, *wait);
    } else {
        std::printf("  forged     %-9s %6d/s (%.0f/s sent): new players not introduced in %d ms\n",
                    program.name.c_str(), perSecond, flood.Sent() / seconds, kDeadlineMs);
    }
    figures["forged " + std::to_string(perSecond) + "/s introduction wait ms | " + program.name]
        .push_back(wait ? *wait : kDeadlineMs);
}

void RaiseDescriptorLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < 12000)
        std::fprintf(stderr, "descriptor limit %llu: 5,000 clients need about 10,100\n",
                     static_cast<unsigned long long>(limit.rlim_cur));
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    std::vector<Program> programs{
        {"ours", CORVANE_REFSERVER_PROGRAM, {"--max-clients", "6000", "--no-commands"}}};
    std::string baseline, baselineArgs, cases = "idle,pipeline,headers,peers,unread,forged";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--rounds=", 0) == 0) rounds = std::max(1, std::atoi(arg.c_str() + 9));
        if (arg.rfind("--server=", 0) == 0) programs[0].path = arg.substr(9);
        if (arg.rfind("--baseline=", 0) == 0) baseline = arg.substr(11);
        if (arg.rfind("--baseline-args=", 0) == 0) baselineArgs = arg.substr(16);
        if (arg.rfind("--cases=", 0) == 0) cases = arg.substr(8);
    }
    if (!baseline.empty()) programs.push_back({"baseline", baseline, Words(baselineArgs)});
    RaiseDescriptorLimit();

    Figures figures;
    for (int round = 1; round <= rounds; ++round) {
        std::printf("round %d\n", round);
        auto wanted = [&](const char* name) { return cases.find(name) != std::string::npos; };
        for (int clients : {100, 1000, 5000}) {
            for (const Program& program : programs)
                if (wanted("idle")) Idle(program, clients, figures);
        }
        for (const Program& program : programs)
            if (wanted("pipeline")) Pipeline(program, figures);
        for (const Program& program : programs)
            if (wanted("headers")) Headers(program, figures);
        for (const Program& program : programs)
            if (wanted("peers")) PeerFlood(program, figures);
        for (const Program& program : programs)
            if (wanted("unread")) Unread(program, figures);
        for (int perSecond : {30000, 100000}) {
            for (const Program& program : programs)
                if (wanted("forged")) Forged(program, perSecond, figures);
        }
        std::fflush(stdout);
    }
    std::printf("\nmedians over %d rounds [min-max]\n", rounds);
    for (const auto& [name, values] : figures) {
        std::printf("  %-46s %10.2f  [%.2f-%.2f]\n", name.c_str(), MedianOf(values),
                    *std::min_element(values.begin(), values.end()),
                    *std::max_element(values.begin(), values.end()));
    }
    return 0;
}

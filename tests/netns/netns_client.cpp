// netns_client: one client host of the network-namespace harness (run_harness.py). On the
// harness's shared timeline it keeps a server link and peer sessions going like a game's loop
// (a tick every 10 ms), tries the connects it is told to probe, and at the end prints what it
// counted: see client_report.h for the form, client_options.h for the command line.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client_link.h"
#include "client_options.h"
#include "client_peers.h"
#include "client_report.h"

namespace {

constexpr DWORD kTickMs = 10;

std::int64_t EpochMs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options =
        netns::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!options) {
        std::fprintf(stderr, "netns_client: %s\n", error.c_str());
        return 2;
    }
    const netns::Report report(options->role);
    auto since = [&] { return static_cast<long>(EpochMs() - options->startEpochMs); };

    std::unique_ptr<netns::ClientLink> link;
    if (options->server) link = std::make_unique<netns::ClientLink>(*options, report);
    std::unique_ptr<netns::ClientPeers> peers;
    if (options->rendezvous) peers = std::make_unique<netns::ClientPeers>(*options, report);
    std::vector<std::unique_ptr<netns::ProbeLink>> probes;
    for (const netns::Probe& probe : options->probes)
        probes.push_back(std::make_unique<netns::ProbeLink>(probe, report));

    // A fixed step, like a game's loop: every tick passes the same elapsed time, so that the
    // peers' keep-alive period holds, and ticks that fell behind the clock (a busy machine) are
    // caught up, a few at a time, so that tick time keeps to wall time.
    constexpr int kMostCatchUp = 5;
    const auto start = std::chrono::steady_clock::now();
    long ticks = 0;
    for (long t = since(); t < options->endMs; t = since()) {
        const auto due =
            (std::chrono::steady_clock::now() - start) / std::chrono::milliseconds(kTickMs);
        for (int step = 0; step < kMostCatchUp && ticks <= due; ++step, ++ticks) {
            if (link) link->Step(t, kTickMs);
            if (peers) peers->Step(t, kTickMs);
            for (auto& probe : probes)
                if (!probe->Done()) probe->Step(t, kTickMs);
        }
        if (ticks <= due) ticks = due + 1;  // too far behind: let the rest go
        std::this_thread::sleep_until(start + std::chrono::milliseconds(kTickMs) * ticks);
    }
    for (const auto& probe : probes)
        if (!probe->Done()) report.Line("probe unfinished");
    if (link) link->Finish();
    if (peers) peers->Finish();
    return 0;
}

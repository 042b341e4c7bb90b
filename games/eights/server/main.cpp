// eights-server: the table server of Eights as a program, on the servers' core. Prints
// "eights-server listening tcp=PORT udp=PORT seed=N tables=N" first, then one line per event;
// reads commands on standard input; stops on "quit", at the end of standard input, and on
// SIGINT or SIGTERM.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <tools/refserver/log_writer.h>
#include <tools/refserver/program.h>
#include <tools/refserver/server.h>

#include "lobby.h"
#include "setup.h"

namespace {

constexpr std::size_t kOutputBacklog = 1 << 20;
constexpr std::chrono::seconds kOutputDrain{2};

}  // namespace

int main(int argc, char** argv) {
    const auto parsed = eights::server::ParseSetup(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.help) {
        std::fputs(eights::server::UsageText().c_str(), stdout);
        return 0;
    }
    if (parsed.version) {
        std::fputs(refserver::VersionLine("eights-server").c_str(), stdout);
        return 0;
    }
    if (!parsed.setup) {
        std::fprintf(stderr, "eights-server: %s\n", parsed.error.c_str());
        return 2;
    }
    eights::server::Setup setup = *parsed.setup;
    if (!setup.seedGiven) {
        std::random_device random;
        setup.lobby.seed = (std::uint64_t{random()} << 32) | random();
    }
    const int signalFd = refserver::TakeStopSignals();

    refserver::LogWriter output(STDOUT_FILENO, kOutputBacklog);
    refserver::Server server(
        setup.server, [&output](const std::string& line) { output.Push(line); },
        std::make_unique<eights::server::Lobby>(setup.lobby));
    std::string error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "eights-server: %s\n", error.c_str());
        return 1;
    }
    output.Push(server.ListeningLine("eights-server") + " seed=" +
                std::to_string(setup.lobby.seed) + " tables=" + std::to_string(setup.lobby.tables));
    refserver::RunUntilStopped(server, signalFd, setup.server.readCommands, output);
    output.Push("eights-server stopped");
    output.Finish(kOutputDrain);
    return 0;
}

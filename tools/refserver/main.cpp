// refserver: the reference game server as a program. Prints "refserver listening tcp=PORT
// udp=PORT" first, then one line per event; reads commands on standard input; stops on "quit",
// at the end of standard input, and on SIGINT or SIGTERM. Standard output is written by a
// thread of its own: a reader that stops reading loses lines, never holds up the clients.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "log_writer.h"
#include "options.h"
#include "program.h"
#include "server.h"

namespace {

// What may wait for a slow reader of standard output before lines are dropped.
constexpr std::size_t kOutputBacklog = 1 << 20;
// How long the last lines may take to go out when the server stops.
constexpr std::chrono::seconds kOutputDrain{2};

}  // namespace

int main(int argc, char** argv) {
    const refserver::ParseResult parsed =
        refserver::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.help) {
        std::fputs(refserver::UsageText().c_str(), stdout);
        return 0;
    }
    if (parsed.version) {
        std::fputs(refserver::VersionLine("refserver").c_str(), stdout);
        return 0;
    }
    if (!parsed.options) {
        std::fprintf(stderr, "refserver: %s\n", parsed.error.c_str());
        return 2;
    }
    const int signalFd = refserver::TakeStopSignals();

    refserver::LogWriter output(STDOUT_FILENO, kOutputBacklog);
    refserver::Server server(*parsed.options,
                             [&output](const std::string& line) { output.Push(line); });
    std::string error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "refserver: %s\n", error.c_str());
        return 1;
    }
    output.Push(server.ListeningLine());
    refserver::RunUntilStopped(server, signalFd, parsed.options->readCommands, output);
    output.Push("refserver stopped");
    output.Finish(kOutputDrain);
    return 0;
}

// refserver: the reference game server as a program. Prints "refserver listening tcp=PORT
// udp=PORT" first, then one line per event; reads commands on standard input; stops on "quit",
// at the end of standard input, and on SIGINT or SIGTERM. Standard output is written by a
// thread of its own: a reader that stops reading loses lines, never holds up the clients.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "log_writer.h"
#include "options.h"
#include "server.h"

namespace {

// What may wait for a slow reader of standard output before lines are dropped.
constexpr std::size_t kOutputBacklog = 1 << 20;
// How long the last lines may take to go out when the server stops.
constexpr std::chrono::seconds kOutputDrain{2};

// Waits for command lines and for the signals; returns when the server is to stop.
void CommandLoop(refserver::Server& server, int signalFd, bool readCommands,
                 refserver::LogWriter& output) {
    std::string pending;
    char buffer[4096];
    while (!server.QuitRequested()) {
        pollfd fds[2] = {{signalFd, POLLIN, 0}, {readCommands ? STDIN_FILENO : -1, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[0].revents) return;
        if (!fds[1].revents) continue;
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) return;  // the end of standard input
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            for (const std::string& out : server.Command(line)) output.Push(out);
            if (server.QuitRequested()) return;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const refserver::ParseResult parsed =
        refserver::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.help) {
        std::fputs(refserver::UsageText().c_str(), stdout);
        return 0;
    }
    if (!parsed.options) {
        std::fprintf(stderr, "refserver: %s\n", parsed.error.c_str());
        return 2;
    }

    // The signals are taken through a descriptor, so every thread must leave them blocked.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);
    signal(SIGPIPE, SIG_IGN);

    refserver::LogWriter output(STDOUT_FILENO, kOutputBacklog);
    refserver::Server server(*parsed.options,
                             [&output](const std::string& line) { output.Push(line); });
    std::string error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "refserver: %s\n", error.c_str());
        return 1;
    }
    output.Push(server.ListeningLine());
    server.StartThread();
    CommandLoop(server, signalFd, parsed.options->readCommands, output);
    server.Stop();
    output.Push("refserver stopped");
    output.Finish(kOutputDrain);
    return 0;
}

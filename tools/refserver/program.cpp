#include "program.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <string>

namespace refserver {
namespace {

// Waits for command lines and for the signals; returns when the server is to stop.
void CommandLoop(Server& server, int signalFd, bool readCommands, LogWriter& output) {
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

int TakeStopSignals() {
    // The signals are taken through a descriptor, so every thread must leave them blocked.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    return signalfd(-1, &signals, SFD_CLOEXEC);
}

void RunUntilStopped(Server& server, int signalFd, bool readCommands, LogWriter& output) {
    server.StartThread();
    CommandLoop(server, signalFd, readCommands, output);
    server.Stop();
}

}  // namespace refserver

#include "server_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace raw_test {
namespace {

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

std::unique_ptr<ServerProgram> ServerProgram::Start(const Setup& setup, std::string* error) {
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        return nullptr;
    }
    std::vector<std::string> args{CORVANE_REFSERVER_PROGRAM};
    args.insert(args.end(), setup.options.begin(), setup.options.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::unique_ptr<ServerProgram> program(new ServerProgram);
    program->pid_ = fork();
    if (program->pid_ == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        if (setup.maxDescriptors) {
            rlimit limit{};
            getrlimit(RLIMIT_NOFILE, &limit);
            limit.rlim_cur = *setup.maxDescriptors;
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    program->input_ = toChild[1];
    program->output_ = fromChild[0];
    if (program->pid_ < 0) {
        *error = std::string("fork: ") + std::strerror(errno);
        return nullptr;
    }
    const auto first = program->NextLine(10000);
    unsigned tcp = 0, udp = 0;
    if (!first ||
        std::sscanf(first->c_str(), "refserver listening tcp=%u udp=%u", &tcp, &udp) != 2) {
        *error = "the refserver program did not start (" CORVANE_REFSERVER_PROGRAM ")";
        return nullptr;
    }
    program->tcpPort_ = static_cast<std::uint16_t>(tcp);
    program->udpPort_ = static_cast<std::uint16_t>(udp);
    return program;
}

ServerProgram::~ServerProgram() {
    Stop();
}

std::optional<std::string> ServerProgram::NextLine(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        pollfd p{output_, POLLIN, 0};
        if (output_ < 0 || poll(&p, 1, MsLeft(deadline)) != 1) return std::nullopt;
        char buffer[4096];
        const ssize_t got = read(output_, buffer, sizeof buffer);
        if (got <= 0) return std::nullopt;
        pending_.append(buffer, static_cast<std::size_t>(got));
    }
}

std::optional<std::string> ServerProgram::WaitForLine(const std::string& text, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (auto line = NextLine(MsLeft(deadline))) {
        if (line->find(text) != std::string::npos) return line;
    }
    return std::nullopt;
}

std::vector<std::string> ServerProgram::Command(const std::string& line, int timeoutMs) {
    const std::string text = line + "\n";
    if (write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return {};
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<std::string> lines;
    while (auto next = NextLine(MsLeft(deadline))) {
        lines.push_back(*next);
        if (*next == "ok" || next->rfind("error: ", 0) == 0) return lines;
    }
    return {};
}

long ServerProgram::StatusKiB(const char* field) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string word; status >> word;) {
        if (word != field) continue;
        long kib = 0;
        status >> kib;
        return kib;
    }
    return 0;
}

void ServerProgram::Stop() {
    if (pid_ > 0) {
        if (input_ >= 0) {
            [[maybe_unused]] auto written = write(input_, "quit\n", 5);
        }
        int status = 0;
        for (int signal : {0, SIGTERM, SIGKILL}) {
            if (signal) kill(pid_, signal);
            const auto deadline = Clock::now() + std::chrono::seconds(5);
            pid_t done = 0;
            // Its last lines are read (and dropped) so that it never waits for this reader.
            while ((done = waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
                if (!NextLine(10)) poll(nullptr, 0, 10);
            }
            if (done != 0) break;
        }
        pid_ = -1;
    }
    for (int* fd : {&input_, &output_}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

}  // namespace raw_test

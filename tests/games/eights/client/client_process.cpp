/*
 * Runs a program as a child process and turns its output into lines that a test can list or wait
 * for. A reader thread appends the lines under the mutex and wakes WaitForLine; at the end of the
 * output it sets closed_, so that no one waits for lines that cannot come. Wait collects the exit
 * status once and keeps it, and the destructor and Signal look at it before they touch the process
 * id.
 */
#include "client_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <tests/support/child_process.h>

namespace eights_client_test {

ClientProcess::ClientProcess(const std::string& program, const std::vector<std::string>& args,
                             const std::vector<std::string>& environment) {
    test_support::ChildCommand command{{program}, {}, test_support::ErrorOutput::kInherited};
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    for (const std::string& setting : environment) {
        // Splits at the first '=', so a value may itself contain one.
        const std::size_t equals = setting.find('=');
        command.environment.emplace_back(setting.substr(0, equals), setting.substr(equals + 1));
    }
    const test_support::SpawnedChild child = test_support::Spawn(command);
    if (child.pid < 0) return;
    pid_ = child.pid;
    reader_ = std::thread([this, fd = child.out] { Read(fd); });
}

ClientProcess::~ClientProcess() {
    if (pid_ > 0 && !status_) {
        // The reader ends only when the output closes, so the child must be killed before the
        // join, or a running one would block it.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable()) reader_.join();
}

void ClientProcess::Read(int fd) {
    // Holds a line's beginning until the rest arrives: "mo" and then "ve\n" give one line, "move".
    std::string pending;
    char buffer[4096];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
        pending.append(buffer, static_cast<std::size_t>(got));
        std::lock_guard<std::mutex> lock(mutex_);
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            lines_.push_back(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
        arrived_.notify_all();
    }
    close(fd);
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    arrived_.notify_all();
}

std::vector<std::string> ClientProcess::Lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

std::vector<std::string> ClientProcess::LinesOf(const std::string& what) const {
    std::vector<std::string> out;
    for (const std::string& line : Lines())
        if (line == what || line.rfind(what + " ", 0) == 0) out.push_back(line);
    return out;
}

std::optional<std::size_t> ClientProcess::WaitForLine(const std::string& prefix, std::size_t from,
                                                      std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock<std::mutex> lock(mutex_);
    // `i` survives each wake-up, so no line is tested twice. The search includes `from` itself,
    // and passing on a returned index checks that lines come in order.
    for (std::size_t i = from;;) {
        for (; i < lines_.size(); ++i)
            if (lines_[i].rfind(prefix, 0) == 0) return i;
        if (closed_ || arrived_.wait_until(lock, deadline) == std::cv_status::timeout) {
            // Lines may have arrived just as the time ran out, so the rest is searched once more.
            for (; i < lines_.size(); ++i)
                if (lines_[i].rfind(prefix, 0) == 0) return i;
            return std::nullopt;
        }
    }
}

std::optional<int> ClientProcess::Wait(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!status_) {
        int status = 0;
        // Polls without blocking, since a plain waitpid could not keep to the timeout.
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // -1 stands for an end by signal, which the caller gets as nullopt.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Lets the reader finish, so that Lines is complete once an exit status is returned.
    if (reader_.joinable()) reader_.join();
    if (*status_ < 0) return std::nullopt;
    return status_;
}

void ClientProcess::Signal(int signal) {
    // Once collected, the id may belong to another process.
    if (pid_ > 0 && !status_) kill(pid_, signal);
}

std::string Field(const std::string& line, const std::string& key) {
    // The leading space keeps "seat" from matching inside a longer key.
    const std::string wanted = " " + key + "=";
    const std::size_t at = line.find(wanted);
    if (at == std::string::npos) return "";
    const std::size_t from = at + wanted.size();
    // For the last field find gives npos, and substr then stops at the line's end.
    return line.substr(from, line.find(' ', from) - from);
}

}  // namespace eights_client_test

#pragma once
// The client program `eights` run by a test: its standard output read line by line as it
// comes, waits with deadlines, and its exit status. Destruction kills it if it still runs.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace eights_client_test {

class ClientProcess {
public:
    // Starts `program` with `args`, and with `environment` ("NAME=VALUE") added to the test's;
    // its standard error goes to the test's.
    ClientProcess(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& environment = {});
    ~ClientProcess();
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    std::vector<std::string> Lines() const;
    // The lines that begin with `what` followed by a space, or are `what`.
    std::vector<std::string> LinesOf(const std::string& what) const;
    // Waits for a line beginning with `prefix` at index `from` or later; its index.
    std::optional<std::size_t> WaitForLine(
        const std::string& prefix, std::size_t from = 0,
        std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Waits for the program to end; its exit status, or nothing at the deadline (or when a
    // signal ended it).
    std::optional<int> Wait(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    void Signal(int signal);

private:
    void Read(int fd);

    pid_t pid_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> lines_;
    bool closed_ = false;
    std::optional<int> status_;
};

// The value of "key=value" in `line`, or "".
std::string Field(const std::string& line, const std::string& key);

}  // namespace eights_client_test

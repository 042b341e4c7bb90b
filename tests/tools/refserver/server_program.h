#pragma once
// The refserver program for tests that need a process of its own: a descriptor limit of its
// own, or a standard output that the test reads only when it chooses (nothing reads it behind
// the test's back). Standard input stays open for commands until Stop.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace raw_test {

class ServerProgram {
public:
    struct Setup {
        std::vector<std::string> options;
        std::optional<unsigned> maxDescriptors;  // its RLIMIT_NOFILE, as `ulimit -n` would set
    };
    // Null, with `error` set, when the program does not start or print its listening line.
    static std::unique_ptr<ServerProgram> Start(const Setup& setup, std::string* error);
    ~ServerProgram();  // Stop()

    std::uint16_t TcpPort() const { return tcpPort_; }
    std::uint16_t UdpPort() const { return udpPort_; }

    // The next line of its standard output, or nothing at the deadline or its end.
    std::optional<std::string> NextLine(int timeoutMs);
    // Reads lines until one contains `text`; nothing at the deadline.
    std::optional<std::string> WaitForLine(const std::string& text, int timeoutMs = 5000);
    // Sends a command and reads up to its "ok" or "error: ..." line; every line read on the
    // way (events included) is returned, the reply last. Empty at the deadline.
    std::vector<std::string> Command(const std::string& line, int timeoutMs = 5000);

    // Its resident memory now and at its peak so far, in KiB (0 once it has ended).
    long ResidentKiB() const { return StatusKiB("VmRSS:"); }
    long PeakResidentKiB() const { return StatusKiB("VmHWM:"); }

    // "quit", then SIGTERM and SIGKILL at deadlines, reading its output meanwhile. Idempotent.
    void Stop();

private:
    ServerProgram() = default;
    long StatusKiB(const char* field) const;

    pid_t pid_ = -1;
    int input_ = -1, output_ = -1;
    std::string pending_;  // output read but not yet cut into lines
    std::uint16_t tcpPort_ = 0, udpPort_ = 0;
};

}  // namespace raw_test

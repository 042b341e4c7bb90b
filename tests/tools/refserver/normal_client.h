#pragma once
// A well-behaved game client beside the hostile one of a test: a TCP connection with its
// session, and a UDP socket for its session datagrams. It times its round trips by phase
// ("before", "during", "after") and prints their medians, for the reader of the test's output;
// tests assert only that it was answered.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "raw_sockets.h"
#include "wire_messages.h"

namespace raw_test {

class NormalClient {
public:
    explicit NormalClient(std::uint16_t port) : port_(port), tcp_(port) {
        if (!tcp_.Send(Hello(20111028))) return;
        const auto init = tcp_.Receive();
        const auto info = tcp_.Receive();
        if (!init || !info || info->size() < 8 || GetU16(*info, 0) != 202) return;
        sessionId_ = GetU32(*info, 2);
        sessionTag_ = GetU16(*info, 6);
        ready_ = true;
    }

    // True when the handshake gave it a session.
    bool Ready() const { return ready_; }

    // `count` game messages and as many session datagrams, each waited for in turn; false as
    // soon as one is not answered within the deadline.
    bool RoundTrips(const std::string& phase, int count = 5, int timeoutMs = kWaitMs) {
        if (!ready_) return false;
        for (int i = 0; i < count; ++i) {
            const Bytes message{7, 0, static_cast<std::uint8_t>(++counter_)};
            auto start = Clock::now();
            if (!tcp_.Send(message)) return false;
            if (tcp_.Receive(timeoutMs) != message) return false;
            Record(phase + " tcp", start);

            start = Clock::now();
            udp_.SendTo(port_, SessionDatagram(counter_, sessionId_, sessionTag_, message));
            for (;;) {
                const auto echo = udp_.Receive(timeoutMs);
                if (!echo) return false;
                // The server's own numbering: only the payload is ours to compare.
                if (echo->size() == 10 + message.size() &&
                    std::equal(message.begin(), message.end(), echo->begin() + 10))
                    break;
            }
            Record(phase + " udp", start);
        }
        return true;
    }

    void PrintTimings() const {
        for (const auto& [phase, times] : times_) {
            std::vector<double> sorted = times;
            std::sort(sorted.begin(), sorted.end());
            std::printf("[ timing   ] %-12s median %.3f ms over %zu round trips\n", phase.c_str(),
                        sorted[sorted.size() / 2], sorted.size());
        }
    }

private:
    using Clock = std::chrono::steady_clock;

    void Record(const std::string& phase, Clock::time_point start) {
        times_[phase].push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }

    std::uint16_t port_;
    TcpClient tcp_;
    UdpClient udp_;
    bool ready_ = false;
    std::uint32_t sessionId_ = 0;
    std::uint16_t sessionTag_ = 0;
    std::uint32_t counter_ = 0;
    std::map<std::string, std::vector<double>> times_;
};

}  // namespace raw_test

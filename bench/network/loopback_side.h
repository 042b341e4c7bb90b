#pragma once
// The far side of the benchmarks, the same for the component and for the raw anchor: a
// loopback TCP peer on its own thread (pinned to a CPU of its own), busy-polling a non-blocking
// socket with the component's framing. It either echoes each message or only counts them.
#include <atomic>
#include <cstdint>
#include <thread>

namespace benchnet {

// A connected non-blocking TCP socket pair end for raw clients: connects to 127.0.0.1:port.
int ConnectRaw(std::uint16_t port);

class LoopbackSide {
public:
    enum class Mode { kEcho, kCount };

    // `cpu` counts among the CPUs the process may use (bench/support/cpu_affinity.h).
    LoopbackSide(Mode mode, int cpu);
    ~LoopbackSide();
    LoopbackSide(const LoopbackSide&) = delete;
    LoopbackSide& operator=(const LoopbackSide&) = delete;

    std::uint16_t Port() const { return port_; }
    // Messages received whole so far (kCount mode).
    std::uint64_t Received() const { return received_.load(std::memory_order_acquire); }

private:
    void Run(int cpu);

    Mode mode_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> received_{0};
    std::thread thread_;
};

}  // namespace benchnet

#pragma once
// How long to wait before each try to reach the server again: doubling from 250 ms up to 5 s,
// each wait spread by up to a fifth either way, so that the clients of a restarted server do
// not all come back in the same instant.
#include <cstdint>
#include <random>

namespace eights::client {

class Backoff {
public:
    explicit Backoff(std::uint32_t seed) : random_(seed) {}

    // The wait before the next try, in ms; each call doubles the next until the cap.
    int Next();
    // A try succeeded: the next wait starts again from the shortest.
    void Reset() { tries_ = 0; }
    int Tries() const { return tries_; }

    static constexpr int kFirstMs = 250;
    static constexpr int kMostMs = 5000;

private:
    std::minstd_rand random_;
    int tries_ = 0;
};

}  // namespace eights::client

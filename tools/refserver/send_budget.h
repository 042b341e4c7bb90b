#pragma once
// Bytes received from each address against bytes sent to it, counted over fixed windows: an
// address may be sent what it sent in the window plus an allowance, and no more. Datagrams can
// carry any sender address, so this is what keeps answers to forged datagrams (introductions,
// relayed datagrams) from exceeding what the forger itself spent.
//
// Only addresses the server knows are counted: the owner passes Received and Spend only for an
// address with a registered peer id, and Forget when it has none left. A flood from forged
// sources that never register therefore takes no place here, and the accounts are bounded by
// the rendezvous table. An address forgotten and registered again starts a fresh account.
#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>

namespace refserver {

class SendBudget {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    SendBudget(std::chrono::milliseconds window, std::size_t allowance)
        : window_(window), allowance_(allowance) {}

    void Received(const std::string& address, std::size_t bytes, TimePoint now);
    // Whether `bytes` more may be sent to `address` now; Spend counts them as sent.
    bool Allows(const std::string& address, std::size_t bytes, TimePoint now);
    void Spend(const std::string& address, std::size_t bytes);
    void Forget(const std::string& address) { accounts_.erase(address); }

private:
    struct Account {
        std::size_t received = 0;
        std::size_t sent = 0;
    };
    void Roll(TimePoint now);

    std::chrono::milliseconds window_;
    std::size_t allowance_;
    std::unordered_map<std::string, Account> accounts_;
    TimePoint windowStart_{};
    bool started_ = false;
};

}  // namespace refserver

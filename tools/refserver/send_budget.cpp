#include "send_budget.h"

namespace refserver {

void SendBudget::Roll(TimePoint now) {
    if (started_ && now - windowStart_ < window_) return;
    accounts_.clear();
    windowStart_ = now;
    started_ = true;
}

void SendBudget::Received(const std::string& address, std::size_t bytes, TimePoint now) {
    Roll(now);
    accounts_[address].received += bytes;
}

bool SendBudget::Allows(const std::string& address, std::size_t bytes, TimePoint now) {
    Roll(now);
    const auto it = accounts_.find(address);
    // Silent so far in this window (a peer registers only every few seconds): the allowance.
    if (it == accounts_.end()) return bytes <= allowance_;
    return it->second.sent + bytes <= it->second.received + allowance_;
}

void SendBudget::Spend(const std::string& address, std::size_t bytes) {
    accounts_[address].sent += bytes;
}

}  // namespace refserver

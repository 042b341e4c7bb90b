#include "output_budget.h"

namespace refserver {

void OutputBudget::Add(const std::string& address, std::size_t bytes) {
    if (bytes == 0) return;
    Account& account = addresses_[address];
    account.bytes += bytes;
    total_ += bytes;
    if (account.bytes >= address_.pause) account.pressed = true;
    if (total_ >= server_.pause) serverPressed_ = true;
}

bool OutputBudget::Remove(const std::string& address, std::size_t bytes) {
    const auto it = addresses_.find(address);
    if (bytes == 0 || it == addresses_.end()) return false;
    Account& account = it->second;
    account.bytes -= bytes;
    total_ -= bytes;
    bool eased = false;
    if (account.pressed && account.bytes < address_.pause / 2) {
        account.pressed = false;
        eased = true;
    }
    if (serverPressed_ && total_ < server_.pause / 2) {
        serverPressed_ = false;
        eased = true;
    }
    // Addresses are kept only while they have bytes queued, so that the table follows the
    // clients that do not read and no more.
    if (account.bytes == 0) addresses_.erase(it);
    return eased;
}

std::size_t OutputBudget::AddressBytes(const std::string& address) const {
    const auto it = addresses_.find(address);
    return it == addresses_.end() ? 0 : it->second.bytes;
}

bool OutputBudget::Held(const std::string& address) const {
    if (serverPressed_) return true;
    const auto it = addresses_.find(address);
    return it != addresses_.end() && it->second.pressed;
}

bool OutputBudget::MayRead(const std::string& address, std::size_t queued) const {
    return queued == 0 || (queued < client_.pause && !Held(address));
}

bool OutputBudget::MayReadAgain(const std::string& address, std::size_t queued) const {
    return queued == 0 || (queued < client_.pause / 2 && !Held(address));
}

bool OutputBudget::MayQueue(const std::string& address, std::size_t queued,
                            std::size_t more) const {
    if (queued == 0) return more <= client_.close;
    return queued + more <= client_.close && AddressBytes(address) + more <= address_.close &&
           total_ + more <= server_.close;
}

void OutputBudget::Clear() {
    addresses_.clear();
    total_ = 0;
    serverPressed_ = false;
}

}  // namespace refserver

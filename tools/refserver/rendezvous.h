#pragma once
// The rendezvous table: which peer id registered from which endpoint, and when last. A peer
// that has not registered again within the time-out is forgotten. The table is bounded: at
// most `perAddress` ids from one address and `capacity` in all; a register beyond either is
// refused. Entries are kept in the order of their last register, so that expiring costs only
// the entries that expire.
#include <chrono>
#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

#include "endpoint.h"

namespace refserver {

class Rendezvous {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    Rendezvous(std::chrono::milliseconds timeout, std::size_t perAddress, std::size_t capacity)
        : timeout_(timeout), perAddress_(perAddress), capacity_(capacity) {}

    enum class Registered { kNew, kRefreshed, kRefused };
    // Records (or refreshes) `id` at `from`, the sender of its register.
    Registered Register(std::uint32_t id, const Endpoint& from, TimePoint now);
    // The live entry of `id`, or nothing when unknown or timed out.
    std::optional<Endpoint> Find(std::uint32_t id, TimePoint now);
    // Drops every entry that has timed out.
    void Expire(TimePoint now);

    struct Entry {
        Endpoint endpoint;
        TimePoint lastRegister;
        std::list<std::uint32_t>::iterator age;  // its place in byAge_
    };
    const std::map<std::uint32_t, Entry>& Entries() const { return entries_; }

private:
    bool Expired(const Entry& entry, TimePoint now) const {
        return now - entry.lastRegister > timeout_;
    }
    void Erase(std::map<std::uint32_t, Entry>::iterator it);
    void CountAddress(const std::string& address, bool add);

    std::chrono::milliseconds timeout_;
    std::size_t perAddress_;
    std::size_t capacity_;
    std::map<std::uint32_t, Entry> entries_;
    std::list<std::uint32_t> byAge_;  // ids, the least recently registered first
    std::unordered_map<std::string, std::size_t> idsPerAddress_;
};

}  // namespace refserver

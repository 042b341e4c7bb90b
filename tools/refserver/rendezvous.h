#pragma once
// The rendezvous table: which peer id registered from which endpoint, and when last. A peer
// that has not registered again within the time-out is forgotten.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>

#include "endpoint.h"

namespace refserver {

class Rendezvous {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit Rendezvous(std::chrono::milliseconds timeout) : timeout_(timeout) {}

    // Records (or refreshes) `id` at `from`, the sender of its register.
    void Register(std::uint32_t id, const Endpoint& from, TimePoint now);
    // The live entry of `id`, or nothing when unknown or timed out.
    std::optional<Endpoint> Find(std::uint32_t id, TimePoint now);
    // Drops every entry that has timed out.
    void Expire(TimePoint now);

    struct Entry {
        Endpoint endpoint;
        TimePoint lastRegister;
    };
    const std::map<std::uint32_t, Entry>& Entries() const { return entries_; }

private:
    bool Expired(const Entry& entry, TimePoint now) const {
        return now - entry.lastRegister > timeout_;
    }

    std::chrono::milliseconds timeout_;
    std::map<std::uint32_t, Entry> entries_;
};

}  // namespace refserver

#pragma once
// The rendezvous table: which peer id registered from which endpoint, and when last. A peer
// that has not registered again within the time-out is forgotten.
//
// The table is bounded: at most `perAddress` ids from one address and `capacity` in all. Clients
// register every few seconds, a source that floods random ids or forged addresses registers each
// id once, so the table makes room by that difference rather than refusing newcomers:
// - at an address that holds its share, a new id takes the place of the oldest id of the port
//   that holds the most ids there (its own port first when it holds as many), so that one
//   socket flooding ids displaces only its own; when every port holds one id, of the oldest id
//   there that has not registered again;
// - in a full table, a new id takes the place of the oldest id anywhere that has not registered
//   again.
// A register that finds no such place is refused. An id that moves to another endpoint starts
// again as one that has not registered again.
//
// Entries are kept in the order of their last register, so that expiring costs only the
// entries that expire, and every choice above costs a lookup, never a walk. The owner is told
// of each address that no longer has an id here.
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "endpoint.h"

namespace refserver {

class Rendezvous {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using AddressForgotten = std::function<void(const std::string& address)>;

    Rendezvous(std::chrono::milliseconds timeout, std::size_t perAddress, std::size_t capacity,
               AddressForgotten forgotten = {})
        : timeout_(timeout),
          perAddress_(perAddress),
          capacity_(capacity),
          forgotten_(std::move(forgotten)) {}

    enum class Registered { kNew, kRefreshed, kRefused };
    struct Outcome {
        Registered registered;
        std::optional<std::uint32_t> displaced;  // the id whose place it took
    };
    // Records (or refreshes) `id` at `from`, the sender of its register.
    Outcome Register(std::uint32_t id, const Endpoint& from, TimePoint now);
    // The live entry of `id`, or nothing when unknown or timed out.
    std::optional<Endpoint> Find(std::uint32_t id, TimePoint now);
    // Whether an id is registered from `address` (any port).
    bool Knows(const std::string& address) const { return addresses_.count(address) != 0; }
    // Drops every entry that has timed out.
    void Expire(TimePoint now);

    struct Entry {
        Endpoint endpoint;
        TimePoint lastRegister;
        bool registeredAgain = false;            // from the same endpoint, after its first register
        std::list<std::uint32_t>::iterator age;  // its place in byAge_
        std::list<std::uint32_t>::iterator portAge;      // its place in its port's ids
        std::list<std::uint32_t>::iterator once;         // in once_, until it registers again
        std::list<std::uint32_t>::iterator addressOnce;  // in its address's once list, as well
    };
    const std::map<std::uint32_t, Entry>& Entries() const { return entries_; }

private:
    using Ids = std::list<std::uint32_t>;  // oldest first
    struct Address {
        std::map<std::uint16_t, Ids> ports;                    // each port's ids
        std::set<std::pair<std::size_t, std::uint16_t>> load;  // (ids, port), the most last
        Ids once;                                              // not registered again
        std::size_t ids = 0;
    };

    bool Expired(const Entry& entry, TimePoint now) const {
        return now - entry.lastRegister > timeout_;
    }
    std::optional<std::uint32_t> PlaceAt(const Endpoint& from) const;
    void Insert(std::uint32_t id, const Endpoint& from, TimePoint now);
    void Refresh(Entry& entry, TimePoint now);
    void Erase(std::map<std::uint32_t, Entry>::iterator it);
    void SetLoad(Address& address, std::uint16_t port, std::size_t before, std::size_t after);
    void ReportForgotten();

    std::chrono::milliseconds timeout_;
    std::size_t perAddress_;
    std::size_t capacity_;
    AddressForgotten forgotten_;
    std::map<std::uint32_t, Entry> entries_;
    Ids byAge_;  // every id, the least recently registered first
    Ids once_;   // ids that have not registered again, oldest first
    std::unordered_map<std::string, Address> addresses_;
    std::vector<std::string> emptied_;  // addresses left without an id by this call
};

}  // namespace refserver

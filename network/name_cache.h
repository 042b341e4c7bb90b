#pragma once
// The host names that one root object's connections and sockets have looked up, shared between
// them, so that a socket sends to a name where a connection of the same root reached it (same
// host, same family) and a name is looked up once rather than on every datagram.
//
// Lookups run on NameResolver's thread: nothing here waits for one. A name found stays known for
// the cache's life (a connect looks it up afresh and tells the cache); a name not found is asked
// again once kRetryAfter has passed. Safe to use from several threads.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <network/name_resolver.h>
#include <network/socket_address.h>

namespace network {

class NameCache {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::seconds kRetryAfter{5};

    explicit NameCache(LookupFunction lookup = SystemLookup, Clock clock = {});
    NameCache(const NameCache&) = delete;
    NameCache& operator=(const NameCache&) = delete;

    // The lookup function, for the connections' own lookups.
    const LookupFunction& Lookup() const { return lookup_; }

    enum class Status { kLookingUp, kFound, kNotFound };
    // What is known of `name` (ASCII case aside), with its addresses when found: the one a
    // connection reached first, then the others in the system's order, ports 0. Starts a lookup
    // when nothing is known yet, or when the name was not found kRetryAfter ago or longer; the
    // call that starts one answers kLookingUp however soon it ends, unless it could not start.
    Status Find(const std::string& name, std::vector<Endpoint>* addresses);
    // A connection's own lookup of `name` gave `addresses` (empty: not found).
    void Learn(const std::string& name, std::vector<Endpoint> addresses);
    // A connection reached `name` at `address`: that address comes first from now on.
    void Reached(const std::string& name, const Endpoint& address);

private:
    struct Record {
        Status status = Status::kLookingUp;
        std::unique_ptr<NameResolver> resolver;  // while looking up
        std::vector<Endpoint> addresses;
        std::optional<Endpoint> reached;
        std::chrono::steady_clock::time_point notFoundAt;
    };
    void Settle(Record& record);
    void Store(Record& record, std::vector<Endpoint> addresses);

    LookupFunction lookup_;
    Clock clock_;
    std::mutex mutex_;
    std::map<std::string, Record> records_;
};

// The key a name is kept under: lower-case ASCII.
std::string NameKey(const std::string& name);
// True when both name the same address, ports aside.
bool SameAddress(const Endpoint& a, const Endpoint& b);

}  // namespace network

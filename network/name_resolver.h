#pragma once
// One host-name lookup on a worker thread of its own, so that the caller never waits for it. Poll
// Done() from the caller's thread; once it is true, Take() gives the addresses in the order the
// system prefers them (empty when the name was not found or the lookup could not start).
//
// Destroying a resolver never waits: a lookup still running is left to finish on its own and
// its result is dropped, the state it writes being shared with the thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <network/socket_address.h>

namespace network {

// Gives the TCP addresses of `host` with `port` set, best first; empty when none is found.
using LookupFunction =
    std::function<std::vector<Endpoint>(const std::string& host, std::uint16_t port)>;

// The system's lookup (getaddrinfo, every address family).
std::vector<Endpoint> SystemLookup(const std::string& host, std::uint16_t port);

class NameResolver {
public:
    NameResolver(std::string host, std::uint16_t port, LookupFunction lookup = SystemLookup);
    ~NameResolver();
    NameResolver(const NameResolver&) = delete;
    NameResolver& operator=(const NameResolver&) = delete;

    bool Done() const;
    // False when no worker could be made: the lookup has then failed already (Done, nothing
    // found).
    bool Started() const { return thread_.joinable(); }
    std::vector<Endpoint> Take();

private:
    struct Shared {
        std::atomic<bool> done{false};
        std::vector<Endpoint> endpoints;  // written by the thread before `done`
    };
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace network

#include <network/name_resolver.h>

#include <netdb.h>

#include <cstring>
#include <system_error>

namespace network {

std::vector<Endpoint> SystemLookup(const std::string& host, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    std::vector<Endpoint> endpoints;
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return endpoints;
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
        Endpoint endpoint;
        std::memcpy(&endpoint.address, a->ai_addr, a->ai_addrlen);
        endpoint.length = a->ai_addrlen;
        endpoints.push_back(endpoint);
    }
    freeaddrinfo(found);
    return endpoints;
}

NameResolver::NameResolver(std::string host, std::uint16_t port, LookupFunction lookup)
    : shared_(std::make_shared<Shared>()) {
    try {
        // The thread holds its own reference: it may outlive this object.
        thread_ = std::thread(
            [shared = shared_, host = std::move(host), port, lookup = std::move(lookup)] {
                try {
                    shared->endpoints = lookup(host, port);
                } catch (...) {
                    shared->endpoints.clear();  // out of memory: reported as a failed lookup
                }
                shared->done.store(true, std::memory_order_release);
            });
    } catch (const std::system_error&) {
        shared_->done.store(true, std::memory_order_release);  // no thread: a failed lookup
    }
}

NameResolver::~NameResolver() {
    if (!thread_.joinable()) return;
    // A finished lookup's thread is at most returning: joining costs nothing. A running one
    // may take as long as the resolver's time-outs, which Release must not wait for.
    if (Done()) {
        thread_.join();
    } else {
        thread_.detach();
    }
}

bool NameResolver::Done() const {
    return shared_->done.load(std::memory_order_acquire);
}

std::vector<Endpoint> NameResolver::Take() {
    if (!Done()) return {};
    return std::move(shared_->endpoints);
}

}  // namespace network

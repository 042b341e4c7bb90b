#include <network/name_cache.h>

#include <netinet/in.h>

#include <algorithm>
#include <cstring>

namespace network {
namespace {

Endpoint WithoutPort(Endpoint endpoint) {
    SetPort(endpoint, 0);
    return endpoint;
}

}  // namespace

std::string NameKey(const std::string& name) {
    std::string key = name;
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

bool SameAddress(const Endpoint& a, const Endpoint& b) {
    if (a.Family() != b.Family()) return false;
    if (a.Family() == AF_INET) {
        const auto& x = reinterpret_cast<const sockaddr_in&>(a.address);
        const auto& y = reinterpret_cast<const sockaddr_in&>(b.address);
        return x.sin_addr.s_addr == y.sin_addr.s_addr;
    }
    if (a.Family() == AF_INET6) {
        const auto& x = reinterpret_cast<const sockaddr_in6&>(a.address);
        const auto& y = reinterpret_cast<const sockaddr_in6&>(b.address);
        return std::memcmp(&x.sin6_addr, &y.sin6_addr, sizeof x.sin6_addr) == 0 &&
               x.sin6_scope_id == y.sin6_scope_id;
    }
    return false;
}

NameCache::NameCache(LookupFunction lookup, Clock clock)
    : lookup_(std::move(lookup)), clock_(std::move(clock)) {
    if (!clock_) clock_ = [] { return std::chrono::steady_clock::now(); };
}

void NameCache::Store(Record& record, std::vector<Endpoint> addresses) {
    record.resolver.reset();
    record.addresses.clear();
    for (const Endpoint& address : addresses) record.addresses.push_back(WithoutPort(address));
    if (record.addresses.empty()) {
        record.status = Status::kNotFound;
        record.notFoundAt = clock_();
    } else {
        record.status = Status::kFound;
    }
}

void NameCache::Settle(Record& record) {
    if (record.status == Status::kLookingUp && record.resolver && record.resolver->Done())
        Store(record, record.resolver->Take());
}

NameCache::Status NameCache::Find(const std::string& name, std::vector<Endpoint>* addresses) {
    std::lock_guard<std::mutex> lock(mutex_);
    Record& record = records_[NameKey(name)];
    Settle(record);
    const bool retry =
        record.status == Status::kNotFound && clock_() - record.notFoundAt >= kRetryAfter;
    if ((record.status == Status::kLookingUp && !record.resolver) || retry) {
        record.status = Status::kLookingUp;
        record.resolver = std::make_unique<NameResolver>(name, 0, lookup_);
        // This call answers that the lookup runs, however soon its worker ends: a datagram for a
        // name not yet looked up waits for it. Only a lookup that could not start has failed.
        if (!record.resolver->Started()) Settle(record);
    }
    if (record.status == Status::kFound && addresses != nullptr) {
        addresses->clear();
        if (record.reached) addresses->push_back(*record.reached);
        for (const Endpoint& address : record.addresses) {
            if (!record.reached || !SameAddress(address, *record.reached))
                addresses->push_back(address);
        }
    }
    return record.status;
}

void NameCache::Learn(const std::string& name, std::vector<Endpoint> addresses) {
    std::lock_guard<std::mutex> lock(mutex_);
    Record& record = records_[NameKey(name)];
    Store(record, std::move(addresses));
    // The host may have moved: an address no longer given is no longer preferred.
    if (record.reached &&
        std::none_of(record.addresses.begin(), record.addresses.end(),
                     [&](const Endpoint& a) { return SameAddress(a, *record.reached); })) {
        record.reached.reset();
    }
}

void NameCache::Reached(const std::string& name, const Endpoint& address) {
    std::lock_guard<std::mutex> lock(mutex_);
    Record& record = records_[NameKey(name)];
    record.reached = WithoutPort(address);
    if (record.status != Status::kFound) {
        record.resolver.reset();
        record.status = Status::kFound;
    }
    if (std::none_of(record.addresses.begin(), record.addresses.end(),
                     [&](const Endpoint& a) { return SameAddress(a, *record.reached); })) {
        record.addresses.insert(record.addresses.begin(), *record.reached);
    }
}

}  // namespace network

#include "rendezvous.h"

namespace refserver {

void Rendezvous::Register(std::uint32_t id, const Endpoint& from, TimePoint now) {
    entries_[id] = Entry{from, now};
}

std::optional<Endpoint> Rendezvous::Find(std::uint32_t id, TimePoint now) {
    auto it = entries_.find(id);
    if (it == entries_.end()) return std::nullopt;
    if (Expired(it->second, now)) {
        entries_.erase(it);
        return std::nullopt;
    }
    return it->second.endpoint;
}

void Rendezvous::Expire(TimePoint now) {
    std::erase_if(entries_, [&](const auto& item) { return Expired(item.second, now); });
}

}  // namespace refserver

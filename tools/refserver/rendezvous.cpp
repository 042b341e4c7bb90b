#include "rendezvous.h"

namespace refserver {

Rendezvous::Registered Rendezvous::Register(std::uint32_t id, const Endpoint& from, TimePoint now) {
    auto it = entries_.find(id);
    if (it != entries_.end() && Expired(it->second, now)) {
        Erase(it);
        it = entries_.end();
    }
    const bool moves = it == entries_.end() || it->second.endpoint.text != from.text;
    if (moves) {
        const auto count = idsPerAddress_.find(from.text);
        if (count != idsPerAddress_.end() && count->second >= perAddress_)
            return Registered::kRefused;
    }
    if (it == entries_.end()) {
        if (entries_.size() >= capacity_) return Registered::kRefused;
        byAge_.push_back(id);
        entries_.emplace(id, Entry{from, now, std::prev(byAge_.end())});
        CountAddress(from.text, true);
        return Registered::kNew;
    }
    Entry& entry = it->second;
    if (moves) {
        CountAddress(entry.endpoint.text, false);
        CountAddress(from.text, true);
    }
    entry.endpoint = from;
    entry.lastRegister = now;
    byAge_.splice(byAge_.end(), byAge_, entry.age);
    return Registered::kRefreshed;
}

std::optional<Endpoint> Rendezvous::Find(std::uint32_t id, TimePoint now) {
    auto it = entries_.find(id);
    if (it == entries_.end()) return std::nullopt;
    if (Expired(it->second, now)) {
        Erase(it);
        return std::nullopt;
    }
    return it->second.endpoint;
}

void Rendezvous::Expire(TimePoint now) {
    while (!byAge_.empty()) {
        auto it = entries_.find(byAge_.front());
        if (!Expired(it->second, now)) return;
        Erase(it);
    }
}

void Rendezvous::Erase(std::map<std::uint32_t, Entry>::iterator it) {
    CountAddress(it->second.endpoint.text, false);
    byAge_.erase(it->second.age);
    entries_.erase(it);
}

void Rendezvous::CountAddress(const std::string& address, bool add) {
    std::size_t& count = idsPerAddress_[address];
    if (add) {
        ++count;
    } else if (--count == 0) {
        idsPerAddress_.erase(address);
    }
}

}  // namespace refserver

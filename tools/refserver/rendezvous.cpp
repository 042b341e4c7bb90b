#include "rendezvous.h"

namespace refserver {

Rendezvous::Outcome Rendezvous::Register(std::uint32_t id, const Endpoint& from, TimePoint now) {
    auto it = entries_.find(id);
    if (it != entries_.end() && Expired(it->second, now)) {
        Erase(it);
        it = entries_.end();
    }
    const bool known = it != entries_.end();
    Outcome outcome{known ? Registered::kRefreshed : Registered::kNew, std::nullopt};
    if (known && it->second.endpoint.SameAs(from)) {
        Refresh(it->second, now);
        return outcome;
    }
    // A new id, or one moving to `from`: it needs a place there.
    const bool staysAtAddress = known && it->second.endpoint.text == from.text;
    const auto address = addresses_.find(from.text);
    if (!staysAtAddress && address != addresses_.end() && address->second.ids >= perAddress_) {
        outcome.displaced = PlaceAt(from);
        if (!outcome.displaced) outcome.registered = Registered::kRefused;
    } else if (!known && entries_.size() >= capacity_) {
        if (once_.empty()) {
            outcome.registered = Registered::kRefused;
        } else {
            outcome.displaced = once_.front();
        }
    }
    if (outcome.registered == Registered::kRefused) {
        ReportForgotten();  // an expired entry of `id` may have gone
        return outcome;
    }
    if (outcome.displaced) Erase(entries_.find(*outcome.displaced));
    if (known) Erase(it);
    Insert(id, from, now);
    ReportForgotten();
    return outcome;
}

std::optional<std::uint32_t> Rendezvous::PlaceAt(const Endpoint& from) const {
    const Address& address = addresses_.at(from.text);
    const auto own = address.ports.find(from.port);
    const std::size_t ownIds = own == address.ports.end() ? 0 : own->second.size();
    const auto& [most, heaviest] = *address.load.rbegin();
    if (ownIds > 0 && ownIds >= most) return own->second.front();
    if (most > 1) return address.ports.at(heaviest).front();
    if (!address.once.empty()) return address.once.front();
    return std::nullopt;
}

std::optional<Endpoint> Rendezvous::Find(std::uint32_t id, TimePoint now) {
    auto it = entries_.find(id);
    if (it == entries_.end()) return std::nullopt;
    if (Expired(it->second, now)) {
        Erase(it);
        ReportForgotten();
        return std::nullopt;
    }
    return it->second.endpoint;
}

void Rendezvous::Expire(TimePoint now) {
    while (!byAge_.empty()) {
        auto it = entries_.find(byAge_.front());
        if (!Expired(it->second, now)) break;
        Erase(it);
    }
    ReportForgotten();
}

void Rendezvous::Insert(std::uint32_t id, const Endpoint& from, TimePoint now) {
    Address& address = addresses_[from.text];
    Ids& port = address.ports[from.port];
    SetLoad(address, from.port, port.size(), port.size() + 1);
    byAge_.push_back(id);
    port.push_back(id);
    once_.push_back(id);
    address.once.push_back(id);
    ++address.ids;
    entries_.emplace(id, Entry{from, now, false, std::prev(byAge_.end()), std::prev(port.end()),
                               std::prev(once_.end()), std::prev(address.once.end())});
}

void Rendezvous::Refresh(Entry& entry, TimePoint now) {
    entry.lastRegister = now;
    byAge_.splice(byAge_.end(), byAge_, entry.age);
    Address& address = addresses_.at(entry.endpoint.text);
    Ids& port = address.ports.at(entry.endpoint.port);
    port.splice(port.end(), port, entry.portAge);
    if (entry.registeredAgain) return;
    entry.registeredAgain = true;
    once_.erase(entry.once);
    address.once.erase(entry.addressOnce);
}

void Rendezvous::Erase(std::map<std::uint32_t, Entry>::iterator it) {
    const Entry& entry = it->second;
    const auto found = addresses_.find(entry.endpoint.text);
    Address& address = found->second;
    const auto port = address.ports.find(entry.endpoint.port);
    SetLoad(address, port->first, port->second.size(), port->second.size() - 1);
    port->second.erase(entry.portAge);
    if (port->second.empty()) address.ports.erase(port);
    if (!entry.registeredAgain) {
        once_.erase(entry.once);
        address.once.erase(entry.addressOnce);
    }
    byAge_.erase(entry.age);
    if (--address.ids == 0) {
        emptied_.push_back(found->first);
        addresses_.erase(found);
    }
    entries_.erase(it);
}

void Rendezvous::SetLoad(Address& address, std::uint16_t port, std::size_t before,
                         std::size_t after) {
    if (before > 0) address.load.erase({before, port});
    if (after > 0) address.load.insert({after, port});
}

// After the whole call, so that an id moving between ports of one address never reports it.
void Rendezvous::ReportForgotten() {
    for (const std::string& address : emptied_)
        if (forgotten_ && !Knows(address)) forgotten_(address);
    emptied_.clear();
}

}  // namespace refserver

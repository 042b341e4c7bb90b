#include <corvane/peer/internal/peer_index.h>

#include <algorithm>
#include <functional>

namespace corvane::peer_index {

std::size_t PeerIndex::AddressHash::operator()(const AddressView& key) const {
    return std::hash<std::wstring_view>{}(key.address) ^
           (std::size_t{key.port} * 0x9E3779B97F4A7C15u);
}

void PeerIndex::Add(SP2PPeer& peer) {
    peer.dwIdleTime.m_pqwNow = &now_;
    peer.dwIdleTime.m_qwHeardAt = now_;
    heardOrder_.push_back(&peer);
    byId_[peer.dwPeerId] = {&peer, std::prev(heardOrder_.end())};
    auto& there = byAddress_[AddressKey{peer.szAddress, peer.nPort}];
    const auto place =
        std::lower_bound(there.begin(), there.end(), peer.dwPeerId,
                         [](const SP2PPeer* entry, DWORD id) { return entry->dwPeerId < id; });
    there.insert(place, &peer);
}

void PeerIndex::Remove(DWORD id) {
    const auto slot = byId_.find(id);
    if (slot == byId_.end()) return;
    SP2PPeer* peer = slot->second.peer;
    heardOrder_.erase(slot->second.heard);
    const auto there = byAddress_.find(AddressView{peer->szAddress, peer->nPort});
    if (there != byAddress_.end()) {
        std::erase(there->second, peer);
        if (there->second.empty()) byAddress_.erase(there);
    }
    byId_.erase(slot);
}

void PeerIndex::Clear() {
    byId_.clear();
    byAddress_.clear();
    heardOrder_.clear();
}

void PeerIndex::Heard(DWORD id) {
    const auto slot = byId_.find(id);
    if (slot == byId_.end()) return;
    slot->second.peer->dwIdleTime.m_qwHeardAt = now_;
    heardOrder_.splice(heardOrder_.end(), heardOrder_, slot->second.heard);
}

SP2PPeer* PeerIndex::Find(DWORD id) const {
    const auto slot = byId_.find(id);
    return slot == byId_.end() ? nullptr : slot->second.peer;
}

SP2PPeer* PeerIndex::FindByAddress(std::wstring_view address, UINT port) const {
    const auto there = byAddress_.find(AddressView{address, port});
    return there == byAddress_.end() ? nullptr : there->second.front();
}

std::vector<DWORD> PeerIndex::IdleOver(DWORD limitMs) const {
    std::vector<DWORD> ids;
    for (const SP2PPeer* peer : heardOrder_) {
        if (peer->dwIdleTime <= limitMs) break;
        ids.push_back(peer->dwPeerId);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace corvane::peer_index

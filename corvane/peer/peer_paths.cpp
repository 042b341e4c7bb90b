#include <corvane/peer/internal/peer_paths.h>

#include <algorithm>

namespace corvane::peer_paths {

void PeerPaths::Opened(DWORD id, bool relayOffered) {
    Path& path = paths_[id];
    const unsigned fruitless = path.fruitless;
    const bool straightFailed = path.straightFailed;
    path = Path{};
    path.inSession = true;
    path.relayOffered = relayOffered;
    path.openedAt = now_;
    path.fruitless = fruitless;
    path.straightFailed = straightFailed;
    Schedule(id, path, now_);
}

void PeerPaths::Reintroduced(DWORD id, bool relayOffered, bool moved) {
    const auto it = paths_.find(id);
    if (it == paths_.end() || !it->second.inSession) return Opened(id, relayOffered);
    it->second.relayOffered = relayOffered;
    if (moved) it->second.heardStraight = false;
    Schedule(id, it->second, now_);
}

void PeerPaths::HeardStraight(DWORD id) {
    const auto it = paths_.find(id);
    if (it == paths_.end() || !it->second.inSession) return;
    Path& path = it->second;
    path.heard = true;
    if (path.heardStraight) return;  // every datagram of a peer in session comes here
    path.heardStraight = true;
    Schedule(id, path, now_);
}

void PeerPaths::HeardRelayed(DWORD id) {
    const auto it = paths_.find(id);
    if (it == paths_.end() || !it->second.inSession) return;
    it->second.heard = true;
}

void PeerPaths::UnheardByPeer(DWORD id) {
    const auto it = paths_.find(id);
    if (it == paths_.end() || !it->second.inSession) return;
    it->second.unheardAt = now_;
    Schedule(id, it->second, now_);
}

void PeerPaths::Closed(DWORD id) {
    const auto it = paths_.find(id);
    if (it == paths_.end() || !it->second.inSession) return;
    Path& path = it->second;
    if (path.heardStraight) {
        paths_.erase(it);
        return;
    }
    path.fruitless = path.heard ? 0 : path.fruitless + 1;
    path.straightFailed = true;
    path.inSession = false;
}

void PeerPaths::Clear() {
    paths_.clear();
    due_ = {};
    taken_.clear();
}

const PeerPaths::Path* PeerPaths::Find(DWORD id) const {
    const auto it = paths_.find(id);
    return it == paths_.end() ? nullptr : &it->second;
}

bool PeerPaths::IsHeard(DWORD id) const {
    const Path* path = Find(id);
    return path && path->inSession && path->heard;
}

bool PeerPaths::IsHeardStraight(DWORD id) const {
    const Path* path = Find(id);
    return path && path->inSession && path->heardStraight;
}

bool PeerPaths::RelaysOn(const Path& path) const {
    if (!path.inSession || !path.relayOffered) return false;
    if (path.unheardAt != kNever && now_ - path.unheardAt <= kUnheardByPeerMs) return true;
    return !path.heardStraight && (path.straightFailed || now_ - path.openedAt >= kRelayAfterMs);
}

bool PeerPaths::Relays(DWORD id) const {
    const Path* path = Find(id);
    return path && RelaysOn(*path);
}

bool PeerPaths::TakeRelayKeepAlive(DWORD id) {
    const auto it = paths_.find(id);
    if (it == paths_.end()) return false;
    Path& path = it->second;
    bool take = false;
    if (!RelaysOn(path)) {
        path.relayKeptAlive = false;  // so that relaying again tells the peer at once
    } else if (!path.relayKeptAlive || now_ - path.relayKeepAliveAt >= kRelayKeepAliveMs) {
        path.relayKeptAlive = true;
        path.relayKeepAliveAt = now_;
        take = true;
    }
    ScheduleNextChange(id, path);
    return take;
}

void PeerPaths::Schedule(DWORD id, Path& path, ULONGLONG at) {
    if (at >= path.dueAt) return;  // asked already, as early or earlier
    path.dueAt = at;
    due_.push({at, id});
}

void PeerPaths::ScheduleNextChange(DWORD id, Path& path) {
    if (!path.inSession || !path.relayOffered) return;  // only an introduction changes that
    ULONGLONG next = kNever;
    const auto consider = [&](ULONGLONG at) {
        if (at > now_) next = std::min(next, at);
    };
    if (RelaysOn(path)) consider(path.relayKeepAliveAt + kRelayKeepAliveMs);
    if (path.unheardAt != kNever) consider(path.unheardAt + kUnheardByPeerMs + 1);  // ends
    consider(path.openedAt + kRelayAfterMs);
    if (next != kNever) Schedule(id, path, next);
}

const std::vector<DWORD>& PeerPaths::TakeDue() {
    taken_.clear();
    while (!due_.empty() && due_.top().at <= now_) {
        const Due due = due_.top();
        due_.pop();
        const auto it = paths_.find(due.id);
        if (it == paths_.end() || it->second.dueAt != due.at) continue;  // asked again since
        it->second.dueAt = kNever;
        taken_.push_back(due.id);
    }
    std::sort(taken_.begin(), taken_.end());
    return taken_;
}

bool PeerPaths::GivenUp(DWORD id) const {
    const Path* path = Find(id);
    return path && !path->inSession && path->fruitless >= kMostFruitlessIntroductions;
}

}  // namespace corvane::peer_paths

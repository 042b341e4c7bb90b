#include <corvane/peer/internal/peer_paths.h>

namespace corvane::peer_paths {
namespace {

DWORD SaturatingAdd(DWORD value, DWORD ms) {
    const DWORD room = std::numeric_limits<DWORD>::max() - value;
    return value + (ms < room ? ms : room);
}

}  // namespace

void PeerPaths::Opened(DWORD id, bool relayOffered) {
    Path& path = paths_[id];
    const unsigned fruitless = path.fruitless;
    const bool straightFailed = path.straightFailed;
    path = Path{};
    path.inSession = true;
    path.relayOffered = relayOffered;
    path.fruitless = fruitless;
    path.straightFailed = straightFailed;
}

void PeerPaths::Reintroduced(DWORD id, bool relayOffered, bool moved) {
    const auto it = paths_.find(id);
    if (it == paths_.end() || !it->second.inSession) return Opened(id, relayOffered);
    it->second.relayOffered = relayOffered;
    if (moved) it->second.heardStraight = false;
}

void PeerPaths::HeardStraight(DWORD id) {
    const auto it = paths_.find(id);
    if (it == paths_.end() || !it->second.inSession) return;
    it->second.heardStraight = true;
    it->second.heard = true;
}

void PeerPaths::HeardRelayed(DWORD id) {
    const auto it = paths_.find(id);
    if (it == paths_.end() || !it->second.inSession) return;
    it->second.heard = true;
}

void PeerPaths::UnheardByPeer(DWORD id) {
    const auto it = paths_.find(id);
    if (it == paths_.end() || !it->second.inSession) return;
    it->second.sinceUnheardMs = 0;
}

void PeerPaths::Elapse(DWORD ms) {
    for (auto& [id, path] : paths_) {
        if (!path.inSession) continue;
        path.sinceOpenedMs = SaturatingAdd(path.sinceOpenedMs, ms);
        path.sinceUnheardMs = SaturatingAdd(path.sinceUnheardMs, ms);
        path.sinceRelayKeepAliveMs = SaturatingAdd(path.sinceRelayKeepAliveMs, ms);
    }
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

bool PeerPaths::RelaysOn(const Path& path) {
    if (!path.inSession || !path.relayOffered) return false;
    if (path.sinceUnheardMs <= kUnheardByPeerMs) return true;
    return !path.heardStraight && (path.straightFailed || path.sinceOpenedMs >= kRelayAfterMs);
}

bool PeerPaths::Relays(DWORD id) const {
    const Path* path = Find(id);
    return path && RelaysOn(*path);
}

bool PeerPaths::TakeRelayKeepAlive(DWORD id) {
    const auto it = paths_.find(id);
    if (it == paths_.end()) return false;
    Path& path = it->second;
    if (!RelaysOn(path)) {
        path.relayKeptAlive = false;  // so that relaying again tells the peer at once
        return false;
    }
    if (path.relayKeptAlive && path.sinceRelayKeepAliveMs < kRelayKeepAliveMs) return false;
    path.relayKeptAlive = true;
    path.sinceRelayKeepAliveMs = 0;
    return true;
}

bool PeerPaths::GivenUp(DWORD id) const {
    const Path* path = Find(id);
    return path && !path->inSession && path->fruitless >= kMostFruitlessIntroductions;
}

}  // namespace corvane::peer_paths

#include "client_peers.h"

#include <chrono>
#include <cstring>

namespace netns {
namespace {

constexpr long kPingEveryMs = 100;
constexpr int kReceivesPerStep = 32;
// Program data must not begin with a control message's type; these begin with "PI" and "PO".
constexpr char kPing[] = "PING";
constexpr char kPong[] = "PONG";
constexpr std::size_t kMessageBytes = 4 + 8;

std::uint64_t MicrosecondsNow() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

}  // namespace

ClientPeers::ClientPeers(const Options& options, const Report& report)
    : options_(options), report_(report) {
    if (Create(options.rendezvous->host.c_str(), options.rendezvous->port, options.id) != 1)
        report_.Event(0, "peers-create-failed");
}

void ClientPeers::OnP2PSessionOpen(DWORD peerId) {
    ++stats_[peerId].opens;
    lastPath_.erase(peerId);
    report_.Event(now_, "peer-open id=" + std::to_string(peerId));
}

void ClientPeers::OnP2PSessionClose(DWORD peerId) {
    PeerStats& stats = stats_[peerId];
    ++stats.closes;
    if (!HasHeardFrom(peerId)) ++stats.unheardCloses;
    stats.lastCloseAt = now_;
    stats.lastCloseTick = tickMs_;
    const auto it = m_Peers.find(peerId);
    stats.idleAtClose = it != m_Peers.end() ? it->second->dwIdleTime : 0;
    report_.Event(now_, "peer-close id=" + std::to_string(peerId) +
                            " idle_ms=" + std::to_string(stats.idleAtClose));
}

void ClientPeers::Step(long t, DWORD elapsed) {
    now_ = t;
    if (departed_) return;
    if (options_.departMs >= 0 && t >= options_.departMs) {
        departed_ = true;
        departTick_ = tickMs_;
        report_.Event(t, "departed");
        Destroy();
        return;
    }
    tickMs_ += static_cast<long>(elapsed);
    Tick(elapsed);
    for (const auto& [id, peer] : m_Peers) lastIdle_[id] = peer->dwIdleTime;
    ReceiveWaiting();
    NotePaths();
    if (t >= nextPingAt_) {
        nextPingAt_ = t + kPingEveryMs;
        Ping(t);
    }
}

void ClientPeers::NoteRefreshes() {
    for (const auto& [id, peer] : m_Peers) {
        DWORD& last = lastIdle_[id];
        if (peer->dwIdleTime == 0 && last != 0) ++stats_[id].heard;
        last = peer->dwIdleTime;
    }
}

// An event whenever a peer is first heard from in a session, or goes onto or off the relay.
void ClientPeers::NotePaths() {
    for (const auto& [id, peer] : m_Peers) {
        const std::pair<BOOL, BOOL> now{HasHeardFrom(id), IsRelayed(id)};
        auto& last = lastPath_.try_emplace(id, BOOL{0}, BOOL{0}).first->second;
        if (last == now) continue;
        last = now;
        report_.Event(now_, "peer-path id=" + std::to_string(id) +
                                " heard=" + std::to_string(now.first) +
                                " relayed=" + std::to_string(now.second));
    }
}

void ClientPeers::ReceiveWaiting() {
    // Receive answers 0 for a control message as for nothing: a few calls drain what waits.
    for (int i = 0; i < kReceivesPerStep; ++i) {
        SCorvaneUdpPacket packet{};
        const int got = Receive(&packet);
        NoteRefreshes();
        if (got == 1) HandleData(packet);
    }
}

void ClientPeers::HandleData(const SCorvaneUdpPacket& packet) {
    if (packet.dwLength != kMessageBytes) return;
    const auto* bytes = static_cast<const std::uint8_t*>(packet.pData);
    PeerStats& stats = stats_[packet.dwPeerId];
    if (std::memcmp(bytes, kPing, 4) == 0) {
        std::vector<std::uint8_t> pong(kPong, kPong + 4);
        pong.insert(pong.end(), bytes + 4, bytes + kMessageBytes);
        if (Send(packet.dwPeerId, pong.data(), static_cast<DWORD>(pong.size())) == 1)
            ++stats.pingsAnswered;
    } else if (std::memcmp(bytes, kPong, 4) == 0) {
        ++stats.pongsReceived;
        if (IsRelayed(packet.dwPeerId)) ++stats.pongsRelayed;
        stats.roundTrips.push_back(static_cast<double>(MicrosecondsNow() - GetU64(bytes + 4)) /
                                   1000.0);
    }
}

void ClientPeers::Ping(long t) {
    for (const WantedPeer& wanted : options_.peers) {
        if (t >= wanted.until) continue;
        std::vector<std::uint8_t> ping(kPing, kPing + 4);
        PutU64(ping, MicrosecondsNow());
        // To a peer not in session yet, this asks the server for an introduction instead.
        const bool relayed = IsRelayed(wanted.id) != 0;
        if (Send(wanted.id, ping.data(), static_cast<DWORD>(ping.size())) == 1) {
            ++stats_[wanted.id].pingsSent;
            if (relayed) ++stats_[wanted.id].pingsRelayed;
        }
    }
}

void ClientPeers::Finish() const {
    for (const auto& [id, s] : stats_) {
        const bool inSession = m_Peers.count(id) != 0;
        report_.Line("peer id=" + std::to_string(id) + " opens=" + std::to_string(s.opens) +
                     " closes=" + std::to_string(s.closes) +
                     " in_session=" + std::to_string(inSession ? 1 : 0) +
                     " heard_from=" + std::to_string(HasHeardFrom(id)) +
                     " relayed=" + std::to_string(IsRelayed(id)) +
                     " unheard_closes=" + std::to_string(s.unheardCloses) +
                     " pings_relayed=" + std::to_string(s.pingsRelayed) +
                     " pongs_relayed=" + std::to_string(s.pongsRelayed) +
                     " last_close_at=" + std::to_string(s.lastCloseAt) +
                     " last_close_tick=" + std::to_string(s.lastCloseTick) + " idle_at_close=" +
                     std::to_string(s.idleAtClose) + " pings=" + std::to_string(s.pingsSent) +
                     " answered=" + std::to_string(s.pingsAnswered) +
                     " pongs=" + std::to_string(s.pongsReceived) +
                     " heard=" + std::to_string(s.heard) + " " + Spread("rtt", s.roundTrips));
    }
    report_.Line("peers departed_tick=" + std::to_string(departTick_) +
                 " ticks_ms=" + std::to_string(tickMs_));
}

}  // namespace netns

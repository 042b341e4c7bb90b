#pragma once
// What a client knows of the way to each peer, beside the peer table: in the peer's session,
// whether it has been heard from straight or through the server's relay and whether the server
// offered the relay; across sessions, how many introductions in a row brought nothing and
// whether the straight way failed last time. From that it tells whether the peer's datagrams go
// through the relay, and whether the server is still asked for the peer.
//
// Entries are kept by id, apart from the table, since what they remember outlives a session. A
// peer heard from straight leaves nothing to remember when its session closes, and its entry
// goes then.
#include <limits>
#include <map>

#include <platform/base/types.h>

namespace corvane::peer_paths {

// Tick time since the introduction after which a peer not heard from straight is sent to
// through the relay, when the server offers it: more than a keep-alive period, so that each
// side has sent two keep-alives straight (on the introduction and in a burst) and a way that
// works has carried one of them unless both were lost.
inline constexpr DWORD kRelayAfterMs = 4000;
// A relayed keep-alive that says its sender does not hear us straight: for this long after the
// last one (two keep-alive periods), ours go through the relay too, heard straight or not. Only
// this, not the mere arrival of relayed datagrams, so that two peers that hear each other
// straight never hold each other on the relay.
inline constexpr DWORD kUnheardByPeerMs = 6000;
// Tick time between keep-alives through the relay: half the straight period, since each crosses
// two lossy hops (to the server, from it) and the peer must hear one within its idle limit.
inline constexpr DWORD kRelayKeepAliveMs = 1500;
// Sessions in a row that closed without a word of the peer, after which it is no longer asked
// for: the server introduces it, but nothing of it ever arrives.
inline constexpr unsigned kMostFruitlessIntroductions = 3;

class PeerPaths {
public:
    // A session with `id` opened on an introduction, which offered the relay or not.
    void Opened(DWORD id, bool relayOffered);
    // A later introduction of `id` in session; `moved` when it gave another address or port,
    // whose straight way is then untried.
    void Reintroduced(DWORD id, bool relayOffered, bool moved);
    void HeardStraight(DWORD id);
    void HeardRelayed(DWORD id);
    // A relayed keep-alive of `id` said that it does not hear us straight.
    void UnheardByPeer(DWORD id);
    // Adds tick time to the clocks of every session.
    void Elapse(DWORD ms);
    // The session with `id` closed: what it brought is remembered for the next one.
    void Closed(DWORD id);
    void Clear() { paths_.clear(); }

    // In session and heard from since it opened, straight or relayed.
    bool IsHeard(DWORD id) const;
    // In session and heard from straight since it opened (or since it moved).
    bool IsHeardStraight(DWORD id) const;
    // In session, and its datagrams go through the relay.
    bool Relays(DWORD id) const;
    // True when a keep-alive through the relay is due, and counts it as sent: as soon as
    // Relays(id) holds, so that the peer hears of this side at once, then every
    // kRelayKeepAliveMs while it holds.
    bool TakeRelayKeepAlive(DWORD id);
    // Out of session after kMostFruitlessIntroductions sessions in a row that heard nothing.
    bool GivenUp(DWORD id) const;

private:
    static constexpr DWORD kNever = std::numeric_limits<DWORD>::max();

    struct Path {
        // The session's (reset when one opens).
        bool inSession = false;
        bool relayOffered = false;
        bool heardStraight = false;
        bool heard = false;
        bool relayKeptAlive = false;      // a relayed keep-alive went out since relaying began
        DWORD sinceRelayKeepAliveMs = 0;  // saturating
        DWORD sinceOpenedMs = 0;          // saturating
        DWORD sinceUnheardMs = kNever;  // since the peer last said it does not hear us; saturating
        // Across sessions.
        unsigned fruitless = 0;       // sessions in a row that heard nothing
        bool straightFailed = false;  // the last session closed without a straight word
    };
    const Path* Find(DWORD id) const;
    static bool RelaysOn(const Path& path);

    std::map<DWORD, Path> paths_;
};

}  // namespace corvane::peer_paths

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
#include <functional>
#include <limits>
#include <queue>
#include <unordered_map>
#include <vector>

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
    // `now` is the table's tick time (PeerIndex::Now), read whenever a clock is asked.
    explicit PeerPaths(const ULONGLONG& now) : now_(now) {}
    PeerPaths(const PeerPaths&) = delete;
    PeerPaths& operator=(const PeerPaths&) = delete;

    // A session with `id` opened on an introduction, which offered the relay or not.
    void Opened(DWORD id, bool relayOffered);
    // A later introduction of `id` in session; `moved` when it gave another address or port,
    // whose straight way is then untried.
    void Reintroduced(DWORD id, bool relayOffered, bool moved);
    void HeardStraight(DWORD id);
    void HeardRelayed(DWORD id);
    // A relayed keep-alive of `id` said that it does not hear us straight.
    void UnheardByPeer(DWORD id);
    // The session with `id` closed: what it brought is remembered for the next one.
    void Closed(DWORD id);
    void Clear();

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
    // The ids whose TakeRelayKeepAlive may answer otherwise than when last asked, ascending:
    // those whose state changed since, or whose clocks have passed a limit since. Asking only
    // these each tick answers as asking every session would. Valid until the next call.
    const std::vector<DWORD>& TakeDue();
    // Out of session after kMostFruitlessIntroductions sessions in a row that heard nothing.
    bool GivenUp(DWORD id) const;

private:
    static constexpr ULONGLONG kNever = std::numeric_limits<ULONGLONG>::max();

    struct Path {
        // The session's (reset when one opens). Times are tick times (now_).
        bool inSession = false;
        bool relayOffered = false;
        bool heardStraight = false;
        bool heard = false;
        bool relayKeptAlive = false;  // a relayed keep-alive went out since relaying began
        ULONGLONG relayKeepAliveAt = 0;
        ULONGLONG openedAt = 0;
        ULONGLONG unheardAt = kNever;  // when the peer last said it does not hear us
        ULONGLONG dueAt = kNever;      // its pending entry in due_, if any
        // Across sessions.
        unsigned fruitless = 0;       // sessions in a row that heard nothing
        bool straightFailed = false;  // the last session closed without a straight word
    };
    struct Due {
        ULONGLONG at;
        DWORD id;
        bool operator>(const Due& other) const { return at > other.at; }
    };
    const Path* Find(DWORD id) const;
    bool RelaysOn(const Path& path) const;
    // Asks for `id` to be among TakeDue's answers once the tick time reaches `at`.
    void Schedule(DWORD id, Path& path, ULONGLONG at);
    // After a check: the next time at which the check could answer otherwise.
    void ScheduleNextChange(DWORD id, Path& path);

    const ULONGLONG& now_;
    std::unordered_map<DWORD, Path> paths_;
    // Earliest first. An entry whose time is no longer its path's dueAt is left to drop out.
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> due_;
    std::vector<DWORD> taken_;
};

}  // namespace corvane::peer_paths

#pragma once
// The peer sessions of a client host: registers with the rendezvous server by name, asks for
// the peers it wants, pings each peer it has a session with and answers their pings, until it
// departs. Counts per peer what went out and came back (and how much of it through the server's
// relay), the keep-alives heard, when sessions opened and closed, and whether each closing
// session had heard its peer.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <corvane/peer/CCorvaneP2P.h>

#include "client_options.h"
#include "client_report.h"

namespace netns {

class ClientPeers final : public CCorvaneP2P {
public:
    ClientPeers(const Options& options, const Report& report);
    void Step(long t, DWORD elapsed);
    void Finish() const;

    void OnP2PSessionOpen(DWORD peerId) override;
    void OnP2PSessionClose(DWORD peerId) override;

private:
    struct PeerStats {
        unsigned opens = 0, closes = 0;
        long lastCloseAt = -1;    // wall ms
        long lastCloseTick = -1;  // tick ms since the start
        DWORD idleAtClose = 0;
        unsigned pingsSent = 0, pingsAnswered = 0, pongsReceived = 0;
        unsigned pingsRelayed = 0, pongsRelayed = 0;  // while its datagrams went through the relay
        unsigned unheardCloses = 0;                   // sessions that closed hearing nothing
        unsigned heard = 0;  // keep-alives and introductions that reset its idle time
        std::vector<double> roundTrips;
    };
    void ReceiveWaiting();
    void NoteRefreshes();
    void NotePaths();
    void HandleData(const SCorvaneUdpPacket& packet);
    void Ping(long t);

    const Options& options_;
    const Report& report_;
    long now_ = 0;
    long tickMs_ = 0;  // tick time since the start
    long nextPingAt_ = 0;
    bool departed_ = false;
    long departTick_ = -1;
    std::map<DWORD, PeerStats> stats_;
    std::map<DWORD, DWORD> lastIdle_;                  // idle times as the previous step left them
    std::map<DWORD, std::pair<BOOL, BOOL>> lastPath_;  // heard from, relayed: as last reported
};

}  // namespace netns

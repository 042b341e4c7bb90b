#pragma once
// The server link of a client host: connects by name, numbers and sends session datagrams in
// the windows it is given, takes the server's echoes, and reconnects when the server goes away
// or cannot be reached, as a game would. Counts per session what went out and what came back.
#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <corvane/connection/CCorvane.h>

#include "client_options.h"
#include "client_report.h"

namespace netns {

class ClientLink final : public CCorvane {
public:
    ClientLink(const Options& options, const Report& report);
    // One step of the game's loop at `t` ms: the tick, a datagram when one is due, a reconnect
    // when one is due.
    void Step(long t, DWORD elapsed);
    void Finish() const;

protected:
    void OnStatusMessage(int code, const wchar_t* format, ...) override;
    void OnConnectionInit(BOOL success) override;
    void OnReceiveUdpData(const void* data, DWORD length) override;

private:
    struct Session {
        std::string udpTo;  // where its datagrams went
        DWORD sent = 0;
        unsigned delivered = 0;
        std::set<std::uint32_t> payloads;  // distinct datagrams delivered
        std::vector<double> roundTrips;    // ms
    };
    bool InWindow(long t) const;
    void Connect();

    const Options& options_;
    const Report& report_;
    long now_ = 0;
    long reconnectAt_ = 0;  // 0: none due
    long nextDatagramAt_ = 0;
    std::uint32_t nextPayload_ = 0;
    std::vector<Session> sessions_;
    unsigned closes_ = 0;
    std::map<DWORD, unsigned> failures_;  // connect failures by reason
};

// A link that only connects once, to learn how that fails.
class ProbeLink final : public CCorvane {
public:
    ProbeLink(const Probe& probe, const Report& report);
    void Step(long t, DWORD elapsed);
    bool Done() const { return done_; }

protected:
    void OnStatusMessage(int code, const wchar_t* format, ...) override;
    void OnConnectionInit(BOOL) override {}

private:
    const Probe& probe_;
    const Report& report_;
    long startedAt_ = -1;
    long now_ = 0;
    bool done_ = false;
};

}  // namespace netns

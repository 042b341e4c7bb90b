#pragma once
// The command line of netns_client: what one client host does on the harness's timeline.
// Times are milliseconds since the harness's start (a CLOCK_REALTIME instant it passes, shared
// by every client).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace netns {

struct Endpoint {
    std::wstring host;
    unsigned port = 0;
};

struct Window {
    long from = 0, until = 0;
};

struct WantedPeer {
    std::uint32_t id = 0;
    long until = 0;  // no datagrams to it from then on
};

struct Probe {
    std::string name;  // the failure it should show, for the report
    Endpoint target;
    unsigned timeoutMs = 0;
};

struct Options {
    std::string role;
    std::int64_t startEpochMs = 0;
    long endMs = 0;
    // The server link.
    std::optional<Endpoint> server;
    std::vector<Window> datagramWindows;  // when session datagrams go out
    unsigned connectTimeoutMs = 2000;
    // Peer sessions.
    std::optional<Endpoint> rendezvous;
    std::uint32_t id = 0;
    std::vector<WantedPeer> peers;
    long departMs = -1;  // the peer sessions end then (-1: never)
    std::vector<Probe> probes;
};

// The options, or nothing with `error` set.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error);

}  // namespace netns

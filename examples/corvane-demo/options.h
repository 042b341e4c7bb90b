#pragma once
// The demo's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace demo {

struct ExternalServer {
    std::string host;           // as given; brackets around an IPv6 address removed
    std::uint16_t tcpPort = 0;  // game server: TCP, and the session datagrams
    std::uint16_t udpPort =
        0;  // rendezvous server of the peer sessions (the TCP port if not given)
};

struct Options {
    std::optional<ExternalServer> server;  // nothing: the embedded reference server
    std::string workdir;                   // empty: a fresh folder under $TMPDIR (or /tmp)
    int steps = 300;                       // game steps of the table scene
    std::string display = "auto";          // "auto", "headless" or a backend's name ("sdl")
};

struct ParsedOptions {
    std::optional<Options> options;  // nothing on an error or for --help
    std::string error;               // what was wrong, naming the word
    bool help = false;
};

ParsedOptions ParseOptions(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace demo

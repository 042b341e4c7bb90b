#pragma once
// The reference server's options, parsed from the same words on the command line and in tests.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace refserver {

struct CommandInfo;

using Clock = std::function<std::chrono::steady_clock::time_point()>;

struct Options {
    std::string bindAddress = "127.0.0.1";  // numeric IPv4 or IPv6
    std::uint16_t tcpPort = 0;              // 0: an ephemeral port
    // The UDP port; by default the TCP port's number, since clients send their session
    // datagrams to the port they connected to. 0: an ephemeral port of its own.
    std::optional<std::uint16_t> udpPort;
    bool refuseVersion = false;              // answer every hello with init result 1
    std::optional<std::int16_t> serverFull;  // answer every hello with 201 and this count
    // Forget a peer that has not registered for this long: what clients wait before they drop
    // a silent peer, so that the server does not introduce a peer they have just let go.
    std::uint32_t peerTimeoutMs = 10000;
    std::uint32_t maxClients = 1000;  // TCP clients at once; more are told "server full"
    // Close a client that has sent no whole message for this long; 0: never.
    std::uint32_t idleTimeoutMs = 300000;
    std::uint32_t peersPerAddress = 256;  // peer ids registered from one address at once
    bool readCommands = true;             // the program reads commands on standard input
    Clock clock;                          // empty: the steady clock (tests drive their own)
};

struct ParseResult {
    std::optional<Options> options;  // nothing on an error or for --help
    std::string error;               // the first bad word, explained
    bool help = false;
    bool version = false;  // --version: print the version and stop
};

// Parses the program's arguments (without the program name).
ParseResult ParseOptions(const std::vector<std::string>& args);

// The --help text: every option and every command.
std::string UsageText();
// Its parts that another server on this core shows too: the options, and the commands
// (the core's Server::Commands unless others are given), one or more indented lines each.
std::string ServerOptionsHelp();
std::string CommandsHelp(std::span<const CommandInfo> commands = {});
// The --version line: the program's name and the package's version.
std::string VersionLine(const std::string& program);

}  // namespace refserver

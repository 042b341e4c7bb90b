#pragma once
// The table server's command line: its own options (tables, match, turn time-out, seed) and
// those of the servers' core (refserver::ParseOptions: address, ports, limits).
#include <optional>
#include <string>
#include <vector>

#include <tools/refserver/options.h>

#include "lobby.h"

namespace eights::server {

struct Setup {
    refserver::Options server;
    LobbyRules lobby;
    bool seedGiven = false;  // --seed; otherwise the program picks one (and prints it)
};

struct SetupResult {
    std::optional<Setup> setup;  // nothing on an error or for --help
    std::string error;           // the first bad word, explained
    bool help = false;
    bool version = false;  // --version: print the version and stop
};

// Parses the program's arguments (without the program name).
SetupResult ParseSetup(const std::vector<std::string>& args);

// The --help text: every option, the output lines and the commands.
std::string UsageText();

}  // namespace eights::server

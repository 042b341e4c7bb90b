#include "setup.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace eights::server {
namespace {

std::optional<std::uint64_t> ParseCount(const std::string& text, std::uint64_t low,
                                        std::uint64_t high) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < low || value > high)
        return std::nullopt;
    return value;
}

struct CountOption {
    const char* name;
    std::uint64_t low, high;
    const char* what;  // for the error: "--tables takes <what>"
};

constexpr CountOption kTables{"--tables", 1, 1000, "a count from 1 to 1000"};
constexpr CountOption kHands{"--hands", 0, 65535, "a count from 0 to 65535"};
constexpr CountOption kTarget{"--target", 1, 1000000, "points from 1 to 1000000"};
constexpr CountOption kTurnTimeout{"--turn-timeout", 0, 3600000, "milliseconds from 0 to 3600000"};
constexpr CountOption kSeed{"--seed", 0, std::numeric_limits<std::uint64_t>::max(),
                            "a number from 0 to 18446744073709551615"};
constexpr const CountOption* kOptions[] = {&kTables, &kHands, &kTarget, &kTurnTimeout, &kSeed};

}  // namespace

SetupResult ParseSetup(const std::vector<std::string>& args) {
    SetupResult result;
    Setup setup;
    std::vector<std::string> serverWords;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const CountOption* option = nullptr;
        for (const CountOption* o : kOptions)
            if (args[i] == o->name) option = o;
        if (!option) {
            serverWords.push_back(args[i]);
            continue;
        }
        if (i + 1 >= args.size()) {
            result.error = args[i] + " needs a value";
            return result;
        }
        const std::string& text = args[++i];
        const auto value = ParseCount(text, option->low, option->high);
        if (!value) {
            result.error =
                std::string(option->name) + " takes " + option->what + ", not '" + text + "'";
            return result;
        }
        if (option == &kTables) setup.lobby.tables = static_cast<int>(*value);
        if (option == &kHands) setup.lobby.table.match.hands = static_cast<int>(*value);
        if (option == &kTarget) setup.lobby.table.match.target = static_cast<int>(*value);
        if (option == &kTurnTimeout)
            setup.lobby.table.turnTimeout = std::chrono::milliseconds(*value);
        if (option == &kSeed) {
            setup.lobby.seed = *value;
            setup.seedGiven = true;
        }
    }
    refserver::ParseResult server = refserver::ParseOptions(serverWords);
    result.help = server.help;
    result.version = server.version;
    if (server.help || server.version) return result;
    if (!server.options) {
        result.error = server.error;
        return result;
    }
    setup.server = *server.options;
    result.setup = setup;
    return result;
}

std::string UsageText() {
    return R"(usage: eights-server [options]

The table server of Eights: a lobby of numbered tables of four seats, where clients sit, get
ready and play hands of the card game; the server deals, keeps the turn, checks every move, and
plays for players who leave or time out (docs/eights-protocol.md).

Game options:
  --tables N           tables numbered 1 to N (1 to 1000; default 10)
  --hands N            hands per match; 0: play until a total reaches the target (default 0)
  --target POINTS      the total that ends a match (default 100)
  --turn-timeout MS    the server moves for a player silent this long on its turn; after two
                       time-outs in a row the player counts as gone (default 20000; 0: never)
  --seed N             deal from this seed: the same seed deals the same hands at each table
                       (default: a random seed, printed on the first line)

Server options:
)" + refserver::ServerOptionsHelp() +
           R"(
The first line on standard output is "eights-server listening tcp=PORT udp=PORT seed=N
tables=N". Events follow, one per line: the core's (connect, hello, session, disconnect,
timeout, register, introduce, ...) and the game's: sit, leave, ready, hand, deal, move,
reshuffle, timeout, over, free, emote, refusal.

Commands on standard input, one per line (each answered by "ok" or "error: ..."); "stats"
ends with the game's counters (tables, hands, moves, refusals, ...):
)" + refserver::CommandsHelp(Lobby::Commands()) +
           refserver::CommandsHelp();
}

}  // namespace eights::server

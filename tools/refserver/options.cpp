#include "options.h"

#include <arpa/inet.h>
#include <platform/base/corvane_version.h>

#include <algorithm>
#include <charconv>
#include <limits>

#include "server.h"

namespace refserver {
namespace {

template <typename T>
std::optional<T> ParseNumber(const std::string& text, long long low, long long high) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty() || value < low || value > high)
        return std::nullopt;
    return static_cast<T>(value);
}

// Where the help's descriptions begin, after the two spaces of indentation.
constexpr std::size_t kUsageColumn = 20;

constexpr long long kMaxU32 = std::numeric_limits<std::uint32_t>::max();

bool IsNumericAddress(const std::string& text) {
    unsigned char buffer[16];
    return inet_pton(AF_INET, text.c_str(), buffer) == 1 ||
           inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

}  // namespace

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult result;
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size()) {
                result.error = word + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (word == "--help" || word == "-h") {
            result.help = true;
            return result;
        } else if (word == "--version") {
            result.version = true;
            return result;
        } else if (word == "--bind") {
            const std::string* v = value();
            if (!v) return result;
            if (!IsNumericAddress(*v)) {
                result.error = "--bind takes a numeric IPv4 or IPv6 address, not '" + *v + "'";
                return result;
            }
            options.bindAddress = *v;
        } else if (word == "--port" || word == "--udp-port") {
            const std::string* v = value();
            if (!v) return result;
            const auto port = ParseNumber<std::uint16_t>(*v, 0, 65535);
            if (!port) {
                result.error = word + " takes a port from 0 to 65535, not '" + *v + "'";
                return result;
            }
            if (word == "--port") {
                options.tcpPort = *port;
            } else {
                options.udpPort = *port;
            }
        } else if (word == "--refuse-version") {
            options.refuseVersion = true;
        } else if (word == "--server-full") {
            const std::string* v = value();
            if (!v) return result;
            const auto count = ParseNumber<std::int16_t>(*v, -32768, 32767);
            if (!count) {
                result.error = "--server-full takes a count from -32768 to 32767, not '" + *v + "'";
                return result;
            }
            options.serverFull = *count;
        } else if (word == "--peer-timeout" || word == "--idle-timeout") {
            const std::string* v = value();
            if (!v) return result;
            const bool idle = word == "--idle-timeout";
            const auto ms = ParseNumber<std::uint32_t>(*v, idle ? 0 : 1, kMaxU32);
            if (!ms) {
                result.error = word + " takes milliseconds " + (idle ? "from 0" : "above 0") +
                               ", not '" + *v + "'";
                return result;
            }
            (idle ? options.idleTimeoutMs : options.peerTimeoutMs) = *ms;
        } else if (word == "--max-clients" || word == "--peers-per-address") {
            const std::string* v = value();
            if (!v) return result;
            const auto count = ParseNumber<std::uint32_t>(*v, 1, kMaxU32);
            if (!count) {
                result.error = word + " takes a count above 0, not '" + *v + "'";
                return result;
            }
            (word == "--max-clients" ? options.maxClients : options.peersPerAddress) = *count;
        } else if (word == "--no-commands") {
            options.readCommands = false;
        } else {
            result.error = "unknown option '" + word + "' (see --help)";
            return result;
        }
    }
    result.options = options;
    return result;
}

std::string ServerOptionsHelp() {
    return R"(  --bind ADDR          numeric IPv4 or IPv6 address to listen on (default 127.0.0.1)
  --port PORT          TCP port, and UDP port unless --udp-port is given (default 0: any free
                       port; the UDP port then gets the same number as the TCP port)
  --udp-port PORT      UDP port of its own (0: any free port); clients send their session
                       datagrams to the TCP port's number, so use this only for peer sessions
  --refuse-version     answer every hello with init result 1 (the client's version refused)
  --server-full MAX    answer every hello with "server full" carrying MAX (-32768 to 32767)
  --peer-timeout MS    forget a peer that has not registered for MS milliseconds (default 10000,
                       the time after which clients drop a silent peer)
  --max-clients N      TCP clients at once; a client beyond them is answered "server full"
                       (N, at most 32767) and closed (default 1000)
  --idle-timeout MS    close a TCP client that has sent no whole message for MS milliseconds
                       (default 300000; 0: never)
  --peers-per-address N  peer ids registered from one address at once (default 256); a new
                       id beyond them takes the place of the oldest id of the port holding the
                       most there or, when every port holds one, of the oldest there that has
                       not registered again; when all have, the register is dropped
  --no-commands        do not read commands from standard input (stop with SIGINT or SIGTERM)
  --version            print the version and stop
  --help               this text
)";
}

std::string CommandsHelp(std::span<const CommandInfo> commands) {
    std::string text;
    for (const CommandInfo& command : commands.empty() ? Server::Commands() : commands) {
        std::string usage(command.name);
        if (command.argument == CommandInfo::Argument::kClient) usage += " CLIENT|all";
        usage.resize(std::max<std::size_t>(usage.size(), kUsageColumn), ' ');
        text += "  " + usage + " " + std::string(command.help) + "\n";
    }
    return text;
}

std::string UsageText() {
    return R"(usage: refserver [options]

A reference game server and rendezvous server for testing game clients on this machine.

Options:
)" + ServerOptionsHelp() +
           R"(
The first line on standard output is "refserver listening tcp=PORT udp=PORT". Events follow,
one per line: connect, refuse, hello, session, elsewhere, close, disconnect, timeout, register,
introduce, accept paused, accept resumed. When standard output is not read, event lines are
dropped rather than wait, and a line "log dropped=N" tells how many once output flows again.

Commands on standard input, one per line (each answered by "ok" or "error: ..."):
)" + CommandsHelp();
}

std::string VersionLine(const std::string& program) {
    return program + " " CORVANE_VERSION_STRING "\n";
}

}  // namespace refserver

#include "options.h"

#include <charconv>

namespace demo {
namespace {

constexpr int kMaxSteps = 1000000;

bool ParseNumber(const std::string& text, long long low, long long high, long long& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end && out >= low && out <= high;
}

bool ParsePort(const std::string& text, std::uint16_t& port) {
    long long value = 0;
    if (!ParseNumber(text, 1, 65535, value)) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

// HOST:TCPPORT[:UDPPORT], with an IPv6 host in brackets: [::1]:7000.
bool ParseServer(const std::string& text, ExternalServer& server) {
    std::string rest;
    if (!text.empty() && text[0] == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':')
            return false;
        server.host = text.substr(1, close - 1);
        rest = text.substr(close + 2);
    } else {
        const std::size_t colon = text.find(':');
        if (colon == std::string::npos) return false;
        server.host = text.substr(0, colon);
        rest = text.substr(colon + 1);
    }
    if (server.host.empty()) return false;
    const std::size_t colon = rest.find(':');
    if (!ParsePort(rest.substr(0, colon), server.tcpPort)) return false;
    server.udpPort = server.tcpPort;
    return colon == std::string::npos || ParsePort(rest.substr(colon + 1), server.udpPort);
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    ParsedOptions result;
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "--help" || word == "-h") {
            result.help = true;
            return result;
        }
        const bool takesValue =
            word == "--server" || word == "--workdir" || word == "--steps" || word == "--display";
        if (!takesValue) {
            result.error = "unknown option '" + word + "'";
            return result;
        }
        if (i + 1 >= args.size()) {
            result.error = word + " needs a value";
            return result;
        }
        const std::string& value = args[++i];
        if (word == "--server") {
            ExternalServer server;
            if (!ParseServer(value, server)) {
                result.error = "--server '" + value + "': expected HOST:TCPPORT[:UDPPORT]";
                return result;
            }
            options.server = server;
        } else if (word == "--workdir") {
            if (value.empty()) {
                result.error = "--workdir needs a folder";
                return result;
            }
            options.workdir = value;
        } else if (word == "--steps") {
            long long steps = 0;
            if (!ParseNumber(value, 1, kMaxSteps, steps)) {
                result.error = "--steps '" + value + "': expected a number from 1 to " +
                               std::to_string(kMaxSteps);
                return result;
            }
            options.steps = static_cast<int>(steps);
        } else {
            if (value.empty()) {
                result.error = "--display needs a name";
                return result;
            }
            options.display = value;
        }
    }
    result.options = options;
    return result;
}

std::string UsageText() {
    return "usage: corvane-demo [options]\n"
           "\n"
           "Walks a game client through the libraries: the client INI file, the link to the\n"
           "game server (handshake, game messages, session datagrams), three peer-to-peer\n"
           "clients, a card-table game scene and a message box, then prints a summary.\n"
           "Exit status 0 when every step succeeded, 1 when one failed, 2 for bad options.\n"
           "\n"
           "options:\n"
           "  --server HOST:TCPPORT[:UDPPORT]\n"
           "        use a running game server instead of the embedded reference server, which\n"
           "        otherwise runs in this process on 127.0.0.1 with ports of its own. TCPPORT\n"
           "        carries the game link and its session datagrams, UDPPORT the peer\n"
           "        rendezvous (default: TCPPORT). An IPv6 host goes in brackets: [::1]:7000\n"
           "  --workdir DIR\n"
           "        the folder for everything the demo writes (client.ini, the images); made\n"
           "        if missing. Default: a fresh folder under $TMPDIR (or /tmp)\n"
           "  --steps N\n"
           "        game steps of the table scene (default 300, at most 1000000)\n"
           "  --display NAME\n"
           "        where the scene and the message box are shown: headless (in memory; the\n"
           "        demo answers the message box itself), sdl (a real window, when built with\n"
           "        it; you answer the message box), or auto (default: sdl when a display is\n"
           "        there, else headless; CORVANE_DISPLAY=NAME chooses as --display does)\n"
           "  --help\n"
           "        this text\n";
}

}  // namespace demo

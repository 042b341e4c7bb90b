#include "client_options.h"

#include <charconv>

namespace netns {
namespace {

std::optional<long long> Number(const std::string& text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return {};
    return value;
}

std::wstring Widen(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// HOST:PORT, the port after the last colon (so that an IPv6 host keeps its own).
std::optional<Endpoint> ParseEndpoint(const std::string& text) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return {};
    const auto port = Number(text.substr(colon + 1));
    if (!port || *port <= 0 || *port > 65535) return {};
    return Endpoint{Widen(text.substr(0, colon)), static_cast<unsigned>(*port)};
}

// FROM-UNTIL.
std::optional<Window> ParseWindow(const std::string& text) {
    const auto dash = text.find('-');
    if (dash == std::string::npos) return {};
    const auto from = Number(text.substr(0, dash)), until = Number(text.substr(dash + 1));
    if (!from || !until || *from > *until) return {};
    return Window{static_cast<long>(*from), static_cast<long>(*until)};
}

// ID@UNTIL.
std::optional<WantedPeer> ParsePeer(const std::string& text) {
    const auto at = text.find('@');
    if (at == std::string::npos) return {};
    const auto id = Number(text.substr(0, at)), until = Number(text.substr(at + 1));
    if (!id || !until || *id <= 0 || *id > 0xFFFFFFFFLL) return {};
    return WantedPeer{static_cast<std::uint32_t>(*id), static_cast<long>(*until)};
}

// NAME=HOST:PORT/TIMEOUT.
std::optional<Probe> ParseProbe(const std::string& text) {
    const auto equals = text.find('='), slash = text.rfind('/');
    if (equals == std::string::npos || slash == std::string::npos || slash < equals) return {};
    const auto target = ParseEndpoint(text.substr(equals + 1, slash - equals - 1));
    const auto timeout = Number(text.substr(slash + 1));
    if (!target || !timeout || *timeout <= 0) return {};
    return Probe{text.substr(0, equals), *target, static_cast<unsigned>(*timeout)};
}

}  // namespace

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (i + 1 >= args.size()) {
            *error = word + " needs a value";
            return {};
        }
        const std::string& value = args[++i];
        bool ok = true;
        if (word == "--role") {
            options.role = value;
        } else if (word == "--start-epoch-ms") {
            const auto n = Number(value);
            ok = n.has_value();
            if (ok) options.startEpochMs = *n;
        } else if (word == "--end-ms") {
            const auto n = Number(value);
            ok = n && *n > 0;
            if (ok) options.endMs = static_cast<long>(*n);
        } else if (word == "--server") {
            options.server = ParseEndpoint(value);
            ok = options.server.has_value();
        } else if (word == "--datagrams") {
            const auto window = ParseWindow(value);
            ok = window.has_value();
            if (ok) options.datagramWindows.push_back(*window);
        } else if (word == "--connect-timeout-ms") {
            const auto n = Number(value);
            ok = n && *n >= 0;
            if (ok) options.connectTimeoutMs = static_cast<unsigned>(*n);
        } else if (word == "--rendezvous") {
            options.rendezvous = ParseEndpoint(value);
            ok = options.rendezvous.has_value();
        } else if (word == "--id") {
            const auto n = Number(value);
            ok = n && *n > 0 && *n <= 0xFFFFFFFFLL;
            if (ok) options.id = static_cast<std::uint32_t>(*n);
        } else if (word == "--peer") {
            const auto peer = ParsePeer(value);
            ok = peer.has_value();
            if (ok) options.peers.push_back(*peer);
        } else if (word == "--depart-ms") {
            const auto n = Number(value);
            ok = n && *n >= 0;
            if (ok) options.departMs = static_cast<long>(*n);
        } else if (word == "--probe") {
            const auto probe = ParseProbe(value);
            ok = probe.has_value();
            if (ok) options.probes.push_back(*probe);
        } else {
            *error = "unknown option " + word;
            return {};
        }
        if (!ok) {
            *error = "bad value for " + word + ": " + value;
            return {};
        }
    }
    if (options.role.empty() || options.endMs == 0) {
        *error = "--role and --end-ms are needed";
        return {};
    }
    if (options.rendezvous && options.id == 0) {
        *error = "--rendezvous needs --id";
        return {};
    }
    return options;
}

}  // namespace netns

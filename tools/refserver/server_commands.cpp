// The command lines of UsageText, run on the loop's thread.
#include <sstream>

#include <corvane/connection/internal/server_link_wire.h>

#include "server_impl.h"

namespace refserver {

std::vector<Client*> Server::Impl::Targets(const std::string& which, std::string* error) {
    std::vector<Client*> out;
    if (which == "all") {
        for (auto& [number, client] : clients_)
            if (!client->closing) out.push_back(client.get());
        return out;
    }
    unsigned number = 0;
    std::istringstream in(which);
    if (!(in >> number) || !in.eof()) {
        *error = "error: expected a client number or 'all', not '" + which + "'";
        return out;
    }
    auto it = clients_.find(number);
    if (it == clients_.end() || it->second->closing) {
        *error = "error: no client " + which;
        return out;
    }
    out.push_back(it->second.get());
    return out;
}

std::string Server::Impl::StatsLine() const {
    return "stats clients=" + std::to_string(LiveClients()) +
           " peers=" + std::to_string(rendezvous_.Entries().size()) +
           " rounds=" + std::to_string(counters_.rounds) +
           " accept=" + (acceptStarved_ ? "paused" : "open") +
           " refused_clients=" + std::to_string(counters_.refusedClients) +
           " refused_peers=" + std::to_string(counters_.refusedPeers) +
           " withheld_introductions=" + std::to_string(counters_.withheldIntroductions) +
           " dropped_datagrams=" + std::to_string(counters_.droppedDatagrams) +
           " tcp_in=" + std::to_string(counters_.tcpIn) +
           " tcp_out=" + std::to_string(counters_.tcpOut) +
           " udp_in=" + std::to_string(counters_.udpIn) +
           " udp_out=" + std::to_string(counters_.udpOut);
}

std::vector<std::string> Server::Impl::Execute(const std::string& line) {
    std::istringstream in(line);
    std::string command, argument, extra;
    in >> command >> argument >> extra;
    if (command.empty()) return {};
    const bool known = command == "list" || command == "peers" || command == "stats" ||
                       command == "quit" || command == "elsewhere" || command == "close";
    if (!known) return {"error: unknown command '" + command + "' (see --help)"};
    if (!extra.empty()) return {"error: too many words in '" + line + "'"};
    const bool needsArgument = command == "elsewhere" || command == "close";
    if (needsArgument == argument.empty())
        return {needsArgument ? "error: " + command + " needs a client number or 'all'"
                              : "error: " + command + " takes no argument"};
    std::vector<std::string> out;
    if (command == "list") {
        for (auto& [number, client] : clients_) {
            if (client->closing) continue;
            std::string line =
                "client=" + std::to_string(number) + " from=" + client->endpoint.Describe();
            line += client->hasSession ? " session=" + std::to_string(client->sessionId) +
                                             " tag=" + std::to_string(client->sessionTag)
                                       : " session=none";
            out.push_back(line);
        }
    } else if (command == "peers") {
        rendezvous_.Expire(options_.clock());
        for (const auto& [id, entry] : rendezvous_.Entries())
            out.push_back("peer=" + std::to_string(id) + " from=" + entry.endpoint.Describe());
    } else if (command == "stats") {
        rendezvous_.Expire(options_.clock());
        out.push_back(StatsLine());
    } else if (command == "elsewhere" || command == "close") {
        std::string error;
        const std::vector<Client*> targets = Targets(argument, &error);
        if (!error.empty()) return {error};
        for (Client* client : targets) {
            if (command == "elsewhere") {
                Event("elsewhere client=" + std::to_string(client->number));
                SendMessage(*client, corvane::link_wire::EncodeLoggedInElsewhere());
            } else {
                // Whatever is queued goes out first; the client then sees the connection close.
                FlushClient(*client);
                CloseClient(*client, "close");
            }
        }
        // Written now, not at the end of a round that a caller driving RunOnce may not run.
        FlushQueued();
        // Closed clients are removed at the end of the loop's round, never under its feet.
    } else {  // quit
        quit_ = true;
    }
    out.push_back("ok");
    return out;
}

}  // namespace refserver

// The command lines, run on the loop's thread: one table of every command, what it is called,
// what it takes, its help line and what it does.
#include <algorithm>
#include <sstream>

#include <corvane/connection/internal/server_link_wire.h>

#include "server_impl.h"

namespace refserver {
namespace {

std::string WordsAfterTheFirst(const std::string& line) {
    constexpr const char* kSpace = " \t";
    const std::size_t first = line.find_first_not_of(kSpace);
    const std::size_t rest = line.find_first_not_of(kSpace, line.find_first_of(kSpace, first));
    if (rest == std::string::npos) return "";
    return line.substr(rest, line.find_last_not_of(kSpace) + 1 - rest);
}

}  // namespace

std::span<const Server::Impl::CommandRow> Server::Impl::CommandTable() {
    using Argument = CommandInfo::Argument;
    using Targets = std::span<Client* const>;
    static constexpr CommandRow kTable[] = {
        {{"list", Argument::kNone,
          "one line per connected client: its number, address and session"},
         [](Impl& server, Targets) -> Lines {
             Lines out;
             for (auto& [number, client] : server.clients_) {
                 if (client->closing) continue;
                 std::string line =
                     "client=" + std::to_string(number) + " from=" + client->endpoint.Describe();
                 line += client->hasSession ? " session=" + std::to_string(client->sessionId) +
                                                  " tag=" + std::to_string(client->sessionTag)
                                            : " session=none";
                 out.push_back(line);
             }
             return out;
         }},
        {{"elsewhere", Argument::kClient,
          "send \"logged in elsewhere\" to a client or to every client"},
         [](Impl& server, Targets targets) -> Lines {
             for (Client* client : targets) {
                 server.Event("elsewhere client=" + std::to_string(client->number));
                 server.SendMessage(*client, corvane::link_wire::EncodeLoggedInElsewhere());
             }
             // Written now, not at the end of a round that a caller driving RunOnce may not run.
             server.FlushQueued();
             return {};
         }},
        {{"close", Argument::kClient, "close a client's connection, or every client's"},
         [](Impl& server, Targets targets) -> Lines {
             for (Client* client : targets) {
                 // Whatever is queued goes out first; the client then sees the connection close.
                 server.FlushClient(*client);
                 server.CloseClient(*client, "close");
             }
             server.FlushQueued();
             // Closed clients are removed at the end of the loop's round, never under its feet.
             return {};
         }},
        {{"peers", Argument::kNone, "one line per registered peer: its id, address and port"},
         [](Impl& server, Targets) -> Lines {
             Lines out;
             server.rendezvous_.Expire(server.options_.clock());
             for (const auto& [id, entry] : server.rendezvous_.Entries())
                 out.push_back("peer=" + std::to_string(id) + " from=" + entry.endpoint.Describe());
             return out;
         }},
        {{"stats", Argument::kNone,
          "one line of counters: clients, peers, loop rounds, refusals, drops"},
         [](Impl& server, Targets) -> Lines {
             server.rendezvous_.Expire(server.options_.clock());
             return {server.StatsLine()};
         }},
        {{"quit", Argument::kNone, "stop the server (so does the end of standard input)"},
         [](Impl& server, Targets) -> Lines {
             server.quit_ = true;
             return {};
         }},
    };
    return kTable;
}

std::span<const CommandInfo> Server::Commands() {
    static const std::vector<CommandInfo> infos = [] {
        std::vector<CommandInfo> out;
        for (const Impl::CommandRow& row : Impl::CommandTable()) out.push_back(row.info);
        return out;
    }();
    return infos;
}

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
           " paused=" + std::to_string(pausedClients_) +
           " output=" + std::to_string(outputBudget_.Total()) +
           " refused_clients=" + std::to_string(counters_.refusedClients) +
           " refused_peers=" + std::to_string(counters_.refusedPeers) +
           " displaced_peers=" + std::to_string(counters_.displacedPeers) +
           " withheld_introductions=" + std::to_string(counters_.withheldIntroductions) +
           " relayed=" + std::to_string(counters_.relayed) +
           " withheld_relays=" + std::to_string(counters_.withheldRelays) +
           " dropped_datagrams=" + std::to_string(counters_.droppedDatagrams) +
           " tcp_in=" + std::to_string(counters_.tcpIn) +
           " tcp_out=" + std::to_string(counters_.tcpOut) +
           " udp_in=" + std::to_string(counters_.udpIn) +
           " udp_out=" + std::to_string(counters_.udpOut) + game_->StatsFields();
}

std::vector<std::string> Server::Impl::Execute(const std::string& line) {
    std::istringstream in(line);
    std::string name, argument, extra;
    in >> name >> argument >> extra;
    if (name.empty()) return {};
    const auto table = CommandTable();
    const auto row = std::find_if(table.begin(), table.end(),
                                  [&](const CommandRow& r) { return r.info.name == name; });
    if (row == table.end()) {
        auto out = game_->Command(name, WordsAfterTheFirst(line));
        if (!out) return {"error: unknown command '" + name + "' (see --help)"};
        if (out->empty() || out->back().rfind("error: ", 0) != 0) out->push_back("ok");
        return *out;
    }
    if (!extra.empty()) return {"error: too many words in '" + line + "'"};
    const bool needsArgument = row->info.argument == CommandInfo::Argument::kClient;
    if (needsArgument == argument.empty())
        return {needsArgument ? "error: " + name + " needs a client number or 'all'"
                              : "error: " + name + " takes no argument"};
    std::vector<Client*> targets;
    if (needsArgument) {
        std::string error;
        targets = Targets(argument, &error);
        if (!error.empty()) return {error};
    }
    Lines out = row->run(*this, targets);
    out.push_back("ok");
    return out;
}

}  // namespace refserver

#pragma once
// The table server's game on the servers' core (refserver::Game): the clients that have
// greeted it, the lobby of numbered tables, and the refusal of every message it cannot take.
//
// A client's game message is decoded (games/eights/protocol), checked against what the client
// may do where it is (greeted, seated, at an existing table and seat), and handed to its table,
// which checks it against the rules. A message refused anywhere changes nothing and is answered
// with a refusal that names its type and the reason, and counted. Bytes of any kind and length
// are taken: nothing a client sends can stop the server or another table.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <tools/refserver/game.h>
#include <tools/refserver/server.h>

#include "table.h"

namespace eights::server {

struct LobbyRules {
    int tables = 10;  // numbered 1 to tables
    TableRules table;
    std::uint64_t seed = 0;  // the deals of table N are a function of the seed and N
};

class Lobby final : public refserver::Game {
public:
    // The game's own commands, beside the core's (refserver::Server::Commands).
    static std::span<const refserver::CommandInfo> Commands();

    explicit Lobby(LobbyRules rules);

    void Attach(GameHost& host) override;
    void OnSession(ClientNumber client, std::uint32_t sessionId) override;
    void OnMessage(ClientNumber client, std::span<const std::uint8_t> message) override;
    void OnDeparture(ClientNumber client) override;
    TimePoint NextTimer() const override;
    void OnTimer(TimePoint now) override;
    // "tables": one line per table (Table::Describe).
    std::optional<std::vector<std::string>> Command(const std::string& name,
                                                    const std::string& arguments) override;
    // " tables=N playing=N seated=N hands=N hands_over=N moves=N server_moves=N timeouts=N
    // refusals=N"
    std::string StatsFields() const override;

    const Counters& Totals() const { return counters_; }
    // The table numbered `id`, or null.
    const Table* FindTable(int id) const;

private:
    struct Client {
        std::uint32_t session = 0;  // 0 until its hello is accepted
        Table* table = nullptr;     // where it sat last; Table::SeatOf says whether it still does
    };

    void Handle(ClientNumber client, Client& info, const protocol::ClientMessage& message);
    void Refuse(ClientNumber client, std::uint16_t type, protocol::Reason reason);
    // The client's table and seat, if it sits.
    std::optional<std::pair<Table*, int>> SeatOf(Client& info, ClientNumber client);

    LobbyRules rules_;
    GameHost* host_ = nullptr;
    Counters counters_;
    std::vector<std::unique_ptr<Table>> tables_;
    std::map<ClientNumber, Client> clients_;
};

}  // namespace eights::server

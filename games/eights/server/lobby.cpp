/*
 * Routes each client's messages to the numbered tables and answers what it can't take with a
 * refusal. Attach comes first, since it makes the tables and sets the host that replies go
 * through. OnSession then records a client's session, OnMessage decodes and passes good messages
 * to Handle, and OnDeparture takes the client from its table and forgets it. A client's seat is
 * looked up afresh through SeatOf, because the table, not the client record, decides who sits
 * where. Timers and text reports run over the tables in turn.
 */
#include "lobby.h"

#include <algorithm>

#include <games/eights/protocol/event_text.h>

namespace eights::server {
namespace {

using protocol::Reason;

// A name others can be shown: not empty, no control characters.
bool IsShowableName(const std::wstring& name) {
    if (name.empty()) return false;
    return std::none_of(name.begin(), name.end(),
                        [](wchar_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); });
}

constexpr refserver::CommandInfo kCommands[] = {
    {"tables", refserver::CommandInfo::Argument::kNone,
     "one line per table: its hand, turn, totals and seats"},
};

}  // namespace

std::span<const refserver::CommandInfo> Lobby::Commands() {
    return kCommands;
}

Lobby::Lobby(LobbyRules rules) : rules_(rules) {}

void Lobby::Attach(GameHost& host) {
    host_ = &host;
    // Numbers start at 1, so table N is kept at index N - 1; Handle and FindTable both count on
    // that.
    for (int id = 1; id <= rules_.tables; ++id)
        tables_.push_back(std::make_unique<Table>(static_cast<std::uint16_t>(id), rules_.table,
                                                  rules_.seed, host, counters_));
}

void Lobby::OnSession(ClientNumber client, std::uint32_t sessionId) {
    Client& info = clients_[client];
    info.session = sessionId;
    // The entry is made on the client's first session; if the client already sits at a table, the
    // table is given the new id too.
    if (auto seat = SeatOf(info, client)) seat->first->ChangePeer(seat->second, sessionId);
}

// [docs:lobby-message]
void Lobby::OnMessage(ClientNumber client, std::span<const std::uint8_t> message) {
    const auto decoded = protocol::DecodeClientMessage(message);
    // Read apart from the decoding, so that a refusal can name the type even when the rest doesn't
    // decode; 0 when no type can be read.
    const std::uint16_t type = protocol::ReadType(message).value_or(0);
    if (const auto* reason = std::get_if<Reason>(&decoded)) return Refuse(client, type, *reason);
    const auto found = clients_.find(client);
    if (found == clients_.end() || found->second.session == 0)
        return Refuse(client, type, Reason::kNoSession);
    Handle(client, found->second, std::get<protocol::ClientMessage>(decoded));
}
// [docs-end:lobby-message]

void Lobby::Handle(ClientNumber client, Client& info, const protocol::ClientMessage& message) {
    const std::uint16_t type = protocol::TypeOf(message).type;
    auto refuseIf = [&](std::optional<Reason> reason) {
        if (reason) Refuse(client, type, *reason);
    };
    if (std::holds_alternative<protocol::ListTables>(message)) {
        protocol::TableList list;
        for (const auto& table : tables_) list.tables.push_back(table->Summary());
        host_->Send(client, protocol::Encode(list));
        return;
    }
    // This also clears a table pointer that no longer holds, so a client that has lost its seat
    // may ask to sit down again.
    const auto seated = SeatOf(info, client);
    if (const auto* sit = std::get_if<protocol::Sit>(&message)) {
        if (seated) return Refuse(client, type, Reason::kAlreadySeated);
        // The number is tested at both ends before it is used as an index: with 10 tables, 1 to 10
        // pass and become 0 to 9.
        if (sit->table < 1 || sit->table > tables_.size())
            return Refuse(client, type, Reason::kNoSuchTable);
        if (sit->seat >= kSeats) return Refuse(client, type, Reason::kNoSuchSeat);
        if (!IsShowableName(sit->name)) return Refuse(client, type, Reason::kBadName);
        Table& table = *tables_[sit->table - 1];
        const auto refused = table.Sit(sit->seat, client, sit->name, info.session);
        // Set only when the table took the client, so a refused Sit leaves the record as it was.
        if (!refused) info.table = &table;
        return refuseIf(refused);
    }
    if (!seated) return Refuse(client, type, Reason::kNotSeated);
    auto [table, seat] = *seated;
    if (std::holds_alternative<protocol::Leave>(message))
        return table->Leave(seat, Departure::kLeft);
    if (const auto* emote = std::get_if<protocol::Emote>(&message))
        return table->HandOnEmote(seat, emote->emote);
    if (std::holds_alternative<protocol::Ready>(message)) return refuseIf(table->Ready(seat));
    // Pass is what remains once Play and Draw are ruled out, so a message type added to the
    // protocol needs its own branch above, or it would be played as a pass.
    Move move = Move::Pass();
    if (const auto* play = std::get_if<protocol::Play>(&message))
        move = Move::Play(play->card, play->suit);
    if (std::holds_alternative<protocol::Draw>(message)) move = Move::Draw();
    refuseIf(table->MakeMove(seat, move));
}

void Lobby::OnDeparture(ClientNumber client) {
    const auto found = clients_.find(client);
    if (found == clients_.end()) return;
    // The table is told before the entry is erased, because the seat is found through that entry.
    if (auto seat = SeatOf(found->second, client))
        seat->first->Leave(seat->second, Departure::kDisconnected);
    clients_.erase(found);
}

TimePoint Lobby::NextTimer() const {
    TimePoint next = TimePoint::max();
    for (const auto& table : tables_) next = std::min(next, table->NextTimer());
    return next;
}

void Lobby::OnTimer(TimePoint now) {
    for (const auto& table : tables_)
        if (table->NextTimer() <= now) table->OnTimer(now);
}

std::optional<std::vector<std::string>> Lobby::Command(const std::string& name,
                                                       const std::string& arguments) {
    if (name != kCommands[0].name) return std::nullopt;
    if (!arguments.empty()) return std::vector<std::string>{"error: tables takes no argument"};
    std::vector<std::string> out;
    for (const auto& table : tables_) out.push_back(table->Describe());
    return out;
}

std::string Lobby::StatsFields() const {
    // These two are counted afresh at each call; the figures printed after them come from
    // counters_.
    int playing = 0, seated = 0;
    for (const auto& table : tables_) {
        playing += table->Playing() ? 1 : 0;
        seated += table->SeatsTaken();
    }
    const Counters& c = counters_;
    return " tables=" + std::to_string(tables_.size()) + " playing=" + std::to_string(playing) +
           " seated=" + std::to_string(seated) + " hands=" + std::to_string(c.hands) +
           " hands_over=" + std::to_string(c.handsOver) + " moves=" + std::to_string(c.moves) +
           " server_moves=" + std::to_string(c.serverMoves) +
           " timeouts=" + std::to_string(c.timeouts) + " refusals=" + std::to_string(c.refusals);
}

const Table* Lobby::FindTable(int id) const {
    return id >= 1 && id <= static_cast<int>(tables_.size()) ? tables_[id - 1].get() : nullptr;
}

void Lobby::Refuse(ClientNumber client, std::uint16_t type, Reason reason) {
    // Refusals of undecodable bytes, of requests the lobby can't grant and of moves the table
    // turns down all come through here, so the count, the event and the reply stay in step.
    ++counters_.refusals;
    host_->Event("refusal client=" + std::to_string(client) + " type=" + std::to_string(type) +
                 " reason=" + ReasonWords(reason));
    host_->Send(client, protocol::Encode(protocol::Refusal{type, reason}));
}

std::optional<std::pair<Table*, int>> Lobby::SeatOf(Client& info, ClientNumber client) {
    if (!info.table) return std::nullopt;
    if (const auto seat = info.table->SeatOf(client)) return std::make_pair(info.table, *seat);
    info.table = nullptr;  // its seat went to the server, or was freed
    return std::nullopt;
}

}  // namespace eights::server

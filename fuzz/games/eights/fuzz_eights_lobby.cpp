// Drives the table server's game (the lobby and its tables) with a script read from the input,
// through a host that stands for the servers' core: clients that come, greet and go, messages
// of any bytes, the game's messages with fuzzed fields, moves that follow the rules so that
// hands are played out, and time that passes for the turn time-out. Checked after every step:
// every message the server sends decodes with the client's decoder; a message that is refused
// is answered with that refusal alone and changes no table; every seat sees each hand's moves
// numbered 1, 2, 3, ... without a gap.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <games/eights/server/lobby.h>
#include <tests/games/eights/server/view.h>

#include "../../support/fuzz_input.h"

namespace {

using namespace eights;
using namespace eights::protocol;
using eights::server::Lobby;
using refserver::ClientNumber;
using refserver::TimePoint;

void Check(bool holds) {
    if (!holds) std::abort();
}

class ScriptHost final : public refserver::GameHost {
public:
    struct Sent {
        ClientNumber client;
        ServerMessage message;
    };
    std::vector<Sent> sent;  // since the last step
    std::set<ClientNumber> gone;
    TimePoint now{};

    void Send(ClientNumber client, std::span<const std::uint8_t> bytes) override {
        if (gone.count(client)) return;  // as the core does
        auto message = DecodeServerMessage(bytes);
        Check(message.has_value());
        sent.push_back({client, *message});
    }
    void Event(const std::string& line) override { Check(!line.empty()); }
    TimePoint Now() const override { return now; }
};

// The lobby's tables as its command describes them.
std::vector<std::string> Tables(Lobby& lobby) {
    return *lobby.Command("tables", "");
}

constexpr int kTables = 2;
constexpr int kMaxClients = 7;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Input in(data, size);
    eights::server::LobbyRules rules;
    rules.tables = kTables;
    rules.seed = in.U32();
    rules.table.match.hands = in.Byte() % 3;
    ScriptHost host;
    Lobby lobby(rules);
    lobby.Attach(host);

    std::map<ClientNumber, eights_test::View> views;
    ClientNumber nextClient = 1;
    auto pick = [&]() -> ClientNumber {
        if (views.empty()) return 0;
        auto it = views.begin();
        std::advance(it, in.Byte() % views.size());
        return it->first;
    };
    auto deliver = [&] {
        for (const auto& s : host.sent) {
            eights_test::View& view = views[s.client];
            eights_test::Update(view, s.message);
            Check(!view.moveGap);
        }
        host.sent.clear();
    };
    // One message from `client`; a refusal must come alone and change nothing.
    auto say = [&](ClientNumber client, const std::vector<std::uint8_t>& bytes) {
        const auto before = Tables(lobby);
        lobby.OnMessage(client, bytes);
        for (const auto& s : host.sent) {
            if (!std::holds_alternative<Refusal>(s.message)) continue;
            Check(host.sent.size() == 1 && s.client == client);
            Check(std::get<Refusal>(s.message).type == ReadType(bytes).value_or(0));
            Check(Tables(lobby) == before);
        }
        deliver();
    };

    while (!in.Empty()) {
        switch (in.Byte() % 8) {
            case 0:  // a client connects, and most greet
                if (views.size() < kMaxClients) {
                    const ClientNumber client = nextClient++;
                    views[client];
                    if (in.Byte() % 4) lobby.OnSession(client, in.U32() | 1);
                }
                break;
            case 1:  // a second hello: a new session
                if (ClientNumber c = pick()) lobby.OnSession(c, in.U32() | 1);
                deliver();
                break;
            case 2:  // any bytes
                if (ClientNumber c = pick()) say(c, in.Take(in.Byte() % 48));
                break;
            case 3: {  // a game message with fuzzed fields
                const ClientNumber c = pick();
                if (!c) break;
                const eights_test::View& v = views[c];
                ClientMessage message = ListTables{};
                switch (in.Byte() % 8) {
                    case 0:
                        message = Sit{static_cast<std::uint16_t>(in.Byte() % (kTables + 2)),
                                      static_cast<std::uint8_t>(in.Byte() % 5),
                                      in.Byte() % 8 ? L"P" + std::to_wstring(c) : L""};
                        break;
                    case 1:
                        message = Leave{};
                        break;
                    case 2:
                        message = Ready{};
                        break;
                    case 3: {
                        const std::uint8_t pickCard = in.Byte();
                        const Card card = !v.cards.empty() && pickCard < 200
                                              ? v.cards[pickCard % v.cards.size()]
                                              : pickCard;
                        const std::uint8_t suit = in.Byte() % 6;
                        message = Play{card, suit == 5 ? kNoSuit : suit};
                        break;
                    }
                    case 4:
                        message = Draw{};
                        break;
                    case 5:
                        message = Pass{};
                        break;
                    case 6:
                        message = Emote{in.Byte()};
                        break;
                    default:
                        break;
                }
                const Buffer bytes = Encode(message);
                say(c, bytes);
                break;
            }
            case 4:  // whoever is on turn moves by the rules
                for (auto& [client, view] : views) {
                    if (!eights_test::MyTurn(view)) continue;
                    say(client, Encode(eights_test::ChooseMove(view)));
                    break;
                }
                break;
            case 5:  // a client goes
                if (ClientNumber c = pick()) {
                    host.gone.insert(c);
                    views.erase(c);
                    lobby.OnDeparture(c);
                    deliver();
                }
                break;
            case 6:  // time passes
                host.now += std::chrono::milliseconds(in.Byte() * 200);
                if (host.now >= lobby.NextTimer()) lobby.OnTimer(host.now);
                deliver();
                break;
            case 7:  // every seated client says it is ready
                for (auto& [client, view] : views)
                    if (view.seat >= 0) say(client, Encode(Ready{}));
                break;
        }
    }
    return 0;
}

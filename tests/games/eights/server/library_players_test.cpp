// Four players on the library's own server link (CCorvane and the real Network component)
// play a whole match at the table server: what a game client does.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include <corvane/connection/CCorvane.h>

#include "table_fixture.h"

namespace {

using namespace eights_test;

// A game client's link: the handshake to the base class, the game's messages into its view.
class LinkPlayer : public CCorvane {
public:
    // What the server has told this link so far; the test reads it in place of any state of its
    // own.
    View view;
    bool accepted = false;

    DWORD Session() const { return m_dwSessionId; }
    void Send(const ClientMessage& message) {
        const Buffer bytes = Encode(message);
        SendTcpData(bytes.data(), static_cast<DWORD>(bytes.size()));
    }

protected:
    void OnStatusMessage(int, const wchar_t*, ...) override {}
    void OnConnectionInit(BOOL success) override { accepted = success; }
    // The game's decoder is tried first. Whatever it does not take goes on to the base class,
    // which would otherwise miss the handshake.
    void OnReceiveTcpData(const void* data, DWORD length) override {
        const Bytes bytes(static_cast<const std::uint8_t*>(data), length);
        if (auto message = DecodeServerMessage(bytes)) {
            Update(view, *message);
        } else {
            CCorvane::OnReceiveTcpData(data, length);  // the handshake's own messages
        }
    }
};

// Ticks every link, and lets `step` act, until `done` holds; false after 20 s.
template <typename Done, typename Step>
bool TickUntil(std::vector<std::unique_ptr<LinkPlayer>>& links, Done done, Step step) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // `done` is asked before the clock, so a condition that already holds returns true without a
    // tick, and one met on the last pass still counts once the deadline has gone by.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // One thread drives every link, so each is ticked on every pass, before `step` looks at
        // the views.
        for (auto& link : links) link->CorvaneTick(1);
        step();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

TEST(EightsLibraryPlayers, PlayAWholeMatchOverTheServerLink) {
    eights::server::LobbyRules rules;
    // Table 3 is the last of the three, and two hands make the second one end the match.
    rules.tables = 3;
    rules.seed = 99;
    rules.table.match.hands = 2;
    auto server = StartServer(rules);
    ASSERT_TRUE(server);

    std::vector<std::unique_ptr<LinkPlayer>> links;
    for (int i = 0; i < kSeats; ++i) {
        links.push_back(std::make_unique<LinkPlayer>());
        links.back()->ConnectToServer(nullptr, L"127.0.0.1", server->TcpPort());
    }
    auto nothing = [] {};
    ASSERT_TRUE(TickUntil(
        links,
        [&] {
            // Acceptance alone is not enough: the session id is compared below with the peer id
            // the server gives each seat.
            for (auto& l : links)
                if (!l->accepted || l->Session() == 0) return false;
            return true;
        },
        nothing));
    for (int seat = 0; seat < kSeats; ++seat)
        links[seat]->Send(Sit{3, static_cast<std::uint8_t>(seat), L"Link" + std::to_wstring(seat)});
    auto allSeated = [&] {
        for (auto& l : links)
            if (!l->view.state || l->view.state->seats[3].flags == 0) return false;
        return true;
    };
    ASSERT_TRUE(TickUntil(links, allSeated, nothing));
    for (int seat = 0; seat < kSeats; ++seat)
        EXPECT_EQ(links[0]->view.state->seats[seat].peerId, links[seat]->Session())
            << "the peer id of each seat is its session id";

    // The movesSeen of each seat when it last sent a move; -1 equals no count, so a first move is
    // not held back.
    std::vector<int> movedAt(kSeats, -1);
    std::array<std::int32_t, kSeats> scored{};
    auto moveOnTurn = [&] {
        for (int seat = 0; seat < kSeats; ++seat) {
            LinkPlayer& l = *links[seat];
            // In the view it stays this seat's turn until the server's report comes back, which
            // can take many passes. Without the movedAt test the same turn would be answered on
            // each of them, and the test expects no refusals.
            if (!MyTurn(l.view) || movedAt[seat] == l.view.movesSeen) continue;
            movedAt[seat] = l.view.movesSeen;
            l.Send(ChooseMove(l.view));
        }
    };
    for (int hand = 1; hand <= 2; ++hand) {
        for (auto& l : links) l->Send(Ready{});
        ASSERT_TRUE(TickUntil(
            links,
            [&] {
                // The hand's result and a last move number must both be in, since the checks below
                // compare that number with the moves each link saw.
                for (auto& l : links)
                    if (!l->view.over || l->view.lastMove == 0) return false;
                return true;
            },
            moveOnTurn))
            << "hand " << hand;
        const auto dealt = LinesStarting(*server, "hand table=3 hand=" + std::to_string(hand));
        ASSERT_EQ(dealt.size(), 1u);
        EXPECT_EQ(Field(dealt[0], "dealer"), std::to_string(hand - 1)) << "the deal goes round";
        const HandOver over = *links[0]->view.over;
        EXPECT_EQ(over.matchOver, hand == 2) << "a match of two hands";
        for (auto& l : links) {
            EXPECT_EQ(l->view.over, links[0]->view.over);
            EXPECT_EQ(l->view.lastMove, static_cast<int>(l->view.moves.size()));
            EXPECT_FALSE(l->view.moveGap);
            EXPECT_TRUE(l->view.refusals.empty());
        }
        // The space at the end closes the number, so hand=1 could not also match a hand 10.
        const auto moves =
            LinesStarting(*server, "move table=3 hand=" + std::to_string(hand) + " ");
        EXPECT_EQ(moves.size(), links[0]->view.moves.size());
        // The server's totals run over the whole match, so the points are summed across hands
        // before the two are compared.
        for (int seat = 0; seat < kSeats; ++seat) scored[seat] += over.points[seat];
        EXPECT_EQ(over.totals, scored) << "hand " << hand;
        // The next wait looks at `over` before any new message is in; left set, it would end at
        // once on this hand's result.
        for (auto& l : links) l->view.over.reset();
    }
    // The line is waited for first, so that the last line looked at next is the one for the
    // match's end.
    EXPECT_TRUE(server->WaitForLine("over table=3 hand=2"));
    EXPECT_NE(server->Lines().back().find("match=over"), std::string::npos);
}

}  // namespace

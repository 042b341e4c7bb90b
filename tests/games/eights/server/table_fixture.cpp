/*
 * Starts a table server inside the test, seats players at it, plays hands and picks apart the
 * server's log lines. A test usually calls StartServer, SeatFour, ReadyAll and PlayHand in that
 * order, since each relies on the state the one before it left. Players are owned by the vector
 * SeatFour returns; the other helpers borrow plain pointers to them, so that vector must outlive
 * the pointers.
 */
#include "table_fixture.h"

#include <poll.h>

#include <algorithm>
#include <chrono>

namespace eights_test {

std::unique_ptr<RefServer> StartServer(eights::server::LobbyRules rules) {
    std::string error;
    auto server =
        RefServer::StartInProcess(std::make_unique<eights::server::Lobby>(rules), {}, &error);
    EXPECT_TRUE(server) << error;
    return server;
}

std::vector<std::unique_ptr<Player>> SeatFour(std::uint16_t port, std::uint16_t table) {
    std::vector<std::unique_ptr<Player>> players;
    for (int seat = 0; seat < kSeats; ++seat) {
        players.push_back(std::make_unique<Player>(port));
        Player& p = *players.back();
        EXPECT_TRUE(p.Greet());
        p.Send(Sit{table, static_cast<std::uint8_t>(seat), L"P" + std::to_wstring(seat)});
        // Each sitter's answer is awaited before the next one connects, so clients arrive in seat
        // order.
        EXPECT_TRUE(p.WaitFor<TableState>()) << "seat " << seat;
    }
    // Each is told of every seat taken after its own.
    for (auto& p : players) {
        EXPECT_TRUE(p->WaitUntil([](const View& v) {
            return v.state && std::all_of(v.state->seats.begin(), v.state->seats.end(),
                                          [](const SeatState& s) { return s.flags & kSeatTaken; });
        }));
    }
    return players;
}

std::vector<Player*> Pointers(const std::vector<std::unique_ptr<Player>>& players) {
    std::vector<Player*> out;
    for (const auto& p : players) out.push_back(p.get());
    return out;
}

bool ReadyAll(const std::vector<Player*>& players) {
    // The hand starts only when all four are ready, so every ready goes out before the first wait;
    // waiting inside this loop would time out.
    for (Player* p : players) p->Send(Ready{});
    for (Player* p : players)
        if (!p->WaitFor<HandStart>()) return false;
    return true;
}

// Plays the moves of all but the silent players until each of those has seen the hand's end; false
// at the deadline. Silent players still have their messages read but send nothing and are not
// waited for.
bool PlayHand(const std::vector<Player*>& players, const std::vector<Player*>& silent,
              int deadlineMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    std::vector<int> movedAt(players.size(), -1);  // movesSeen when it last sent a move
    while (std::chrono::steady_clock::now() < deadline) {
        bool busy = false;
        // Empties each socket first, so moves are chosen on the newest view.
        for (Player* p : players)
            while (p->Poll()) busy = true;
        bool allOver = true;
        for (std::size_t i = 0; i < players.size(); ++i) {
            Player& p = *players[i];
            const View& v = p.view();
            const bool isSilent = std::find(silent.begin(), silent.end(), &p) != silent.end();
            if (isSilent) continue;
            allOver = allOver && v.over;
            // The turn stays set in the view until the server's report arrives; the second test
            // stops the same turn from being answered twice.
            if (!MyTurn(v) || movedAt[i] == v.movesSeen) continue;
            movedAt[i] = v.movesSeen;
            p.Send(ChooseMove(v));
            busy = true;
        }
        if (allOver) return true;
        // Sleeps only after a pass that neither read nor sent anything, and for 20 ms at most, so
        // the deadline is still looked at.
        if (!busy) {
            std::vector<pollfd> fds;
            for (Player* p : players) fds.push_back({p->Fd(), POLLIN, 0});
            poll(fds.data(), fds.size(), 20);
        }
    }
    return false;
}

std::vector<std::string> LinesStarting(const RefServer& server, const std::string& what) {
    std::vector<std::string> out;
    for (const std::string& line : server.Lines())
        if (line.rfind(what, 0) == 0) out.push_back(line);
    return out;
}

std::string Field(const std::string& line, const std::string& key) {
    // The leading space makes the key match as a whole word: in "hand table=1 hand=2" the key
    // "hand" finds 2 and not the first word. A missing key and an empty value both give "".
    const std::size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return "";
    const std::size_t start = at + key.size() + 2;
    // For the last field no space is found; the length is then far too large, and substr cuts it
    // at the end of the line.
    return line.substr(start, line.find(' ', start) - start);
}

}  // namespace eights_test

#pragma once
// A table server in the test's process (the servers' core serving the lobby), and four players
// seated at one of its tables, for the server's tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <games/eights/server/lobby.h>
#include <tools/refserver/testing/refserver_process.h>

#include "player.h"

namespace eights_test {

using refserver_test::RefServer;

std::unique_ptr<RefServer> StartServer(eights::server::LobbyRules rules = {});

// Four greeted players at seats 0 to 3 of `table`, named "P0" to "P3", each told of all four.
std::vector<std::unique_ptr<Player>> SeatFour(std::uint16_t port, std::uint16_t table = 1);
// Every player says it is ready; true once each has its hand.
bool ReadyAll(const std::vector<Player*>& players);
std::vector<Player*> Pointers(const std::vector<std::unique_ptr<Player>>& players);

// The players move as ChooseMove says, each on its turn, until each has seen the hand end;
// `silent` players take in what comes but never move, and need not see the end. False at the
// deadline.
bool PlayHand(const std::vector<Player*>& players, const std::vector<Player*>& silent = {},
              int deadlineMs = 30000);

// The server's lines that begin with `what` ("move table=1").
std::vector<std::string> LinesStarting(const RefServer& server, const std::string& what);
// The value of "key=value" in `line`, or "".
std::string Field(const std::string& line, const std::string& key);

}  // namespace eights_test

#pragma once
// A client's record of the moves it was told of, held against the table server's: the same
// moves, in the same order, none lost and none twice, each leaving the hand as the server
// says. The lines are the programs' own event lines ("move hand=H move=M ..."; the server's
// carry table=T, a client of --bots N carries bot=K).
#include <string>
#include <vector>

namespace eights_client_test {

// The server's move lines of table `table`.
std::vector<std::string> ServerMoves(const std::vector<std::string>& serverLines, int table);

// Where the client's moves and the server's part: "" when they agree. A draw's card is held
// against the server's only where the client saw it (its own draws); everything else of every
// move must be the same.
std::string CompareMoves(const std::vector<std::string>& clientMoves,
                         const std::vector<std::string>& serverMoves);

// The lines of bot `k` (from 1) of a --bots process, with the tag taken out, so that they read
// as a lone client's.
std::vector<std::string> LinesOfBot(const std::vector<std::string>& lines, int k);

// The lines among `lines` that begin with `what` followed by a space, or are `what`.
std::vector<std::string> Only(const std::vector<std::string>& lines, const std::string& what);

}  // namespace eights_client_test

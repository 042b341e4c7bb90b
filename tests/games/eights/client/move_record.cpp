/*
 * Narrows the programs' event lines by their leading words and holds one list of moves against
 * another, field by field. The server's lines are cut down to one table and a bot's lines lose
 * their tag first, so that the two lists can be paired by index. The inputs are left untouched and
 * nothing is kept between calls.
 */
#include "move_record.h"

#include <map>
#include <sstream>

namespace eights_client_test {
namespace {

// Words without '=', such as the leading "move", are skipped; a key that comes twice keeps its
// last value.
std::map<std::string, std::string> Fields(const std::string& line) {
    std::map<std::string, std::string> out;
    std::istringstream words(line);
    for (std::string word; words >> word;) {
        const std::size_t equals = word.find('=');
        if (equals != std::string::npos) out[word.substr(0, equals)] = word.substr(equals + 1);
    }
    return out;
}

}  // namespace

std::vector<std::string> ServerMoves(const std::vector<std::string>& serverLines, int table) {
    // The table must be the first field after "move"; the space that Only asks for keeps table=1
    // from taking table=12.
    return Only(Only(serverLines, "move"), "move table=" + std::to_string(table));
}

std::string CompareMoves(const std::vector<std::string>& clientMoves,
                         const std::vector<std::string>& serverMoves) {
    static const char* const kSame[] = {"hand", "move",   "seat",  "kind", "suit",
                                        "next", "counts", "stock", "by"};
    for (std::size_t i = 0; i < clientMoves.size() && i < serverMoves.size(); ++i) {
        auto client = Fields(clientMoves[i]);
        auto server = Fields(serverMoves[i]);
        bool same = true;
        // A key missing from a line reads as "", so a field absent on both sides counts as equal.
        for (const char* key : kSame) same = same && client[key] == server[key];
        const bool hidden = client["kind"] == "draw" && client["card"] == "--";
        same = same && (hidden || client["card"] == server["card"]);
        if (!same)
            return "move " + std::to_string(i + 1) + " of the record: the client saw '" +
                   clientMoves[i] + "', the server made '" + serverMoves[i] + "'";
    }
    // Checked after the shared part, so a move lost midway is reported where the records first
    // differ, not just as a count.
    if (clientMoves.size() != serverMoves.size())
        return "the client saw " + std::to_string(clientMoves.size()) + " moves, the server made " +
               std::to_string(serverMoves.size());
    return "";
}

std::vector<std::string> LinesOfBot(const std::vector<std::string>& lines, int k) {
    const std::string tag = " bot=" + std::to_string(k);
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        const std::size_t at = line.find(tag);
        if (at == std::string::npos || at != line.find(' ')) continue;  // the first field
        const std::size_t end = at + tag.size();
        if (end < line.size() && line[end] != ' ') continue;  // bot=12 is not bot=1
        // For k = 3, "move bot=3 hand=1" becomes "move hand=1": the tag's own leading space goes
        // with it.
        out.push_back(line.substr(0, at) + line.substr(end));
    }
    return out;
}

std::vector<std::string> Only(const std::vector<std::string>& lines, const std::string& what) {
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (line == what || line.rfind(what + " ", 0) == 0) out.push_back(line);
    return out;
}

}  // namespace eights_client_test

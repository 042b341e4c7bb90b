// Prints every vocabulary of the code (protocol messages, server commands, status codes and
// connect errors) as JSON, each with the document and section whose table must list it, for
// check_vocabularies.py. A new vocabulary is one more entry in Vocabularies().
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <corvane/connection/internal/server_link_wire.h>
#include <corvane/diagnostics/internal/status_vocabulary.h>
#include <corvane/network/internal/message_vocabulary.h>
#include <corvane/peer/internal/peer_wire.h>
#include <games/eights/protocol/vocabulary.h>
#include <games/eights/server/lobby.h>
#include <platform/base/utf8.h>
#include <tools/refserver/server.h>

namespace {

// How the check compares a document's cell with the code's: "text" (the same words), "number"
// (the cell's first number), "command" (each "NAME ARG" form of the cell names the command,
// with an argument exactly when it takes one).
struct Column {
    std::string_view title;
    std::string_view match;
};

struct Vocabulary {
    std::string_view document;  // from the source root
    std::string_view section;   // the heading the table follows
    std::vector<Column> columns;
    std::vector<std::vector<std::string>> rows;  // the first column is the key
};

// Rows of any vocabulary of this shape: the libraries' (corvane::vocabulary) and the game's.
template <typename Rows>
Vocabulary Messages(std::string_view document, std::string_view section, const Rows& messages) {
    Vocabulary v{document,
                 section,
                 {{"Type", "text"}, {"Name", "text"}, {"Direction", "text"}, {"Length", "number"}},
                 {}};
    for (const auto& m : messages)
        v.rows.push_back({std::to_string(m.type), std::string(m.name),
                          std::string(DirectionText(m.direction)), std::to_string(m.length)});
    return v;
}

Vocabulary Commands(std::string_view document, std::string_view section,
                    std::vector<std::span<const refserver::CommandInfo>> lists) {
    Vocabulary v{document, section, {{"Command", "command"}}, {}};
    for (const auto& commands : lists) {
        for (const auto& c : commands) {
            std::string form(c.name);
            if (c.argument != refserver::CommandInfo::Argument::kNone) form += " ARG";
            v.rows.push_back({form});
        }
    }
    return v;
}

Vocabulary Reasons(std::string_view document, std::string_view section,
                   std::span<const eights::protocol::ReasonInfo> reasons) {
    Vocabulary v{document, section, {{"Reason", "text"}, {"Name", "text"}}, {}};
    for (const auto& r : reasons)
        v.rows.push_back({std::to_string(static_cast<unsigned>(r.reason)), std::string(r.name)});
    return v;
}

Vocabulary StatusCodes(std::string_view document, std::string_view section) {
    Vocabulary v{document, section, {{"Code", "number"}, {"Meaning", "text"}}, {}};
    for (const auto& row : corvane::diagnostics::kStatusCodes)
        v.rows.push_back({std::to_string(row.code), platform::ToUtf8(row.meaning)});
    return v;
}

Vocabulary ConnectErrors(std::string_view document, std::string_view section) {
    Vocabulary v{
        document, section, {{"Reason", "text"}, {"Value", "number"}, {"Meaning", "text"}}, {}};
    for (const auto& row : corvane::diagnostics::kConnectErrors)
        v.rows.push_back(
            {std::string(row.name), std::to_string(row.reason), platform::ToUtf8(row.meaning)});
    return v;
}

std::vector<Vocabulary> Vocabularies() {
    return {
        Messages("docs/protocol.md", "Server link messages (TCP)",
                 corvane::link_wire::kLinkMessages),
        Messages("docs/protocol.md", "Peer sessions (UDP)", corvane::peer_wire::kPeerMessages),
        Commands("docs/refserver.md", "Commands", {refserver::Server::Commands()}),
        Messages("docs/eights-protocol.md", "Messages", eights::protocol::kMessages),
        Reasons("docs/eights-protocol.md", "Refusal reasons", eights::protocol::kReasons),
        Commands("docs/eights-protocol.md", "Commands",
                 {eights::server::Lobby::Commands(), refserver::Server::Commands()}),
        StatusCodes("docs/guide-corvane.md", "Diagnostics"),
        ConnectErrors("docs/guide-corvane.md", "Diagnostics"),
    };
}

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

int main() {
    std::string out = "[\n";
    const std::vector<Vocabulary> vocabularies = Vocabularies();
    for (std::size_t i = 0; i < vocabularies.size(); ++i) {
        const Vocabulary& v = vocabularies[i];
        out += "  {\"document\": " + Quoted(v.document) + ", \"section\": " + Quoted(v.section) +
               ",\n   \"columns\": [";
        for (std::size_t c = 0; c < v.columns.size(); ++c)
            out += std::string(c ? ", " : "") + "[" + Quoted(v.columns[c].title) + ", " +
                   Quoted(v.columns[c].match) + "]";
        out += "],\n   \"rows\": [";
        for (std::size_t r = 0; r < v.rows.size(); ++r) {
            out += std::string(r ? ",\n            " : "") + "[";
            for (std::size_t c = 0; c < v.rows[r].size(); ++c)
                out += std::string(c ? ", " : "") + Quoted(v.rows[r][c]);
            out += "]";
        }
        out += std::string("]}") + (i + 1 < vocabularies.size() ? "," : "") + "\n";
    }
    out += "]\n";
    std::fputs(out.c_str(), stdout);
    return 0;
}

#pragma once
// The words of the event lines that the table server and the game client print, and of the
// server's command output: each line is "what key=value ...", with values that hold no space,
// so that a test or a script splits them without quoting.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <games/eights/protocol/vocabulary.h>
#include <games/eights/rules/hand.h>

namespace eights {

// A display name as UTF-8 with every byte outside '!'..'~', and '%', '=' and '/', written %XX:
// "Ann%20Lee".
std::string EscapedName(std::wstring_view name);
// Cards by name, joined with commas: "QH,8C"; "-" for none.
std::string CardList(std::span<const Card> cards);
// Numbers joined with commas: "5,4,5,5".
template <typename T, std::size_t N>
std::string NumberList(const std::array<T, N>& values) {
    std::string out;
    for (std::size_t i = 0; i < N; ++i) {
        if (i) out += ',';
        out += std::to_string(values[i]);
    }
    return out;
}
// A seat number, or "-" for none.
std::string SeatText(int seat);
// The document's name of a reason with hyphens for spaces: "not-your-turn".
std::string ReasonWords(protocol::Reason reason);
std::string_view MoveKindWord(MoveKind kind);      // play, draw, pass
std::string_view MoveByWord(protocol::MoveBy by);  // player, server, timeout
std::string_view HandEndWord(HandEnd end);         // out, blocked, abandoned

}  // namespace eights

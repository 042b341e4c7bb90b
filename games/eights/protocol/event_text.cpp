/*
 * Turns names, cards, seats and enum values into the words of key=value event lines. The functions
 * share no state; a missing or unknown value becomes a placeholder such as "-", "unknown" or "?",
 * so that its key still has a word after it.
 */
#include "event_text.h"

#include <platform/base/utf8.h>

namespace eights {

std::string EscapedName(std::wstring_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The byte must be unsigned: from 0x80 up it then compares above '~', and its high half
    // indexes kHex within 0 to 15. U+00E9 is C3 A9 in UTF-8 and becomes %C3%A9. Escaping '%'
    // itself keeps the text reversible.
    for (unsigned char byte : platform::ToUtf8(name)) {
        if (byte > ' ' && byte <= '~' && byte != '%' && byte != '=' && byte != '/') {
            out += static_cast<char>(byte);
        } else {
            out += {'%', kHex[byte >> 4], kHex[byte & 15]};
        }
    }
    return out;
}

std::string CardList(std::span<const Card> cards) {
    if (cards.empty()) return "-";
    std::string out;
    for (Card card : cards) {
        if (!out.empty()) out += ',';
        out += CardName(card);
    }
    return out;
}

// Only a negative number means none here: a caller holding kNoSeat (0xFF) must convert it first,
// or 255 is printed.
std::string SeatText(int seat) {
    return seat < 0 ? "-" : std::to_string(seat);
}

std::string ReasonWords(protocol::Reason reason) {
    // The decoder lets unknown reason numbers through, so the row can be null here.
    const protocol::ReasonInfo* row = protocol::FindReason(static_cast<std::uint16_t>(reason));
    std::string words(row ? row->name : "unknown");
    for (char& c : words)
        if (c == ' ') c = '-';
    return words;
}

std::string_view MoveKindWord(MoveKind kind) {
    switch (kind) {
        case MoveKind::kPlay:
            return "play";
        case MoveKind::kDraw:
            return "draw";
        case MoveKind::kPass:
            return "pass";
    }
    return "?";
}

std::string_view MoveByWord(protocol::MoveBy by) {
    switch (by) {
        case protocol::MoveBy::kPlayer:
            return "player";
        case protocol::MoveBy::kServerForGone:
            return "server";
        case protocol::MoveBy::kServerOnTimeout:
            return "timeout";
    }
    return "?";
}

std::string_view HandEndWord(HandEnd end) {
    switch (end) {
        case HandEnd::kInPlay:
            return "playing";
        case HandEnd::kWentOut:
            return "out";
        case HandEnd::kBlocked:
            return "blocked";
        case HandEnd::kAbandoned:
            return "abandoned";
    }
    return "?";
}

}  // namespace eights

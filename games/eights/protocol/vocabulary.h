#pragma once
// The game's messages on the server link: every message type one row (its number, its name as
// docs/eights-protocol.md writes it, who sends it, the least length a receiver reads), and
// every refusal reason one row. The codec, the server, the fuzz target and the docs check read
// these tables, so that each number is written here only.
//
// Game messages travel as TCP messages of the server link (CCorvane::SendTcpData, delivered
// to OnReceiveTcpData), after the link's own handshake. All fields are little-endian; a
// receiver ignores bytes after the fields it knows.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace eights::protocol {

enum class Direction { kClientToServer, kServerToClient };

// The words the document uses for a direction.
constexpr std::string_view DirectionText(Direction direction) {
    return direction == Direction::kClientToServer ? "client to server" : "server to client";
}

struct MessageType {
    std::uint16_t type;     // the first two bytes of the message
    std::string_view name;  // "table state"
    Direction direction;
    std::size_t length;  // the least length, type included; longer is allowed

    constexpr operator std::uint16_t() const { return type; }
};

inline constexpr std::size_t kTypeSize = 2;
// A display name: 16 UTF-16LE units, zero-padded (at most 15 are written, so that a name is
// always terminated; a reader takes up to 16).
inline constexpr std::size_t kNameUnits = 16;
inline constexpr std::size_t kNameSize = 2 * kNameUnits;
inline constexpr std::size_t kSeatStateSize = 1 + 4 + 4 + kNameSize;  // flags, peer, total, name

constexpr Direction kFromClient = Direction::kClientToServer;
constexpr Direction kFromServer = Direction::kServerToClient;

// From a client: 3000 to 3099.
inline constexpr MessageType kListTables{3000, "list tables", kFromClient, 2};
inline constexpr MessageType kSit{3001, "sit", kFromClient, 5 + kNameSize};
inline constexpr MessageType kLeave{3002, "leave", kFromClient, 2};
inline constexpr MessageType kReady{3003, "ready", kFromClient, 2};
inline constexpr MessageType kPlay{3004, "play", kFromClient, 4};
inline constexpr MessageType kDraw{3005, "draw", kFromClient, 2};
inline constexpr MessageType kPass{3006, "pass", kFromClient, 2};
inline constexpr MessageType kEmote{3007, "emote", kFromClient, 3};
// From the server: 3100 to 3199.
inline constexpr MessageType kTableList{3100, "table list", kFromServer, 4};
inline constexpr MessageType kTableState{3101, "table state", kFromServer, 5 + 4 * kSeatStateSize};
inline constexpr MessageType kHandStart{3102, "hand start", kFromServer, 14};
inline constexpr MessageType kMove{3103, "move", kFromServer, 15};
inline constexpr MessageType kHandOver{3104, "hand over", kFromServer, 37};
inline constexpr MessageType kRefusal{3105, "refusal", kFromServer, 6};
inline constexpr MessageType kSeatNotice{3106, "seat notice", kFromServer, 4};
inline constexpr MessageType kSeatEmote{3107, "seat emote", kFromServer, 4};

inline constexpr MessageType kMessages[] = {
    kListTables, kSit,        kLeave,     kReady, kPlay,     kDraw,    kPass,       kEmote,
    kTableList,  kTableState, kHandStart, kMove,  kHandOver, kRefusal, kSeatNotice, kSeatEmote,
};

// The row of `type`, or null.
constexpr const MessageType* FindMessage(std::uint16_t type) {
    for (const MessageType& row : kMessages)
        if (row.type == type) return &row;
    return nullptr;
}

// Why the server refused a client's message (the refusal's reason field).
enum class Reason : std::uint16_t {
    kTooShort = 1,
    kUnknownType = 2,
    kNoSession = 3,
    kNoSuchTable = 4,
    kNoSuchSeat = 5,
    kSeatTaken = 6,
    kAlreadySeated = 7,
    kNotSeated = 8,
    kTablePlaying = 9,
    kBadName = 10,
    kNoHand = 11,
    kHandInPlay = 12,
    kAlreadyReady = 13,
    kNotYourTurn = 14,
    kCardNotHeld = 15,
    kCardNotLegal = 16,
    kBadSuit = 17,
    kHoldsLegalCard = 18,
    kAlreadyDrew = 19,
    kStockEmpty = 20,
    kMustMove = 21,
};

struct ReasonInfo {
    Reason reason;
    std::string_view name;  // the document's words; the event lines write them with hyphens
    std::string_view when;  // one line for the document
};

inline constexpr ReasonInfo kReasons[] = {
    {Reason::kTooShort, "too short", "the message is shorter than its type's fields"},
    {Reason::kUnknownType, "unknown type", "the type is no message a client sends"},
    {Reason::kNoSession, "no session", "the client has not been greeted (hello first)"},
    {Reason::kNoSuchTable, "no such table", "no table has that number"},
    {Reason::kNoSuchSeat, "no such seat", "the seat is not 0 to 3"},
    {Reason::kSeatTaken, "seat taken", "another player sits there"},
    {Reason::kAlreadySeated, "already seated", "the client sits at a table already"},
    {Reason::kNotSeated, "not seated", "the client sits at no table"},
    {Reason::kTablePlaying, "table playing", "the table is playing a hand"},
    {Reason::kBadName, "bad name", "the name is empty or holds a control character"},
    {Reason::kNoHand, "no hand", "no hand is being played at the client's table"},
    {Reason::kHandInPlay, "hand in play", "the table is playing a hand"},
    {Reason::kAlreadyReady, "already ready", "the player is ready already"},
    {Reason::kNotYourTurn, "not your turn", "another seat is to move"},
    {Reason::kCardNotHeld, "card not held", "the card is not in the player's hand"},
    {Reason::kCardNotLegal, "card not legal",
     "neither the rank nor the suit to follow nor an 8; or, after a draw, not the card drawn"},
    {Reason::kBadSuit, "bad suit", "an 8 names no suit 0 to 3, or another card names one"},
    {Reason::kHoldsLegalCard, "holds a legal card", "a draw while a card may be played"},
    {Reason::kAlreadyDrew, "already drew", "a second draw in one turn"},
    {Reason::kStockEmpty, "stock empty", "a draw with nothing left to draw"},
    {Reason::kMustMove, "must move", "a pass while a card may be played or drawn"},
};

// The row of `reason`, or null for a number that is no reason.
constexpr const ReasonInfo* FindReason(std::uint16_t reason) {
    for (const ReasonInfo& row : kReasons)
        if (static_cast<std::uint16_t>(row.reason) == reason) return &row;
    return nullptr;
}

// Flags of a seat in the table state.
inline constexpr std::uint8_t kSeatTaken = 0x01;
inline constexpr std::uint8_t kSeatReady = 0x02;
// The server plays the seat until the hand ends: its player left or timed out twice in a row.
inline constexpr std::uint8_t kSeatServerPlays = 0x04;

// The "your seat" of a table state sent to a client that sits at no seat of it.
inline constexpr std::uint8_t kNoSeat = 0xFF;

// Who made a move (the move's "by" field).
enum class MoveBy : std::uint8_t {
    kPlayer = 0,
    kServerForGone = 1,    // the server's bot, for a seat whose player is gone
    kServerOnTimeout = 2,  // the server's bot, for a player silent past the turn time-out
};

// What a seat notice tells.
enum class SeatEvent : std::uint8_t {
    kLeft = 0,         // the player left or was disconnected
    kTimedOut = 1,     // the player was silent past the turn time-out; the server moved
    kServerPlays = 2,  // the server plays the seat for the rest of the hand
    kFreed = 3,        // the seat is free
};

// The emotes, by number: what a client shows for each (the server hands on any number).
inline constexpr std::string_view kEmoteNames[] = {"hello", "well-played", "oops", "hurry"};

// The hand over's winner when nobody won (an abandoned hand).
inline constexpr std::uint8_t kNoWinner = 0xFF;

namespace detail {
constexpr bool WellFormed() {
    for (std::size_t i = 0; i < std::size(kMessages); ++i) {
        const MessageType& m = kMessages[i];
        const bool fromClient = m.type >= 3000 && m.type < 3100;
        const bool fromServer = m.type >= 3100 && m.type < 3200;
        if (m.length < kTypeSize || m.name.empty()) return false;
        if (fromClient != (m.direction == kFromClient) || (!fromClient && !fromServer))
            return false;
        for (std::size_t j = i + 1; j < std::size(kMessages); ++j)
            if (m.type == kMessages[j].type) return false;
    }
    for (std::size_t i = 0; i < std::size(kReasons); ++i)
        for (std::size_t j = i + 1; j < std::size(kReasons); ++j)
            if (kReasons[i].reason == kReasons[j].reason) return false;
    return true;
}
}  // namespace detail
static_assert(detail::WellFormed(), "a type or reason twice, or a type outside its range");

}  // namespace eights::protocol

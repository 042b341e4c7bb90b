#pragma once
// The game's messages as values, and their encoding and decoding (docs/eights-protocol.md has
// every field). Decoding reads from byte spans and checks every read against the span's end;
// nothing is cast from the bytes, and a message that is too short, of another type, or with a
// field out of its range decodes to nothing.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <games/eights/rules/card.h>
#include <games/eights/rules/hand.h>

#include "vocabulary.h"

namespace eights::protocol {

using Bytes = std::span<const std::uint8_t>;
using Buffer = std::vector<std::uint8_t>;

// --- From a client ---

struct ListTables {
    friend bool operator==(const ListTables&, const ListTables&) = default;
};
struct Sit {
    std::uint16_t table = 0;  // 1 to the server's number of tables
    std::uint8_t seat = 0;    // 0 to 3
    std::wstring name;        // what the other seats see; up to 15 UTF-16 units are sent
    friend bool operator==(const Sit&, const Sit&) = default;
};
struct Leave {
    friend bool operator==(const Leave&, const Leave&) = default;
};
struct Ready {
    friend bool operator==(const Ready&, const Ready&) = default;
};
struct Play {
    Card card = kNoCard;
    Suit suit = kNoSuit;  // the suit named with an 8; kNoSuit with any other card
    friend bool operator==(const Play&, const Play&) = default;
};
struct Draw {
    friend bool operator==(const Draw&, const Draw&) = default;
};
struct Pass {
    friend bool operator==(const Pass&, const Pass&) = default;
};

// A short emote for the other seats (protocol kEmoteNames), which the server hands on to them
// as a seat emote: the way emotes go when the players cannot reach each other straight.
struct Emote {
    std::uint8_t emote = 0;
    friend bool operator==(const Emote&, const Emote&) = default;
};

using ClientMessage = std::variant<ListTables, Sit, Leave, Ready, Play, Draw, Pass, Emote>;

// --- From the server ---

struct TableSummary {
    std::uint16_t id = 0;
    std::uint8_t seatsTaken = 0;
    bool playing = false;  // a hand is being played
    friend bool operator==(const TableSummary&, const TableSummary&) = default;
};
struct TableList {
    std::vector<TableSummary> tables;
    friend bool operator==(const TableList&, const TableList&) = default;
};

struct SeatState {
    std::uint8_t flags = 0;    // kSeatTaken, kSeatReady, kSeatServerPlays
    std::uint32_t peerId = 0;  // the player's session id: its peer id for peer sessions
    std::int32_t total = 0;    // the seat's points in the match so far
    std::wstring name;
    friend bool operator==(const SeatState&, const SeatState&) = default;
};
struct TableState {
    std::uint16_t table = 0;
    std::uint8_t yourSeat = kNoSeat;
    std::array<SeatState, kSeats> seats;
    friend bool operator==(const TableState&, const TableState&) = default;
};

struct HandStart {
    std::uint16_t hand = 0;  // counts from 1 in each match
    std::uint8_t dealer = 0;
    std::uint8_t turn = 0;
    Card top = kNoCard;
    Suit suit = kNoSuit;
    std::uint8_t stock = 0;
    std::array<std::uint8_t, kSeats> counts{};  // cards in each hand
    std::vector<Card> yourCards;                // the receiver's own hand
    friend bool operator==(const HandStart&, const HandStart&) = default;
};

struct MoveReport {
    std::uint16_t number = 0;  // counts from 1 in each hand
    std::uint8_t seat = 0;
    MoveKind kind = MoveKind::kPass;
    Card card = kNoCard;        // played; drawn (only to the drawer, kNoCard to the others); none
    Suit suit = kNoSuit;        // the suit to follow now
    std::uint8_t nextTurn = 0;  // kNoSeat once the hand is over
    std::array<std::uint8_t, kSeats> counts{};  // cards in each hand
    std::uint8_t stock = 0;
    MoveBy by = MoveBy::kPlayer;
    friend bool operator==(const MoveReport&, const MoveReport&) = default;
};

struct HandOver {
    std::uint8_t winner = kNoWinner;
    std::array<std::int32_t, kSeats> points{};  // scored in this hand
    std::array<std::int32_t, kSeats> totals{};  // in the match, this hand included
    bool matchOver = false;
    HandEnd end = HandEnd::kWentOut;
    friend bool operator==(const HandOver&, const HandOver&) = default;
};

struct Refusal {
    std::uint16_t type = 0;  // the refused message's type; 0 when it had no whole type
    Reason reason = Reason::kUnknownType;
    friend bool operator==(const Refusal&, const Refusal&) = default;
};

struct SeatNotice {
    std::uint8_t seat = 0;
    SeatEvent what = SeatEvent::kLeft;
    friend bool operator==(const SeatNotice&, const SeatNotice&) = default;
};

// Another seat's emote, handed on by the server.
struct SeatEmote {
    std::uint8_t seat = 0;
    std::uint8_t emote = 0;
    friend bool operator==(const SeatEmote&, const SeatEmote&) = default;
};

using ServerMessage = std::variant<TableList, TableState, HandStart, MoveReport, HandOver, Refusal,
                                   SeatNotice, SeatEmote>;

// --- The codec ---

// The type of a message, or nothing when it is shorter than a type.
std::optional<std::uint16_t> ReadType(Bytes bytes);

Buffer Encode(const ClientMessage& message);
Buffer Encode(const ServerMessage& message);

// A client's message, or why it is none: Reason::kTooShort (shorter than its type's fields, or
// than a type) or Reason::kUnknownType (any type not from a client). Field values are the
// server's to judge.
std::variant<ClientMessage, Reason> DecodeClientMessage(Bytes bytes);
// A server's message, or nothing when the bytes are not one: too short, of a type not from
// the server, or with a kind, end, notice or "by" value that is none of the document's.
std::optional<ServerMessage> DecodeServerMessage(Bytes bytes);

// The vocabulary row of a message value.
const MessageType& TypeOf(const ClientMessage& message);
const MessageType& TypeOf(const ServerMessage& message);

}  // namespace eights::protocol

// The game's messages on the wire: each one's bytes as the document gives them, round trips,
// and what the decoders make of messages cut short, longer than their fields, of other types,
// or with fields out of range.
#include <gtest/gtest.h>

#include <games/eights/protocol/messages.h>

namespace {

using namespace eights;
using namespace eights::protocol;

// Spaces between groups are skipped and each pair of digits becomes one byte, so "BC0B 28 03"
// gives the four bytes BC 0B 28 03. Each group needs an even number of digits, or the pairs after
// it fall out of step.
Buffer Hex(const std::string& text) {
    Buffer out;
    for (std::size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

TableState SampleState() {
    TableState m;
    // 513 is 0x0201: its two bytes differ, so a swapped byte order would show.
    m.table = 513;
    m.yourSeat = 2;
    // 0xDEADBEEF and -5 show byte order and sign on the wire: EF BE AD DE and FB FF FF FF. Seats 1
    // and 3 keep their defaults, so the round trip covers untouched seats as well.
    m.seats[0] = {kSeatTaken | kSeatReady, 0xDEADBEEF, -5, L"Ann"};
    m.seats[2] = {kSeatTaken | kSeatServerPlays, 7, 120, L"名前テスト"};
    return m;
}

// One value of every message, with its bytes where they are short enough to read.
struct Sample {
    const char* what;
    // The outer index gives the direction, 0 for the client's messages and 1 for the server's;
    // DecodeAs picks its decoder by it.
    std::variant<ClientMessage, ServerMessage> message;
    const char* bytes;  // "" for a message pinned by its own test below
};

// The list is built once, on the first call. The round trip test and the cut and lengthened test
// both walk it, so a message added here is put through both.
const std::vector<Sample>& Samples() {
    // Numbers go low byte first: type 3000 is 0x0BB8 and is written B80B, move 300 is 0x012C and
    // is written 2C01, and a total of -1 is FFFFFFFF.
    static const std::vector<Sample> samples = {
        {"list tables", ClientMessage{ListTables{}}, "B80B"},
        {"sit", ClientMessage{Sit{3, 1, L"Bo"}}, ""},
        {"leave", ClientMessage{Leave{}}, "BA0B"},
        {"ready", ClientMessage{Ready{}}, "BB0B"},
        {"play an 8", ClientMessage{Play{0x28, 3}}, "BC0B 28 03"},
        {"play", ClientMessage{Play{0x0D, kNoSuit}}, "BC0B 0D FF"},
        {"draw", ClientMessage{Draw{}}, "BD0B"},
        {"pass", ClientMessage{Pass{}}, "BE0B"},
        {"emote", ClientMessage{Emote{2}}, "BF0B 02"},
        {"table list", ServerMessage{TableList{{{1, 4, true}, {2, 0, false}}}},
         "1C0C 0200 0100 04 01 0200 00 00"},
        {"no tables", ServerMessage{TableList{}}, "1C0C 0000"},
        {"table state", ServerMessage{SampleState()}, ""},
        {"hand start",
         ServerMessage{HandStart{2, 3, 0, 0x27, 2, 31, {5, 5, 5, 5}, {1, 2, 0x3D, 0x18, 0x22}}},
         "1E0C 0200 03 00 27 02 1F 05050505 05 0102 3D 18 22"},
        {"move",
         ServerMessage{MoveReport{
             300, 1, MoveKind::kDraw, kNoCard, 2, 2, {4, 6, 5, 5}, 9, MoveBy::kServerOnTimeout}},
         "1F0C 2C01 01 01 FF 02 02 04060505 09 02"},
        {"hand over",
         ServerMessage{HandOver{1, {0, 42, 0, 0}, {10, 142, -1, 0}, true, HandEnd::kBlocked}},
         "200C 01 00000000 2A000000 00000000 00000000 0A000000 8E000000 FFFFFFFF 00000000 01 02"},
        {"refusal", ServerMessage{Refusal{3004, Reason::kNotYourTurn}}, "210C BC0B 0E00"},
        {"seat notice", ServerMessage{SeatNotice{3, SeatEvent::kServerPlays}}, "220C 03 02"},
        {"seat emote", ServerMessage{SeatEmote{1, 3}}, "230C 01 03"},
    };
    return samples;
}

// Only the inner message is encoded; the outer variant leaves no trace in the bytes.
Buffer EncodeAny(const std::variant<ClientMessage, ServerMessage>& m) {
    return std::visit([](const auto& v) { return Encode(v); }, m);
}

// The lambda has to spell out its reference return type. Without it the row would be copied, and
// this function would return a reference to a temporary.
const MessageType& RowOf(const std::variant<ClientMessage, ServerMessage>& m) {
    return std::visit([](const auto& v) -> const MessageType& { return TypeOf(v); }, m);
}

// Decodes with the decoder of the message's direction; nothing when it gives none.
std::optional<std::variant<ClientMessage, ServerMessage>> DecodeAs(
    const std::variant<ClientMessage, ServerMessage>& like, Bytes bytes) {
    if (like.index() == 0) {
        auto decoded = DecodeClientMessage(bytes);
        // The client decoder gives either a message or a Reason. The reason is dropped here, so
        // tests that care about it call the decoder themselves.
        if (auto* m = std::get_if<ClientMessage>(&decoded)) return *m;
        return std::nullopt;
    }
    if (auto m = DecodeServerMessage(bytes)) return *m;
    return std::nullopt;
}

TEST(EightsCodec, EveryMessageHasTheDocumentsBytesAndDecodesToItself) {
    for (const Sample& s : Samples()) {
        const Buffer bytes = EncodeAny(s.message);
        const MessageType& row = RowOf(s.message);
        EXPECT_EQ(ReadType(bytes), row.type) << s.what;
        // The row's length is a lower bound, because messages with lists grow: a table list takes
        // 4 bytes with no tables and 12 with two.
        EXPECT_GE(bytes.size(), row.length) << s.what;
        if (*s.bytes) {
            EXPECT_EQ(bytes, Hex(s.bytes)) << s.what;
        }
        // An empty optional never equals a message, so a failed decode fails here too.
        EXPECT_EQ(DecodeAs(s.message, bytes), s.message) << s.what;
    }
}

TEST(EightsCodec, NamesAreSixteenUtf16UnitsAndTheTableStateHasItsOffsets) {
    const Buffer sit = Encode(ClientMessage{Sit{3, 1, L"Bo"}});
    // Two bytes of type, two of table and one of seat come before the name. "Bo" fills 2 of the 16
    // units and the other 14 are zero, which makes 28 bytes or 56 digits.
    EXPECT_EQ(sit, Hex("B90B 0300 01 4200 6F00 " + std::string(28 * 2, '0')));
    // A name longer than the field keeps its first 15 units and its terminating zero.
    const auto cut = DecodeClientMessage(Encode(ClientMessage{Sit{1, 0, L"abcdefghijklmnopqrst"}}));
    EXPECT_EQ(std::get<Sit>(std::get<ClientMessage>(cut)).name, L"abcdefghijklmno");
    // Sixteen units with no zero are read whole.
    Buffer full = sit;
    // The name begins at byte 5, and each unit is two bytes with the low one first.
    for (std::size_t i = 5; i < full.size(); i += 2) full[i] = 'x', full[i + 1] = 0;
    EXPECT_EQ(std::get<Sit>(std::get<ClientMessage>(DecodeClientMessage(full))).name,
              std::wstring(16, L'x'));

    const Buffer state = Encode(ServerMessage{SampleState()});
    // This stops the test on a wrong size, before the lines below index into the buffer.
    ASSERT_EQ(state.size(), kTableState.length);
    EXPECT_EQ(Buffer(state.begin(), state.begin() + 5), Hex("1D0C 0102 02"));
    // Seat 0 starts at byte 5, after type, table and own seat. Its flags take one byte and its two
    // numbers four each, so its name starts at 5 + 1 + 4 + 4 = 14.
    EXPECT_EQ(Buffer(state.begin() + 5, state.begin() + 14), Hex("03 EFBEADDE FBFFFFFF"));
    EXPECT_EQ(Buffer(state.begin() + 14, state.begin() + 20), Hex("4100 6E00 6E00"));
    // The seats lie one after another at a fixed size, so seat 2 begins two seat sizes after byte
    // 5.
    EXPECT_EQ(state[5 + 2 * kSeatStateSize], kSeatTaken | kSeatServerPlays);
}

TEST(EightsCodec, MessagesCutShortDecodeToNothingAndLongerOnesToTheirFields) {
    for (const Sample& s : Samples()) {
        const Buffer bytes = EncodeAny(s.message);
        // Every shorter length is tried, including 0 and 1, where not even the type is complete.
        for (std::size_t length = 0; length < bytes.size(); ++length) {
            const Bytes cut(bytes.data(), length);
            EXPECT_FALSE(DecodeAs(s.message, cut)) << s.what << " cut to " << length;
            // Only the client decoder says why it gave nothing, so the reason is checked for that
            // direction alone.
            if (s.message.index() == 0) {
                EXPECT_EQ(std::get<Reason>(DecodeClientMessage(cut)), Reason::kTooShort) << s.what;
            }
        }
        Buffer longer = bytes;
        // The added bytes must be ignored. In a message with a list the count decides how many
        // entries are read, so they must not turn into further entries.
        longer.insert(longer.end(), {0xAA, 0xBB, 0xCC});
        EXPECT_EQ(DecodeAs(s.message, longer), s.message) << s.what << " with 3 bytes more";
    }
}

TEST(EightsCodec, TypesOfTheOtherSideOrOfNoMessageAreNotDecoded) {
    // 2999 and 3008 lie just outside the client's types 3000 to 3007, and 3099 and 3108 just
    // outside the server's 3100 to 3107. 3100 and 3107 are real types, but of the other side.
    for (std::uint16_t type : {0, 100, 202, 2999, 3008, 3099, 3100, 3107, 3108, 0xFFFF}) {
        // 64 bytes are more than the client's longest message, a sit of 37, so the refusal can
        // only come from the type.
        Buffer bytes(64, 0);
        bytes[0] = static_cast<std::uint8_t>(type);
        bytes[1] = static_cast<std::uint8_t>(type >> 8);
        EXPECT_EQ(std::get<Reason>(DecodeClientMessage(bytes)), Reason::kUnknownType) << type;
        const bool serverType = type >= 3100 && type <= 3107;
        // The server decoder is not asked about its own types, since a body of zeros may be a
        // valid message.
        if (!serverType) {
            EXPECT_FALSE(DecodeServerMessage(bytes)) << type;
        }
    }
    // One byte is half a type: the answer is too short, not unknown, although B8 begins a real
    // one.
    EXPECT_EQ(std::get<Reason>(DecodeClientMessage(Hex("B8"))), Reason::kTooShort);

    // Values no reader could act on.
    struct Bad {
        const char* what;
        const char* bytes;
    } bad[] = {
        {"a move of kind 3", "1F0C 0100 01 03 FF 02 02 04060505 09 00"},
        {"a move by 3", "1F0C 0100 01 01 FF 02 02 04060505 09 03"},
        {"a hand over still in play",
         "200C 01 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00 00"},
        {"a hand over of end 4",
         "200C 01 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00 04"},
        {"a seat notice of 4", "220C 03 04"},
        {"a table list counting 2 tables, holding 1", "1C0C 0200 0100 04 01"},
        {"a hand start counting 3 cards, holding 2", "1E0C 0200 03 00 27 02 1F 05050505 03 0102"},
    };
    // Every row starts with a type the server does send. The move, hand over and seat notice rows
    // also have their full length, so it is the bad value that must be refused; the last two rows
    // run out of bytes before their count is met.
    for (const Bad& b : bad) EXPECT_FALSE(DecodeServerMessage(Hex(b.bytes))) << b.what;
}

}  // namespace

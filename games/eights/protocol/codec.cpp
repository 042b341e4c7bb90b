/*
 * Turns message values into little-endian bytes and back. Encode visits the variant and calls the
 * EncodeBody overload for its alternative, which starts a Writer with the type number and appends
 * the fields in wire order. Decoding first lets the type's vocabulary row settle direction and
 * least length; then a Reader, starting past the type, fills the struct. Fields are thus listed
 * twice, once for each direction, and both lists must keep the same order and widths.
 */
#include <platform/base/little_endian.h>
#include <platform/base/utf16.h>

#include "messages.h"

namespace eights::protocol {
namespace {

// The vocabulary rows in the order of the variants' alternatives.
constexpr const MessageType* kClientRows[] = {&kListTables, &kSit,  &kLeave, &kReady,
                                              &kPlay,       &kDraw, &kPass,  &kEmote};
// TypeOf indexes these arrays with the variant's index(), so positions must agree: MoveReport is
// alternative 3 of ServerMessage and &kMove is entry 3 here. The asserts below compare sizes only;
// two swapped rows would still compile.
constexpr const MessageType* kServerRows[] = {&kTableList, &kTableState, &kHandStart,  &kMove,
                                              &kHandOver,  &kRefusal,    &kSeatNotice, &kSeatEmote};
static_assert(std::size(kClientRows) == std::variant_size_v<ClientMessage>);
static_assert(std::size(kServerRows) == std::variant_size_v<ServerMessage>);

class Writer {
public:
    explicit Writer(const MessageType& type) { U16(type.type); }
    void U8(std::uint8_t value) { out_.push_back(value); }
    void U16(std::uint16_t value) { Put(2, value); }
    void U32(std::uint32_t value) { Put(4, value); }
    void I32(std::int32_t value) { Put(4, static_cast<std::uint32_t>(value)); }
    // Grows the buffer by the full 32 bytes first, so the field has one width whatever the name's
    // length. The data pointer is taken after the resize, which may move the storage.
    void Name(const std::wstring& name) {
        const std::size_t at = out_.size();
        out_.resize(at + kNameSize);
        platform::WriteUtf16LEField(name, out_.data() + at, kNameUnits);
    }
    Buffer Take() { return std::move(out_); }

private:
    // Puts the lowest byte first whatever the machine's own byte order. A signed value arrives as
    // its two's-complement bits: -5 goes out as FB FF FF FF.
    void Put(int bytes, std::uint32_t value) {
        for (int i = 0; i < bytes; ++i) out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    Buffer out_;
};

// Reads fields in order after the type; a read past the end gives 0 and clears ok().
class Reader {
public:
    // The bytes must hold at least the type: reading starts at offset 2, and Take subtracts that
    // offset from an unsigned size. Both decoders check the row's length first, and WellFormed
    // keeps that at 2 or more.
    explicit Reader(Bytes bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    std::uint8_t U8() { return Take(1) ? bytes_[at_ - 1] : 0; }
    // The value is looked up before Take moves at_, and dereferenced only when Take finds the
    // bytes are there.
    std::uint16_t U16() {
        const auto value = platform::ReadU16(bytes_, at_);
        return Take(2) ? *value : 0;
    }
    std::uint32_t U32() {
        const auto value = platform::ReadU32(bytes_, at_);
        return Take(4) ? *value : 0;
    }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    std::wstring Name() {
        const std::size_t at = at_;
        return Take(kNameSize) ? platform::ReadUtf16LEField(bytes_.data() + at, kNameUnits)
                               : std::wstring();
    }

private:
    // A failure is final: at_ stays put and later reads fail too, even one that would fit. With 3
    // bytes left, a U32 gives 0 and so does the U8 after it, which lets a caller test ok() once at
    // the end.
    bool Take(std::size_t count) {
        if (!ok_ || bytes_.size() - at_ < count) return ok_ = false;
        at_ += count;
        return true;
    }
    Bytes bytes_;
    std::size_t at_ = kTypeSize;
    bool ok_ = true;
};

template <typename T, std::size_t N>
void Counts(Writer& w, const std::array<T, N>& values) {
    for (T v : values) w.U8(v);
}

Buffer EncodeBody(const ListTables&) {
    return Writer(kListTables).Take();
}
Buffer EncodeBody(const Sit& m) {
    Writer w(kSit);
    w.U16(m.table);
    w.U8(m.seat);
    w.Name(m.name);
    return w.Take();
}
Buffer EncodeBody(const Leave&) {
    return Writer(kLeave).Take();
}
Buffer EncodeBody(const Ready&) {
    return Writer(kReady).Take();
}
Buffer EncodeBody(const Play& m) {
    Writer w(kPlay);
    w.U8(m.card);
    w.U8(m.suit);
    return w.Take();
}
Buffer EncodeBody(const Draw&) {
    return Writer(kDraw).Take();
}
Buffer EncodeBody(const Pass&) {
    return Writer(kPass).Take();
}
Buffer EncodeBody(const Emote& m) {
    Writer w(kEmote);
    w.U8(m.emote);
    return w.Take();
}

// The count goes ahead of the entries because the list's length varies; at 4 bytes an entry, two
// tables make 4 + 8 = 12 bytes.
Buffer EncodeBody(const TableList& m) {
    Writer w(kTableList);
    w.U16(static_cast<std::uint16_t>(m.tables.size()));
    for (const TableSummary& t : m.tables) {
        w.U16(t.id);
        w.U8(t.seatsTaken);
        w.U8(t.playing ? 1 : 0);
    }
    return w.Take();
}
// Seats are written whether taken or not, so a seat's place in the array is its number and the
// message stays at 5 + 4 * 41 = 169 bytes.
Buffer EncodeBody(const TableState& m) {
    Writer w(kTableState);
    w.U16(m.table);
    w.U8(m.yourSeat);
    for (const SeatState& s : m.seats) {
        w.U8(s.flags);
        w.U32(s.peerId);
        w.I32(s.total);
        w.Name(s.name);
    }
    return w.Take();
}
Buffer EncodeBody(const HandStart& m) {
    Writer w(kHandStart);
    w.U16(m.hand);
    w.U8(m.dealer);
    w.U8(m.turn);
    w.U8(m.top);
    w.U8(m.suit);
    w.U8(m.stock);
    Counts(w, m.counts);
    w.U8(static_cast<std::uint8_t>(m.yourCards.size()));
    for (Card c : m.yourCards) w.U8(c);
    return w.Take();
}
// The card is written as it stands: hiding a drawn card from the other seats takes a separate
// value with kNoCard for them.
Buffer EncodeBody(const MoveReport& m) {
    Writer w(kMove);
    w.U16(m.number);
    w.U8(m.seat);
    w.U8(static_cast<std::uint8_t>(m.kind));
    w.U8(m.card);
    w.U8(m.suit);
    w.U8(m.nextTurn);
    Counts(w, m.counts);
    w.U8(m.stock);
    w.U8(static_cast<std::uint8_t>(m.by));
    return w.Take();
}
Buffer EncodeBody(const HandOver& m) {
    Writer w(kHandOver);
    w.U8(m.winner);
    for (std::int32_t p : m.points) w.I32(p);
    for (std::int32_t t : m.totals) w.I32(t);
    w.U8(m.matchOver ? 1 : 0);
    w.U8(static_cast<std::uint8_t>(m.end));
    return w.Take();
}
Buffer EncodeBody(const Refusal& m) {
    Writer w(kRefusal);
    w.U16(m.type);
    w.U16(static_cast<std::uint16_t>(m.reason));
    return w.Take();
}
Buffer EncodeBody(const SeatNotice& m) {
    Writer w(kSeatNotice);
    w.U8(m.seat);
    w.U8(static_cast<std::uint8_t>(m.what));
    return w.Take();
}
Buffer EncodeBody(const SeatEmote& m) {
    Writer w(kSeatEmote);
    w.U8(m.seat);
    w.U8(m.emote);
    return w.Take();
}

// Needs a type from a client's row and at least that row's length of bytes. Those lengths cover
// the fields read here (sit: 2 + 2 + 1 + 32 = 37), so ok() needs no test afterwards.
ClientMessage DecodeClientBody(std::uint16_t type, Reader& r) {
    switch (type) {
        case kSit: {
            Sit m;
            m.table = r.U16();
            m.seat = r.U8();
            m.name = r.Name();
            return m;
        }
        case kPlay: {
            Play m;
            m.card = r.U8();
            m.suit = r.U8();
            return m;
        }
        case kLeave:
            return Leave{};
        case kReady:
            return Ready{};
        case kDraw:
            return Draw{};
        case kPass:
            return Pass{};
        case kEmote:
            return Emote{r.U8()};
        // List tables is the one client type without a case of its own; a new client row with no
        // case here would be taken for it.
        default:
            return ListTables{};
    }
}

template <std::size_t N>
void ReadCounts(Reader& r, std::array<std::uint8_t, N>& counts) {
    for (auto& c : counts) c = r.U8();
}

// Gives nothing for an enum byte out of range, but leaves short input to the caller, which must
// test ok() before using the result.
std::optional<ServerMessage> DecodeServerBody(std::uint16_t type, Reader& r) {
    switch (type) {
        case kTableList: {
            TableList m;
            const std::uint16_t count = r.U16();
            // Stops at the first failed read, so a count of 65535 in a short message does not
            // append thousands of zero entries. The one partly read entry is dropped with the
            // message.
            for (std::uint16_t i = 0; i < count && r.ok(); ++i) {
                TableSummary t;
                t.id = r.U16();
                t.seatsTaken = r.U8();
                t.playing = r.U8() != 0;
                m.tables.push_back(t);
            }
            return m;
        }
        case kTableState: {
            TableState m;
            m.table = r.U16();
            m.yourSeat = r.U8();
            for (SeatState& s : m.seats) {
                s.flags = r.U8();
                s.peerId = r.U32();
                s.total = r.I32();
                s.name = r.Name();
            }
            return m;
        }
        case kHandStart: {
            HandStart m;
            m.hand = r.U16();
            m.dealer = r.U8();
            m.turn = r.U8();
            m.top = r.U8();
            m.suit = r.U8();
            m.stock = r.U8();
            ReadCounts(r, m.counts);
            const std::uint8_t count = r.U8();
            for (std::uint8_t i = 0; i < count && r.ok(); ++i) m.yourCards.push_back(r.U8());
            return m;
        }
        case kMove: {
            MoveReport m;
            m.number = r.U16();
            m.seat = r.U8();
            const std::uint8_t kind = r.U8();
            m.card = r.U8();
            m.suit = r.U8();
            m.nextTurn = r.U8();
            ReadCounts(r, m.counts);
            m.stock = r.U8();
            const std::uint8_t by = r.U8();
            // Checked while still plain bytes, before the casts: a "by" of 3, one past
            // kServerOnTimeout, drops the whole move.
            if (kind > static_cast<std::uint8_t>(MoveKind::kPass) ||
                by > static_cast<std::uint8_t>(MoveBy::kServerOnTimeout))
                return std::nullopt;
            m.kind = static_cast<MoveKind>(kind);
            m.by = static_cast<MoveBy>(by);
            return m;
        }
        case kHandOver: {
            HandOver m;
            m.winner = r.U8();
            for (auto& p : m.points) p = r.I32();
            for (auto& t : m.totals) t = r.I32();
            m.matchOver = r.U8() != 0;
            const std::uint8_t end = r.U8();
            if (end < static_cast<std::uint8_t>(HandEnd::kWentOut) ||
                end > static_cast<std::uint8_t>(HandEnd::kAbandoned))
                return std::nullopt;
            m.end = static_cast<HandEnd>(end);
            return m;
        }
        case kRefusal: {
            Refusal m;
            m.type = r.U16();
            m.reason = static_cast<Reason>(r.U16());  // a reason this reader does not know, too
            return m;
        }
        case kSeatNotice: {
            SeatNotice m;
            m.seat = r.U8();
            const std::uint8_t what = r.U8();
            if (what > static_cast<std::uint8_t>(SeatEvent::kFreed)) return std::nullopt;
            m.what = static_cast<SeatEvent>(what);
            return m;
        }
        case kSeatEmote: {
            SeatEmote m;
            m.seat = r.U8();
            m.emote = r.U8();
            return m;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<std::uint16_t> ReadType(Bytes bytes) {
    return platform::ReadU16(bytes, 0);
}

Buffer Encode(const ClientMessage& message) {
    return std::visit([](const auto& m) { return EncodeBody(m); }, message);
}

Buffer Encode(const ServerMessage& message) {
    return std::visit([](const auto& m) { return EncodeBody(m); }, message);
}

std::variant<ClientMessage, Reason> DecodeClientMessage(Bytes bytes) {
    const auto type = ReadType(bytes);
    if (!type) return Reason::kTooShort;
    const MessageType* row = FindMessage(*type);
    // The type is judged before the length: a lone 3100 gives kUnknownType, a lone 3001 gives
    // kTooShort.
    if (!row || row->direction != Direction::kClientToServer) return Reason::kUnknownType;
    if (bytes.size() < row->length) return Reason::kTooShort;
    Reader reader(bytes);
    return DecodeClientBody(*type, reader);
}

std::optional<ServerMessage> DecodeServerMessage(Bytes bytes) {
    const auto type = ReadType(bytes);
    const MessageType* row = type ? FindMessage(*type) : nullptr;
    if (!row || row->direction != Direction::kServerToClient || bytes.size() < row->length)
        return std::nullopt;
    Reader reader(bytes);
    // The row's length covers only the fixed part. A 14-byte hand start whose last byte claims 5
    // cards passes that check, then fails in the Reader.
    auto message = DecodeServerBody(*type, reader);
    if (!reader.ok()) return std::nullopt;  // the counted parts were cut short
    return message;
}

const MessageType& TypeOf(const ClientMessage& message) {
    return *kClientRows[message.index()];
}

const MessageType& TypeOf(const ServerMessage& message) {
    return *kServerRows[message.index()];
}

}  // namespace eights::protocol

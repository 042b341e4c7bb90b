#pragma once
// The peer messages on the wire: type numbers, sizes and offsets, and their encoding and
// decoding. All fields are little-endian; the first two bytes of a control message are its type.
// Decoding works on byte spans and checks every read against the span's end: a message that is
// too short decodes to nothing and is never read past its end.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <corvane/network/internal/message_vocabulary.h>
#include <platform/base/little_endian.h>
#include <platform/base/types.h>
#include <platform/base/utf16.h>

namespace corvane::peer_wire {

using Bytes = std::span<const std::uint8_t>;

// The peer sessions' vocabulary; docs/protocol.md's table of peer messages is checked against
// it. The relay, for peers that cannot reach each other: a client hands the server a datagram
// for a peer (103), and the server hands it on with the sender's id in front (204). A server
// offers it in the introductions it sends (kOfferRelay); one that does not drops 103 like any
// type it does not know, and a client that does not know 204 takes it for data from a sender
// that is no peer of its own.
using vocabulary::Direction;
using vocabulary::MessageType;
inline constexpr MessageType kPeerRegister{101, "peer register", Direction::kClientToServer, 6};
inline constexpr MessageType kPeerRequest{102, "peer request", Direction::kClientToServer, 10};
inline constexpr MessageType kPeerIntroduction{203, "peer introduction", Direction::kServerToClient,
                                               76};
inline constexpr MessageType kPeerKeepAlive{300, "peer keep-alive", Direction::kClientToClient, 6};
inline constexpr MessageType kPeerRelay{103, "peer relay", Direction::kClientToServer, 10};
inline constexpr MessageType kPeerRelayed{204, "peer relayed", Direction::kServerToClient, 6};
inline constexpr std::array kPeerMessages{kPeerRegister,  kPeerRequest, kPeerIntroduction,
                                          kPeerKeepAlive, kPeerRelay,   kPeerRelayed};
static_assert(vocabulary::IsWellFormed(kPeerMessages));

inline constexpr std::size_t kTypeSize = 2;
inline constexpr std::size_t kRegisterSize = kPeerRegister.length;  // own id
inline constexpr std::size_t kRequestSize = kPeerRequest.length;    // wanted id, own id
inline constexpr std::size_t kKeepAliveSize = kPeerKeepAlive.length;
inline constexpr std::size_t kIntroductionSize = kPeerIntroduction.length;  // the least read
inline constexpr std::size_t kOfferingIntroductionSize = 80;            // with the server's offers
inline constexpr std::size_t kRelayHeaderSize = kPeerRelay.length;      // 103 before the datagram
inline constexpr std::size_t kRelayedHeaderSize = kPeerRelayed.length;  // 204 before the datagram
// The longest 103 a server takes: its limit on any datagram. A relayed datagram is shorter.
inline constexpr std::size_t kMaxRelaySize = 32767;

inline constexpr std::size_t kIdOffset = 2;            // every peer message
inline constexpr std::size_t kRequestOwnIdOffset = 6;  // 102: the sender's id
inline constexpr std::size_t kIntroAddressOffset = 6;  // 203: 33 UTF-16 units
inline constexpr std::size_t kIntroPortOffset = 72;    // 203
inline constexpr std::size_t kIntroOffersOffset = 76;  // 203 of 80 bytes: 32 bits of offers
inline constexpr std::size_t kRelayOwnIdOffset = 6;    // 103: the sender's id
inline constexpr DWORD kOfferRelay = 1;                // offers: the server relays (103, 204)
// A keep-alive sent through the relay has one byte more, which says whether its sender hears
// the receiver straight: a peer that does not is relayed to, so that it hears this side.
inline constexpr std::size_t kRelayKeepAliveSize = 7;
inline constexpr std::size_t kKeepAliveFlagsOffset = 6;
inline constexpr std::uint8_t kHearsYouStraight = 1;
inline constexpr std::size_t kAddressUnits = 33;  // 32 characters and a zero

using platform::ReadU16;
using platform::ReadU32;
using platform::WriteU16;
using platform::WriteU32;

// The type of a datagram, or nothing when it is shorter than a type (then it is program data).
inline std::optional<WORD> ReadType(Bytes bytes) {
    return ReadU16(bytes, 0);
}

// True when a datagram is taken as a control message: at least a type, and 203 or 300.
// Program data that happens to start with these bytes is taken as control too; the wire has no
// other way to tell them apart.
inline bool IsControlMessage(Bytes bytes) {
    const auto type = ReadType(bytes);
    return type && (*type == kPeerIntroduction || *type == kPeerKeepAlive);
}

inline std::array<std::uint8_t, kRegisterSize> EncodeRegister(DWORD ownId) {
    std::array<std::uint8_t, kRegisterSize> out{};
    WriteU16(out.data(), kPeerRegister);
    WriteU32(out.data() + kIdOffset, ownId);
    return out;
}

inline std::array<std::uint8_t, kRequestSize> EncodeRequest(DWORD wantedId, DWORD ownId) {
    std::array<std::uint8_t, kRequestSize> out{};
    WriteU16(out.data(), kPeerRequest);
    WriteU32(out.data() + kIdOffset, wantedId);
    WriteU32(out.data() + kRequestOwnIdOffset, ownId);
    return out;
}

inline std::array<std::uint8_t, kKeepAliveSize> EncodeKeepAlive(DWORD ownId) {
    std::array<std::uint8_t, kKeepAliveSize> out{};
    WriteU16(out.data(), kPeerKeepAlive);
    WriteU32(out.data() + kIdOffset, ownId);
    return out;
}

// A 203 as a server sends it; an address longer than 32 characters is cut to fit.
inline std::array<std::uint8_t, kIntroductionSize> EncodeIntroduction(DWORD peerId,
                                                                      std::wstring_view address,
                                                                      DWORD port) {
    std::array<std::uint8_t, kIntroductionSize> out{};
    WriteU16(out.data(), kPeerIntroduction);
    WriteU32(out.data() + kIdOffset, peerId);
    platform::WriteUtf16LEField(address, out.data() + kIntroAddressOffset, kAddressUnits);
    WriteU32(out.data() + kIntroPortOffset, port);
    return out;
}

inline std::array<std::uint8_t, kRelayKeepAliveSize> EncodeRelayKeepAlive(DWORD ownId,
                                                                          bool hearsStraight) {
    std::array<std::uint8_t, kRelayKeepAliveSize> out{};
    WriteU16(out.data(), kPeerKeepAlive);
    WriteU32(out.data() + kIdOffset, ownId);
    out[kKeepAliveFlagsOffset] = hearsStraight ? kHearsYouStraight : 0;
    return out;
}

// Whether a relayed keep-alive says that its sender hears the receiver straight; a 6-byte one
// does not say so.
inline bool HearsYouStraight(Bytes keepAlive) {
    return keepAlive.size() > kKeepAliveFlagsOffset &&
           (keepAlive[kKeepAliveFlagsOffset] & kHearsYouStraight) != 0;
}

// A 203 that also tells what the server offers beyond introductions. Clients that know no
// offers read the first 76 bytes, as of any longer 203.
inline std::array<std::uint8_t, kOfferingIntroductionSize> EncodeOfferingIntroduction(
    DWORD peerId, std::wstring_view address, DWORD port, DWORD offers) {
    std::array<std::uint8_t, kOfferingIntroductionSize> out{};
    const auto plain = EncodeIntroduction(peerId, address, port);
    std::copy(plain.begin(), plain.end(), out.begin());
    WriteU32(out.data() + kIntroOffersOffset, offers);
    return out;
}

// A 103: `datagram` for the peer `peerId`, from `ownId`, through the server.
inline std::vector<std::uint8_t> EncodeRelay(DWORD peerId, DWORD ownId, Bytes datagram) {
    std::vector<std::uint8_t> out(kRelayHeaderSize + datagram.size());
    WriteU16(out.data(), kPeerRelay);
    WriteU32(out.data() + kIdOffset, peerId);
    WriteU32(out.data() + kRelayOwnIdOffset, ownId);
    std::copy(datagram.begin(), datagram.end(), out.begin() + kRelayHeaderSize);
    return out;
}

// A 204: `datagram` as the peer `senderId` handed it to the server.
inline std::vector<std::uint8_t> EncodeRelayed(DWORD senderId, Bytes datagram) {
    std::vector<std::uint8_t> out(kRelayedHeaderSize + datagram.size());
    WriteU16(out.data(), kPeerRelayed);
    WriteU32(out.data() + kIdOffset, senderId);
    std::copy(datagram.begin(), datagram.end(), out.begin() + kRelayedHeaderSize);
    return out;
}

// The sender id of a 101 or 300 (or the wanted id of a 102 or 103, the sender's id of a 204):
// nothing when too short.
inline std::optional<DWORD> DecodeId(Bytes bytes) {
    return ReadU32(bytes, kIdOffset);
}

struct Introduction {
    DWORD peerId;
    std::wstring address;  // up to the first zero unit, or all 33 units when there is none
    DWORD port;
    DWORD offers;  // 0 for a 203 shorter than 80 bytes
};

// Decodes a 203 of at least 76 bytes (longer ones are read up to byte 80); nothing when shorter.
inline std::optional<Introduction> DecodeIntroduction(Bytes bytes) {
    if (bytes.size() < kIntroductionSize) return std::nullopt;
    return Introduction{
        *ReadU32(bytes, kIdOffset),
        platform::ReadUtf16LEField(bytes.data() + kIntroAddressOffset, kAddressUnits),
        *ReadU32(bytes, kIntroPortOffset), ReadU32(bytes, kIntroOffersOffset).value_or(0)};
}

struct Relay {
    DWORD peerId;
    DWORD ownId;
    Bytes datagram;  // within the 103's bytes
};

// Decodes a 103 of at least 10 bytes; nothing when shorter.
inline std::optional<Relay> DecodeRelay(Bytes bytes) {
    if (bytes.size() < kRelayHeaderSize) return std::nullopt;
    return Relay{*ReadU32(bytes, kIdOffset), *ReadU32(bytes, kRelayOwnIdOffset),
                 bytes.subspan(kRelayHeaderSize)};
}

struct Relayed {
    DWORD senderId;
    Bytes datagram;  // within the 204's bytes
};

// Decodes a 204 of at least 6 bytes; nothing when shorter.
inline std::optional<Relayed> DecodeRelayed(Bytes bytes) {
    const auto id = ReadU32(bytes, kIdOffset);
    if (!id) return std::nullopt;
    return Relayed{*id, bytes.subspan(kRelayedHeaderSize)};
}

}  // namespace corvane::peer_wire

#pragma once
// The peer messages on the wire: type numbers, sizes and offsets, and their encoding and
// decoding. All fields are little-endian; the first two bytes of a control message are its type.
// Decoding works on byte spans and checks every read against the span's end: a message that is
// too short decodes to nothing and is never read past its end.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <corvane/network/internal/message_vocabulary.h>
#include <platform/base/little_endian.h>
#include <platform/base/types.h>
#include <platform/base/utf16.h>

namespace corvane::peer_wire {

using Bytes = std::span<const std::uint8_t>;

// The peer sessions' vocabulary; docs/protocol.md's table of peer messages is checked against
// it.
using vocabulary::Direction;
using vocabulary::MessageType;
inline constexpr MessageType kPeerRegister{101, "peer register", Direction::kClientToServer, 6};
inline constexpr MessageType kPeerRequest{102, "peer request", Direction::kClientToServer, 10};
inline constexpr MessageType kPeerIntroduction{203, "peer introduction", Direction::kServerToClient,
                                               76};
inline constexpr MessageType kPeerKeepAlive{300, "peer keep-alive", Direction::kClientToClient, 6};
inline constexpr std::array kPeerMessages{kPeerRegister, kPeerRequest, kPeerIntroduction,
                                          kPeerKeepAlive};
static_assert(vocabulary::IsWellFormed(kPeerMessages));

inline constexpr std::size_t kTypeSize = 2;
inline constexpr std::size_t kRegisterSize = kPeerRegister.length;  // own id
inline constexpr std::size_t kRequestSize = kPeerRequest.length;    // wanted id, own id
inline constexpr std::size_t kKeepAliveSize = kPeerKeepAlive.length;
inline constexpr std::size_t kIntroductionSize = kPeerIntroduction.length;  // the least read

inline constexpr std::size_t kIdOffset = 2;            // all four messages
inline constexpr std::size_t kRequestOwnIdOffset = 6;  // 102: the sender's id
inline constexpr std::size_t kIntroAddressOffset = 6;  // 203: 33 UTF-16 units
inline constexpr std::size_t kIntroPortOffset = 72;    // 203
inline constexpr std::size_t kAddressUnits = 33;       // 32 characters and a zero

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

// The sender id of a 101 or 300 (or the wanted id of a 102): nothing when too short.
inline std::optional<DWORD> DecodeId(Bytes bytes) {
    return ReadU32(bytes, kIdOffset);
}

struct Introduction {
    DWORD peerId;
    std::wstring address;  // up to the first zero unit, or all 33 units when there is none
    DWORD port;
};

// Decodes a 203 of at least 76 bytes (longer ones are read up to byte 76); nothing when shorter.
inline std::optional<Introduction> DecodeIntroduction(Bytes bytes) {
    if (bytes.size() < kIntroductionSize) return std::nullopt;
    return Introduction{
        *ReadU32(bytes, kIdOffset),
        platform::ReadUtf16LEField(bytes.data() + kIntroAddressOffset, kAddressUnits),
        *ReadU32(bytes, kIntroPortOffset)};
}

}  // namespace corvane::peer_wire

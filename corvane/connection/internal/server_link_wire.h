#pragma once
// The server link on the wire: message types, sizes, offsets and version numbers of the TCP
// handshake and of session datagrams, with their encoding and decoding. All fields are
// little-endian. Decoding works on byte spans and checks every read against the span's end: a
// message that is too short decodes to nothing and is never read past its end. The reference
// server encodes with the same functions, so both sides share one description.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include <corvane/network/internal/message_vocabulary.h>
#include <platform/base/little_endian.h>
#include <platform/base/types.h>

namespace corvane::link_wire {

using Bytes = std::span<const std::uint8_t>;

// Versions.
inline constexpr DWORD kCoreVersion = 20111028;    // sent in the hello
inline constexpr DWORD kModuleVersion = 20110923;  // accepted by CorvaneCheckModuleVersion

// The handshake's vocabulary: the first two bytes of every message. Every other type is the
// game's own. docs/protocol.md's table of server link messages is checked against this one.
using vocabulary::Direction;
using vocabulary::MessageType;
inline constexpr MessageType kHello{100, "hello", Direction::kClientToServer, 6};
inline constexpr MessageType kInitResult{200, "init result", Direction::kServerToClient, 4};
inline constexpr MessageType kServerFull{201, "server full", Direction::kServerToClient, 4};
inline constexpr MessageType kSessionInfo{202, "session info", Direction::kServerToClient, 8};
inline constexpr MessageType kLoggedInElsewhere{1154, "logged in elsewhere",
                                                Direction::kServerToClient, 2};
inline constexpr std::array kLinkMessages{kHello, kInitResult, kServerFull, kSessionInfo,
                                          kLoggedInElsewhere};
static_assert(vocabulary::IsWellFormed(kLinkMessages));

// The handshake message of `type`, or null for a game message.
constexpr const MessageType* FindLinkMessage(WORD type) {
    return vocabulary::Find(kLinkMessages, type);
}

inline constexpr std::size_t kTypeSize = 2;
inline constexpr std::size_t kFieldOffset = 2;       // the first field after the type
inline constexpr std::size_t kSessionTagOffset = 6;  // 202
// Fields: core version (u32); result (u16; 0 accepted); maximum user count (i16); session id
// (u32) and tag (u16). A message of its row's length holds them all.
static_assert(kHello.length == kFieldOffset + 4 && kInitResult.length == kFieldOffset + 2 &&
              kServerFull.length == kFieldOffset + 2 &&
              kSessionInfo.length == kSessionTagOffset + 2 &&
              kLoggedInElsewhere.length == kTypeSize);

// The largest message the client assembles (SendTcpDataEx) and the largest session datagram.
inline constexpr std::size_t kMaxMessage = 32767;
inline constexpr std::size_t kSendBufferSize = 32768;

// Session datagram header: sequence number, session id, session tag, then the payload.
inline constexpr std::size_t kDatagramSeqOffset = 0;
inline constexpr std::size_t kDatagramIdOffset = 4;
inline constexpr std::size_t kDatagramTagOffset = 8;
inline constexpr std::size_t kDatagramHeaderSize = 10;
inline constexpr std::size_t kMaxDatagramPayload = kMaxMessage - kDatagramHeaderSize;

// The session tag before any session info.
inline constexpr WORD kNoSessionTag = 0x7FFF;

using platform::ReadU16;
using platform::ReadU32;
using platform::WriteU16;
using platform::WriteU32;

// The type of a message, or nothing when it is shorter than a type.
inline std::optional<WORD> ReadType(Bytes bytes) {
    return ReadU16(bytes, 0);
}

// --- Handshake messages ---

inline std::array<std::uint8_t, kHello.length> EncodeHello(DWORD coreVersion) {
    std::array<std::uint8_t, kHello.length> out{};
    WriteU16(out.data(), kHello);
    WriteU32(out.data() + kFieldOffset, coreVersion);
    return out;
}

// The core version of a hello of at least 6 bytes.
inline std::optional<DWORD> DecodeHello(Bytes bytes) {
    if (ReadType(bytes) != kHello) return std::nullopt;
    return ReadU32(bytes, kFieldOffset);
}

inline std::array<std::uint8_t, kInitResult.length> EncodeInitResult(WORD result) {
    std::array<std::uint8_t, kInitResult.length> out{};
    WriteU16(out.data(), kInitResult);
    WriteU16(out.data() + kFieldOffset, result);
    return out;
}

// The result field of a 200 (0: accepted); nothing when shorter than 4 bytes.
inline std::optional<WORD> DecodeInitResult(Bytes bytes) {
    return ReadU16(bytes, kFieldOffset);
}

inline std::array<std::uint8_t, kServerFull.length> EncodeServerFull(std::int16_t maxUsers) {
    std::array<std::uint8_t, kServerFull.length> out{};
    WriteU16(out.data(), kServerFull);
    WriteU16(out.data() + kFieldOffset, static_cast<WORD>(maxUsers));
    return out;
}

// The maximum user count of a 201, widened with its sign; nothing when shorter than 4 bytes.
inline std::optional<int> DecodeServerFull(Bytes bytes) {
    const auto raw = ReadU16(bytes, kFieldOffset);
    if (!raw) return std::nullopt;
    return static_cast<int>(static_cast<std::int16_t>(*raw));
}

struct SessionInfo {
    DWORD sessionId;
    WORD sessionTag;
};

inline std::array<std::uint8_t, kSessionInfo.length> EncodeSessionInfo(SessionInfo info) {
    std::array<std::uint8_t, kSessionInfo.length> out{};
    WriteU16(out.data(), kSessionInfo);
    WriteU32(out.data() + kFieldOffset, info.sessionId);
    WriteU16(out.data() + kSessionTagOffset, info.sessionTag);
    return out;
}

// A 202 of at least 8 bytes; nothing when shorter.
inline std::optional<SessionInfo> DecodeSessionInfo(Bytes bytes) {
    const auto id = ReadU32(bytes, kFieldOffset);
    const auto tag = ReadU16(bytes, kSessionTagOffset);
    if (!id || !tag) return std::nullopt;
    return SessionInfo{*id, *tag};
}

inline std::array<std::uint8_t, kLoggedInElsewhere.length> EncodeLoggedInElsewhere() {
    std::array<std::uint8_t, kLoggedInElsewhere.length> out{};
    WriteU16(out.data(), kLoggedInElsewhere);
    return out;
}

// --- Session datagrams ---

struct DatagramHeader {
    DWORD sequence;
    DWORD sessionId;
    WORD sessionTag;
};

// Writes the 10-byte header at `out`; the payload goes behind it.
inline void WriteDatagramHeader(std::uint8_t* out, DatagramHeader header) {
    WriteU32(out + kDatagramSeqOffset, header.sequence);
    WriteU32(out + kDatagramIdOffset, header.sessionId);
    WriteU16(out + kDatagramTagOffset, header.sessionTag);
}

// The header of a datagram of at least 10 bytes; nothing when shorter.
inline std::optional<DatagramHeader> DecodeDatagramHeader(Bytes bytes) {
    if (bytes.size() < kDatagramHeaderSize) return std::nullopt;
    return DatagramHeader{*ReadU32(bytes, kDatagramSeqOffset), *ReadU32(bytes, kDatagramIdOffset),
                          *ReadU16(bytes, kDatagramTagOffset)};
}

}  // namespace corvane::link_wire

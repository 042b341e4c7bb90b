#pragma once
// The TCP framing: every message travels as a 4-byte little-endian unsigned payload length
// followed by the payload. docs/protocol.md describes it for the other side.
#include <cstddef>
#include <cstdint>

namespace network {

inline constexpr std::size_t kFrameHeaderBytes = 4;

inline void EncodeFrameHeader(std::uint32_t length, std::uint8_t* out) {
    out[0] = static_cast<std::uint8_t>(length);
    out[1] = static_cast<std::uint8_t>(length >> 8);
    out[2] = static_cast<std::uint8_t>(length >> 16);
    out[3] = static_cast<std::uint8_t>(length >> 24);
}

inline std::uint32_t DecodeFrameHeader(const std::uint8_t* in) {
    return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
           static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

}  // namespace network

#pragma once
// Little-endian fields of wire messages, read from byte spans with a bounds check before every
// read (never by casting packed structures) and written into buffers the caller sized.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include <platform/base/types.h>

namespace platform {

inline std::optional<WORD> ReadU16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 2) return std::nullopt;
    return static_cast<WORD>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline std::optional<DWORD> ReadU32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 4) return std::nullopt;
    return static_cast<DWORD>(bytes[offset]) | (static_cast<DWORD>(bytes[offset + 1]) << 8) |
           (static_cast<DWORD>(bytes[offset + 2]) << 16) |
           (static_cast<DWORD>(bytes[offset + 3]) << 24);
}

inline void WriteU16(std::uint8_t* out, WORD value) {
    out[0] = static_cast<std::uint8_t>(value);
    out[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void WriteU32(std::uint8_t* out, DWORD value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace platform

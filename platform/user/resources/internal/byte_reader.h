#pragma once
// Bounds-checked little-endian reading of resource bytes. Every read checks the remaining
// length first; a failed read leaves the reader failed (ok() false) and yields zeros, so a
// parser can read a whole record and test once.
#include <cstddef>
#include <cstdint>
#include <string>

#include <platform/base/types.h>

namespace platform {

class ByteReader {
public:
    ByteReader(const void* data, std::size_t size)
        : m_data(static_cast<const BYTE*>(data)), m_size(data ? size : 0) {}

    bool ok() const { return m_ok; }
    std::size_t pos() const { return m_pos; }
    std::size_t remaining() const { return m_size - m_pos; }
    const BYTE* here() const { return m_data + m_pos; }

    bool Skip(std::size_t n) {
        if (!m_ok || n > remaining()) return Fail();
        m_pos += n;
        return true;
    }
    // Advances to the next multiple of 4 from the start (padding past the end fails).
    bool Align4() { return Skip((4 - m_pos % 4) % 4); }
    BYTE U8() { return static_cast<BYTE>(Read(1)); }
    WORD U16() { return static_cast<WORD>(Read(2)); }
    DWORD U32() { return static_cast<DWORD>(Read(4)); }
    SHORT S16() { return static_cast<SHORT>(U16()); }
    LONG S32() { return static_cast<LONG>(U32()); }
    // A zero-terminated UTF-16LE string; the terminator is consumed.
    std::wstring Utf16z();

private:
    std::uint64_t Read(std::size_t n) {
        if (!m_ok || n > remaining()) {
            Fail();
            return 0;
        }
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{m_data[m_pos + i]} << (8 * i);
        m_pos += n;
        return v;
    }
    bool Fail() {
        m_ok = false;
        return false;
    }

    const BYTE* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

}  // namespace platform

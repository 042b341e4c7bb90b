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
        : data_(static_cast<const BYTE*>(data)), size_(data ? size : 0) {}

    bool ok() const { return ok_; }
    std::size_t pos() const { return pos_; }
    std::size_t remaining() const { return size_ - pos_; }
    const BYTE* here() const { return data_ + pos_; }

    bool Skip(std::size_t n) {
        if (!ok_ || n > remaining()) return Fail();
        pos_ += n;
        return true;
    }
    // Advances to the next multiple of 4 from the start (padding past the end fails).
    bool Align4() { return Skip((4 - pos_ % 4) % 4); }
    BYTE U8() { return static_cast<BYTE>(Read(1)); }
    WORD U16() { return static_cast<WORD>(Read(2)); }
    DWORD U32() { return static_cast<DWORD>(Read(4)); }
    SHORT S16() { return static_cast<SHORT>(U16()); }
    LONG S32() { return static_cast<LONG>(U32()); }
    // A zero-terminated UTF-16LE string; the terminator is consumed.
    std::wstring Utf16z();

private:
    std::uint64_t Read(std::size_t n) {
        if (!ok_ || n > remaining()) {
            Fail();
            return 0;
        }
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{data_[pos_ + i]} << (8 * i);
        pos_ += n;
        return v;
    }
    bool Fail() {
        ok_ = false;
        return false;
    }

    const BYTE* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace platform

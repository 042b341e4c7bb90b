#pragma once
// The fuzzer's bytes read as a script of choices: once they run out every read gives 0, so a
// script of any length is a whole run.
#include <cstddef>
#include <cstdint>

#include <tests/support/fake_network.h>

namespace fuzzing {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Empty() const { return pos_ >= size_; }
    std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    DWORD U32() {
        DWORD v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<DWORD>(Byte()) << (8 * i);
        return v;
    }
    fake::Bytes Take(std::size_t n) {
        fake::Bytes out;
        while (n-- && !Empty()) out.push_back(Byte());
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace fuzzing

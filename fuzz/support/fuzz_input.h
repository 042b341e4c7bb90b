#pragma once
// The fuzzer's bytes read as a script of choices: once they run out every read gives 0, so a
// script of any length is a whole run.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzzing {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Empty() const { return pos_ >= size_; }
    std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::uint32_t U32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(Byte()) << (8 * i);
        return v;
    }
    std::vector<std::uint8_t> Take(std::size_t n) {
        std::vector<std::uint8_t> out;
        while (n-- && !Empty()) out.push_back(Byte());
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace fuzzing

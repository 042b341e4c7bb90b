#pragma once
// The bytes a connection has accepted but the socket has not yet taken, oldest first, up to a
// fixed cap. Appending past the cap is refused whole, so a message is queued entirely or not
// at all.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace network {

class SendQueue {
public:
    explicit SendQueue(std::size_t capBytes) : capBytes_(capBytes) {}

    std::size_t Size() const { return bytes_.size() - head_; }
    bool Empty() const { return Size() == 0; }
    bool Fits(std::size_t count) const { return count <= capBytes_ - Size(); }

    // The caller has checked Fits for everything it appends as one message.
    void Append(std::span<const std::uint8_t> bytes);
    std::span<const std::uint8_t> Pending() const { return {bytes_.data() + head_, Size()}; }
    void Consume(std::size_t count);

private:
    std::size_t capBytes_;
    std::vector<std::uint8_t> bytes_;
    std::size_t head_ = 0;  // first byte not yet sent
};

}  // namespace network

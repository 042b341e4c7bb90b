#pragma once
// The bytes waiting for one client's socket, oldest first, in chunks of one size: a queue holds
// what it carries rounded up to one chunk, every chunk it frees fits the next queue's need, so
// the memory under all queues follows what they carry, and an empty queue holds nothing.
#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace refserver {

class OutputQueue {
public:
    static constexpr std::size_t kChunkBytes = 4096;

    void Append(std::span<const std::uint8_t> bytes);
    std::size_t Size() const { return size_; }
    // Fills at most `spans.size()` spans with what waits, oldest first, for one vectored send;
    // returns how many it filled.
    std::size_t Gather(std::span<iovec> spans) const;
    // Drops the oldest `bytes` (no more than Size()).
    void Consume(std::size_t bytes);
    void Clear();

private:
    std::vector<std::unique_ptr<std::uint8_t[]>> chunks_;
    std::size_t head_ = 0;  // where the oldest byte is in chunks_.front()
    std::size_t size_ = 0;
};

}  // namespace refserver

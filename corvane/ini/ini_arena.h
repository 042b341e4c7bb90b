#pragma once
// The memory of one document's lines: blocks of a fixed size handed out front to back and
// given back all at once, so that a line costs no allocation of its own and a large document
// is released in a few steps. Part of CIniDocument's layout, not an interface of its own; not for
// use by two threads at once.
#include <cstddef>
#include <memory>
#include <memory_resource>
#include <vector>

namespace corvane::ini {

class ChunkArena : public std::pmr::memory_resource {
public:
    ChunkArena() = default;
    ChunkArena(const ChunkArena&) = delete;
    ChunkArena& operator=(const ChunkArena&) = delete;

    // Gives back every block; whatever was allocated from the arena must be gone by then.
    void Release();

private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void*, std::size_t, std::size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }

    struct FreeBlock {
        void operator()(std::byte* block) const;
    };
    // A block of `size` bytes, aligned for every fundamental type; `huge`: aligned to
    // its size and advised as huge pages.
    std::byte* NewBlock(std::size_t size, bool huge);

    std::vector<std::unique_ptr<std::byte, FreeBlock>> m_blocks;
    std::byte* m_next = nullptr;
    std::size_t m_left = 0;
};

}  // namespace corvane::ini

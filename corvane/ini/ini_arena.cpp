#include <corvane/ini/ini_arena.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace corvane::ini {
namespace {
// Blocks grow from small (a game's file fits the first few) to a size where a large document
// wastes little at its end.
constexpr std::size_t kFirstBlock = 16 * 1024;
constexpr std::size_t kBlockSize = 256 * 1024;
// Past a few megabytes a document is large: its blocks are then huge pages where the system
// offers them, which spares it one page fault per 4 KB of lines.
constexpr std::size_t kSmallBlocks = 8;
constexpr std::size_t kHugeBlock = 2 * 1024 * 1024;
}  // namespace

void ChunkArena::FreeBlock::operator()(std::byte* block) const {
    std::free(block);
}

std::byte* ChunkArena::NewBlock(std::size_t size, bool huge) {
    m_blocks.reserve(m_blocks.size() + 1);  // so that keeping the block cannot throw
    void* block = huge ? std::aligned_alloc(kHugeBlock, kHugeBlock) : std::malloc(size);
    if (block == nullptr) throw std::bad_alloc();
    m_blocks.emplace_back(static_cast<std::byte*>(block));
    // Only advice: where huge pages are off, the block is ordinary memory.
    if (huge) ::madvise(block, kHugeBlock, MADV_HUGEPAGE);
    return static_cast<std::byte*>(block);
}

void ChunkArena::Release() {
    m_blocks.clear();
    m_next = nullptr;
    m_left = 0;
}

void* ChunkArena::do_allocate(std::size_t bytes, std::size_t alignment) {
    // Alignments are powers of two, so the padding is a mask rather than a division.
    std::size_t pad = (0 - reinterpret_cast<std::uintptr_t>(m_next)) & (alignment - 1);
    if (m_next != nullptr && pad + bytes <= m_left) {
        void* p = m_next + pad;
        m_next += pad + bytes;
        m_left -= pad + bytes;
        return p;
    }
    bool huge = m_blocks.size() >= kSmallBlocks;
    std::size_t size =
        huge ? kHugeBlock
             : std::min(kBlockSize, kFirstBlock << std::min<std::size_t>(m_blocks.size(), 4));
    // A request that would take much of a block (a very long line) gets a block of its own, and
    // the current block stays in use.
    if (bytes + alignment > size / 4) {
        std::byte* p = NewBlock(bytes + alignment, false);
        return p + ((0 - reinterpret_cast<std::uintptr_t>(p)) & (alignment - 1));
    }
    std::byte* block = NewBlock(size, huge);  // malloc memory is aligned for every fundamental type
    m_next = block + bytes;
    m_left = size - bytes;
    return block;
}

}  // namespace corvane::ini

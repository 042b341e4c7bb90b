#include <corvane/ini/ini_arena.h>

#include <algorithm>
#include <cstdint>

namespace corvane::ini {
namespace {
// Blocks grow from small (a game's file fits the first few) to a size where a large document
// wastes little at its end.
constexpr std::size_t kFirstBlock = 16 * 1024;
constexpr std::size_t kBlockSize = 256 * 1024;
}  // namespace

void ChunkArena::Release() {
    m_blocks.clear();
    m_next = nullptr;
    m_left = 0;
}

void* ChunkArena::do_allocate(std::size_t bytes, std::size_t alignment) {
    std::size_t pad =
        m_next ? (alignment - reinterpret_cast<std::uintptr_t>(m_next) % alignment) % alignment : 0;
    if (m_next != nullptr && pad + bytes <= m_left) {
        void* p = m_next + pad;
        m_next += pad + bytes;
        m_left -= pad + bytes;
        return p;
    }
    std::size_t size = std::min(kBlockSize, kFirstBlock << std::min<std::size_t>(m_blocks.size(), 4));
    // A request that would take much of a block (a very long line) gets a block of its own, and
    // the current block stays in use.
    if (bytes + alignment > size / 4) {
        m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(bytes + alignment));
        std::byte* p = m_blocks.back().get();
        return p + (alignment - reinterpret_cast<std::uintptr_t>(p) % alignment) % alignment;
    }
    m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
    m_next = m_blocks.back().get() + bytes;  // new[] memory is aligned for every fundamental type
    m_left = size - bytes;
    return m_blocks.back().get();
}

}  // namespace corvane::ini

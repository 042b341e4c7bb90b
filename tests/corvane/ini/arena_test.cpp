#include <corvane/ini/ini_arena.h>

#include <cstdint>
#include <cstring>
#include <map>

#include <gtest/gtest.h>

namespace {

TEST(IniArena, AllocationsAreAlignedAndNeverOverlap) {
    corvane::ini::ChunkArena arena;
    // Small ones fill blocks, big ones (beyond a block) get their own; all are written whole.
    const std::size_t sizes[] = {1, 3, 8, 24, 4000, 20000, 70000, 5, 300000, 16, 12000, 2};
    std::map<std::uintptr_t, std::size_t> spans;
    for (int round = 0; round < 20; ++round) {
        for (std::size_t size : sizes) {
            for (std::size_t alignment :
                 {std::size_t{1}, std::size_t{4}, std::size_t{8}, std::size_t{16}}) {
                void* p = arena.allocate(size, alignment);
                auto at = reinterpret_cast<std::uintptr_t>(p);
                EXPECT_EQ(at % alignment, 0u);
                std::memset(p, 0xAB, size);
                auto next = spans.lower_bound(at);
                if (next != spans.end()) {
                    EXPECT_LE(at + size, next->first);
                }
                if (next != spans.begin()) {
                    EXPECT_LE(std::prev(next)->first + std::prev(next)->second, at);
                }
                spans[at] = size;
            }
        }
    }
    arena.Release();
    void* again = arena.allocate(64, 8);
    std::memset(again, 0, 64);
}

}  // namespace

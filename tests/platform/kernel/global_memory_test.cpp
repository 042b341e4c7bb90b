// Global memory blocks: fixed and moveable blocks, locks, resizing, discarding, bad handles.
#include <platform/kernel/error.h>
#include <platform/kernel/global_memory.h>

#include <cstring>

#include <gtest/gtest.h>

namespace {

TEST(GlobalMemory, AFixedBlockIsItsOwnAddress) {
    HGLOBAL p = GlobalAlloc(GPTR, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GlobalLock(p), p);
    EXPECT_EQ(GlobalFlags(p), 0u);  // never locked
    EXPECT_TRUE(GlobalUnlock(p));
    EXPECT_EQ(GlobalSize(p), 16u);
    EXPECT_EQ(GlobalHandle(p), p);
    EXPECT_EQ(std::memcmp(p, "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16), 0);  // GMEM_ZEROINIT
    EXPECT_EQ(GlobalFree(p), nullptr);
}

TEST(GlobalMemory, AMoveableBlockCountsItsLocks) {
    HGLOBAL h = GlobalAlloc(GHND, 8);
    ASSERT_NE(h, nullptr);
    void* p = GlobalLock(h);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p, h);
    EXPECT_EQ(GlobalLock(h), p);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
    EXPECT_EQ(GlobalHandle(p), h);
    EXPECT_TRUE(GlobalUnlock(h));  // still locked once
    SetLastError(1234);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), NO_ERROR);  // unlocked by this call
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, ResizingMovesOnlyWhatMayMove) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 8);
    std::memcpy(GlobalLock(h), "12345678", 8);
    // Locked: it cannot move unless GMEM_MOVEABLE allows it.
    EXPECT_EQ(GlobalReAlloc(h, 1 << 20, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(GlobalSize(h), 8u);
    EXPECT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    const char* p = static_cast<const char*>(GlobalLock(h));
    EXPECT_EQ(std::string(p, 8), "12345678");
    EXPECT_EQ(p[(1 << 20) - 1], 0);
    EXPECT_EQ(GlobalSize(h), std::size_t{1} << 20);
    GlobalFree(h);

    HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 16);
    std::memcpy(fixed, "abcd", 4);
    EXPECT_EQ(GlobalReAlloc(fixed, 4, 0), fixed);   // shrinks in place
    EXPECT_EQ(GlobalReAlloc(fixed, 16, 0), fixed);  // and grows back into its room
    EXPECT_EQ(GlobalReAlloc(fixed, 1 << 20, 0), nullptr);
    HGLOBAL moved = GlobalReAlloc(fixed, 1 << 20, GMEM_MOVEABLE);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(moved), 4), "abcd");
    EXPECT_EQ(GlobalFree(moved), nullptr);
}

TEST(GlobalMemory, DiscardedBlocksKeepTheirHandles) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 0);  // starts out discarded
    EXPECT_EQ(GlobalFlags(h), GMEM_DISCARDED);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_DISCARDED);
    EXPECT_EQ(GlobalReAlloc(h, 4, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    EXPECT_EQ(GlobalSize(h), 4u);
    EXPECT_EQ(*static_cast<const int*>(GlobalLock(h)), 0);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), h);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalFlags(h), GMEM_DISCARDED);
    EXPECT_EQ(GlobalFree(h), nullptr);

    // GMEM_MODIFY makes a fixed block moveable under a handle of its own; the data stays.
    HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 4);
    HGLOBAL moveable = GlobalReAlloc(fixed, 0, GMEM_MODIFY | GMEM_MOVEABLE);
    ASSERT_NE(moveable, nullptr);
    EXPECT_NE(moveable, fixed);
    EXPECT_EQ(GlobalLock(moveable), fixed);
    EXPECT_EQ(GlobalFree(moveable), nullptr);
}

TEST(GlobalMemory, BadHandlesFailWithoutHarm) {
    HGLOBAL freed = GlobalAlloc(GMEM_MOVEABLE, 4);
    GlobalFree(freed);
    int onStack = 0;
    for (HGLOBAL bad : {freed, static_cast<HGLOBAL>(&onStack)}) {
        EXPECT_EQ(GlobalFree(bad), bad);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_EQ(GlobalLock(bad), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(GlobalUnlock(bad));
        EXPECT_EQ(GlobalSize(bad), 0u);
        EXPECT_EQ(GlobalFlags(bad), GMEM_INVALID_HANDLE);
        EXPECT_EQ(GlobalReAlloc(bad, 8, GMEM_MOVEABLE), nullptr);
        EXPECT_EQ(GlobalHandle(bad), nullptr);
    }
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
    EXPECT_EQ(GlobalAlloc(GMEM_MODIFY, 4), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace

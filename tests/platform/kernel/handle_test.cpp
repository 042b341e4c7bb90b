// Every call that takes a kernel handle, given handles that are not of its kind: each refuses
// with ERROR_INVALID_HANDLE and never reads what the handle points to.
#include <platform/kernel/error.h>
#include <platform/kernel/file.h>
#include <platform/kernel/find.h>
#include <platform/kernel/global_memory.h>
#include <platform/kernel/replace_file.h>

#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace {

struct Call {
    const char* name;
    std::function<bool(HANDLE)> refuses;  // whether the answer is the call's failure
    bool isFileCall;                      // takes a file handle (not a search handle)
};

const Call kCalls[] = {
    {"ReadFile",
     [](HANDLE h) {
         char buffer[4];
         DWORD got = 7;
         return !ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got == 0;
     },
     true},
    {"WriteFile",
     [](HANDLE h) {
         DWORD put = 7;
         return !WriteFile(h, "abc", 3, &put, nullptr) && put == 0;
     },
     true},
    {"GetFileSize",
     [](HANDLE h) {
         DWORD high = 7;
         return GetFileSize(h, &high) == INVALID_FILE_SIZE;
     },
     true},
    {"FlushFileBuffers", [](HANDLE h) { return !FlushFileBuffers(h); }, true},
    {"CommitReplacementFile", [](HANDLE h) { return !platform::CommitReplacementFile(h); }, true},
    {"CloseHandle", [](HANDLE h) { return !CloseHandle(h); }, true},
    {"FindNextFileW",
     [](HANDLE h) {
         WIN32_FIND_DATAW data;
         return !FindNextFileW(h, &data);
     },
     false},
    {"FindClose", [](HANDLE h) { return !FindClose(h); }, false},
};

TEST(BadHandles, EveryCallRefusesEveryKind) {
    TempDir dir;
    WriteBytes(dir / "f", "content");
    const HANDLE liveFile = CreateFileW(dir.Wide("f").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    WIN32_FIND_DATAW data;
    const HANDLE liveFind = FindFirstFileW(dir.Wide("*").c_str(), &data);
    ASSERT_NE(liveFile, INVALID_HANDLE_VALUE);
    ASSERT_NE(liveFind, INVALID_HANDLE_VALUE);
    const HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 64);
    const HGLOBAL moveable = GlobalAlloc(GMEM_MOVEABLE, 64);
    // Memory that starts as a file object did, its descriptor 0: taken for a file, a read would
    // wait on standard input.
    std::uint32_t lookalike[32] = {0x46494C45, 0};
    const HANDLE closedFile = CreateFileW(dir.Wide("f").c_str(), GENERIC_READ, 0, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_TRUE(CloseHandle(closedFile));
    const HANDLE closedFind = FindFirstFileW(dir.Wide("*").c_str(), &data);
    ASSERT_TRUE(FindClose(closedFind));

    struct Kind {
        const char* name;
        HANDLE handle;
        bool forFileCalls, forFindCalls;  // which calls it is a bad handle for
    } kinds[] = {
        {"null", nullptr, true, true},
        {"INVALID_HANDLE_VALUE", INVALID_HANDLE_VALUE, true, true},
        {"forged", reinterpret_cast<HANDLE>(std::uintptr_t{0xdead}), true, true},
        {"look-alike", lookalike, true, true},
        {"closed file", closedFile, true, true},
        {"closed search", closedFind, true, true},
        {"fixed memory block", fixed, true, true},
        {"moveable memory block", moveable, true, true},
        {"search handle", liveFind, true, false},
        {"file handle", liveFile, false, true},
    };
    for (const Call& call : kCalls) {
        for (const Kind& kind : kinds) {
            if (!(call.isFileCall ? kind.forFileCalls : kind.forFindCalls)) continue;
            // The current process's own handle on the original, which closing leaves open.
            const bool closesAsTrue =
                std::string_view(call.name) == "CloseHandle" && kind.handle == INVALID_HANDLE_VALUE;
            SCOPED_TRACE(std::string(call.name) + " on " + kind.name);
            SetLastError(0);
            EXPECT_EQ(call.refuses(kind.handle), !closesAsTrue);
            EXPECT_EQ(GetLastError(), closesAsTrue ? 0u : ERROR_INVALID_HANDLE);
        }
    }
    // Refused as the wrong kind, each live handle still works and closes once.
    EXPECT_EQ(GetFileSize(liveFile, nullptr), 7u);
    EXPECT_TRUE(FindNextFileW(liveFind, &data));
    EXPECT_TRUE(CloseHandle(liveFile));
    EXPECT_FALSE(CloseHandle(liveFile));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(FindClose(liveFind));
    EXPECT_EQ(GlobalSize(fixed), 64u);
    EXPECT_EQ(GlobalFree(fixed), nullptr);
    EXPECT_EQ(GlobalFree(moveable), nullptr);
}

TEST(BadHandles, MemoryCallsRefuseFileAndSearchHandles) {
    TempDir dir;
    WriteBytes(dir / "f", "");
    const HANDLE file = CreateFileW(dir.Wide("f").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW(dir.Wide("f").c_str(), &data);
    for (HANDLE handle : {file, find}) {
        SetLastError(0);
        EXPECT_EQ(GlobalLock(handle), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_EQ(GlobalFree(handle), handle);
        EXPECT_EQ(GlobalFlags(handle), GMEM_INVALID_HANDLE);
    }
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_TRUE(FindClose(find));
}

}  // namespace

#include <platform/kernel/error.h>
#include <platform/kernel/file.h>
#include <platform/kernel/replace_file.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace {

HANDLE Open(const std::wstring& path, DWORD access, DWORD disposition) {
    return CreateFileW(path.c_str(), access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

TEST(CreateFileW, OutcomesFollowTheDisposition) {
    TempDir dir;
    WriteBytes(dir / "old", "abc");
    struct Case {
        const char* name;
        DWORD access, disposition;
        bool opens;
        DWORD error;
    } cases[] = {
        {"old", GENERIC_READ, OPEN_EXISTING, true, ERROR_SUCCESS},
        {"missing", GENERIC_READ, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND},
        {"nodir/missing", GENERIC_READ, OPEN_EXISTING, false, ERROR_PATH_NOT_FOUND},
        {"old/below", GENERIC_WRITE, CREATE_ALWAYS, false, ERROR_PATH_NOT_FOUND},
        {"old", GENERIC_WRITE, CREATE_NEW, false, ERROR_FILE_EXISTS},
        {"old", GENERIC_WRITE, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS},
        {"new", GENERIC_WRITE, CREATE_ALWAYS, true, ERROR_SUCCESS},
        {"", GENERIC_READ, OPEN_EXISTING, false, ERROR_ACCESS_DENIED},  // the directory itself
        {"old", GENERIC_READ, 77, false, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(12345);
        HANDLE h = Open(dir.Wide(c.name), c.access, c.disposition);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        EXPECT_EQ(GetLastError(), c.error);
        if (h != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(h));
        }
    }
}

TEST(CreateFileW, CreateAlwaysEmptiesAndReadWriteRoundTrip) {
    TempDir dir;
    WriteBytes(dir / "f", "old content");
    HANDLE w = Open(dir.Wide("f"), GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(w, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(w, "xyz", 3, &written, nullptr));
    EXPECT_EQ(written, 3u);
    CloseHandle(w);

    HANDLE r = Open(dir.Wide("f"), GENERIC_READ, OPEN_EXISTING);
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(r, &high), 3u);
    EXPECT_EQ(high, 0u);
    char buf[8] = {};
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(r, buf, sizeof buf, &got, nullptr));
    EXPECT_EQ(std::string(buf, got), "xyz");
    ASSERT_TRUE(ReadFile(r, buf, sizeof buf, &got, nullptr));  // end of file: success, 0 bytes
    EXPECT_EQ(got, 0u);
    CloseHandle(r);
}

TEST(CreateFileW, NonAsciiNamesAreUtf8OnDisk) {
    TempDir dir;
    HANDLE h = Open(dir.Wide() + L"/配置.ini", GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "\xE9\x85\x8D\xE7\xBD\xAE.ini"));
}

TEST(CreateFileW, TheHandleKeepsToItsAccess) {
    TempDir dir;
    const DWORD kDenied = ERROR_ACCESS_DENIED;
    struct Case {
        DWORD access, disposition;
        const char* left;  // the file's content once opened
        DWORD readError, writeError, flushError;
    } cases[] = {
        {GENERIC_READ, OPEN_EXISTING, "old", 0, kDenied, kDenied},
        {GENERIC_WRITE, OPEN_EXISTING, "old", kDenied, 0, 0},
        {GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, "old", 0, 0, 0},
        {0, OPEN_EXISTING, "old", kDenied, kDenied, kDenied},
        // CREATE_ALWAYS empties the file whatever the handle may do with it.
        {GENERIC_READ, CREATE_ALWAYS, "", 0, kDenied, kDenied},
        {0, CREATE_ALWAYS, "", kDenied, kDenied, kDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.access << " " << c.disposition);
        WriteBytes(dir / "f", "old");
        HANDLE h = Open(dir.Wide("f"), c.access, c.disposition);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
        EXPECT_EQ(GetFileSize(h, nullptr), std::string(c.left).size());  // any access tells it
        char buffer[4];
        DWORD n = 0;
        SetLastError(0);
        EXPECT_EQ(ReadFile(h, buffer, sizeof buffer, &n, nullptr), c.readError == 0);
        EXPECT_EQ(GetLastError(), c.readError);
        SetLastError(0);
        EXPECT_EQ(WriteFile(h, "new", 3, &n, nullptr), c.writeError == 0);
        EXPECT_EQ(GetLastError(), c.writeError);
        SetLastError(0);
        EXPECT_EQ(FlushFileBuffers(h), c.flushError == 0);
        EXPECT_EQ(GetLastError(), c.flushError);
        EXPECT_TRUE(CloseHandle(h));
        if (c.writeError != 0) {
            EXPECT_EQ(ReadBytes(dir / "f"), c.left);
        }
    }
    // TRUNCATE_EXISTING asks for GENERIC_WRITE.
    EXPECT_EQ(Open(dir.Wide("f"), GENERIC_READ, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(ReplacementFile, IsWrittenNotRead) {
    TempDir dir;
    HANDLE h = platform::CreateReplacementFileW(dir.Wide("f").c_str());
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char buffer[4];
    DWORD n = 0;
    EXPECT_FALSE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(CloseHandle(h));
}

TEST(CopyFileW, CopiesAndHonoursFailIfExists) {
    TempDir dir;
    WriteBytes(dir / "a", "alpha");
    WriteBytes(dir / "b", "beta");
    EXPECT_FALSE(CopyFileW(dir.Wide("a").c_str(), dir.Wide("b").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(ReadBytes(dir / "b"), "beta");
    EXPECT_TRUE(CopyFileW(dir.Wide("a").c_str(), dir.Wide("b").c_str(), FALSE));
    EXPECT_EQ(ReadBytes(dir / "b"), "alpha");
    EXPECT_TRUE(CopyFileW(dir.Wide("a").c_str(), dir.Wide("c").c_str(), TRUE));
    EXPECT_EQ(ReadBytes(dir / "c"), "alpha");
    EXPECT_FALSE(CopyFileW(dir.Wide("missing").c_str(), dir.Wide("d").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(std::filesystem::exists(dir / "d"));
}

TEST(CopyFileW, OntoItselfFailsAndKeepsTheFile) {
    TempDir dir;
    WriteBytes(dir / "Same.ini", "whole");
    std::filesystem::create_symlink("Same.ini", dir / "link.ini");
    std::filesystem::create_hard_link(dir / "Same.ini", dir / "hard.ini");
    struct Case {
        const char* target;
        BOOL failIfExists;
        DWORD error;
    } cases[] = {
        {"Same.ini", FALSE, ERROR_SHARING_VIOLATION},
        {"same.INI", FALSE, ERROR_SHARING_VIOLATION},    // by the case rule
        {"Same.ini. ", FALSE, ERROR_SHARING_VIOLATION},  // trailing dots and spaces dropped
        {"link.ini", FALSE, ERROR_SHARING_VIOLATION},
        {"hard.ini", FALSE, ERROR_SHARING_VIOLATION},
        {"Same.ini", TRUE, ERROR_FILE_EXISTS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_FALSE(
            CopyFileW(dir.Wide("Same.ini").c_str(), dir.Wide(c.target).c_str(), c.failIfExists));
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(ReadBytes(dir / "Same.ini"), "whole");
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.ini"));
}

TEST(CreateDirectoryW, CreatesOneLevel) {
    TempDir dir;
    EXPECT_TRUE(CreateDirectoryW(dir.Wide("x").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryW(dir.Wide("x").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryW(dir.Wide("y/z").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(ReplacementFile, OldFileStaysUntilCommit) {
    TempDir dir;
    WriteBytes(dir / "f", "old");
    ::chmod((dir / "f").c_str(), 0640);
    HANDLE h = platform::CreateReplacementFileW(dir.Wide("f").c_str());
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    WriteFile(h, "new!", 4, nullptr, nullptr);
    EXPECT_EQ(ReadBytes(dir / "f"), "old");
    ASSERT_TRUE(platform::CommitReplacementFile(h));
    EXPECT_EQ(ReadBytes(dir / "f"), "new!");
    struct stat st;
    ::stat((dir / "f").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    h = platform::CreateReplacementFileW(dir.Wide("f").c_str());
    WriteFile(h, "abandoned", 9, nullptr, nullptr);
    CloseHandle(h);  // no commit: discarded
    EXPECT_EQ(ReadBytes(dir / "f"), "new!");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(ReplacementFile, ReplacesTheTargetOfASymbolicLink) {
    TempDir dir;
    std::filesystem::create_directory(dir / "real");
    WriteBytes(dir / "real/f.ini", "old");
    std::filesystem::create_symlink("real/f.ini", dir / "link.ini");
    HANDLE h = platform::CreateReplacementFileW(dir.Wide("link.ini").c_str());
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    WriteFile(h, "new", 3, nullptr, nullptr);
    ASSERT_TRUE(platform::CommitReplacementFile(h));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.ini"));
    EXPECT_EQ(ReadBytes(dir / "real/f.ini"), "new");
}

// A file with several names is written in place, so that every name sees the new bytes; until
// the commit writes them nothing changes, and a commit that cannot have the room for them
// (here past a file size limit) fails before any byte changes.
TEST(ReplacementFile, WritesAFileWithSeveralNamesInPlace) {
    TempDir dir;
    WriteBytes(dir / "f", "old");
    std::filesystem::create_hard_link(dir / "f", dir / "g");
    HANDLE h = platform::CreateReplacementFileW(dir.Wide("f").c_str());
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    WriteFile(h, "new!", 4, nullptr, nullptr);
    EXPECT_EQ(ReadBytes(dir / "g"), "old");
    ASSERT_TRUE(platform::CommitReplacementFile(h));
    EXPECT_EQ(ReadBytes(dir / "g"), "new!");
    EXPECT_TRUE(std::filesystem::equivalent(dir / "f", dir / "g"));

    h = platform::CreateReplacementFileW(dir.Wide("g").c_str());
    WriteFile(h, "abandoned", 9, nullptr, nullptr);
    CloseHandle(h);
    EXPECT_EQ(ReadBytes(dir / "f"), "new!");

    h = platform::CreateReplacementFileW(dir.Wide("f").c_str());
    const std::string large(8192, 'x');
    WriteFile(h, large.data(), static_cast<DWORD>(large.size()), nullptr, nullptr);
    struct rlimit saved;
    ::getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    BOOL committed = platform::CommitReplacementFile(h);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(committed);
    EXPECT_EQ(ReadBytes(dir / "g"), "new!");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(ReplacementFile, FailsWhereNoFileCanBeMade) {
    TempDir dir;
    WriteBytes(dir / "plain", "x");
    EXPECT_EQ(platform::CreateReplacementFileW(dir.Wide("plain/f").c_str()), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(platform::CreateReplacementFileW(dir.Wide("missing/f").c_str()),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(platform::CreateReplacementFileW(dir.Wide().c_str()), INVALID_HANDLE_VALUE);
}

}  // namespace

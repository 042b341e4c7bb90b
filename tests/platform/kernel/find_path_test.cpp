#include <platform/kernel/error.h>
#include <platform/kernel/find.h>
#include <platform/kernel/internal/wide_path.h>
#include <platform/kernel/path.h>

#include <unistd.h>

#include <set>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace {

TEST(FindFirstFileW, FindsNamesAndWildcards) {
    TempDir dir;
    WriteBytes(dir / "a.ini", "12345");
    WriteBytes(dir / "b.ini", "");
    WriteBytes(dir / "c.txt", "");
    std::filesystem::create_directory(dir / "sub");

    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(dir.Wide("a.ini").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, L"a.ini");
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_FALSE(FindNextFileW(find, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(find));

    find = FindFirstFileW(dir.Wide("sub").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    FindClose(find);

    std::set<std::wstring> names;
    find = FindFirstFileW(dir.Wide("*.ini").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do names.insert(data.cFileName);
    while (FindNextFileW(find, &data));
    FindClose(find);
    EXPECT_EQ(names, (std::set<std::wstring>{L"a.ini", L"b.ini"}));

    EXPECT_EQ(FindFirstFileW(dir.Wide("none").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileW(dir.Wide("nodir/*.ini").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

std::wstring FullPath(const std::wstring& name) {
    wchar_t buffer[MAX_PATH];
    DWORD n = GetFullPathNameW(name.c_str(), MAX_PATH, buffer, nullptr);
    return n == 0 || n >= MAX_PATH ? L"<fail>" : std::wstring(buffer, n);
}

TEST(GetFullPathNameW, FoldsLexically) {
    TempDir dir;
    std::filesystem::create_directory(dir / "real");
    std::filesystem::create_symlink(dir / "real", dir / "link");
    std::wstring base = dir.Wide();
    std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    struct Case {
        std::wstring in, out;
    } cases[] = {
        {L"/", L"/"},
        {L"/..", L"/"},
        {L"/a/./b//c/../d", L"/a/b/d"},
        {L"/a/b/", L"/a/b/"},
        {L"/a/b/..", L"/a"},
        {L"x.ini", base + L"/x.ini"},
        {L"./sub/../x.ini", base + L"/x.ini"},
        {L"link/../x.ini", base + L"/x.ini"},  // ".." folds the link's name, not its target
    };
    for (const Case& c : cases)
        EXPECT_EQ(FullPath(c.in), c.out) << std::string(c.in.begin(), c.in.end());
    std::filesystem::current_path(saved);
}

TEST(GetFullPathNameW, ReportsTheSizeNeededAndTheFilePart) {
    wchar_t small[4];
    EXPECT_EQ(GetFullPathNameW(L"/abc/def", 4, small, nullptr), 9u);
    wchar_t buffer[16];
    LPWSTR part = nullptr;
    EXPECT_EQ(GetFullPathNameW(L"/abc/def", 16, buffer, &part), 8u);
    EXPECT_STREQ(part, L"def");
    GetFullPathNameW(L"/abc/", 16, buffer, &part);
    EXPECT_EQ(part, nullptr);
    EXPECT_EQ(GetFullPathNameW(L"", 16, buffer, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
}

TEST(WidePath, NonUtf8BytesRoundTrip) {
    std::string bytes = "caf\xC3\xA9-\xFF\xC3(";
    std::wstring wide = platform::PathFromBytes(bytes);
    EXPECT_EQ(wide.substr(0, 5), L"café-");
    EXPECT_EQ(platform::PathToBytes(wide), bytes);
}

}  // namespace

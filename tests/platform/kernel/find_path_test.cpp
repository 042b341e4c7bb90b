#include <platform/kernel/error.h>
#include <platform/kernel/find.h>
#include <platform/kernel/internal/wide_path.h>
#include <platform/kernel/path.h>

#include <unistd.h>

#include <map>
#include <set>
#include <vector>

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

// The names a search finds, or its last error as text.
std::string Found(const std::wstring& pattern) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return "error " + std::to_string(GetLastError());
    std::set<std::string> names;
    do names.insert(platform::PathToBytes(data.cFileName));
    while (FindNextFileW(find, &data));
    FindClose(find);
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : " ") + name;
    return out;
}

TEST(FindFirstFileW, MatchesAsTheOriginal) {
    TempDir dir;
    for (const char* name : {"README", "a", "a.ini", "B.INI", ".hidden", "a.b.c"})
        WriteBytes(dir / name, "");
    std::filesystem::create_directory(dir / "Sub");
    const std::string self = dir.path().filename().string();
    struct Case {
        const char* pattern;
        std::string found;
    } cases[] = {
        {"*", ". .. .hidden B.INI README Sub a a.b.c a.ini"},
        {"*.*", ". .. .hidden B.INI README Sub a a.b.c a.ini"},
        {"*.INI", "B.INI a.ini"},
        {"*.", ". .. README Sub a"},   // names without a "."
        {"*. ", ". .. README Sub a"},  // dots and spaces at the end as one "."
        {"* .", ". .. README Sub a"},
        {"*..", ". .. README Sub a"},
        {"?.", ". a"},  // a final "." matches the end of the name
        {"a?.", "a"},
        {"*i ", "B.INI a.ini"},  // spaces at the end go
        {"a.ini.", "a.ini"},     // one name, without its trailing dots and spaces
        {"a.ini . ", "a.ini"},
        {"a.*", "a a.b.c a.ini"},
        {"?", "a"},  // never "." or ".."
        {"??", "a"},
        {"??????", "README Sub a"},  // up to six characters
        {".*", ". .. .hidden"},
        {"readme", "README"},  // one name, as stored
        {"sub/.", "Sub"},      // a folder by its own name
        {"Sub/..", self},
        {"Sub/", "error 2"},  // ERROR_FILE_NOT_FOUND for a separator at the end
        {"*.none", "error 2"},
        {"none", "error 2"},
        {"nodir/*.ini", "error 3"},  // ERROR_PATH_NOT_FOUND
        {"nodir/a", "error 3"},
    };
    for (const Case& c : cases) EXPECT_EQ(Found(dir.Wide(c.pattern)), c.found) << c.pattern;
    EXPECT_EQ(Found(L"/"), "error 2");
    const std::string root = Found(L"/*");
    EXPECT_EQ(root.find(". "), std::string::npos) << root;  // the root has no "." or ".."
}

TEST(FindFirstFileW, ListsTheDotEntriesFirstAndFilesAsArchived) {
    TempDir dir;
    for (const char* name : {"+plus", "-dash", ".dotfile", "plain", "readonly"})
        WriteBytes(dir / name, "");
    std::filesystem::create_directory(dir / "folder");
    std::filesystem::permissions(dir / "readonly", std::filesystem::perms::owner_read);
    std::vector<std::pair<std::string, DWORD>> listed;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(dir.Wide("*").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do listed.emplace_back(platform::PathToBytes(data.cFileName), data.dwFileAttributes);
    while (FindNextFileW(find, &data));
    FindClose(find);
    ASSERT_EQ(listed.size(), 8u);
    EXPECT_EQ(listed[0].first, ".");
    EXPECT_EQ(listed[1].first, "..");
    const std::map<std::string, DWORD> attributes(listed.begin(), listed.end());
    EXPECT_EQ(attributes.at("."), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(attributes.at("folder"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(attributes.at("plain"), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(attributes.at(".dotfile"), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(attributes.at("readonly"), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
}

TEST(GetFullPathNameW, LeavesTheLastErrorAloneOnSuccess) {
    wchar_t buffer[16];
    SetLastError(1234);
    EXPECT_EQ(GetFullPathNameW(L"/abc/def", 16, buffer, nullptr), 8u);
    EXPECT_EQ(GetFullPathNameW(L"/abc/def", 4, buffer, nullptr), 9u);  // the size needed
    EXPECT_EQ(GetLastError(), 1234u);
}

TEST(CurrentDirectory, GetAndSetAsTheOriginal) {
    TempDir dir;
    WriteBytes(dir / "file", "");
    const std::filesystem::path saved = std::filesystem::current_path();
    ASSERT_TRUE(SetCurrentDirectoryW(dir.Wide().c_str()));
    const std::wstring expected = dir.Wide();
    EXPECT_EQ(GetCurrentDirectoryW(0, nullptr), expected.size() + 1);
    wchar_t small[4];
    EXPECT_EQ(GetCurrentDirectoryW(4, small), expected.size() + 1);
    std::vector<wchar_t> buffer(expected.size() + 1);
    ASSERT_EQ(GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data()),
              expected.size());
    EXPECT_EQ(std::wstring(buffer.data()), expected);

    struct Case {
        const char* path;
        DWORD error;
    } cases[] = {
        {"missing", ERROR_FILE_NOT_FOUND},
        {"missing/below", ERROR_PATH_NOT_FOUND},
        {"file", ERROR_DIRECTORY},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(SetCurrentDirectoryW(dir.Wide(c.path).c_str())) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
    EXPECT_EQ(std::filesystem::current_path(), dir.path());  // failures change nothing
    std::filesystem::current_path(saved);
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
        {L"/a/b. .", L"/a/b"},                 // dots and spaces that end the name go
        {L"/a./b", L"/a./b"},                  // only at the end
        {L"/a/b. /", L"/a/b. /"},              // not before a separator
        {L"/a/...", L"/a/..."},                // nor when nothing else is left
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

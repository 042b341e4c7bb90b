#include <corvane/ini/ini_paths.h>

#include <gtest/gtest.h>

#include "ini_test_support.h"

namespace {

using namespace corvane::ini;

class IniPaths : public ::testing::Test {
protected:
    IniPaths() : m_saved(std::filesystem::current_path()) {
        std::filesystem::current_path(m_dir.path());
    }
    ~IniPaths() override { std::filesystem::current_path(m_saved); }

    TempDir m_dir;
    std::filesystem::path m_saved;
};

TEST_F(IniPaths, DirectoryPartOfFilePaths) {
    std::wstring cwd = m_dir.Wide();
    struct Case {
        std::wstring path, directory;
    } cases[] = {
        {L"/games/client.ini", L"/games"},
        {L"client.ini", cwd},
        {L"/client.ini", L"/"},
        {L"/games/../cfg/./client.ini", L"/cfg"},  // a path from the root is made absolute first
        {L"cfg/client.ini", L"cfg"},
        {L"", L""},
        {L"/", L"/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDirectoryPart(c.path.c_str()), c.directory) << Utf8(c.path);
}

TEST_F(IniPaths, FullPathIsLexical) {
    EXPECT_EQ(GetFullPath(L"a/../b.ini"), m_dir.Wide() + L"/b.ini");
    EXPECT_EQ(GetFullPath(L"/"), L"/");
    EXPECT_EQ(GetFullPath(L""), L"");
}

TEST_F(IniPaths, PathsBeyondTheBufferFailInsteadOfBeingCut) {
    std::wstring longName = L"/" + std::wstring(300, L'd');
    EXPECT_EQ(GetFullPath(longName.c_str()), L"");
    EXPECT_EQ(GetDirectoryPart((longName + L"/f.ini").c_str()), L"");
    EXPECT_EQ(CreateDirectoryPath(longName.c_str(), nullptr), 0);
    EXPECT_EQ(PathExists(longName.c_str()), 0);
    // 259 units fit; a relative name that becomes longer than that does not.
    std::wstring fits = L"/" + std::wstring(258, L'x');
    EXPECT_EQ(GetFullPath(fits.c_str()), fits);
    EXPECT_EQ(GetFullPath(std::wstring(258, L'x').c_str()), L"");
    // Characters above U+FFFF take two units of the limit.
    std::wstring astral = L"/" + std::wstring(130, L'\x1F600');
    EXPECT_EQ(GetFullPath(astral.c_str()), L"");
}

TEST_F(IniPaths, CreateDirectoryPathMakesEveryMissingLevel) {
    std::filesystem::create_directory(m_dir / "a");
    EXPECT_EQ(CreateDirectoryPath(m_dir.Wide("a/b/c").c_str(), nullptr), 1);
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / "a/b/c"));
    EXPECT_EQ(CreateDirectoryPath(m_dir.Wide("a/b/c").c_str(), nullptr), 1);  // exists
    EXPECT_EQ(CreateDirectoryPath(L"rel/x/", nullptr), 1);
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / "rel/x"));
    EXPECT_EQ(CreateDirectoryPath(L"ab", nullptr), 1);  // short names are names here, not drives
    EXPECT_EQ(CreateDirectoryPath(L"/", nullptr), 1);
    EXPECT_EQ(CreateDirectoryPath(L"", nullptr), 0);
    WriteBytes(m_dir / "file", "");
    EXPECT_EQ(CreateDirectoryPath(m_dir.Wide("file/sub").c_str(), nullptr), 0);
    EXPECT_EQ(PathExists(m_dir.Wide("a/b").c_str()), 1);
    EXPECT_EQ(PathExists(m_dir.Wide("a/nothing").c_str()), 0);
}

// The find-first-file call lists a symbolic link itself, whether or not it leads anywhere.
TEST_F(IniPaths, ADanglingSymbolicLinkExists) {
    std::filesystem::create_symlink("nowhere.ini", m_dir / "dangling.ini");
    EXPECT_EQ(PathExists(L"dangling.ini"), 1);
    EXPECT_EQ(PathExists(m_dir.Wide("dangling.ini").c_str()), 1);
    EXPECT_EQ(PathExists(L"nowhere.ini"), 0);
}

TEST_F(IniPaths, CompareFileSizes) {
    WriteBytes(m_dir / "ten1", "0123456789");
    WriteBytes(m_dir / "ten2", "abcdefghij");
    WriteBytes(m_dir / "three", "abc");
    EXPECT_EQ(CompareFileSizes(L"ten1", L"ten2"), 1);
    EXPECT_EQ(CompareFileSizes(L"ten1", L"three"), 0);
    EXPECT_EQ(CompareFileSizes(L"ten1", L"missing"), -1);
    EXPECT_EQ(CompareFileSizes(L"missing", L"ten1"), -1);
}

}  // namespace

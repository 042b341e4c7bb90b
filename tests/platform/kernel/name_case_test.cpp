// The file-name case rule: the exact name first, then each missing component without regard to
// case, in every call that looks up existing files; creation uses the name as given.
#include <platform/base/utf8.h>
#include <platform/kernel/error.h>
#include <platform/kernel/file.h>
#include <platform/kernel/find.h>
#include <platform/kernel/internal/wide_path.h>
#include <platform/kernel/path.h>
#include <platform/kernel/replace_file.h>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace {

class NameCase : public ::testing::Test {
protected:
    NameCase() {
        std::filesystem::create_directories(dir_ / "Config");
        std::filesystem::create_directories(dir_ / "Twins");
        WriteBytes(dir_ / "Config" / "Client.ini", "mixed");
        WriteBytes(dir_ / "Config" / "Exact.ini", "mixed exact");
        WriteBytes(dir_ / "Config" / "exact.ini", "exact");
        WriteBytes(dir_ / "Twins" / "Case.ini", "Case");
        WriteBytes(dir_ / "Twins" / "CASE.INI", "CASE");
        WriteBytes(dir_ / "Config" / "\xC3\x84rger.ini", "umlaut");  // "Ärger.ini"
    }

    // A name under the directory, as wide text.
    std::wstring At(const std::string& utf8) const {
        return platform::PathFromBytes((dir_ / utf8).string());
    }

    // The bytes read through CreateFileW, or the last error as text.
    std::string Read(const std::wstring& name) {
        HANDLE file = CreateFileW(At(platform::ToUtf8(name)).c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return "error " + std::to_string(GetLastError());
        char buffer[64];
        DWORD got = 0;
        ReadFile(file, buffer, sizeof buffer, &got, nullptr);
        CloseHandle(file);
        return std::string(buffer, got);
    }

    HANDLE Create(const std::string& name, DWORD disposition) {
        return CreateFileW(At(name).c_str(), GENERIC_WRITE, 0, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    TempDir dir_;
};

TEST_F(NameCase, ExistingFilesOpenWhateverTheCaseOfTheirNames) {
    struct Case {
        std::wstring name;
        std::string content;
    } cases[] = {
        {L"Config/Client.ini", "mixed"},
        {L"config/client.ini", "mixed"},
        {L"CONFIG/CLIENT.INI", "mixed"},
        {L"config/exact.ini", "exact"},  // the exact name wins over a case variant
        {L"CONFIG/Exact.ini", "mixed exact"},
        {L"twins/case.ini", "CASE"},  // neither exact: the first in byte order
        {L"config/ärger.INI", "umlaut"},
        {L"config/none.ini", "error 2"},     // ERROR_FILE_NOT_FOUND
        {L"nowhere/client.ini", "error 3"},  // ERROR_PATH_NOT_FOUND
    };
    for (const Case& c : cases) EXPECT_EQ(Read(c.name), c.content) << platform::ToUtf8(c.name);
}

TEST_F(NameCase, TrailingDotsAndSpacesOfTheLastComponentAreDropped) {
    struct Case {
        std::wstring name;
        std::string content;
    } cases[] = {
        {L"Config/Client.ini.", "mixed"},
        {L"Config/Client.ini ", "mixed"},
        {L"config/client.INI. .", "mixed"},  // then the case rule
        {L"Config/exact.ini...", "exact"},
        {L"Config./Client.ini", "error 3"},  // only the last component
    };
    for (const Case& c : cases) EXPECT_EQ(Read(c.name), c.content) << platform::ToUtf8(c.name);

    HANDLE file = Create("Config/Fresh.ini. ", CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "Config" / "Fresh.ini"));
    EXPECT_TRUE(CreateDirectoryW(At("Config/Sub.").c_str(), nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "Config" / "Sub"));

    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(At("config/client.ini .").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, L"Client.ini");
    FindClose(find);

    file = platform::CreateReplacementFileW(At("Config/Client.ini.").c_str());
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    WriteFile(file, "saved", 5, nullptr, nullptr);
    ASSERT_TRUE(platform::CommitReplacementFile(file));
    EXPECT_EQ(ReadBytes(dir_ / "Config" / "Client.ini"), "saved");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Config" / "Client.ini."));
}

TEST_F(NameCase, CreationReusesAnExistingNameAndOtherwiseKeepsTheNameGiven) {
    HANDLE file = Create("config/CLIENT.INI", CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    WriteFile(file, "new", 3, nullptr, nullptr);
    CloseHandle(file);
    EXPECT_EQ(ReadBytes(dir_ / "Config" / "Client.ini"), "new");

    EXPECT_EQ(Create("config/client.INI", CREATE_NEW), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);

    file = Create("config/Fresh.ini", CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "Config" / "Fresh.ini"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "config"));

    EXPECT_TRUE(CreateDirectoryW(At("CONFIG/Sub").c_str(), nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "Config" / "Sub"));
    EXPECT_FALSE(CreateDirectoryW(At("config/sub").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

    EXPECT_TRUE(CopyFileW(At("config/client.ini").c_str(), At("CONFIG/copy.ini").c_str(), TRUE));
    EXPECT_EQ(ReadBytes(dir_ / "Config" / "copy.ini"), "new");
}

TEST_F(NameCase, ASaveReplacesTheFileThatOpeningReads) {
    HANDLE file = platform::CreateReplacementFileW(At("config/CLIENT.INI").c_str());
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    WriteFile(file, "saved", 5, nullptr, nullptr);
    ASSERT_TRUE(platform::CommitReplacementFile(file));
    EXPECT_EQ(ReadBytes(dir_ / "Config" / "Client.ini"), "saved");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Config" / "CLIENT.INI"));

    ASSERT_TRUE(CopyFileW(At("config/exact.ini").c_str(), At("CONFIG/client.ini").c_str(), FALSE));
    EXPECT_EQ(ReadBytes(dir_ / "Config" / "Client.ini"), "exact");
    EXPECT_EQ(Read(L"Config/Client.ini"), "exact");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Config" / "client.ini"));
}

TEST_F(NameCase, FindingAndTheCurrentDirectoryFollowTheRule) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(At("CONFIG/CLIENT.INI").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, L"Client.ini");  // the name as stored
    FindClose(find);
    find = FindFirstFileW(At("config/client.*").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, L"Client.ini");
    FindClose(find);

    const std::filesystem::path saved = std::filesystem::current_path();
    EXPECT_TRUE(SetCurrentDirectoryW(At("config").c_str()));
    EXPECT_EQ(std::filesystem::current_path(), dir_ / "Config");
    std::filesystem::current_path(saved);
}

}  // namespace

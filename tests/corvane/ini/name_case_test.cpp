// The INI paths find an existing file and its folders whatever the case of the names given, as
// a program written for the original expects ("client.ini" reads Client.ini).
#include <corvane/ini/CIniDocument.h>
#include <corvane/ini/ini_paths.h>

#include <gtest/gtest.h>

#include "ini_test_support.h"

namespace {

using namespace corvane::ini;

TEST(IniNameCase, LoadingAndThePathUtilitiesFollowTheCaseRule) {
    TempDir dir;
    std::filesystem::create_directories(dir / "Games" / "Config");
    WriteBytes(dir / "Games" / "Config" / "Client.ini", "[Server]\r\nServerIP=10.0.0.7\r\n");
    const std::wstring file = dir.Wide("games/config/client.ini");

    CIniDocument doc;
    ASSERT_EQ(doc.Load(file.c_str(), nullptr), 1);
    EXPECT_EQ(doc.GetString(L"Server", L"ServerIP", L"127.0.0.1", nullptr, 0), L"10.0.0.7");

    EXPECT_EQ(PathExists(dir.Wide("GAMES/CONFIG").c_str()), 1);
    EXPECT_EQ(PathExists(file.c_str()), 1);
    EXPECT_EQ(CompareFileSizes(file.c_str(), dir.Wide("Games/Config/Client.ini").c_str()), 1);

    // Missing levels are made inside the folders that exist, under the names given.
    EXPECT_EQ(CreateDirectoryPath(dir.Wide("games/CONFIG/Logs/Today").c_str(), nullptr), 1);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Games" / "Config" / "Logs" / "Today"));
    EXPECT_FALSE(std::filesystem::exists(dir / "games"));
}

}  // namespace

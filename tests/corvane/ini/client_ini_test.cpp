#include <corvane/connection/CCorvane.h>

#include <sys/stat.h>

#include <clocale>
#include <cstdarg>

#include <gtest/gtest.h>

#include "ini_test_support.h"

namespace {

class QuietCorvane : public CCorvane {
public:
    // The status messages as "code format|argument".
    std::vector<std::wstring> statuses;

protected:
    void OnStatusMessage(int code, const wchar_t* format, ...) override {
        va_list args;
        va_start(args, format);
        const wchar_t* argument = va_arg(args, const wchar_t*);
        va_end(args);
        statuses.push_back(std::to_wstring(code) + L" " + format + L"|" + argument);
    }
    void OnConnectionInit(BOOL) override {}
};

class ClientIni : public ::testing::Test {
protected:
    std::wstring Load(const std::string& name) {
        m_client.LoadClientIni(m_dir.Wide(name).c_str());
        return m_client.GetClientConfig()->szServerIP;
    }
    int Port() const { return m_client.GetClientConfig()->nServerPort; }

    ScopedThreadLocale m_locale{1033};
    TempDir m_dir;
    QuietCorvane m_client;
};

TEST_F(ClientIni, ConfigIsZeroBeforeLoading) {
    EXPECT_STREQ(m_client.GetClientConfig()->szServerIP, L"");
    EXPECT_EQ(Port(), 0);
}

TEST_F(ClientIni, ACompleteFileIsReadAndNotRewritten) {
    std::string text = "[Server]\r\nServerIP = 10.1.2.3 ; lobby\r\nServerPort=7000\r\n";
    WriteBytes(m_dir / "c.ini", text);
    struct stat before;
    ::stat((m_dir / "c.ini").c_str(), &before);
    EXPECT_EQ(Load("c.ini"), L"10.1.2.3");
    EXPECT_EQ(Port(), 7000);
    struct stat after;
    ::stat((m_dir / "c.ini").c_str(), &after);
    EXPECT_EQ(ReadBytes(m_dir / "c.ini"), text);
    EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(ClientIni, AMissingFileIsCreatedWithTheDefaults) {
    EXPECT_EQ(Load("new/dirs/c.ini"), L"127.0.0.1");
    EXPECT_EQ(Port(), 0);
    EXPECT_EQ(ReadBytes(m_dir / "new/dirs/c.ini"),
              "\r\n[Server]\r\nServerIP=127.0.0.1\r\nServerPort=0\r\n");
}

TEST_F(ClientIni, AMissingPortIsAdded) {
    WriteBytes(m_dir / "c.ini", "[Server]\r\nServerIP=game.example\r\n\r\n[Other]\r\nx=1\r\n");
    EXPECT_EQ(Load("c.ini"), L"game.example");
    EXPECT_EQ(Port(), 0);
    EXPECT_EQ(ReadBytes(m_dir / "c.ini"),
              "[Server]\r\nServerIP=game.example\r\nServerPort=0\r\n\r\n[Other]\r\nx=1\r\n");
}

TEST_F(ClientIni, AFileThatCannotBeReadIsLeftAlone) {
    std::filesystem::create_directory(m_dir / "dir.ini");  // exists, cannot be opened as a file
    EXPECT_EQ(Load("dir.ini"), L"127.0.0.1");
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / "dir.ini"));

    if (::geteuid() != 0) {  // root reads any file
        WriteBytes(m_dir / "locked.ini", "[Server]\r\nServerIP=1.1.1.1\r\n");
        ::chmod((m_dir / "locked.ini").c_str(), 0200);
        EXPECT_EQ(Load("locked.ini"), L"127.0.0.1");
        ::chmod((m_dir / "locked.ini").c_str(), 0600);
        EXPECT_EQ(ReadBytes(m_dir / "locked.ini"), "[Server]\r\nServerIP=1.1.1.1\r\n");
    }
}

TEST_F(ClientIni, AnAddressLongerThanTheRecordHoldsIsNotCut) {
    std::string host(33, 'h');
    WriteBytes(m_dir / "c.ini", "[Server]\r\nServerIP=" + host + "\r\nServerPort=1\r\n");
    EXPECT_EQ(Load("c.ini"), L"");
    EXPECT_EQ(Port(), 1);
    std::string fits(32, 'h');
    WriteBytes(m_dir / "c.ini", "[Server]\r\nServerIP=" + fits + "\r\nServerPort=1\r\n");
    EXPECT_EQ(Load("c.ini"), std::wstring(fits.begin(), fits.end()));
}

// A GBK file read as UTF-8: the port's full-width digits do not decode, which is said once, and
// the address written back beside them leaves every byte of the file as it was.
TEST_F(ClientIni, AValueThatDoesNotDecodeIsReportedAndItsBytesKept) {
    ScopedThreadLocale processLocale(LOCALE_USER_DEFAULT);
    const std::string gbk =
        "; \xD3\xCE\xCF\xB7\xC5\xE4\xD6\xC3\r\n[Server]\r\n"                   // ; 游戏配置
        "ServerPort=\xA3\xB8\xA3\xB0\xA3\xB8\xA3\xB0 ; \xB6\xCB\xBF\xDA\r\n";  // ８０８０ ; 端口
    // UTF-8 as a user's machine has it (the process locale) and as a program may ask for it.
    std::string saved;
    for (const bool fromLocale : {true, false}) {
        SCOPED_TRACE(fromLocale ? "a UTF-8 process locale" : "CORVANE_ANSI_CODE_PAGE=65001");
        WriteBytes(m_dir / "c.ini", gbk);
        m_client.statuses.clear();
        {
            ScopedEnvironment utf8("CORVANE_ANSI_CODE_PAGE", fromLocale ? "" : "65001");
            const std::string previous = std::setlocale(LC_CTYPE, nullptr);
            if (fromLocale) {
                ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
            }
            EXPECT_EQ(Load("c.ini"), L"127.0.0.1");
            std::setlocale(LC_CTYPE, previous.c_str());
            EXPECT_EQ(Port(), 0);
        }
        EXPECT_EQ(m_client.statuses,
                  std::vector<std::wstring>{L"103 配置文件中的 %s 无法读取|ServerPort"});
        saved = ReadBytes(m_dir / "c.ini");
        EXPECT_EQ(saved, gbk + "ServerIP=127.0.0.1\r\n");
    }

    // In the file's own code page the same file reads whole, and nothing is said.
    m_client.statuses.clear();
    ScopedEnvironment chinese("CORVANE_ANSI_CODE_PAGE", "936");
    EXPECT_EQ(Load("c.ini"), L"127.0.0.1");
    EXPECT_EQ(Port(), 8080);
    EXPECT_TRUE(m_client.statuses.empty());
    EXPECT_EQ(ReadBytes(m_dir / "c.ini"), saved);
}

// ".." after a directory that does not exist yet: the directories made and the file written
// are the ones the path names, and the next load reads that file.
TEST_F(ClientIni, APathThroughMissingDirectoriesIsResolvedOnce) {
    EXPECT_EQ(Load("nd/x/../c.ini"), L"127.0.0.1");
    EXPECT_EQ(ReadBytes(m_dir / "nd/c.ini"),
              "\r\n[Server]\r\nServerIP=127.0.0.1\r\nServerPort=0\r\n");
    EXPECT_FALSE(std::filesystem::exists(m_dir / "nd/x"));
    WriteBytes(m_dir / "nd/c.ini", "[Server]\r\nServerIP=10.9.8.7\r\nServerPort=9\r\n");
    EXPECT_EQ(Load("nd/x/../c.ini"), L"10.9.8.7");
    EXPECT_EQ(Port(), 9);
}

}  // namespace

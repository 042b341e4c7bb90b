// Runs corvane-demo as a program: headless, with the embedded server, in a temporary working
// folder; checks its exit status, its summary and what it left in the folder.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <tests/platform/kernel/temp_dir.h>
#include <tests/support/child_process.h>

namespace {

namespace fs = std::filesystem;

// `fontFolder`, when given, is where the demo looks for its fonts. Its standard output and
// error together are the run's `out`.
test_support::ChildRun RunDemo(const std::vector<std::string>& args,
                               const std::string& fontFolder = "") {
    test_support::ChildCommand command{{CORVANE_DEMO_PROGRAM, "--display", "headless"},
                                       {},
                                       test_support::ErrorOutput::kWithOutput};
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    if (!fontFolder.empty()) command.environment.emplace_back("CORVANE_FONT_DIR", fontFolder);
    return test_support::Run(command);
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t U32At(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

// A loopback TCP port that nothing listens on (bound, then closed again).
std::uint16_t UnusedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

TEST(CorvaneDemo, WalksTheWholeRoadHeadlessAndWritesOnlyIntoItsFolder) {
    TempDir folder;
    const test_support::ChildRun run =
        RunDemo({"--workdir", folder.path().string(), "--steps", "60"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("summary: ini=ok link=ok peers=ok scene=ok message=ok"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("-- all steps succeeded"), std::string::npos);
    // The library's status texts, formatted with wide %s and printed as UTF-8.
    EXPECT_NE(run.out.find("status 0: 连接服务器 127.0.0.1:"), std::string::npos);
    EXPECT_NE(run.out.find("status 0: 初始化会话信息"), std::string::npos);

    std::set<std::string> written;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        written.insert(entry.path().filename().string());
    EXPECT_EQ(written,
              (std::set<std::string>{"client.ini", "message.png", "scene.bmp", "scene.png"}));

    const std::string ini = ReadFile(folder.path() / "client.ini");
    EXPECT_NE(ini.find("ServerIP=127.0.0.1"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("ServerPort=0"), std::string::npos) << "the server's port was not stored";

    const std::string bmp = ReadFile(folder.path() / "scene.bmp");
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(U32At(bmp, 18), 640u);
    EXPECT_EQ(U32At(bmp, 22), 480u);
    EXPECT_EQ(ReadFile(folder.path() / "scene.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(ReadFile(folder.path() / "message.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST(CorvaneDemo, TheFewestStepsTheOptionsAllowStillPlayTheScene) {
    TempDir folder;
    const test_support::ChildRun run =
        RunDemo({"--workdir", folder.path().string(), "--steps", "1"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("scene=ok"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("1 cards dealt"), std::string::npos) << run.out;
}

TEST(CorvaneDemo, AFailedStepGivesExitStatusOneAndNamesIt) {
    TempDir folder;
    const std::string server = "127.0.0.1:" + std::to_string(UnusedPort());
    const test_support::ChildRun run =
        RunDemo({"--workdir", folder.path().string(), "--steps", "5", "--server", server});
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("status 101: 连接服务器失败"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("link=FAILED"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("-- some steps FAILED"), std::string::npos);
}

TEST(CorvaneDemo, WithoutFontsTheMessageStepFailsAndSaysWhat) {
    TempDir folder, noFonts;
    const test_support::ChildRun run =
        RunDemo({"--workdir", folder.path().string(), "--steps", "60"}, noFonts.path().string());
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("scene=ok message=FAILED"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("no font to draw text with"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("apt-get install fonts-arphic-uming"), std::string::npos);
    EXPECT_NE(run.out.find("cannot show the message box"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder.path() / "message.png"));
}

TEST(CorvaneDemo, BadOptionsExitWithStatusTwoAndSayWhy) {
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--steps", "0"}, "--steps '0'"},
        {{"--steps", "12x"}, "--steps '12x'"},
        {{"--server", "localhost"}, "expected HOST:TCPPORT[:UDPPORT]"},
        {{"--server", "127.0.0.1:70000"}, "expected HOST:TCPPORT[:UDPPORT]"},
        {{"--workdir"}, "--workdir needs a value"},
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const test_support::ChildRun run = RunDemo(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    }
    const test_support::ChildRun help = RunDemo({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--workdir DIR"), std::string::npos);
}

}  // namespace

// Runs corvane-demo as a program: headless, with the embedded server, in a temporary working
// folder; checks its exit status, its summary and what it left in the folder.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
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

namespace {

namespace fs = std::filesystem;

struct DemoRun {
    int status = -1;  // the exit status; -1 when it did not exit normally
    std::string output;
};

// `fontFolder`, when given, is where the demo looks for its fonts.
DemoRun RunDemo(const std::vector<std::string>& args, const std::string& fontFolder = "") {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        if (!fontFolder.empty()) setenv("CORVANE_FONT_DIR", fontFolder.c_str(), 1);
        std::vector<std::string> words{CORVANE_DEMO_PROGRAM, "--display", "headless"};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    DemoRun run;
    char buffer[4096];
    for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, got);
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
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
    const DemoRun run = RunDemo({"--workdir", folder.path().string(), "--steps", "60"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("summary: ini=ok link=ok peers=ok scene=ok message=ok"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("-- all steps succeeded"), std::string::npos);
    // The library's status texts, formatted with wide %s and printed as UTF-8.
    EXPECT_NE(run.output.find("status 0: 连接服务器 127.0.0.1:"), std::string::npos);
    EXPECT_NE(run.output.find("status 0: 初始化会话信息"), std::string::npos);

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
    const DemoRun run = RunDemo({"--workdir", folder.path().string(), "--steps", "1"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("scene=ok"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("1 cards dealt"), std::string::npos) << run.output;
}

TEST(CorvaneDemo, AFailedStepGivesExitStatusOneAndNamesIt) {
    TempDir folder;
    const std::string server = "127.0.0.1:" + std::to_string(UnusedPort());
    const DemoRun run =
        RunDemo({"--workdir", folder.path().string(), "--steps", "5", "--server", server});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("status 101: 连接服务器失败"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("link=FAILED"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("-- some steps FAILED"), std::string::npos);
}

TEST(CorvaneDemo, WithoutFontsTheMessageStepFailsAndSaysWhat) {
    TempDir folder, noFonts;
    const DemoRun run =
        RunDemo({"--workdir", folder.path().string(), "--steps", "60"}, noFonts.path().string());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("scene=ok message=FAILED"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("no font to draw text with"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("apt-get install fonts-arphic-uming"), std::string::npos);
    EXPECT_NE(run.output.find("cannot show the message box"), std::string::npos);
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
        const DemoRun run = RunDemo(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
    const DemoRun help = RunDemo({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--workdir DIR"), std::string::npos);
}

}  // namespace

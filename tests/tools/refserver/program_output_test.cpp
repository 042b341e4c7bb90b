// The program's output: written by a thread of its own, lines dropped and counted rather than
// waited for when nobody reads, so that a stalled reader never stalls the clients.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <tools/refserver/log_writer.h>

#include "normal_client.h"
#include "server_program.h"
#include "wire_messages.h"

namespace {

// Reads whole lines from `fd` until it stays quiet for `quietMs`.
std::vector<std::string> ReadLines(int fd, int quietMs) {
    std::vector<std::string> lines;
    std::string pending;
    char buffer[4096];
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, quietMs) == 1) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            lines.push_back(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
    }
    return lines;
}

TEST(LogWriter, DropsWhatDoesNotFitWhileNobodyReadsAndSaysHowMany) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    const int pipeBytes = fcntl(fds[1], F_GETPIPE_SZ);
    refserver::LogWriter writer(fds[1], 8192);
    auto line = [](int i) { return std::to_string(i) + std::string(95, 'x'); };
    // Twice what the pipe and the backlog hold together, all pushed while nobody reads.
    const int pushed = 2 * (pipeBytes + 2 * 8192) / 100;
    for (int i = 0; i < pushed; ++i) writer.Push(line(i));

    // Each notice stands where the lines it counts would have been.
    int next = 0, notices = 0;
    for (const std::string& got : ReadLines(fds[0], 500)) {
        if (got.rfind("log dropped=", 0) == 0) {
            next += std::stoi(got.substr(12));
            ++notices;
        } else {
            ASSERT_EQ(got, line(next)) << "the kept lines, in order";
            ++next;
        }
    }
    EXPECT_EQ(next, pushed) << "every line written or counted";
    EXPECT_GT(notices, 0);

    writer.Push("after");
    EXPECT_EQ(ReadLines(fds[0], 500), std::vector<std::string>{"after"});
    EXPECT_TRUE(writer.Finish(std::chrono::seconds(5)));
    close(fds[0]);
    close(fds[1]);
}

TEST(LogWriter, FinishGivesUpOnAReaderThatNeverReads) {
    signal(SIGPIPE, SIG_IGN);  // as the program does
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    const int pipeBytes = fcntl(fds[1], F_GETPIPE_SZ);
    refserver::LogWriter writer(fds[1], 4 * static_cast<std::size_t>(pipeBytes));
    const std::string line(1023, 'y');
    for (int i = 0; i < 2 * pipeBytes / 1024; ++i) writer.Push(line);
    EXPECT_FALSE(writer.Finish(std::chrono::milliseconds(100)));
    // The writer, blocked on the full pipe, now fails and ends; its end of the pipe is left to
    // the process's end, since the writer may still be in its write.
    close(fds[0]);
}

// The program with standard output on a pipe that nobody reads for a while: three thousand
// registrations make twice the pipe's worth of event lines, and the normal client is still
// answered; the lines are all there once the output is read.
TEST(ProgramOutput, VersionPrintsThePackagesVersionAndStops) {
    FILE* program = popen(CORVANE_REFSERVER_PROGRAM " --version", "r");
    ASSERT_NE(program, nullptr);
    std::string out;
    char buffer[256];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, program)) > 0;)
        out.append(buffer, got);
    const int status = pclose(program);
    EXPECT_EQ(out, "refserver " CORVANE_PROJECT_VERSION "\n");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ProgramOutput, AStalledReaderDoesNotStallTheClients) {
    std::string error;
    auto server =
        raw_test::ServerProgram::Start({{"--peers-per-address", "5000"}, std::nullopt}, &error);
    ASSERT_TRUE(server) << error;
    raw_test::NormalClient normal(server->TcpPort());
    ASSERT_TRUE(normal.RoundTrips("before"));

    raw_test::UdpClient registrar;
    for (std::uint32_t batch = 0; batch < 15; ++batch) {
        for (std::uint32_t i = 1; i <= 200; ++i)
            registrar.SendTo(server->UdpPort(), raw_test::Register(200 * batch + i));
        // The last two introduced to each other: everything before has been handled.
        registrar.SendTo(server->UdpPort(),
                         raw_test::Request(200 * batch + 199, 200 * batch + 200));
        ASSERT_TRUE(registrar.Receive()) << "batch " << batch;
        ASSERT_TRUE(registrar.Receive()) << "batch " << batch;
    }
    EXPECT_TRUE(normal.RoundTrips("during")) << "answered while nobody reads the output";

    EXPECT_TRUE(server->WaitForLine("register peer=3000 "));
    EXPECT_TRUE(normal.RoundTrips("after"));
    normal.PrintTimings();
}

}  // namespace

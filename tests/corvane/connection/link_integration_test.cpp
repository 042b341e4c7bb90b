// CCorvane with the real Network component against the reference server over loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <platform/base/wformat.h>
#include <tools/refserver/testing/refserver_process.h>

#include "recording_corvane.h"

namespace connection_test {
namespace {

using Events = std::vector<std::wstring>;
using refserver_test::RefServer;

class LinkIntegration : public ::testing::Test {
protected:
    void StartServer(std::vector<std::string> options = {}) {
        std::string error;
        server = RefServer::Start(RefServer::Mode::kInProcess, std::move(options), &error);
        ASSERT_TRUE(server) << error;
    }
    void Connect() { link.ConnectToServer(nullptr, L"127.0.0.1", server->TcpPort()); }

    // Ticks until `done` holds; false at the deadline.
    bool TickUntil(const std::function<bool()>& done, DWORD elapsed = 1) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            link.CorvaneTick(elapsed);
            std::this_thread::yield();
        }
        return true;
    }
    bool HasEvent(const std::wstring& event) const {
        return std::find(link.events.begin(), link.events.end(), event) != link.events.end();
    }
    bool TickUntilEvent(const std::wstring& event) {
        return TickUntil([&] { return HasEvent(event); });
    }
    std::wstring ConnectStatus() const {
        return L"status 0 " +
               platform::FormatWide(L"连接服务器 %s:%u", L"127.0.0.1", unsigned{server->TcpPort()});
    }

    std::unique_ptr<RefServer> server;
    RecordingCorvane link;
};

TEST_F(LinkIntegration, TheWholeRoad) {
    StartServer();
    Connect();
    ASSERT_TRUE(TickUntilEvent(L"status 0 初始化会话信息"));
    EXPECT_EQ(link.events, (Events{ConnectStatus(), L"status 0 连接服务器成功", L"open", L"tcp 4",
                                   L"status 0 连接初始化成功", L"init 1", L"tcp 8",
                                   L"status 0 初始化会话信息"}));
    EXPECT_EQ(link.IsConnectionOpened(), 1);
    ASSERT_TRUE(server->WaitForLine("hello client=1 version=20111028 result=accepted"));
    const auto list = server->Command("list");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_NE(list[0].find("session=" + std::to_string(link.SessionId()) +
                           " tag=" + std::to_string(link.SessionTag())),
              std::string::npos)
        << list[0];

    link.events.clear();
    const Bytes message{7, 0, 'h', 'i', '!', 0};
    ASSERT_EQ(link.SendTcpData(message.data(), message.size()), 1);
    ASSERT_TRUE(TickUntilEvent(L"tcp 6"));
    EXPECT_EQ(link.tcpMessages.back(), message);

    // Three datagrams out; the server numbers its echoes 1, 2, 3 and the filter passes them.
    for (const char* payload : {"one", "two", "six"}) link.SendUdpData(payload, 3);
    EXPECT_EQ(link.SendSeq(), 3u);
    ASSERT_TRUE(TickUntil([&] { return link.udpPayloads.size() == 3; }));
    EXPECT_EQ(link.udpPayloads,
              (std::vector<Bytes>{{'o', 'n', 'e'}, {'t', 'w', 'o'}, {'s', 'i', 'x'}}));
    EXPECT_EQ(link.RecvSeq(), 3u);
}

TEST_F(LinkIntegration, RefusedVersion) {
    StartServer({"--refuse-version"});
    Connect();
    ASSERT_TRUE(TickUntilEvent(L"init 0"));
    EXPECT_TRUE(HasEvent(L"status 10 客户端版本错误"));
    EXPECT_FALSE(HasEvent(L"status 0 初始化会话信息"));
}

TEST_F(LinkIntegration, ServerFull) {
    StartServer({"--server-full", "5"});
    Connect();
    ASSERT_TRUE(TickUntilEvent(L"init 0"));
    EXPECT_TRUE(HasEvent(L"status 11 服务器已满最大用户数5"));
}

// Past --max-clients the server says so before it closes: the link reports a full server and a
// refused init, then the close, and can tell a full server from a dropped connection.
TEST_F(LinkIntegration, BeyondTheMaximumTheServerSaysItIsFull) {
    StartServer({"--max-clients", "1"});
    Connect();
    ASSERT_TRUE(TickUntilEvent(L"status 0 初始化会话信息"));
    RecordingCorvane beyond;
    beyond.ConnectToServer(nullptr, L"127.0.0.1", server->TcpPort());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::count(beyond.events.begin(), beyond.events.end(), L"close") &&
           std::chrono::steady_clock::now() < deadline) {
        beyond.CorvaneTick(1);
        std::this_thread::yield();
    }
    EXPECT_EQ(beyond.events, (Events{ConnectStatus(), L"status 0 连接服务器成功", L"open", L"tcp 4",
                                     L"status 11 服务器已满最大用户数1", L"init 0",
                                     L"status 102 服务端关闭网络连接", L"close"}));
    EXPECT_EQ(link.IsConnectionOpened(), 1) << "the first client stays";
}

TEST_F(LinkIntegration, LoggedInElsewhereThenClosedByTheServer) {
    StartServer();
    Connect();
    ASSERT_TRUE(TickUntilEvent(L"status 0 初始化会话信息"));
    EXPECT_EQ(server->Command("elsewhere all"), std::vector<std::string>{"ok"});
    ASSERT_TRUE(TickUntilEvent(L"status 306 您已在另一处登录"));
    EXPECT_EQ(link.IsConnectionOpened(), 1) << "the link stays open";

    link.events.clear();
    EXPECT_EQ(server->Command("close 1"), std::vector<std::string>{"ok"});
    ASSERT_TRUE(TickUntilEvent(L"close"));
    EXPECT_EQ(link.events, (Events{L"status 102 服务端关闭网络连接", L"close"}));
    EXPECT_EQ(link.IsConnectionOpened(), 0);
    link.SendUdpData("x", 1);
    EXPECT_EQ(link.SendSeq(), 0u) << "no datagram without a live connection";
}

TEST_F(LinkIntegration, ConnectRefused) {
    StartServer();
    const UINT port = server->TcpPort();
    server->Stop();  // nothing listens there now
    link.ConnectToServer(nullptr, L"127.0.0.1", port);
    ASSERT_TRUE(TickUntilEvent(L"status 101 连接服务器失败"));
    EXPECT_EQ(link.events.size(), 2u);
    EXPECT_EQ(link.IsConnectionOpened(), 0);
}

TEST_F(LinkIntegration, CloseCountdownEndsTheLink) {
    StartServer();
    Connect();
    ASSERT_TRUE(TickUntilEvent(L"status 0 初始化会话信息"));
    link.events.clear();
    link.SetConnectionCloseCountdown(50);
    for (int i = 0; i < 4; ++i) link.CorvaneTick(10);
    EXPECT_EQ(link.events, Events{});
    link.CorvaneTick(10);
    EXPECT_EQ(link.events, Events{L"close"});
    EXPECT_EQ(link.IsConnectionOpened(), 0);
    EXPECT_TRUE(server->WaitForLine("disconnect client=1"));
}

}  // namespace
}  // namespace connection_test

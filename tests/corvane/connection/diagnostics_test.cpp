// What a developer reads beside the status texts: the English description of every status code
// the link reports and of every connect-error reason, and the link's counters.
#include <cstdlib>
#include <set>
#include <string>

#include <corvane/diagnostics/corvane_diagnostics.h>
#include <corvane/diagnostics/internal/status_vocabulary.h>
#include <tests/platform/kernel/temp_dir.h>

#include "connection_fixture.h"

namespace connection_test {
namespace {

namespace diagnostics = corvane::diagnostics;

using DiagnosticsTest = ConnectionTest;

std::set<int> CodesOf(const std::vector<std::wstring>& events) {
    std::set<int> codes;
    for (const std::wstring& event : events) {
        if (event.rfind(L"status ", 0) == 0) codes.insert(std::stoi(event.substr(7)));
    }
    return codes;
}

// The link is driven through every event that reports a status; the codes it reports are
// exactly the described ones, each with its own text.
TEST_F(DiagnosticsTest, EveryStatusCodeTheLinkReportsIsDescribed) {
    std::vector<std::wstring> events;
    const auto take = [&] {
        const auto taken = TakeEvents();
        events.insert(events.end(), taken.begin(), taken.end());
    };
    link->ConnectToServer(nullptr, kServer, kServerPort);
    fake::LastConnection()->Fail(TCP_CONNECT_REFUSED);
    link->CorvaneTick(1);
    take();
    link->ConnectToServer(nullptr, kServer, kServerPort);
    fake::LastConnection()->Push(TCP_EVENT_CONNECTED);
    for (Bytes message :
         {Message(200, 4), Message(200, 3), Message(201, 4), SessionInfo(5, 6), Message(1154, 2)}) {
        PushTcp(message);
    }
    Bytes refused = Message(200, 4);
    PutU16(refused, 2, 1);
    PushTcp(refused);
    fake::LastConnection()->Push(TCP_EVENT_CLOSED);
    for (int i = 0; i < 9; ++i) link->CorvaneTick(1);
    take();
    {
        // A value that does not decode in the ANSI code page (GBK bytes read as UTF-8).
        TempDir dir;
        WriteBytes(dir / "client.ini", "[Server]\r\nServerPort=\xA3\xB8\xA3\xB0\r\n");
        ::setenv("CORVANE_ANSI_CODE_PAGE", "65001", 1);
        link->LoadClientIni(dir.Wide("client.ini").c_str());
        ::unsetenv("CORVANE_ANSI_CODE_PAGE");
    }
    take();

    std::set<int> described;
    for (const auto& row : diagnostics::kStatusCodes) described.insert(row.code);
    EXPECT_EQ(CodesOf(events), described);
    std::set<std::wstring> texts;
    for (const int code : described) {
        const std::wstring text = CorvaneDescribeStatus(code);
        EXPECT_NE(text, diagnostics::kUnknownStatus) << code;
        EXPECT_TRUE(texts.insert(text).second) << code << " shares its text";
    }
    for (const int code : {-1, 1, 104, 305, 0x7FFFFFFF})
        EXPECT_EQ(CorvaneDescribeStatus(code), diagnostics::kUnknownStatus) << code;
}

// Every reason GetLastConnectError can answer, as the hook of status 101 reads it.
TEST_F(DiagnosticsTest, EveryConnectErrorReasonIsDescribed) {
    std::set<std::wstring> texts{CorvaneDescribeConnectError(TCP_CONNECT_NO_ERROR)};
    std::wstring seen;
    link->onStatus = [&](int code) {
        if (code == 101) seen = CorvaneDescribeConnectError(link->GetLastConnectError());
    };
    for (const DWORD reason :
         {TCP_CONNECT_REFUSED, TCP_CONNECT_NAME_NOT_FOUND, TCP_CONNECT_UNREACHABLE,
          TCP_CONNECT_TIMED_OUT, TCP_CONNECT_OTHER_ERROR}) {
        link->ConnectToServer(nullptr, kServer, kServerPort);
        fake::LastConnection()->Fail(reason);
        link->CorvaneTick(1);
        EXPECT_NE(seen, diagnostics::kUnknownConnectError) << reason;
        EXPECT_TRUE(texts.insert(seen).second) << reason << " shares its text";
    }
    EXPECT_EQ(texts.size(), diagnostics::kConnectErrors.size());
    EXPECT_EQ(CorvaneDescribeConnectError(99), diagnostics::kUnknownConnectError);
}

// Messages and datagrams each way with their bytes, what the session filter drops, and the
// handshake's round trip; refused sends are not counted.
TEST_F(DiagnosticsTest, CountersCountWhatPassesAndWhatTheFilterDrops) {
    EXPECT_EQ(link->GetCounters().qwMessagesSent, 0u);
    link->ConnectToServer(nullptr, kServer, kServerPort);
    fake::LastConnection()->Push(TCP_EVENT_CONNECTED);
    link->CorvaneTick(1);  // the hello
    EXPECT_EQ(link->GetCounters().dwLastRoundTripUs, 0u) << "no answer yet";
    PushTcp(Message(200, 4));
    PushTcp(SessionInfo(5, 6));
    PushTcp(Message(999, 20));
    for (int i = 0; i < 3; ++i) link->CorvaneTick(1);
    const BYTE game[5] = {7, 0, 1, 2, 3};
    ASSERT_EQ(link->SendTcpData(game, sizeof game), 1);
    ASSERT_EQ(link->SendTcpDataEx(game, 2, game, 3), 1);
    fake::Net().sendFails = true;
    EXPECT_EQ(link->SendTcpData(game, sizeof game), 0);
    fake::Net().sendFails = false;
    link->SendUdpData(game, sizeof game);

    PushUdp(Datagram(1, 5, 6, 4));                // taken
    PushUdp(Datagram(1, 5, 6, 4));                // not newer
    PushUdp(Datagram(2, 9, 6, 4));                // another session
    PushUdp(Bytes(9, 0));                         // shorter than the header
    PushUdp(Datagram(3, 5, 6, 4), L"10.0.0.99");  // not from the server
    for (int i = 0; i < 5; ++i) link->CorvaneTick(1);

    const SCorvaneCounters c = link->GetCounters();
    EXPECT_EQ(c.qwMessagesSent, 3u);
    EXPECT_EQ(c.qwMessageBytesSent, 6u + 5u + 5u);
    EXPECT_EQ(c.qwMessagesReceived, 3u);
    EXPECT_EQ(c.qwMessageBytesReceived, 4u + 8u + 20u);
    EXPECT_EQ(c.qwDatagramsSent, 1u);
    EXPECT_EQ(c.qwDatagramBytesSent, 15u);
    EXPECT_EQ(c.qwDatagramsReceived, 5u);
    EXPECT_EQ(c.qwDatagramBytesReceived, 4 * 14u + 9u);
    EXPECT_EQ(c.qwDatagramsDropped, 4u);
    EXPECT_GT(c.dwLastRoundTripUs, 0u);
    EXPECT_EQ(c.dwPeersIntroduced + c.dwPeersTimedOut, 0u);
}

}  // namespace
}  // namespace connection_test

// The server's handshake messages as the base OnReceiveTcpData reads them.
#include "connection_fixture.h"

namespace connection_test {
namespace {

using Events = std::vector<std::wstring>;

Bytes WithField16(unsigned type, std::size_t length, unsigned value) {
    Bytes b = Message(type, length);
    if (length >= 4) PutU16(b, 2, value);
    return b;
}

TEST_F(ConnectionTest, HandshakeMessages) {
    struct Case {
        const char* name;
        Bytes message;
        Events events;  // after "tcp LENGTH"
        bool sessionSet;
    };
    Bytes longInfo = SessionInfo(0xCAFEBABE, 0x1234);
    longInfo.resize(20, 0xEE);
    const Case cases[] = {
        {"200 accepted", WithField16(200, 4, 0), {L"status 0 连接初始化成功", L"init 1"}, false},
        {"200 refused", WithField16(200, 4, 1), {L"status 10 客户端版本错误", L"init 0"}, false},
        {"200 refused 0xFFFF",
         WithField16(200, 6, 0xFFFF),
         {L"status 10 客户端版本错误", L"init 0"},
         false},
        {"200 of 3 bytes", Message(200, 3), {L"status 100 出现无法解析的网络包"}, false},
        {"201 count 250",
         WithField16(201, 4, 250),
         {L"status 11 服务器已满最大用户数250", L"init 0"},
         false},
        {"201 count FF FF",
         WithField16(201, 4, 0xFFFF),
         {L"status 11 服务器已满最大用户数-1", L"init 0"},
         false},
        {"201 of 2 bytes", Message(201, 2), {L"status 100 出现无法解析的网络包"}, false},
        {"202 of 8 bytes", SessionInfo(0xCAFEBABE, 0x1234), {L"status 0 初始化会话信息"}, true},
        {"202 longer", longInfo, {L"status 0 初始化会话信息"}, true},
        {"202 of 7 bytes", Message(202, 7), {L"status 100 出现无法解析的网络包"}, false},
        {"1154 of 2 bytes", Message(1154, 2), {L"status 306 您已在另一处登录"}, false},
        {"type 999", Message(999, 8), {}, false},
        {"1 byte", Bytes{200}, {}, false},
        {"empty", Bytes{}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Connect();
        link->SessionId() = 0;
        link->SessionTag() = 0x0BAD;
        link->SendSeq() = 5;
        link->RecvSeq() = 6;
        PushTcp(c.message);
        link->CorvaneTick(1);
        Events expected{L"tcp " + std::to_wstring(c.message.size())};
        expected.insert(expected.end(), c.events.begin(), c.events.end());
        EXPECT_EQ(link->events, expected);
        EXPECT_EQ(link->SessionId(), c.sessionSet ? 0xCAFEBABE : 0u);
        EXPECT_EQ(link->SessionTag(), c.sessionSet ? 0x1234 : 0x0BAD);
        EXPECT_EQ(link->SendSeq(), c.sessionSet ? 0u : 5u);
        EXPECT_EQ(link->RecvSeq(), c.sessionSet ? 0u : 6u);
        // No handshake message closes the connection or answers.
        EXPECT_EQ(link->IsConnectionOpened(), 1);
        EXPECT_EQ(fake::Net().tcpSends.size(), 1u) << "only the hello was sent";
    }
}

}  // namespace
}  // namespace connection_test

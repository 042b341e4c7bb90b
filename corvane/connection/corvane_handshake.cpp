// The handshake: the hello sent on the connected event and the server's answers read by the
// base OnReceiveTcpData. The base keeps no handshake state: what follows a refusal is up to the
// derived class.
#include <corvane/connection/CCorvane.h>

#include <corvane/connection/internal/server_link_wire.h>

namespace wire = corvane::link_wire;

DWORD CCorvane::GetCoreVersion() {
    return wire::kCoreVersion;
}

void CCorvane::OnConnectionOpen() {
    const auto hello = wire::EncodeHello(GetCoreVersion());
    if (m_pTcpConnection) m_pTcpConnection->Send(hello.data(), hello.size());
}

void CCorvane::OnReceiveTcpData(const void* data, DWORD length) {
    if (!data) return;
    const wire::Bytes bytes(static_cast<const std::uint8_t*>(data), length);
    const auto type = wire::ReadType(bytes);
    if (!type) return;
    // Only the server's handshake messages are the base's; every other type is the game's.
    const wire::MessageType* message = wire::FindLinkMessage(*type);
    if (!message || message->direction != wire::Direction::kServerToClient) return;
    if (bytes.size() < message->length) {
        OnStatusMessage(100, L"出现无法解析的网络包");
        return;
    }

    // Long enough for its fields: the decoders below find them all.
    switch (*type) {
        case wire::kInitResult:
            if (*wire::DecodeInitResult(bytes) == 0) {
                OnStatusMessage(0, L"连接初始化成功");
                OnConnectionInit(TRUE);
            } else {
                OnStatusMessage(10, L"客户端版本错误");
                OnConnectionInit(FALSE);
            }
            break;
        case wire::kServerFull:
            OnStatusMessage(11, L"服务器已满最大用户数%d", *wire::DecodeServerFull(bytes));
            OnConnectionInit(FALSE);
            break;
        case wire::kSessionInfo: {
            const wire::SessionInfo info = *wire::DecodeSessionInfo(bytes);
            OnStatusMessage(0, L"初始化会话信息");
            m_dwSessionId = info.sessionId;
            m_wSessionTag = info.sessionTag;
            m_dwUdpSendSeq = 0;
            m_dwUdpRecvSeq = 0;
            break;
        }
        case wire::kLoggedInElsewhere:
            OnStatusMessage(306, L"您已在另一处登录");
            break;
        default:
            break;
    }
}

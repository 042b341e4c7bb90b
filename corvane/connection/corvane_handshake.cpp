// The handshake: the hello sent on the connected event and the server's answers read by the
// base OnReceiveTcpData. The base keeps no handshake state: what follows a refusal is up to the
// derived class.
#include <corvane/connection/CCorvane.h>

#include <corvane/connection/internal/server_link_wire.h>
#include <corvane/diagnostics/internal/event_log.h>

namespace wire = corvane::link_wire;
namespace eventlog = corvane::event_log;

DWORD CCorvane::GetCoreVersion() {
    return wire::kCoreVersion;
}

void CCorvane::OnConnectionOpen() {
    const DWORD version = GetCoreVersion();
    const auto hello = wire::EncodeHello(version);
    if (!m_pTcpConnection) return;
    const bool sent = m_pTcpConnection->Send(hello.data(), hello.size());
    CountMessageSent(sent, hello.size());
    eventlog::Log(eventlog::kLink, m_nLogSerial,
                  [&] { return eventlog::Format("hello sent, core version %u", version); });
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
        eventlog::Log(eventlog::kLink, m_nLogSerial, [&] {
            return eventlog::Format("%.*s (%u) too short: %u bytes, at least %zu",
                                    static_cast<int>(message->name.size()), message->name.data(),
                                    unsigned{*type}, length, message->length);
        });
        OnStatusMessage(100, L"出现无法解析的网络包");
        return;
    }

    // Long enough for its fields: the decoders below find them all.
    switch (*type) {
        case wire::kInitResult:
            MeasureHandshake();
            if (*wire::DecodeInitResult(bytes) == 0) {
                eventlog::Log(eventlog::kLink, m_nLogSerial, [&] {
                    return eventlog::Format("accepted by the server (round trip %u us)",
                                            m_Counters.dwLastRoundTripUs);
                });
                OnStatusMessage(0, L"连接初始化成功");
                OnConnectionInit(TRUE);
            } else {
                eventlog::Log(eventlog::kLink, m_nLogSerial, [&] {
                    return eventlog::Format("core version %u refused (init result %u)",
                                            GetCoreVersion(),
                                            unsigned{*wire::DecodeInitResult(bytes)});
                });
                OnStatusMessage(10, L"客户端版本错误");
                OnConnectionInit(FALSE);
            }
            break;
        case wire::kServerFull:
            MeasureHandshake();
            eventlog::Log(eventlog::kLink, m_nLogSerial, [&] {
                return eventlog::Format("server full (%d users at most)",
                                        int{*wire::DecodeServerFull(bytes)});
            });
            OnStatusMessage(11, L"服务器已满最大用户数%d", *wire::DecodeServerFull(bytes));
            OnConnectionInit(FALSE);
            break;
        case wire::kSessionInfo: {
            const wire::SessionInfo info = *wire::DecodeSessionInfo(bytes);
            // The id and tag are what a forged datagram would need: not logged.
            eventlog::Log(eventlog::kLink, m_nLogSerial,
                          [] { return std::string("session given; datagram numbers restart"); });
            OnStatusMessage(0, L"初始化会话信息");
            m_dwSessionId = info.sessionId;
            m_wSessionTag = info.sessionTag;
            m_dwUdpSendSeq = 0;
            m_dwUdpRecvSeq = 0;
            break;
        }
        case wire::kLoggedInElsewhere:
            eventlog::Log(eventlog::kLink, m_nLogSerial,
                          [] { return std::string("logged in elsewhere"); });
            OnStatusMessage(306, L"您已在另一处登录");
            break;
        default:
            break;
    }
}

void CCorvane::MeasureHandshake() {
    if (m_qwHelloSentAtUs == 0) return;
    const ULONGLONG took = eventlog::MonotonicMicroseconds() - m_qwHelloSentAtUs;
    // 0 means none measured: a faster answer still reads 1.
    m_Counters.dwLastRoundTripUs = took == 0 ? 1 : took > 0xFFFFFFFFu ? 0xFFFFFFFFu : DWORD(took);
    m_qwHelloSentAtUs = 0;
}

#include "game_link.h"

#include <algorithm>
#include <cstdarg>

#include <platform/base/wformat.h>

namespace eights::client {
namespace {

// The library's status codes that the game acts on.
constexpr int kConnectFailed = 101;
constexpr int kServerClosed = 102;
constexpr int kElsewhere = 306;
constexpr std::uint16_t kSessionInfo = 202;
constexpr int kMostTicksPerStep = 64;
constexpr DWORD kQuietMostMs = 0x7FFFFFFF;  // counted no further, so it never wraps

}  // namespace

void GameLink::Connect(const std::wstring& host, unsigned port) {
    ConnectToServer(nullptr, host.c_str(), port);
}

// [docs:link-step]
void GameLink::Step(DWORD elapsed) {
    tookMessage_ = false;
    CorvaneTick(elapsed);
    for (int i = 0; tookMessage_ && i < kMostTicksPerStep; ++i) {
        tookMessage_ = false;
        CorvaneTick(0);
    }
    quietMs_ = std::min<DWORD>(quietMs_ + elapsed, kQuietMostMs);
    if (keepAliveMs_ > 0 && quietMs_ >= keepAliveMs_ && HasSession()) Send(protocol::ListTables{});
}

int GameLink::Send(const protocol::ClientMessage& message) {
    const protocol::Buffer bytes = protocol::Encode(message);
    const int sent = SendTcpData(bytes.data(), static_cast<DWORD>(bytes.size()));
    if (sent) quietMs_ = 0;
    return sent;
}
// [docs-end:link-step]

// [docs:link-messages]
void GameLink::OnStatusMessage(int code, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    const std::wstring text = platform::FormatWideV(format, args);
    va_end(args);
    listener_.OnLinkStatus(code, text);
    if (code == kConnectFailed || code == kServerClosed) listener_.OnLinkLost();
    if (code == kElsewhere) listener_.OnLinkElsewhere();
}

void GameLink::OnConnectionInit(BOOL success) {
    if (!success) listener_.OnLinkRefused();
}

void GameLink::OnReceiveTcpData(const void* data, DWORD length) {
    tookMessage_ = true;
    const protocol::Bytes bytes(static_cast<const std::uint8_t*>(data), length);
    if (auto message = protocol::DecodeServerMessage(bytes)) {
        listener_.OnLinkMessage(*message);
        return;
    }
    CCorvane::OnReceiveTcpData(data, length);  // the handshake's own messages
    const auto type = protocol::ReadType(bytes);
    if (type == kSessionInfo && m_dwSessionId != 0) listener_.OnLinkSession(m_dwSessionId);
}
// [docs-end:link-messages]

}  // namespace eights::client

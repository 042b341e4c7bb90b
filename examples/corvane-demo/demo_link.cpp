#include "demo_link.h"

#include <algorithm>
#include <cstdarg>

#include <platform/base/wformat.h>

namespace demo {

void DemoLink::OnStatusMessage(int code, const wchar_t* format, ...) {
    std::va_list args;
    va_start(args, format);
    // The library's formats take wide %s, which only our formatter reads right.
    const std::wstring text = platform::FormatWideV(format, args);
    va_end(args);
    m_statusCodes.push_back(code);
    m_console.Line(L"status " + std::to_wstring(code) + L": " + text);
}

bool DemoLink::ConnectFailed() const {
    return std::find(m_statusCodes.begin(), m_statusCodes.end(), 101) != m_statusCodes.end();
}

void DemoLink::OnConnectionInit(BOOL success) {
    m_initResult = success != FALSE;
    m_console.Line(success ? "init result: accepted" : "init result: refused");
}

void DemoLink::OnConnectionClose() {
    m_closed = true;
    m_console.Line("link closed (OnConnectionClose)");
}

void DemoLink::OnReceiveTcpData(const void* data, DWORD length) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    const unsigned type = length >= 2 ? bytes[0] | bytes[1] << 8 : 0;
    if (type == kDemoMessageType) {
        m_messages.emplace_back(static_cast<const char*>(data), length);
        return;
    }
    // Everything else may be the handshake: the base class reads it.
    CCorvane::OnReceiveTcpData(data, length);
}

void DemoLink::OnReceiveUdpData(const void* data, DWORD length) {
    m_datagrams.emplace_back(static_cast<const char*>(data), length);
}

}  // namespace demo

#pragma once
// The demo's game client link: a CCorvane that prints every status message of the library on
// the console and keeps what came back from the server (the handshake outcome, game messages,
// session datagrams) for the link step to check.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <corvane/connection/CCorvane.h>

#include "console.h"

namespace demo {

// Game message types of the demo's own; the server echoes them.
inline constexpr std::uint16_t kDemoMessageType = 1000;

class DemoLink final : public CCorvane {
public:
    explicit DemoLink(Console& console) : m_console(console) {}

    std::optional<bool> InitResult() const { return m_initResult; }
    DWORD SessionId() const { return m_dwSessionId; }
    WORD SessionTag() const { return m_wSessionTag; }
    bool Closed() const { return m_closed; }
    // The library reported a failed connect (status 101).
    bool ConnectFailed() const;
    std::vector<int> StatusCodes() const { return m_statusCodes; }
    // Game messages and datagram payloads received so far, oldest first; Take empties them.
    std::vector<std::string> TakeMessages() { return std::exchange(m_messages, {}); }
    std::vector<std::string> TakeDatagrams() { return std::exchange(m_datagrams, {}); }

    void OnConnectionClose() override;

protected:
    void OnStatusMessage(int code, const wchar_t* format, ...) override;
    void OnConnectionInit(BOOL success) override;
    void OnReceiveTcpData(const void* data, DWORD length) override;
    void OnReceiveUdpData(const void* data, DWORD length) override;

private:
    Console& m_console;
    std::optional<bool> m_initResult;
    bool m_closed = false;
    std::vector<int> m_statusCodes;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_datagrams;
};

}  // namespace demo

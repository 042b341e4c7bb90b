#pragma once
// A CCorvane that records every hook as one line of text, for the unit tests (scripted
// component) and the integration tests (real component and reference server).
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <corvane/connection/CCorvane.h>
#include <platform/base/wformat.h>

namespace connection_test {

using Bytes = std::vector<std::uint8_t>;

// Records hooks as "status CODE TEXT", "init 1", "open", "close", "tcp LENGTH", "udp LENGTH".
class RecordingCorvane : public CCorvane {
public:
    std::vector<std::wstring> events;
    std::vector<Bytes> tcpMessages;
    std::vector<Bytes> udpPayloads;
    bool baseOpen = true;   // OnConnectionOpen passes on to the base (sends the hello)
    DWORD coreVersion = 0;  // non-zero: GetCoreVersion answers this
    std::function<void()> onClose;
    std::function<void(int code)> onStatus;  // called after the status is recorded

    void OnStatusMessage(int code, const wchar_t* format, ...) override {
        va_list args;
        va_start(args, format);
        events.push_back(L"status " + std::to_wstring(code) + L" " +
                         platform::FormatWideV(format, args));
        va_end(args);
        if (onStatus) onStatus(code);
    }
    void OnConnectionInit(BOOL success) override {
        events.push_back(L"init " + std::to_wstring(success));
    }
    void OnConnectionOpen() override {
        events.push_back(L"open");
        if (baseOpen) CCorvane::OnConnectionOpen();
    }
    void OnConnectionClose() override {
        events.push_back(L"close");
        if (onClose) onClose();
    }
    void OnReceiveTcpData(const void* data, DWORD length) override {
        events.push_back(L"tcp " + std::to_wstring(length));
        const auto* p = static_cast<const std::uint8_t*>(data);
        tcpMessages.emplace_back(p, p + length);
        CCorvane::OnReceiveTcpData(data, length);
    }
    void OnReceiveUdpData(const void* data, DWORD length) override {
        events.push_back(L"udp " + std::to_wstring(length));
        const auto* p = static_cast<const std::uint8_t*>(data);
        udpPayloads.emplace_back(p, p + length);
    }
    DWORD GetCoreVersion() override {
        return coreVersion ? coreVersion : CCorvane::GetCoreVersion();
    }

    // The fields, for the tests to read and set.
    INetwork* Root() const { return m_pNetwork; }
    ITcpConnection* Connection() const { return m_pTcpConnection; }
    IUdpSocket* Socket() const { return m_pUdpSocket; }
    DWORD& SessionId() { return m_dwSessionId; }
    WORD& SessionTag() { return m_wSessionTag; }
    DWORD& SendSeq() { return m_dwUdpSendSeq; }
    DWORD& RecvSeq() { return m_dwUdpRecvSeq; }
    DWORD Countdown() const { return m_dwCloseCountdown; }
    DWORD TcpBytesReceived() const { return m_dwTcpBytesReceived; }
    const wchar_t* ServerAddressField() const { return m_szServerAddress; }
    UINT ServerPort() const { return m_nServerPort; }
};

}  // namespace connection_test

// CCorvane's object, lifecycle, connecting, the tick with its event pump and sending over TCP.
#include <cstring>
#include <string_view>

#include <corvane/connection/CCorvane.h>
#include <platform/kernel/message_box.h>

#include <corvane/connection/internal/address_field.h>
#include <corvane/connection/internal/server_link_wire.h>
#include <corvane/diagnostics/internal/event_log.h>
#include <corvane/network/internal/release_and_forget.h>

namespace wire = corvane::link_wire;
namespace eventlog = corvane::event_log;

namespace {

void LogConnectFailure(unsigned serial, DWORD reason) {
    eventlog::Log(eventlog::kLink, serial, [&] {
        return "connect failed: " + eventlog::Narrow(CorvaneDescribeConnectError(reason));
    });
}

}  // namespace

CCorvane::CCorvane()
    : m_pNetwork(NetworkCreate(kNetworkInterfaceVersion)),
      m_pTcpConnection(nullptr),
      m_pUdpSocket(nullptr),
      m_Config{},
      m_dwCloseCountdown(0),
      m_dwTcpBytesReceived(0),
      m_dwSessionId(0),
      m_wSessionTag(wire::kNoSessionTag),
      m_szServerAddress{},
      m_nServerPort(0),
      m_dwUdpSendSeq(0),
      m_dwUdpRecvSeq(0),
      m_bConnectFailurePending(false),
      m_dwPendingConnectError(TCP_CONNECT_NO_ERROR),
      m_dwConnectTimeout(kNetworkDefaultConnectTimeoutMs),
      m_dwLastConnectError(TCP_CONNECT_NO_ERROR),
      m_nConnectGeneration(0),
      m_Counters{},
      m_nLogSerial(eventlog::NextSerial(eventlog::kLink)),
      m_qwHelloSentAtUs(0) {
    if (!m_pNetwork) MessageBoxW(nullptr, L"Network版本不匹配", nullptr, MB_OK);
}

CCorvane::~CCorvane() {
    CCorvane::OnConnectionClose();
    Destroy();
}

void CCorvane::OnConnectionClose() {}

void CCorvane::ConnectToServer(HWND window, const wchar_t* address, unsigned int port) {
    eventlog::Log(eventlog::kLink, m_nLogSerial, [&] {
        return eventlog::Format("connecting to %s:%u",
                                address ? eventlog::Narrow(address).c_str() : "(none)", port);
    });
    OnStatusMessage(0, L"连接服务器 %s:%u", address, port);
    ++m_nConnectGeneration;
    m_qwHelloSentAtUs = 0;
    corvane::ReleaseAndForget(m_pTcpConnection);
    m_dwSessionId = 0;
    m_bConnectFailurePending = false;
    m_dwLastConnectError = TCP_CONNECT_NO_ERROR;

    const std::wstring_view text = address ? std::wstring_view(address) : std::wstring_view();
    m_strServerAddressFull.assign(text);
    m_strServerSender.clear();
    corvane::connection::CopyAddressField(m_szServerAddress, kCorvaneAddressChars, text);
    m_nServerPort = port;

    if (m_pNetwork && address) m_pTcpConnection = m_pNetwork->CreateTcpConnection(window);
    if (!m_pTcpConnection) {
        // Without this the program would wait for a connect event that never comes.
        FailConnectOnNextTick(address ? TCP_CONNECT_OTHER_ERROR : TCP_CONNECT_NAME_NOT_FOUND);
        return;
    }
    m_pTcpConnection->SetConnectTimeout(m_dwConnectTimeout);
    // Connect with the whole address: datagrams go to the same one. A request the component
    // refuses (a port it cannot take) brings no event either.
    if (!m_pTcpConnection->Connect(m_strServerAddressFull.c_str(), port))
        FailConnectOnNextTick(TCP_CONNECT_OTHER_ERROR);
    if (!m_pUdpSocket) {
        m_pUdpSocket = m_pNetwork->CreateUdpSocket();
        if (m_pUdpSocket) m_pUdpSocket->Open(0);
    }
}

void CCorvane::FailConnectOnNextTick(DWORD reason) {
    m_bConnectFailurePending = true;
    m_dwPendingConnectError = reason;
}

void CCorvane::SetConnectTimeout(DWORD milliseconds) {
    m_dwConnectTimeout = milliseconds;
}

DWORD CCorvane::GetLastConnectError() const {
    return m_dwLastConnectError;
}

void CCorvane::Destroy() {
    ++m_nConnectGeneration;
    m_bConnectFailurePending = false;
    ReleaseConnectionAndSocket();
    corvane::ReleaseAndForget(m_pNetwork);
}

void CCorvane::ReleaseConnectionAndSocket() {
    corvane::ReleaseAndForget(m_pTcpConnection);
    corvane::ReleaseAndForget(m_pUdpSocket);
}

void CCorvane::CorvaneTick(DWORD elapsed) {
    if (m_dwCloseCountdown != 0) {
        m_dwCloseCountdown = elapsed >= m_dwCloseCountdown ? 0 : m_dwCloseCountdown - elapsed;
        if (m_dwCloseCountdown == 0) {
            CloseByCountdown();
            return;
        }
    }
    // The polls are made here and what they bring handled elsewhere: an idle tick returns
    // through as few calls as it can after each system call.
    if (m_bConnectFailurePending) {
        ReportPendingConnectFailure();
    } else if (m_pTcpConnection) {
        STcpEvent event{};
        if (m_pTcpConnection->Poll(&event)) HandleTcpEvent(event);
    }
    if (m_pUdpSocket) {
        SUdpDatagram datagram;  // the component fills every field of one it hands out
        datagram.pData = nullptr;
        if (m_pUdpSocket->ReceiveFrom(&datagram) && datagram.pData) FilterDatagram(datagram);
    }
}

void CCorvane::CloseByCountdown() {
    eventlog::Log(eventlog::kLink, m_nLogSerial,
                  [] { return std::string("closed by its countdown"); });
    m_bConnectFailurePending = false;
    const unsigned generation = m_nConnectGeneration;
    OnConnectionClose();
    // A hook that connected anew (or destroyed the object) has replaced what was to be closed.
    if (generation == m_nConnectGeneration) ReleaseConnectionAndSocket();
}

void CCorvane::ReportPendingConnectFailure() {
    m_bConnectFailurePending = false;
    m_dwLastConnectError = m_dwPendingConnectError;
    LogConnectFailure(m_nLogSerial, m_dwLastConnectError);
    OnStatusMessage(101, L"连接服务器失败");
}

void CCorvane::HandleTcpEvent(const STcpEvent& event) {
    switch (event.dwKind) {
        case TCP_EVENT_DATA:
            ++m_Counters.qwMessagesReceived;
            m_Counters.qwMessageBytesReceived += event.dwLength;
            OnReceiveTcpData(event.pData, event.dwLength);
            m_dwTcpBytesReceived += event.dwLength;
            break;
        case TCP_EVENT_CONNECTED:
            // Only now is it known which of a name's addresses the server answers from.
            m_strServerSender.clear();
            eventlog::Log(eventlog::kLink, m_nLogSerial, [] { return std::string("connected"); });
            m_qwHelloSentAtUs = eventlog::MonotonicMicroseconds();
            OnStatusMessage(0, L"连接服务器成功");
            OnConnectionOpen();
            break;
        case TCP_EVENT_CONNECT_FAILED: {
            const DWORD reason = m_pTcpConnection->GetLastConnectError();
            m_dwLastConnectError =
                reason != TCP_CONNECT_NO_ERROR ? reason : TCP_CONNECT_OTHER_ERROR;
            LogConnectFailure(m_nLogSerial, m_dwLastConnectError);
            OnStatusMessage(101, L"连接服务器失败");
            break;
        }
        case TCP_EVENT_CLOSED:
            eventlog::Log(eventlog::kLink, m_nLogSerial,
                          [] { return std::string("the server closed the connection"); });
            OnStatusMessage(102, L"服务端关闭网络连接");
            OnConnectionClose();
            break;
        default:
            break;
    }
}

int CCorvane::SendTcpData(const void* data, DWORD length) {
    if (!m_pTcpConnection || (!data && length != 0)) return 0;
    const bool sent = m_pTcpConnection->Send(data, length);
    CountMessageSent(sent, length);
    return sent ? 1 : 0;
}

void CCorvane::CountMessageSent(bool sent, DWORD length) {
    if (sent) {
        ++m_Counters.qwMessagesSent;
        m_Counters.qwMessageBytesSent += length;
        return;
    }
    eventlog::Log(eventlog::kLink, m_nLogSerial, [&] {
        return eventlog::Format(
            "a message of %u bytes was refused (not connected, too long or the "
            "send queue full)",
            length);
    });
}

int CCorvane::SendTcpDataEx(const void* head, DWORD headLength, const void* body,
                            DWORD bodyLength) {
    // Summed in 64 bits: two lengths near 4 GiB must not wrap to a small total.
    const std::uint64_t total = std::uint64_t{headLength} + bodyLength;
    if (total > wire::kMaxMessage) return 0;
    if ((!head && headLength != 0) || (!body && bodyLength != 0)) return 0;
    if (headLength) std::memcpy(m_SendBuffer, head, headLength);
    if (bodyLength) std::memcpy(m_SendBuffer + headLength, body, bodyLength);
    if (!m_pTcpConnection) return 0;
    const bool sent = m_pTcpConnection->Send(m_SendBuffer, static_cast<DWORD>(total));
    CountMessageSent(sent, static_cast<DWORD>(total));
    return sent ? 1 : 0;
}

void CCorvane::SetConnectionCloseCountdown(DWORD time) {
    m_dwCloseCountdown = time;
}

int CCorvane::IsConnectionOpened() const {
    return m_pTcpConnection && m_pTcpConnection->IsConnected() ? 1 : 0;
}

SCorvaneCounters CCorvane::GetCounters() const {
    return m_Counters;
}

extern "C" CORVANE_API int CorvaneCheckModuleVersion(DWORD version) {
    return version == wire::kModuleVersion ? 1 : 0;
}

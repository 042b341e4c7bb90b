// Session datagrams: numbered sending to the server and the receive filter of the tick.
#include <cstring>

#include <corvane/connection/CCorvane.h>

#include <corvane/connection/internal/server_link_wire.h>
#include <corvane/diagnostics/internal/event_log.h>

namespace wire = corvane::link_wire;
namespace eventlog = corvane::event_log;

void CCorvane::OnReceiveUdpData(const void*, DWORD) {}

void CCorvane::SendUdpData(const void* data, DWORD length) {
    if (!m_pUdpSocket || !m_pTcpConnection || !m_pTcpConnection->IsConnected()) return;
    if (m_dwSessionId == 0 || length > wire::kMaxDatagramPayload) return;
    if (!data && length != 0) return;
    // The number is used up whether or not the send succeeds.
    ++m_dwUdpSendSeq;
    wire::WriteDatagramHeader(m_SendBuffer, {m_dwUdpSendSeq, m_dwSessionId, m_wSessionTag});
    if (length) std::memcpy(m_SendBuffer + wire::kDatagramHeaderSize, data, length);
    // By name when it is one: the component sends it where the connection reached it.
    const auto total = static_cast<DWORD>(length + wire::kDatagramHeaderSize);
    if (m_pUdpSocket->SendTo(m_strServerAddressFull.c_str(), m_nServerPort, m_SendBuffer, total)) {
        ++m_Counters.qwDatagramsSent;
        m_Counters.qwDatagramBytesSent += total;
    }
}

bool CCorvane::IsFromServer(const SUdpDatagram& datagram) {
    if (datagram.nPort != m_nServerPort) return false;
    if (m_strServerSender.empty()) {
        // Not known yet (a name still being looked up): nothing can be told to come from it.
        wchar_t sender[kUdpAddressUnits];
        if (!m_pUdpSocket->LookupAddress(m_strServerAddressFull.c_str(), sender, kUdpAddressUnits))
            return false;
        m_strServerSender = sender;
    }
    return m_strServerSender == datagram.szAddress;
}

void CCorvane::FilterDatagram(SUdpDatagram& datagram) {
    // The component terminates the text; this keeps a faulty one from reading past the field.
    datagram.szAddress[kUdpAddressUnits - 1] = L'\0';
    ++m_Counters.qwDatagramsReceived;
    m_Counters.qwDatagramBytesReceived += datagram.dwLength;
    const wire::Bytes bytes(static_cast<const std::uint8_t*>(datagram.pData), datagram.dwLength);
    const auto header = wire::DecodeDatagramHeader(bytes);
    if (!header) return DropDatagram("shorter than a session datagram's header", datagram);
    if (header->sessionId != m_dwSessionId || header->sessionTag != m_wSessionTag)
        return DropDatagram("of another session", datagram);
    if (header->sequence <= m_dwUdpRecvSeq)
        return DropDatagram("numbered no higher than one accepted before", datagram);
    if (!IsFromServer(datagram)) return DropDatagram("not from the server", datagram);
    OnReceiveUdpData(bytes.data() + wire::kDatagramHeaderSize,
                     static_cast<DWORD>(bytes.size() - wire::kDatagramHeaderSize));
    m_dwUdpRecvSeq = header->sequence;
}

void CCorvane::DropDatagram(const char* why, const SUdpDatagram& datagram) {
    ++m_Counters.qwDatagramsDropped;
    eventlog::Log(eventlog::kLink, m_nLogSerial, [&] {
        return eventlog::Format("datagram dropped, %s: %u bytes from %s:%u", why, datagram.dwLength,
                                eventlog::Narrow(datagram.szAddress).c_str(), datagram.nPort);
    });
}

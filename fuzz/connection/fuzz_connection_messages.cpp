// Drives CCorvane with a script read from the input, through the scripted component: TCP
// messages of any bytes and length (every handshake type among them, with fuzzed fields),
// datagrams of any bytes or with the current session's header and a fuzzed number, from the
// server or elsewhere, ticks, sends, close countdowns and reconnects. Checked after
// every step: only the documented status codes appear, each formatted without fault; an
// accepted datagram is from the current session, numbered above every earlier one of it, and
// its payload is the datagram less its 10-byte header.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include <corvane/connection/CCorvane.h>
#include <corvane/connection/internal/server_link_wire.h>
#include <platform/base/wformat.h>
#include <tests/support/fake_network.h>

#include "../support/fuzz_input.h"

namespace {

constexpr const wchar_t* kServer = L"127.0.0.1";
constexpr UINT kServerPort = 7000;

using fuzzing::Input;

// A length that is often near the limits that matter.
std::size_t Length(Input& in) {
    static constexpr std::size_t kNear[] = {0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 32757, 32758};
    const std::uint8_t pick = in.Byte();
    return pick < 12 ? kNear[pick] : pick % 64;
}

class CheckedLink : public CCorvane {
public:
    const fake::Bytes* expectedDatagram = nullptr;  // the datagram being received, if known

    void OnStatusMessage(int code, const wchar_t* format, ...) override {
        switch (code) {
            case 0:
            case 10:
            case 11:
            case 100:
            case 101:
            case 102:
            case 306:
                break;
            default:
                std::abort();
        }
        va_list args;
        va_start(args, format);
        const std::wstring text = platform::FormatWideV(format, args);
        va_end(args);
        if (text.empty()) std::abort();
    }
    void OnConnectionInit(BOOL success) override {
        if (success != TRUE && success != FALSE) std::abort();
    }
    void OnReceiveUdpData(const void* data, DWORD length) override {
        // The filter stores the number after this call; it must be above the stored one.
        const DWORD seq = m_dwUdpRecvSeq;
        if (expectedDatagram) {
            const fake::Bytes& d = *expectedDatagram;
            if (d.size() < 10 || length != d.size() - 10) std::abort();
            if (length && std::memcmp(data, d.data() + 10, length) != 0) std::abort();
            const DWORD number = d[0] | d[1] << 8 | d[2] << 16 | static_cast<DWORD>(d[3]) << 24;
            const DWORD id = d[4] | d[5] << 8 | d[6] << 16 | static_cast<DWORD>(d[7]) << 24;
            const WORD tag = static_cast<WORD>(d[8] | d[9] << 8);
            if (number <= seq || id != m_dwSessionId || tag != m_wSessionTag) std::abort();
        }
    }
    DWORD SessionId() const { return m_dwSessionId; }
    WORD SessionTag() const { return m_wSessionTag; }
};

fake::Bytes SessionHeader(CheckedLink& link, DWORD seq) {
    fake::Bytes b(10);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(seq >> (8 * i));
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<std::uint8_t>(link.SessionId() >> (8 * i));
    b[8] = static_cast<std::uint8_t>(link.SessionTag());
    b[9] = static_cast<std::uint8_t>(link.SessionTag() >> 8);
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fake::Reset();
    {
        CheckedLink link;
        link.ConnectToServer(nullptr, kServer, kServerPort);
        Input in(data, size);
        std::vector<std::uint8_t> scratch(40000, 0x5A);
        std::deque<fake::Bytes> waiting;  // datagrams queued on the socket, oldest first
        while (!in.Empty()) {
            fake::Connection* connection = fake::LastConnection();
            fake::Socket* socket = fake::LastSocket();
            switch (in.Byte() % 10) {
                case 0:  // a TCP event of any kind
                    if (connection) connection->Push(in.Byte() % 6);
                    break;
                case 1: {  // a TCP message of any bytes
                    fake::Bytes b = in.Take(Length(in));
                    if (connection) connection->Push(TCP_EVENT_DATA, std::move(b));
                    break;
                }
                case 2: {  // a handshake message with fuzzed fields, around its length
                    const auto& messages = corvane::link_wire::kLinkMessages;
                    const auto& message = messages[in.Byte() % messages.size()];
                    fake::Bytes b{static_cast<std::uint8_t>(message.type),
                                  static_cast<std::uint8_t>(message.type >> 8)};
                    fake::Bytes rest = in.Take(in.Byte() % (message.length + 2));
                    b.insert(b.end(), rest.begin(), rest.end());
                    if (connection) connection->Push(TCP_EVENT_DATA, std::move(b));
                    break;
                }
                case 3: {  // a datagram of any bytes from the server
                    fake::Bytes b = in.Take(Length(in));
                    if (socket) {
                        waiting.push_back(b);
                        socket->Push(kServer, kServerPort, std::move(b));
                    }
                    break;
                }
                case 4: {  // a datagram of the current session with a fuzzed number
                    fake::Bytes b = SessionHeader(link, in.U32() % 8);
                    fake::Bytes rest = in.Take(in.Byte() % 8);
                    b.insert(b.end(), rest.begin(), rest.end());
                    const bool elsewhere = in.Byte() & 1;
                    if (socket) {
                        waiting.push_back(b);
                        socket->Push(elsewhere ? L"10.9.9.9" : kServer, kServerPort, std::move(b));
                    }
                    break;
                }
                case 5: {  // a tick; the filter may take the oldest waiting datagram
                    const std::size_t before = socket ? socket->Pending() : 0;
                    link.expectedDatagram = waiting.empty() ? nullptr : &waiting.front();
                    link.CorvaneTick(in.Byte() % 4);
                    link.expectedDatagram = nullptr;
                    if (fake::LastSocket() != socket) {
                        waiting.clear();  // released by the countdown
                    } else if (socket && socket->Pending() < before) {
                        waiting.pop_front();
                    }
                    break;
                }
                case 6:
                    link.SendUdpData(scratch.data(), static_cast<DWORD>(Length(in)));
                    break;
                case 7:
                    link.SendTcpDataEx(scratch.data(), static_cast<DWORD>(Length(in)),
                                       scratch.data(), static_cast<DWORD>(Length(in)));
                    break;
                case 8:
                    link.SetConnectionCloseCountdown(in.Byte() % 5);
                    break;
                case 9:
                    if (in.Byte() % 8 == 0) {
                        link.Destroy();
                        waiting.clear();
                    } else {
                        link.ConnectToServer(nullptr, kServer, kServerPort);
                    }
                    break;
            }
        }
    }
    if (fake::Net().LiveObjects() != 0) std::abort();
    fake::Reset();
    return 0;
}

#include "fake_network.h"

#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>

#include <algorithm>
#include <optional>

#include <network/socket_address.h>
#include <platform/base/utf16.h>

namespace fake {
namespace {

State g_state;

// The largest datagram IPv4 and IPv6 can carry.
constexpr DWORD kMaxIPv4Datagram = 65507;
constexpr DWORD kMaxIPv6Datagram = 65527;

class Root final : public INetwork {
public:
    DWORD GetInterfaceVersion() override { return kNetworkInterfaceVersion; }
    ITcpConnection* CreateTcpConnection(HWND) override {
        if (g_state.noConnection) return nullptr;
        auto* c = new Connection(++g_state.connectionsCreated);
        g_state.connections.push_back(c);
        return c;
    }
    IUdpSocket* CreateUdpSocket() override {
        if (g_state.noSocket) return nullptr;
        auto* s = new Socket(++g_state.socketsCreated);
        g_state.sockets.push_back(s);
        return s;
    }
    bool GetLocalHostIP(wchar_t* buffer, DWORD size) override {
        if (buffer == nullptr || size == 0) return false;
        return platform::CopyTruncated(buffer, size, g_state.localHostIP);
    }
    void Release() override {
        ++g_state.rootsReleased;
        delete this;
    }
};

template <typename T>
void Forget(std::vector<T*>& live, T* object) {
    live.erase(std::remove(live.begin(), live.end(), object), live.end());
}

Bytes Copy(const void* data, DWORD length) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    return length ? Bytes(p, p + length) : Bytes();
}

// A numeric address text (what the system could name a sender or a destination with), parsed
// and written back the way the real component does, and the family it goes out on.
struct Canonical {
    std::wstring text;
    bool ipv4;  // IPv4, also when written as an IPv4-mapped IPv6 address
};
std::optional<Canonical> CanonicalOf(const std::string& ascii) {
    const auto endpoint = network::ParseNumericAddress(ascii, 0);
    if (!endpoint) return std::nullopt;
    wchar_t text[kUdpAddressUnits];
    unsigned port = 0;
    if (!network::FormatAddress(endpoint->Get(), text, kUdpAddressUnits, &port))
        return std::nullopt;
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(endpoint->address);
    const bool ipv4 = endpoint->Family() == AF_INET || IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr);
    return Canonical{text, ipv4};
}

// Event and datagram pointers are never null, as the real component's are not, even for an empty
// message.
void Hold(Bytes& current, Bytes bytes) {
    current = std::move(bytes);
    current.reserve(1);
}

}  // namespace

State& Net() {
    return g_state;
}

void Reset() {
    for (Connection* c : std::vector<Connection*>(g_state.connections)) delete c;
    for (Socket* s : std::vector<Socket*>(g_state.sockets)) delete s;
    g_state = State{};
}

Connection* LastConnection() {
    return g_state.connections.empty() ? nullptr : g_state.connections.back();
}
Socket* LastSocket() {
    return g_state.sockets.empty() ? nullptr : g_state.sockets.back();
}
Socket* SocketById(int id) {
    for (Socket* s : g_state.sockets)
        if (s->Id() == id) return s;
    return nullptr;
}

bool Connection::Connect(const wchar_t* address, UINT port) {
    g_state.connects.push_back({id_, address ? address : L"", port});
    if (address == nullptr || port > 65535) return false;
    if (connecting_ || connected_ || !events_.empty()) return false;
    connecting_ = true;
    if (!network::AddressTextToAscii(address)) Push(TCP_EVENT_CONNECT_FAILED);
    return true;
}

bool Connection::Send(const void* data, DWORD length) {
    if (!connected_ || g_state.sendFails) return false;
    if (length > kNetworkMaxMessageBytes || (data == nullptr && length > 0)) return false;
    g_state.tcpSends.push_back({id_, Copy(data, length)});
    return true;
}

bool Connection::Poll(STcpEvent* event) {
    ++g_state.tcpPolls;
    if (event == nullptr || events_.empty()) return false;
    TcpEvent next = std::move(events_.front());
    events_.pop_front();
    switch (next.kind) {
        case TCP_EVENT_CONNECTED:
            connecting_ = false;
            connected_ = true;
            break;
        case TCP_EVENT_CONNECT_FAILED:
            connecting_ = false;
            break;
        case TCP_EVENT_CLOSED:
            connected_ = false;
            break;
        default:
            break;
    }
    Hold(current_, std::move(next.bytes));
    event->dwKind = next.kind;
    event->pData = current_.data();
    event->dwLength = static_cast<DWORD>(current_.size());
    return true;
}

void Connection::Release() {
    ++g_state.connectionsReleased;
    Forget(g_state.connections, this);
    delete this;
}

bool Socket::Open(UINT localPort) {
    g_state.openedPorts.push_back(localPort);
    if (open_ || localPort > 65535 || g_state.openFails) return false;
    open_ = true;
    return true;
}

bool Socket::SendTo(const wchar_t* address, UINT port, const void* data, DWORD length) {
    if (!open_ || port == 0 || port > 65535 || (data == nullptr && length > 0)) return false;
    const auto ascii = network::AddressTextToAscii(address);
    if (!ascii) return false;
    const auto target = ::strcasecmp(ascii->c_str(), "localhost") == 0 ? CanonicalOf("127.0.0.1")
                                                                       : CanonicalOf(*ascii);
    if (!target) return false;
    if (length > (target->ipv4 ? kMaxIPv4Datagram : kMaxIPv6Datagram)) return false;
    g_state.udpSends.push_back({id_, address, port, Copy(data, length), target->text});
    return true;
}

bool Socket::ReceiveFrom(SUdpDatagram* datagram) {
    ++g_state.udpReceives;
    if (!open_ || datagram == nullptr) return false;
    while (!incoming_.empty()) {
        Datagram next = std::move(incoming_.front());
        incoming_.pop_front();
        const auto ascii = network::AddressTextToAscii(next.address.c_str());
        const auto sender = ascii ? CanonicalOf(*ascii) : std::nullopt;
        if (!sender) continue;
        Hold(current_, std::move(next.bytes));
        platform::CopyTruncated(datagram->szAddress, kUdpAddressUnits, sender->text);
        datagram->nPort = next.port;
        datagram->pData = current_.data();
        datagram->dwLength = static_cast<DWORD>(current_.size());
        return true;
    }
    return false;
}

void Socket::Release() {
    ++g_state.socketsReleased;
    Forget(g_state.sockets, this);
    delete this;
}

}  // namespace fake

extern "C" CORVANE_API INetwork* NetworkCreate(DWORD version) {
    fake::g_state.versionsAsked.push_back(version);
    if (fake::g_state.refuseVersion || version != kNetworkInterfaceVersion) return nullptr;
    ++fake::g_state.rootsCreated;
    return new fake::Root;
}

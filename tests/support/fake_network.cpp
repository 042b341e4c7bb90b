#include "fake_network.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <optional>

#include <network/socket_address.h>
#include <network/udp_socket.h>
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

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z') c = c - L'A' + L'a';
    return text;
}

// Settles the lookups started before this socket call, as a lookup thread would have by now.
void SettleLookups() {
    for (auto& [name, record] : g_state.names) {
        if (record.status != NameRecord::Status::kLookingUp) continue;
        if (record.startedAt >= g_state.socketCalls || g_state.slowNames.count(name)) continue;
        record.addresses.clear();
        const auto host = g_state.hosts.find(name);
        if (host != g_state.hosts.end()) {
            for (const std::wstring& address : host->second) {
                const auto ascii = network::AddressTextToAscii(address.c_str());
                if (const auto canonical = ascii ? CanonicalOf(*ascii) : std::nullopt)
                    record.addresses.push_back(canonical->text);
            }
        }
        record.status =
            record.addresses.empty() ? NameRecord::Status::kNotFound : NameRecord::Status::kFound;
    }
}

// Where a datagram to `address` goes now: its canonical address, or nothing (`waiting` tells
// whether that is because its name is still being looked up).
std::optional<Canonical> RouteOf(const std::wstring& address, bool* waiting) {
    *waiting = false;
    const auto ascii = network::AddressTextToAscii(address.c_str());
    if (!ascii) return std::nullopt;
    if (const auto numeric = CanonicalOf(*ascii)) return numeric;
    auto [it, fresh] = g_state.names.try_emplace(Lower(address));
    if (fresh) it->second.startedAt = g_state.socketCalls;
    switch (it->second.status) {
        case NameRecord::Status::kLookingUp:
            *waiting = true;
            return std::nullopt;
        case NameRecord::Status::kNotFound:
            return std::nullopt;
        case NameRecord::Status::kFound:
            break;
    }
    const std::wstring& first = it->second.addresses.front();
    return CanonicalOf(std::string(first.begin(), first.end()));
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
    lastError_ = TCP_CONNECT_NO_ERROR;
    name_.clear();
    const auto ascii = network::AddressTextToAscii(address);
    if (ascii && CanonicalOf(*ascii)) return true;
    if (ascii) name_ = Lower(address);
    if (!ascii || g_state.hosts.count(name_) == 0) Fail(TCP_CONNECT_NAME_NOT_FOUND);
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
            if (!name_.empty()) Reached();
            break;
        case TCP_EVENT_CONNECT_FAILED:
            connecting_ = false;
            lastError_ = next.reason;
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

void Connection::Reached() {
    // The connection's own lookup told the sockets every address; the one that answered first.
    NameRecord& record = g_state.names[name_];
    record.status = NameRecord::Status::kFound;
    record.addresses.clear();
    const auto& listed = g_state.hosts[name_];
    std::vector<std::wstring> order;
    if (!reached_.empty()) order.push_back(reached_);
    order.insert(order.end(), listed.begin(), listed.end());
    for (const std::wstring& address : order) {
        const auto canonical = CanonicalOf(std::string(address.begin(), address.end()));
        if (!canonical) continue;
        if (std::find(record.addresses.begin(), record.addresses.end(), canonical->text) ==
            record.addresses.end()) {
            record.addresses.push_back(canonical->text);
        }
    }
    if (record.addresses.empty()) record.status = NameRecord::Status::kNotFound;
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

void Socket::NextCall() {
    ++g_state.socketCalls;
    SettleLookups();
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        bool stillWaiting = false;
        const auto target = RouteOf(it->address, &stillWaiting);
        if (stillWaiting) {
            ++it;
            continue;
        }
        const DWORD limit = target && target->ipv4 ? kMaxIPv4Datagram : kMaxIPv6Datagram;
        if (target && it->bytes.size() <= limit) {
            g_state.udpSends.push_back({id_, it->address, it->port, it->bytes, target->text});
        }
        it = waiting_.erase(it);
    }
}

bool Socket::SendTo(const wchar_t* address, UINT port, const void* data, DWORD length) {
    if (!open_ || port == 0 || port > 65535 || (data == nullptr && length > 0)) return false;
    if (!network::AddressTextToAscii(address)) return false;
    NextCall();
    bool waiting = false;
    const auto target = RouteOf(address, &waiting);
    const bool behind = std::any_of(waiting_.begin(), waiting_.end(), [&](const Waiting& w) {
        return Lower(w.address) == Lower(address);
    });
    if (target && !behind) {
        if (length > (target->ipv4 ? kMaxIPv4Datagram : kMaxIPv6Datagram)) return false;
        g_state.udpSends.push_back({id_, address, port, Copy(data, length), target->text});
        return true;
    }
    if (!target && !waiting) return false;
    std::size_t bytes = 0;
    for (const Waiting& w : waiting_) bytes += w.bytes.size();
    if (waiting_.size() >= network::UdpSocket::kMaxWaiting ||
        length > network::UdpSocket::kMaxWaitingBytes - bytes || length > kMaxIPv6Datagram) {
        return false;
    }
    waiting_.push_back({address, port, Copy(data, length)});
    return true;
}

bool Socket::LookupAddress(const wchar_t* address, wchar_t* buffer, DWORD size) {
    if (buffer != nullptr && size > 0) buffer[0] = L'\0';
    if (!open_ || buffer == nullptr || size == 0) return false;
    NextCall();
    if (!network::AddressTextToAscii(address)) return false;
    bool waiting = false;
    const auto target = RouteOf(address, &waiting);
    return target && platform::CopyTruncated(buffer, size, target->text);
}

bool Socket::ReceiveFrom(SUdpDatagram* datagram) {
    ++g_state.udpReceives;
    if (!open_ || datagram == nullptr) return false;
    NextCall();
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

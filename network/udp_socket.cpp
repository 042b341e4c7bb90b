#include <network/udp_socket.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <network/socket_address.h>
#include <platform/base/utf16.h>

namespace network {
namespace {

// Room for the longest datagram UDP can carry (65,535 less the headers), so none is cut.
constexpr std::size_t kDatagramBuffer = 65536;
// The longest datagram that any family carries (IPv6; IPv4 takes 20 bytes less).
constexpr std::size_t kMaxDatagram = 65527;

int OpenDualStack(std::uint16_t port) {
    const int fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int off = 0;
    sockaddr_in6 any{};
    any.sin6_family = AF_INET6;
    any.sin6_addr = in6addr_any;
    any.sin6_port = htons(port);
    if (::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int OpenIPv4(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    any.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

UdpSocket::UdpSocket(std::shared_ptr<NameCache> names) : names_(std::move(names)) {}

UdpSocket::~UdpSocket() {
    if (fd_ >= 0) ::close(fd_);
}

void UdpSocket::Release() {
    delete this;
}

bool UdpSocket::Open(UINT localPort) {
    if (fd_ >= 0 || localPort > 65535) return false;
    const auto port = static_cast<std::uint16_t>(localPort);
    family_ = AF_INET6;
    fd_ = OpenDualStack(port);
    if (fd_ < 0) {
        family_ = AF_INET;
        fd_ = OpenIPv4(port);
    }
    if (fd_ < 0) return false;
    buffer_.resize(kDatagramBuffer);
    return true;
}

UdpSocket::Route UdpSocket::Resolve(const std::string& text, std::uint16_t port, Endpoint* target) {
    if (const auto numeric = ParseNumericAddress(text, port)) {
        const auto reachable = ForSocketFamily(*numeric, family_);
        if (!reachable) return Route::kNowhere;
        *target = *reachable;
        return Route::kReady;
    }
    std::vector<Endpoint> addresses;
    switch (names_->Find(text, &addresses)) {
        case NameCache::Status::kLookingUp:
            return Route::kWaiting;
        case NameCache::Status::kNotFound:
            return Route::kNowhere;
        case NameCache::Status::kFound:
            break;
    }
    for (const Endpoint& address : addresses) {
        if (auto reachable = ForSocketFamily(address, family_)) {
            SetPort(*reachable, port);
            *target = *reachable;
            return Route::kReady;
        }
    }
    return Route::kNowhere;
}

bool UdpSocket::SendNow(const Endpoint& target, const void* data, std::size_t length) {
    ssize_t sent;
    do {
        sent =
            ::sendto(fd_, data, length, MSG_NOSIGNAL | MSG_DONTWAIT, target.Get(), target.length);
    } while (sent < 0 && errno == EINTR);
    return sent >= 0 && static_cast<std::size_t>(sent) == length;
}

bool UdpSocket::WaitingFor(const std::string& name) const {
    const std::string key = NameKey(name);
    return std::any_of(waiting_.begin(), waiting_.end(),
                       [&](const Waiting& w) { return NameKey(w.name) == key; });
}

void UdpSocket::SendWaiting() {
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        Endpoint target;
        const Route route = Resolve(it->name, it->port, &target);
        if (route == Route::kWaiting) {
            ++it;
            continue;
        }
        // Like any datagram, one the system refuses now is lost.
        if (route == Route::kReady) SendNow(target, it->bytes.data(), it->bytes.size());
        waitingBytes_ -= it->bytes.size();
        it = waiting_.erase(it);
    }
}

bool UdpSocket::SendTo(const wchar_t* address, UINT port, const void* data, DWORD length) {
    if (fd_ < 0 || port == 0 || port > 65535 || (data == nullptr && length > 0)) return false;
    const auto text = AddressTextToAscii(address);
    if (!text) return false;
    if (!waiting_.empty()) SendWaiting();
    Endpoint target;
    const Route route = Resolve(*text, static_cast<std::uint16_t>(port), &target);
    if (route == Route::kNowhere) return false;
    // Behind what already waits for the same name, so that its datagrams keep their order.
    if (route == Route::kReady && !WaitingFor(*text)) return SendNow(target, data, length);
    if (waiting_.size() >= kMaxWaiting || length > kMaxWaitingBytes - waitingBytes_ ||
        length > kMaxDatagram) {
        return false;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    waiting_.push_back({*text, static_cast<std::uint16_t>(port),
                        std::vector<std::uint8_t>(bytes, bytes + length)});
    waitingBytes_ += length;
    return true;
}

bool UdpSocket::LookupAddress(const wchar_t* address, wchar_t* buffer, DWORD size) {
    if (buffer != nullptr && size > 0) buffer[0] = L'\0';
    if (fd_ < 0 || buffer == nullptr || size == 0) return false;
    if (!waiting_.empty()) SendWaiting();
    const auto text = AddressTextToAscii(address);
    if (!text) return false;
    Endpoint target;
    if (Resolve(*text, 0, &target) != Route::kReady) return false;
    wchar_t canonical[kUdpAddressUnits];
    unsigned port = 0;
    if (!FormatAddress(target.Get(), canonical, kUdpAddressUnits, &port)) return false;
    return platform::CopyTruncated(buffer, size, canonical);
}

bool UdpSocket::ReceiveFrom(SUdpDatagram* datagram) {
    if (fd_ < 0 || datagram == nullptr) return false;
    if (!waiting_.empty()) SendWaiting();
    for (;;) {
        // Not zeroed whole: the idle tick calls this every time, and the system writes what
        // it reports; a sender it does not report reads as no family.
        sockaddr_storage from;
        from.ss_family = AF_UNSPEC;
        socklen_t fromLength = sizeof from;
        const ssize_t got = ::recvfrom(fd_, buffer_.data(), buffer_.size(), MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got < 0) {
            // An error the system queued from an earlier send (an ICMP report) comes out here
            // once; a datagram may still wait behind it.
            if (errno == EINTR || errno == ECONNREFUSED || errno == EHOSTUNREACH ||
                errno == ENETUNREACH) {
                continue;
            }
            return false;
        }
        unsigned port = 0;
        if (!FormatAddress(reinterpret_cast<const sockaddr*>(&from), datagram->szAddress,
                           kUdpAddressUnits, &port)) {
            continue;  // not an internet sender: nothing a caller could answer
        }
        datagram->nPort = port;
        datagram->pData = buffer_.data();
        datagram->dwLength = static_cast<DWORD>(got);
        return true;
    }
}

}  // namespace network

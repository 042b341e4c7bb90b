#include <network/udp_socket.h>

#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <network/socket_address.h>

namespace network {
namespace {

// Room for the longest datagram UDP can carry (65,535 less the headers), so none is cut.
constexpr std::size_t kDatagramBuffer = 65536;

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

std::optional<Endpoint> Destination(const wchar_t* address, std::uint16_t port) {
    const auto text = AddressTextToAscii(address);
    if (!text) return std::nullopt;
    if (::strcasecmp(text->c_str(), "localhost") == 0)
        return ParseNumericAddress("127.0.0.1", port);
    return ParseNumericAddress(*text, port);
}

}  // namespace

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

bool UdpSocket::SendTo(const wchar_t* address, UINT port, const void* data, DWORD length) {
    if (fd_ < 0 || port == 0 || port > 65535 || (data == nullptr && length > 0)) return false;
    const auto parsed = Destination(address, static_cast<std::uint16_t>(port));
    if (!parsed) return false;
    const auto target = ForSocketFamily(*parsed, family_);
    if (!target) return false;
    ssize_t sent;
    do {
        sent =
            ::sendto(fd_, data, length, MSG_NOSIGNAL | MSG_DONTWAIT, target->Get(), target->length);
    } while (sent < 0 && errno == EINTR);
    return sent >= 0 && static_cast<std::size_t>(sent) == length;
}

bool UdpSocket::ReceiveFrom(SUdpDatagram* datagram) {
    if (fd_ < 0 || datagram == nullptr) return false;
    for (;;) {
        sockaddr_storage from{};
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

#pragma once
// Datagrams with a source address of the sender's choosing, as a forger would send them, for
// tests and benchmarks of floods on loopback: every address of 127.0.0.0/8 is the loopback
// device's, so a UDP socket bound to the wildcard may give each datagram any of them as its
// source (IP_PKTINFO), without privileges and without a socket per address.
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstring>

namespace test_support {

// Sends `size` bytes to `to` from `source` (network byte order) through `fd`, a UDP socket
// bound to the wildcard; false when the system refuses it.
inline bool SendFrom(int fd, in_addr_t source, const sockaddr_in& to, const void* data,
                     std::size_t size) {
    iovec payload{const_cast<void*>(data), size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = const_cast<sockaddr_in*>(&to);
    message.msg_namelen = sizeof to;
    message.msg_iov = &payload;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_spec_dst.s_addr = source;
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
    return sendmsg(fd, &message, 0) == static_cast<ssize_t>(size);
}

// The n-th forged source of a flood: 127.1.0.0 + n, clear of the addresses tests give their
// own clients (127.0.0.x).
inline in_addr_t ForgedSource(std::uint32_t n) {
    return htonl(0x7F010000u + n);
}

}  // namespace test_support

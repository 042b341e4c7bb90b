#include "endpoint.h"

#include <arpa/inet.h>

#include <cstring>

namespace refserver {

Endpoint MakeEndpoint(const sockaddr* address, socklen_t length) {
    Endpoint e;
    if (length > sizeof e.address) return e;
    std::memcpy(&e.address, address, length);
    e.length = length;
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        e.port = ntohs(v4->sin_port);
    } else if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        if (IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr)) {
            // Clients name an IPv4 sender on a dual-stack socket in dotted form too.
            in_addr v4{};
            std::memcpy(&v4, &v6->sin6_addr.s6_addr[12], sizeof v4);
            inet_ntop(AF_INET, &v4, text, sizeof text);
        } else {
            inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        }
        e.port = ntohs(v6->sin6_port);
    }
    e.text = text;
    return e;
}

}  // namespace refserver

#include <network/socket_address.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cstdio>
#include <cstring>

namespace network {

std::optional<std::string> AddressTextToAscii(const wchar_t* text) {
    if (text == nullptr) return std::nullopt;
    std::string out;
    for (const wchar_t* p = text; *p != L'\0'; ++p) {
        if (*p <= L' ' || *p > L'~' || out.size() == kMaxAddressText) return std::nullopt;
        out.push_back(static_cast<char>(*p));
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::optional<Endpoint> ParseNumericAddress(const std::string& text, std::uint16_t port) {
    Endpoint endpoint;
    sockaddr_in v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        std::memcpy(&endpoint.address, &v4, sizeof v4);
        endpoint.length = sizeof v4;
        return endpoint;
    }
    if (text.find(':') == std::string::npos) return std::nullopt;
    // getaddrinfo with AI_NUMERICHOST never consults the resolver, and also reads a scope
    // ("fe80::1%eth0"), which inet_pton does not.
    addrinfo hints{};
    hints.ai_family = AF_INET6;
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (getaddrinfo(text.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    std::memcpy(&endpoint.address, found->ai_addr, found->ai_addrlen);
    endpoint.length = found->ai_addrlen;
    freeaddrinfo(found);
    reinterpret_cast<sockaddr_in6*>(&endpoint.address)->sin6_port = htons(port);
    return endpoint;
}

void SetPort(Endpoint& endpoint, std::uint16_t port) {
    if (endpoint.Family() == AF_INET) {
        reinterpret_cast<sockaddr_in&>(endpoint.address).sin_port = htons(port);
    } else if (endpoint.Family() == AF_INET6) {
        reinterpret_cast<sockaddr_in6&>(endpoint.address).sin6_port = htons(port);
    }
}

std::optional<Endpoint> ForSocketFamily(const Endpoint& endpoint, int family) {
    if (endpoint.Family() == family) return endpoint;
    if (family != AF_INET6 || endpoint.Family() != AF_INET) return std::nullopt;
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(endpoint.address);
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_port = v4.sin_port;
    v6.sin6_addr.s6_addr[10] = 0xff;
    v6.sin6_addr.s6_addr[11] = 0xff;
    std::memcpy(&v6.sin6_addr.s6_addr[12], &v4.sin_addr, 4);
    Endpoint mapped;
    std::memcpy(&mapped.address, &v6, sizeof v6);
    mapped.length = sizeof v6;
    return mapped;
}

bool FormatAddress(const sockaddr* address, wchar_t* out, std::size_t units, unsigned* port) {
    char text[INET6_ADDRSTRLEN + 16] = {};
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        *port = ntohs(v4->sin_port);
    } else if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        if (IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr)) {
            inet_ntop(AF_INET, &v6->sin6_addr.s6_addr[12], text, sizeof text);
        } else {
            inet_ntop(AF_INET6, &v6->sin6_addr, text, INET6_ADDRSTRLEN);
            if (v6->sin6_scope_id != 0) {
                const std::size_t used = std::strlen(text);
                std::snprintf(text + used, sizeof text - used, "%%%u", v6->sin6_scope_id);
            }
        }
        *port = ntohs(v6->sin6_port);
    } else {
        return false;
    }
    if (units == 0) return true;
    std::size_t i = 0;
    for (; text[i] != '\0' && i + 1 < units; ++i) out[i] = static_cast<wchar_t>(text[i]);
    out[i] = L'\0';
    return true;
}

}  // namespace network

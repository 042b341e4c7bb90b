#pragma once
// A socket address with its canonical text, as the server reports and compares senders.
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <string>

namespace refserver {

struct Endpoint {
    sockaddr_storage address{};
    socklen_t length = 0;
    std::string text;  // "127.0.0.1", "::1"; an IPv4-mapped address in dotted form
    std::uint16_t port = 0;

    bool SameAs(const Endpoint& other) const { return port == other.port && text == other.text; }
    std::string Describe() const { return text + ":" + std::to_string(port); }
};

// The endpoint of a socket address; `text` empty for a family other than IPv4 and IPv6.
Endpoint MakeEndpoint(const sockaddr* address, socklen_t length);

}  // namespace refserver

#pragma once
// Address texts to socket addresses and back. Only numeric forms are parsed here; host names go
// through the name resolver. Texts given out are canonical numeric forms: dotted IPv4 (also for
// an IPv4-mapped IPv6 address), compressed IPv6 with "%<interface index>" when scoped.
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace network {

struct Endpoint {
    sockaddr_storage address{};
    socklen_t length = 0;

    int Family() const { return address.ss_family; }
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&address); }
};

// The longest host name or address text accepted, in characters.
inline constexpr std::size_t kMaxAddressText = 255;

// The text as a narrow string when it is 1 to kMaxAddressText printable ASCII characters
// (what a numeric address or a host name can be); otherwise nothing.
std::optional<std::string> AddressTextToAscii(const wchar_t* text);

// A numeric IPv4 address in dotted-quad form only, or a numeric IPv6 address, with `port`.
std::optional<Endpoint> ParseNumericAddress(const std::string& text, std::uint16_t port);

// Sets the port of an IPv4 or IPv6 endpoint.
void SetPort(Endpoint& endpoint, std::uint16_t port);

// The endpoint in a form a socket of `family` can send to: an IPv4 endpoint becomes
// IPv4-mapped for an AF_INET6 socket; an IPv6 one cannot go through an AF_INET socket.
std::optional<Endpoint> ForSocketFamily(const Endpoint& endpoint, int family);

// Writes the canonical numeric text of `address` into `out` (`units` wide characters, always
// terminated when units > 0, cut to fit) and its port into `port`. False for other families.
bool FormatAddress(const sockaddr* address, wchar_t* out, std::size_t units, unsigned* port);

}  // namespace network

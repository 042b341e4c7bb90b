#pragma once
// Sender addresses as the Network component reports them: canonical numeric form ("127.0.0.1",
// "::1"; an IPv4-mapped IPv6 address in dotted form). The peer sessions keep their peers'
// addresses in this form, so that a peer's datagrams are matched only to where they came from;
// where a server named by a host name is heard from, the component's LookupAddress says.
#include <optional>
#include <string>
#include <string_view>

namespace corvane::sender_address {

// The canonical text of a numeric IPv4 or IPv6 address, or nothing when `text` is not one
// (host names, scoped or malformed addresses, non-ASCII text).
std::optional<std::wstring> CanonicalNumeric(std::wstring_view text);

// True when `text` can name a host for the component: 1 to 255 printable ASCII characters
// without spaces (a numeric address or a host name).
bool IsHostText(std::wstring_view text);

}  // namespace corvane::sender_address

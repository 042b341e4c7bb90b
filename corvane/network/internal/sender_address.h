#pragma once
// Sender addresses as the Network component reports them: canonical numeric form ("127.0.0.1",
// "::1"; an IPv4-mapped IPv6 address in dotted form). The server link and the peer sessions
// compare senders with the server and the peers in this form, so that a datagram is matched only
// to where it came from.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::sender_address {

// The canonical text of a numeric IPv4 or IPv6 address, or nothing when `text` is not one
// (host names, scoped or malformed addresses, non-ASCII text).
std::optional<std::wstring> CanonicalNumeric(std::wstring_view text);

// The sender texts under which a server named `text` may be heard: its canonical form for a
// numeric address, both loopback addresses for "localhost" (any case, optionally with a final
// dot). Any other name gives an empty list: looking it up here would block the caller.
std::vector<std::wstring> ServerSenderTexts(std::wstring_view text);

}  // namespace corvane::sender_address

#include <corvane/network/internal/sender_address.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>

namespace corvane::sender_address {
namespace {

std::wstring Widen(const char* text) {
    return std::wstring(text, text + std::strlen(text));
}

}  // namespace

std::optional<std::wstring> CanonicalNumeric(std::wstring_view text) {
    // The longest numeric text is an IPv6 address with an embedded IPv4 part (45 characters).
    if (text.empty() || text.size() > INET6_ADDRSTRLEN) return std::nullopt;
    char narrow[INET6_ADDRSTRLEN + 1];
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] <= 0 || text[i] > 0x7e) return std::nullopt;
        narrow[i] = static_cast<char>(text[i]);
    }
    narrow[text.size()] = '\0';

    char out[INET6_ADDRSTRLEN];
    in_addr v4{};
    if (inet_pton(AF_INET, narrow, &v4) == 1) {
        if (!inet_ntop(AF_INET, &v4, out, sizeof out)) return std::nullopt;
        return Widen(out);
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, narrow, &v6) != 1) return std::nullopt;
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        // The component names an IPv4 sender on a dual-stack socket in dotted form.
        std::memcpy(&v4, &v6.s6_addr[12], sizeof v4);
        if (!inet_ntop(AF_INET, &v4, out, sizeof out)) return std::nullopt;
        return Widen(out);
    }
    if (!inet_ntop(AF_INET6, &v6, out, sizeof out)) return std::nullopt;
    return Widen(out);
}

bool IsHostText(std::wstring_view text) {
    if (text.empty() || text.size() > 255) return false;
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c > L' ' && c <= L'~'; });
}

}  // namespace corvane::sender_address

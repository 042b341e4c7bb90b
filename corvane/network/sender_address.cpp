#include <corvane/network/internal/sender_address.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace corvane::sender_address {
namespace {

std::wstring Widen(const char* text) {
    return std::wstring(text, text + std::strlen(text));
}

bool EqualsIgnoringAsciiCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        wchar_t x = a[i], y = b[i];
        if (x >= L'A' && x <= L'Z') x = x - L'A' + L'a';
        if (y >= L'A' && y <= L'Z') y = y - L'A' + L'a';
        if (x != y) return false;
    }
    return true;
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

std::vector<std::wstring> ServerSenderTexts(std::wstring_view text) {
    if (auto numeric = CanonicalNumeric(text)) return {*numeric};
    if (EqualsIgnoringAsciiCase(text, L"localhost") || EqualsIgnoringAsciiCase(text, L"localhost."))
        return {L"127.0.0.1", L"::1"};
    return {};
}

}  // namespace corvane::sender_address

#include <network/local_host.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace network {

std::wstring LocalHostAddress() {
    ifaddrs* interfaces = nullptr;
    std::wstring found = L"127.0.0.1";
    if (::getifaddrs(&interfaces) != 0) return found;
    for (const ifaddrs* i = interfaces; i != nullptr; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
        if ((i->ifa_flags & IFF_UP) == 0 || (i->ifa_flags & IFF_LOOPBACK) != 0) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        if (::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text) == nullptr) continue;
        found.assign(text, text + std::char_traits<char>::length(text));
        break;
    }
    ::freeifaddrs(interfaces);
    return found;
}

}  // namespace network

// What the conformance tests share beyond the drivers: polling with a deadline.
#include "component_driver.h"

#include <chrono>
#include <thread>

#include <tests/network/loopback_peer.h>

namespace conformance {

Event PollEvent(ITcpConnection& connection) {
    const nettest::Event event = nettest::PollEvent(connection);
    return {event.kind, event.data};
}

bool PollsNothing(ITcpConnection& connection, int times) {
    for (int i = 0; i < times; ++i) {
        STcpEvent event{};
        if (connection.Poll(&event)) return false;
    }
    return true;
}

std::optional<Received> ReceiveDatagram(IUdpSocket& socket) {
    const auto end = std::chrono::steady_clock::now() + nettest::kDeadline;
    while (std::chrono::steady_clock::now() < end) {
        SUdpDatagram datagram{};
        if (socket.ReceiveFrom(&datagram)) {
            const auto* data = static_cast<const std::uint8_t*>(datagram.pData);
            if (data == nullptr) return std::nullopt;  // never null, even when empty
            return Received{datagram.szAddress, datagram.nPort,
                            Bytes(data, data + datagram.dwLength)};
        }
        std::this_thread::yield();
    }
    return std::nullopt;
}

Bytes Pattern(std::size_t size, std::uint8_t seed) {
    return nettest::Pattern(size, seed);
}

}  // namespace conformance

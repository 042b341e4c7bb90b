#pragma once
// IUdpSocket on one non-blocking datagram socket: dual-stack IPv6 where the system allows it,
// else IPv4. SendTo takes numeric addresses and "localhost" only, so it never waits for a name
// service; any other name is refused (false).
#include <cstdint>
#include <vector>

#include <corvane/network/INetwork.h>

namespace network {

class UdpSocket final : public IUdpSocket {
public:
    // False when already open, for a port above 65535, or when no socket could be bound.
    bool Open(UINT localPort) override;
    // False when not open, for a port of 0 or above 65535, an address it does not take, a
    // datagram the system refuses (too long) or a full socket buffer.
    bool SendTo(const wchar_t* address, UINT port, const void* data, DWORD length) override;
    bool ReceiveFrom(SUdpDatagram* datagram) override;
    void Release() override;

private:
    ~UdpSocket();

    int fd_ = -1;
    int family_ = 0;
    std::vector<std::uint8_t> buffer_;  // the datagram ReceiveFrom handed out last
};

}  // namespace network

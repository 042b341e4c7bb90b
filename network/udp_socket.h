#pragma once
// IUdpSocket on one non-blocking datagram socket: dual-stack IPv6 where the system allows it,
// else IPv4. Host names go through the root's name cache, so SendTo never waits for a name
// service: a datagram for a name still being looked up waits in a small queue of its own and
// goes out with a later call once the name is found.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <corvane/network/INetwork.h>
#include <network/name_cache.h>
#include <network/socket_address.h>

namespace network {

class UdpSocket final : public IUdpSocket {
public:
    // How many datagrams, and how many bytes in all, may wait for their names.
    static constexpr std::size_t kMaxWaiting = 64;
    static constexpr std::size_t kMaxWaitingBytes = 256 * 1024;

    explicit UdpSocket(std::shared_ptr<NameCache> names = std::make_shared<NameCache>());

    // False when already open, for a port above 65535, or when no socket could be bound.
    bool Open(UINT localPort) override;
    // False when not open, for a port of 0 or above 65535, an address that is no address or
    // name, a name known not to exist, a full waiting queue, a datagram the system refuses (too
    // long) or a full socket buffer.
    bool SendTo(const wchar_t* address, UINT port, const void* data, DWORD length) override;
    bool ReceiveFrom(SUdpDatagram* datagram) override;
    void Release() override;
    bool LookupAddress(const wchar_t* address, wchar_t* buffer, DWORD size) override;

private:
    struct Waiting {
        std::string name;
        std::uint16_t port;
        std::vector<std::uint8_t> bytes;
    };
    // Where `text` goes now; nothing while its name is looked up or when it cannot be sent to.
    enum class Route { kReady, kWaiting, kNowhere };
    Route Resolve(const std::string& text, std::uint16_t port, Endpoint* target);
    bool SendNow(const Endpoint& target, const void* data, std::size_t length);
    // Sends the waiting datagrams whose names are found, drops those whose names are not.
    void SendWaiting();
    bool WaitingFor(const std::string& name) const;

    ~UdpSocket();

    int fd_ = -1;
    int family_ = 0;
    std::shared_ptr<NameCache> names_;
    std::deque<Waiting> waiting_;
    std::size_t waitingBytes_ = 0;
    std::vector<std::uint8_t> buffer_;  // the datagram ReceiveFrom handed out last
};

}  // namespace network

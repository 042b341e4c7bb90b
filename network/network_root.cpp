#include <network/network_root.h>

#include <memory>
#include <new>

#include <network/local_host.h>
#include <network/name_cache.h>
#include <network/tcp_connection.h>
#include <network/udp_socket.h>
#include <platform/base/utf16.h>

namespace network {
namespace {

// The root's connections and sockets share its name cache, so that datagrams to a name go
// where a connection reached it.
class NetworkRoot final : public INetwork {
public:
    explicit NetworkRoot(std::shared_ptr<NameCache> names) : names_(std::move(names)) {}

    DWORD GetInterfaceVersion() override { return kNetworkInterfaceVersion; }
    // Events are polled, so the window has no use here.
    ITcpConnection* CreateTcpConnection(HWND) override {
        return new (std::nothrow) TcpConnection(names_);
    }
    IUdpSocket* CreateUdpSocket() override { return new (std::nothrow) UdpSocket(names_); }
    bool GetLocalHostIP(wchar_t* buffer, DWORD size) override {
        if (buffer == nullptr || size == 0) return false;
        return platform::CopyTruncated(buffer, size, LocalHostAddress());
    }
    void Release() override { delete this; }

private:
    ~NetworkRoot() = default;

    std::shared_ptr<NameCache> names_;
};

}  // namespace

INetwork* NewRoot(LookupFunction lookup) {
    try {
        return new (std::nothrow) NetworkRoot(std::make_shared<NameCache>(std::move(lookup)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace network

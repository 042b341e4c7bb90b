#include <network/network_root.h>

#include <new>

#include <network/local_host.h>
#include <network/tcp_connection.h>
#include <network/udp_socket.h>
#include <platform/base/utf16.h>

namespace network {
namespace {

class NetworkRoot final : public INetwork {
public:
    DWORD GetInterfaceVersion() override { return kNetworkInterfaceVersion; }
    // Events are polled, so the window has no use here.
    ITcpConnection* CreateTcpConnection(HWND) override { return new (std::nothrow) TcpConnection; }
    IUdpSocket* CreateUdpSocket() override { return new (std::nothrow) UdpSocket; }
    bool GetLocalHostIP(wchar_t* buffer, DWORD size) override {
        if (buffer == nullptr || size == 0) return false;
        return platform::CopyTruncated(buffer, size, LocalHostAddress());
    }
    void Release() override { delete this; }

private:
    ~NetworkRoot() = default;
};

}  // namespace

INetwork* NewRoot() {
    return new (std::nothrow) NetworkRoot;
}

}  // namespace network

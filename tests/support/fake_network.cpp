#include "fake_network.h"

#include <algorithm>

#include <platform/base/utf16.h>

namespace fake {
namespace {

State g_state;

class Root final : public INetwork {
public:
    DWORD GetInterfaceVersion() override { return kNetworkInterfaceVersion; }
    ITcpConnection* CreateTcpConnection(HWND) override {
        if (g_state.noConnection) return nullptr;
        auto* c = new Connection(++g_state.connectionsCreated);
        g_state.connections.push_back(c);
        return c;
    }
    IUdpSocket* CreateUdpSocket() override {
        if (g_state.noSocket) return nullptr;
        auto* s = new Socket(++g_state.socketsCreated);
        g_state.sockets.push_back(s);
        return s;
    }
    bool GetLocalHostIP(wchar_t* buffer, DWORD size) override {
        platform::CopyTruncated(buffer, size, g_state.localHostIP);
        return true;
    }
    void Release() override {
        ++g_state.rootsReleased;
        delete this;
    }
};

template <typename T>
void Forget(std::vector<T*>& live, T* object) {
    live.erase(std::remove(live.begin(), live.end(), object), live.end());
}

Bytes Copy(const void* data, DWORD length) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    return Bytes(p, p + length);
}

}  // namespace

State& Net() {
    return g_state;
}

void Reset() {
    for (Connection* c : std::vector<Connection*>(g_state.connections)) delete c;
    for (Socket* s : std::vector<Socket*>(g_state.sockets)) delete s;
    g_state = State{};
}

Connection* LastConnection() {
    return g_state.connections.empty() ? nullptr : g_state.connections.back();
}
Socket* LastSocket() {
    return g_state.sockets.empty() ? nullptr : g_state.sockets.back();
}

bool Connection::Connect(const wchar_t* address, UINT port) {
    g_state.connects.push_back({id_, address ? address : L"", port});
    return address != nullptr;
}

bool Connection::Send(const void* data, DWORD length) {
    if (g_state.sendFails) return false;
    g_state.tcpSends.push_back({id_, Copy(data, length)});
    return true;
}

bool Connection::Poll(STcpEvent* event) {
    ++g_state.tcpPolls;
    if (events_.empty()) return false;
    TcpEvent next = std::move(events_.front());
    events_.pop_front();
    if (next.kind == TCP_EVENT_CONNECTED) connected_ = true;
    if (next.kind == TCP_EVENT_CLOSED) connected_ = false;
    current_ = std::move(next.bytes);
    event->dwKind = next.kind;
    event->pData = current_.data();
    event->dwLength = static_cast<DWORD>(current_.size());
    return true;
}

void Connection::Release() {
    ++g_state.connectionsReleased;
    Forget(g_state.connections, this);
    delete this;
}

bool Socket::Open(UINT localPort) {
    g_state.openedPorts.push_back(localPort);
    return !g_state.openFails;
}

bool Socket::SendTo(const wchar_t* address, UINT port, const void* data, DWORD length) {
    g_state.udpSends.push_back({id_, address ? address : L"", port, Copy(data, length)});
    return true;
}

bool Socket::ReceiveFrom(SUdpDatagram* datagram) {
    ++g_state.udpReceives;
    if (incoming_.empty()) return false;
    Datagram next = std::move(incoming_.front());
    incoming_.pop_front();
    current_ = std::move(next.bytes);
    platform::CopyTruncated(datagram->szAddress, kUdpAddressUnits, next.address);
    datagram->nPort = next.port;
    datagram->pData = current_.data();
    datagram->dwLength = static_cast<DWORD>(current_.size());
    return true;
}

void Socket::Release() {
    ++g_state.socketsReleased;
    Forget(g_state.sockets, this);
    delete this;
}

}  // namespace fake

extern "C" CORVANE_API INetwork* NetworkCreate(DWORD version) {
    fake::g_state.versionsAsked.push_back(version);
    if (fake::g_state.refuseVersion || version != kNetworkInterfaceVersion) return nullptr;
    ++fake::g_state.rootsCreated;
    return new fake::Root;
}

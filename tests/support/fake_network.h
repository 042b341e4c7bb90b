#pragma once
// A scripted, in-memory Network component for unit tests. Linking fake_network.cpp into a test
// program gives it its own NetworkCreate, which takes precedence over libNetwork.so's for every
// library the program loads. The test queues TCP events and datagrams, and reads back every
// object made, every connect, every send with its destination and every poll.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <corvane/network/INetwork.h>

namespace fake {

using Bytes = std::vector<std::uint8_t>;

struct ConnectCall {
    int connection;  // id of the connection object
    std::wstring address;
    UINT port;
};
struct TcpSend {
    int connection;
    Bytes bytes;
};
struct UdpSend {
    int socket;
    std::wstring address;
    UINT port;
    Bytes bytes;
};
struct Datagram {
    std::wstring address;
    UINT port;
    Bytes bytes;
};
struct TcpEvent {
    DWORD kind;
    Bytes bytes;
};

class Connection;
class Socket;

// Everything the fake knows, reset by Reset() (call it from each test's set-up).
struct State {
    // Knobs.
    bool refuseVersion = false;  // NetworkCreate gives null
    bool noConnection = false;   // CreateTcpConnection gives null
    bool noSocket = false;       // CreateUdpSocket gives null
    bool openFails = false;      // IUdpSocket::Open answers false
    bool sendFails = false;      // ITcpConnection::Send answers false
    std::wstring localHostIP = L"192.0.2.7";

    // What happened.
    int rootsCreated = 0, rootsReleased = 0;
    int connectionsCreated = 0, connectionsReleased = 0;
    int socketsCreated = 0, socketsReleased = 0;
    int tcpPolls = 0, udpReceives = 0;
    std::vector<DWORD> versionsAsked;
    std::vector<ConnectCall> connects;
    std::vector<TcpSend> tcpSends;
    std::vector<UdpSend> udpSends;
    std::vector<UINT> openedPorts;

    // Live objects, newest last.
    std::vector<Connection*> connections;
    std::vector<Socket*> sockets;

    int LiveObjects() const {
        return rootsCreated - rootsReleased + connectionsCreated - connectionsReleased +
               socketsCreated - socketsReleased;
    }
};

State& Net();
void Reset();

class Connection final : public ITcpConnection {
public:
    explicit Connection(int id) : id_(id) {}
    int Id() const { return id_; }
    // Queues an event for a later Poll; kind TCP_EVENT_CONNECTED / CLOSED also set IsConnected.
    void Push(DWORD kind, Bytes bytes = {}) { events_.push_back({kind, std::move(bytes)}); }
    void SetConnected(bool connected) { connected_ = connected; }
    std::size_t Pending() const { return events_.size(); }

    bool Connect(const wchar_t* address, UINT port) override;
    bool Send(const void* data, DWORD length) override;
    bool Poll(STcpEvent* event) override;
    bool IsConnected() override { return connected_; }
    void Release() override;

private:
    int id_;
    bool connected_ = false;
    std::deque<TcpEvent> events_;
    Bytes current_;
};

class Socket final : public IUdpSocket {
public:
    explicit Socket(int id) : id_(id) {}
    int Id() const { return id_; }
    void Push(std::wstring address, UINT port, Bytes bytes) {
        incoming_.push_back({std::move(address), port, std::move(bytes)});
    }
    std::size_t Pending() const { return incoming_.size(); }

    bool Open(UINT localPort) override;
    bool SendTo(const wchar_t* address, UINT port, const void* data, DWORD length) override;
    bool ReceiveFrom(SUdpDatagram* datagram) override;
    void Release() override;

private:
    int id_;
    std::deque<Datagram> incoming_;
    Bytes current_;
};

// The newest live connection / socket, or null.
Connection* LastConnection();
Socket* LastSocket();

}  // namespace fake

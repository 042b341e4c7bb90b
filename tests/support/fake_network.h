#pragma once
// A scripted, in-memory Network component for unit tests. Linking fake_network.cpp into a test
// program gives it its own NetworkCreate, which takes precedence over libNetwork.so's for every
// library the program loads. The test queues TCP events and datagrams, and reads back every
// object made, every connect, every send with its destination and every poll.
//
// Where the real component decides something from what the caller gives it (which requests and
// sends it refuses, when a connection counts as connected, how a sender's address reads, where a
// name's datagrams go), the fake decides the same way; tests/network/conformance runs both
// against one set of expectations. What comes from the far side (events, datagrams, what the
// system's name lookup answers) is the test's script.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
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
// A datagram that went out.
struct UdpSend {
    int socket;
    std::wstring address;  // as the caller gave it
    UINT port;
    Bytes bytes;
    std::wstring destination;  // the canonical numeric address it went to
};
struct Datagram {
    std::wstring address;
    UINT port;
    Bytes bytes;
};
struct TcpEvent {
    DWORD kind;
    Bytes bytes;
    DWORD reason;  // of a TCP_EVENT_CONNECT_FAILED
};
// What the fake's lookups know of a name, as the real root's name cache would.
struct NameRecord {
    enum class Status { kLookingUp, kFound, kNotFound } status = Status::kLookingUp;
    long startedAt = 0;                   // the socket call that started the lookup
    std::vector<std::wstring> addresses;  // canonical; the one a connection reached first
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
    // The system's name lookup: the addresses of each name (lower case), best first; a name not
    // listed is not found. A lookup takes until the next socket call (a SendTo, ReceiveFrom or
    // LookupAddress of any socket), and as long as the name is in `slowNames`.
    std::map<std::wstring, std::vector<std::wstring>> hosts;
    std::set<std::wstring> slowNames;

    // What happened.
    int rootsCreated = 0, rootsReleased = 0;
    int connectionsCreated = 0, connectionsReleased = 0;
    int socketsCreated = 0, socketsReleased = 0;
    int tcpPolls = 0, udpReceives = 0;
    std::vector<DWORD> versionsAsked;
    std::vector<ConnectCall> connects;         // every Connect call, refused ones included
    std::vector<TcpSend> tcpSends;             // messages accepted by Send
    std::vector<UdpSend> udpSends;             // datagrams accepted by SendTo
    std::vector<UINT> openedPorts;             // every Open call
    std::map<std::wstring, NameRecord> names;  // what the lookups know, by lower-case name
    long socketCalls = 0;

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
    // Queues an event for a later Poll, as the far side would cause it. Polling a
    // TCP_EVENT_CONNECTED makes the connection connected (and tells the sockets where its name
    // went); polling a TCP_EVENT_CLOSED, or a TCP_EVENT_CONNECT_FAILED, ends that (the object
    // may Connect again). A failure pushed so reads TCP_CONNECT_OTHER_ERROR.
    void Push(DWORD kind, Bytes bytes = {}) {
        events_.push_back({kind, std::move(bytes), TCP_CONNECT_OTHER_ERROR});
    }
    // Queues a TCP_EVENT_CONNECT_FAILED for `reason`.
    void Fail(DWORD reason) { events_.push_back({TCP_EVENT_CONNECT_FAILED, {}, reason}); }
    // The address of its name that answered the connect (default: the name's first).
    void SetReached(std::wstring address) { reached_ = std::move(address); }
    std::size_t Pending() const { return events_.size(); }
    DWORD ConnectTimeout() const { return timeout_; }

    // Refused, as the real component refuses it: a null address, a port above 65535, or while
    // connecting, connected or holding an unpolled event. An address no host can have (not
    // printable ASCII) and a name `hosts` does not list are taken, and their failure queued
    // (TCP_CONNECT_NAME_NOT_FOUND), as the real component does.
    bool Connect(const wchar_t* address, UINT port) override;
    // Refused when not connected, for more than kNetworkMaxMessageBytes, for null data with a
    // length, and while `sendFails` is set.
    bool Send(const void* data, DWORD length) override;
    bool Poll(STcpEvent* event) override;
    bool IsConnected() override { return connected_; }
    void Release() override;
    void SetConnectTimeout(DWORD milliseconds) override { timeout_ = milliseconds; }
    DWORD GetLastConnectError() override { return lastError_; }

private:
    void Reached();

    int id_;
    bool connecting_ = false;  // Connect taken, outcome not polled yet
    bool connected_ = false;
    std::wstring name_;  // the name connected to; empty for a numeric address
    std::wstring reached_;
    DWORD timeout_ = kNetworkDefaultConnectTimeoutMs;
    DWORD lastError_ = TCP_CONNECT_NO_ERROR;
    std::deque<TcpEvent> events_;
    Bytes current_;
};

class Socket final : public IUdpSocket {
public:
    explicit Socket(int id) : id_(id) {}
    int Id() const { return id_; }
    // Queues a datagram from `address` as the system names the sender (an IPv4 sender may be
    // "::ffff:10.0.0.2"); ReceiveFrom reports it in canonical form, and skips a datagram whose
    // sender is no numeric address, as the real component skips one from outside the internet.
    void Push(std::wstring address, UINT port, Bytes bytes) {
        incoming_.push_back({std::move(address), port, std::move(bytes)});
    }
    std::size_t Pending() const { return incoming_.size(); }

    // Refused when already open, for a port above 65535, and while `openFails` is set.
    bool Open(UINT localPort) override;
    // Refused when not open, for a port of 0 or above 65535, null data with a length, an
    // address that is no address or name, a name known not to exist, more than the real
    // component lets wait for names, and a datagram longer than an IPv4 (65507 bytes) or IPv6
    // (65527) datagram can be. A datagram for a name being looked up waits, as in the real one.
    bool SendTo(const wchar_t* address, UINT port, const void* data, DWORD length) override;
    bool ReceiveFrom(SUdpDatagram* datagram) override;
    void Release() override;
    bool LookupAddress(const wchar_t* address, wchar_t* buffer, DWORD size) override;

private:
    struct Waiting {
        std::wstring address;
        UINT port;
        Bytes bytes;
    };
    // Settles the lookups and sends what waited for them.
    void NextCall();

    int id_;
    bool open_ = false;
    std::deque<Datagram> incoming_;
    std::deque<Waiting> waiting_;
    Bytes current_;
};

// The newest live connection / socket, or null.
Connection* LastConnection();
Socket* LastSocket();
// The live socket with `id`, or null.
Socket* SocketById(int id);

}  // namespace fake

#pragma once
// The far side of a Network component under test, so that one set of expectations runs against
// the real component (loopback sockets on the other end) and against the scripted one that unit
// tests use (the script plays the other end). A test makes the component's objects from Root(),
// works them through the interface, and asks the driver to play the server or the datagram peer.
//
// Every wait ends at a deadline, so a fault fails the test instead of hanging it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <corvane/network/INetwork.h>

namespace conformance {

using Bytes = std::vector<std::uint8_t>;

// One event as the component gave it, its message copied out.
struct Event {
    DWORD kind = 0;  // 0: none came by the deadline
    Bytes data;
};

class Driver {
public:
    virtual ~Driver() = default;

    virtual INetwork& Root() = 0;

    // --- TCP: a server on 127.0.0.1 ---
    // The port where the server takes connections.
    virtual UINT ServerPort() = 0;
    // A port on 127.0.0.1 where nothing listens.
    virtual UINT ClosedPort() = 0;
    // The server takes the connection that `connection` started to ServerPort(). Polls until
    // the connect's outcome and gives that event (kind 0 when none came).
    virtual Event Accept(ITcpConnection& connection) = 0;
    // The far side's answer to a connect that fails for `reason`: to ClosedPort() (refused), to
    // UnreachableAddress() (unreachable). The real system answers by itself.
    virtual void Fail(ITcpConnection& connection, DWORD reason) = 0;
    // An address to which a connect fails as unreachable.
    virtual const wchar_t* UnreachableAddress() = 0;
    // A port on 127.0.0.1 whose connects are never answered, when the driver can make one.
    virtual std::optional<UINT> SilentPort() = 0;
    // The server sends one message on an accepted connection.
    virtual bool ServerSends(ITcpConnection& connection, const Bytes& message) = 0;
    // The next message the server received on an accepted connection, or nothing.
    virtual std::optional<Bytes> ServerReceives(ITcpConnection& connection) = 0;
    // The server ends an accepted connection: an orderly close, or a reset.
    virtual void ServerEnds(ITcpConnection& connection, bool reset) = 0;

    // --- Names: what the system's lookup answers ---
    // `name` (lower case) has `addresses`, best first; a name never set is not found.
    virtual void SetHost(const std::wstring& name, std::vector<std::wstring> addresses) = 0;
    // While held, a lookup of `name` does not finish.
    virtual void HoldLookup(const std::wstring& name, bool held) = 0;

    // --- UDP: datagram peers on the loopback address of a family ---
    // A new peer on 127.0.0.1 (AF_INET) or ::1 (AF_INET6); its handle.
    virtual int NewPeer(int family) = 0;
    virtual UINT PeerPort(int peer) = 0;
    // The next datagram that reached the peer within `wait`, or nothing.
    virtual std::optional<Bytes> PeerReceives(
        int peer, std::chrono::milliseconds wait = std::chrono::seconds(20)) = 0;
    // The peer answers the socket it last received from.
    virtual bool PeerReplies(int peer, const Bytes& datagram) = 0;
};

struct DriverKind {
    const char* name;
    std::function<std::unique_ptr<Driver>()> make;
};
std::unique_ptr<Driver> MakeRealDriver();
std::unique_ptr<Driver> MakeFakeDriver();
inline const DriverKind kReal{"Real", MakeRealDriver};
inline const DriverKind kFake{"Fake", MakeFakeDriver};
inline void PrintTo(const DriverKind& kind, std::ostream* out) {
    *out << kind.name;
}

// The component's objects, released on scope exit.
struct Releaser {
    template <class T>
    void operator()(T* object) const {
        object->Release();
    }
};
using ConnectionPtr = std::unique_ptr<ITcpConnection, Releaser>;
using SocketPtr = std::unique_ptr<IUdpSocket, Releaser>;

// Polls until an event comes or the deadline passes.
Event PollEvent(ITcpConnection& connection);
// Polls a few times; nothing may come.
bool PollsNothing(ITcpConnection& connection, int times = 10);
// Receives one datagram from the component's socket, copied out, with its sender.
struct Received {
    std::wstring sender;
    UINT port = 0;
    Bytes data;
};
std::optional<Received> ReceiveDatagram(IUdpSocket& socket);

Bytes Pattern(std::size_t size, std::uint8_t seed = 0);

}  // namespace conformance

#pragma once
// The Network component as Corvane sees it: a root object that makes TCP connections and UDP
// sockets, all driven by polling from the caller's tick. No call waits for the network.
//
// Objects are freed with their Release(); never delete them. Data pointers handed out in an
// STcpEvent or SUdpDatagram stay valid until the next Poll / ReceiveFrom on the same object.
// The slot order of every interface is part of the contract with the component.
#include <platform/base/export.h>
#include <platform/base/types.h>

// The interface version that Corvane asks for.
inline constexpr DWORD kNetworkInterfaceVersion = 20111103;

// The largest message that Send accepts and that a connection takes from its peer (1 MiB and a
// 64 KiB margin). A peer announcing a longer one is cut off with TCP_EVENT_CLOSED.
inline constexpr DWORD kNetworkMaxMessageBytes = (1u << 20) + (64u << 10);
// The most bytes a connection holds unsent (framing included); Send answers false past it.
inline constexpr DWORD kNetworkSendQueueCap = 8u << 20;
// How long a connect may take, name lookup included, until SetConnectTimeout says otherwise.
inline constexpr DWORD kNetworkDefaultConnectTimeoutMs = 10000;

// STcpEvent::dwKind
enum : DWORD {
    TCP_EVENT_DATA = 1,            // one whole message received: pData, dwLength
    TCP_EVENT_CONNECTED = 2,       // Connect succeeded
    TCP_EVENT_CONNECT_FAILED = 3,  // Connect failed (refused, unreachable, name not found)
    TCP_EVENT_CLOSED = 4,          // the server closed or reset the connection; reported once
};

// ITcpConnection::GetLastConnectError: why a connect failed.
enum : DWORD {
    TCP_CONNECT_NO_ERROR = 0,        // no failure reported since the last Connect
    TCP_CONNECT_REFUSED = 1,         // the host answered, but nothing listens on the port
    TCP_CONNECT_NAME_NOT_FOUND = 2,  // the name has no address (or no host can have it)
    TCP_CONNECT_UNREACHABLE = 3,     // no route to the host or its network
    TCP_CONNECT_TIMED_OUT = 4,       // no answer within the connect time-out
    TCP_CONNECT_OTHER_ERROR = 5,     // anything else (no socket could be made, ...)
};

// Zeroed by the caller before each Poll.
struct STcpEvent {
    DWORD dwKind;
    DWORD dwReserved;  // not read
    const void* pData;
    DWORD dwLength;
};

// Sender texts are canonical numeric addresses: "127.0.0.1", "::1" (an IPv4 sender on a
// dual-stack socket is reported in dotted form, never as ::ffff:a.b.c.d), "fe80::1%2" (scoped,
// with the interface's index).
inline constexpr DWORD kUdpAddressUnits = 50;
struct SUdpDatagram {
    wchar_t szAddress[kUdpAddressUnits];  // zero-terminated
    UINT nPort;
    const void* pData;
    DWORD dwLength;
};

class ITcpConnection {
public:
    // Starts connecting to a numeric IPv4/IPv6 address or a host name and returns at once;
    // the outcome comes later from Poll as TCP_EVENT_CONNECTED or TCP_EVENT_CONNECT_FAILED.
    // Every address of a name is tried in turn, in the order the system prefers them.
    // Returns false only when the request itself is malformed (null address, port > 65535) or
    // when this object is still connecting, connected, or holds an outcome or a close that Poll
    // has not reported yet; after those the object may connect again.
    virtual bool Connect(const wchar_t* address, UINT port) = 0;
    // Queues one message; the peer receives it as one TCP_EVENT_DATA. False when not connected,
    // when the message is larger than the documented maximum, or when the queue of unsent bytes
    // would pass its cap; nothing is queued then.
    virtual bool Send(const void* data, DWORD length) = 0;
    // Fills `event` with the next event and returns true, or returns false when none waits.
    // Poll also moves the connection on: it sends what Send had to queue and reads the socket.
    virtual bool Poll(STcpEvent* event) = 0;
    virtual bool IsConnected() = 0;
    // Closes without waiting for unsent data and frees the object.
    virtual void Release() = 0;

    // Added later; the operations above keep their slots.
    // How long the next Connect may take in all, name lookup included, in wall-clock
    // milliseconds (kNetworkDefaultConnectTimeoutMs until set); 0 leaves it to the system,
    // which may take minutes. Several addresses of one name share the time.
    virtual void SetConnectTimeout(DWORD milliseconds) = 0;
    // Why the connect whose TCP_EVENT_CONNECT_FAILED Poll reported failed (TCP_CONNECT_*);
    // TCP_CONNECT_NO_ERROR before that and again after every Connect. When a name has several
    // addresses that fail differently, the telling reason wins: refused, then timed out, then
    // unreachable.
    virtual DWORD GetLastConnectError() = 0;

protected:
    ~ITcpConnection() = default;
};

class IUdpSocket {
public:
    // Binds `localPort` (0: any), dual-stack where the system allows.
    virtual bool Open(UINT localPort) = 0;
    // Sends one datagram to a numeric address or a host name. A name goes where a TCP
    // connection of the same root object reached it, else to the first address the system gives
    // for it that this socket can send to. Names are looked up on the component's own thread and
    // kept for the root object's life (a name not found is asked again after 5 s): a datagram
    // for a name still being looked up waits, and goes out with a later SendTo, ReceiveFrom or
    // LookupAddress once the name is found (dropped, as if lost, when it is not). False when the
    // socket is not open, for a name known not to exist, when too many datagrams wait, and when
    // the system refuses the datagram.
    virtual bool SendTo(const wchar_t* address, UINT port, const void* data, DWORD length) = 0;
    // Fills `datagram` with one waiting datagram and returns true; false at once when none.
    virtual bool ReceiveFrom(SUdpDatagram* datagram) = 0;
    virtual void Release() = 0;

    // Added later; the operations above keep their slots.
    // Writes the canonical numeric text of where SendTo sends `address` now (the form
    // ReceiveFrom gives senders in, so that a caller can tell that host's answers) into `buffer`
    // of `size` units, cut to fit and terminated when size > 0. Never waits: false while a name
    // is still being looked up (this starts the lookup), when it was not found or the socket
    // cannot reach it, and when the text was cut.
    virtual bool LookupAddress(const wchar_t* address, wchar_t* buffer, DWORD size) = 0;

protected:
    ~IUdpSocket() = default;
};

class INetwork {
public:
    // The interface version this root object serves (Corvane does not call it).
    virtual DWORD GetInterfaceVersion() = 0;
    // `window` is kept for the original signature; events are polled, never posted to it.
    virtual ITcpConnection* CreateTcpConnection(HWND window) = 0;
    virtual IUdpSocket* CreateUdpSocket() = 0;
    // Writes the local host's address text into `buffer` of `size` wchar_t units, cut to fit
    // and always terminated when size > 0: the first IPv4 address of an interface that is up
    // and not a loopback, else "127.0.0.1". True when the whole text fitted.
    virtual bool GetLocalHostIP(wchar_t* buffer, DWORD size) = 0;
    virtual void Release() = 0;

protected:
    ~INetwork() = default;
};

// Returns a root object for interface `version`, or null when that version is not offered.
extern "C" CORVANE_API INetwork* NetworkCreate(DWORD version);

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

// STcpEvent::dwKind
enum : DWORD {
    TCP_EVENT_DATA = 1,            // one whole message received: pData, dwLength
    TCP_EVENT_CONNECTED = 2,       // Connect succeeded
    TCP_EVENT_CONNECT_FAILED = 3,  // Connect failed (refused, unreachable, name not found)
    TCP_EVENT_CLOSED = 4,          // the server closed or reset the connection; reported once
};

// Zeroed by the caller before each Poll.
struct STcpEvent {
    DWORD dwKind;
    DWORD dwReserved;  // not read
    const void* pData;
    DWORD dwLength;
};

// Sender texts are canonical numeric addresses: "127.0.0.1", "::1" (an IPv4 sender on a
// dual-stack socket is reported in dotted form, never as ::ffff:a.b.c.d).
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

protected:
    ~ITcpConnection() = default;
};

class IUdpSocket {
public:
    // Binds `localPort` (0: any), dual-stack where the system allows.
    virtual bool Open(UINT localPort) = 0;
    // Sends one datagram to a numeric address or "localhost" (no other name: resolving one
    // could wait). False when the socket is not open or the system refuses the datagram.
    virtual bool SendTo(const wchar_t* address, UINT port, const void* data, DWORD length) = 0;
    // Fills `datagram` with one waiting datagram and returns true; false at once when none.
    virtual bool ReceiveFrom(SUdpDatagram* datagram) = 0;
    virtual void Release() = 0;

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

#pragma once
// CCorvane: the base class of a game client's link to its game server. One object owns one
// Network root object, one TCP connection and one UDP socket. The program derives from it,
// connects with ConnectToServer and calls CorvaneTick periodically on its own thread with the
// milliseconds since the previous call; each tick takes at most one TCP event and at most one
// session datagram from the component and turns them into virtual calls on the derived class.
// Nothing runs in the background and no call waits for the network.
//
// Handshake: on the connected event OnConnectionOpen sends the hello (core version); the base
// OnReceiveTcpData reads the server's init result (200), server full (201), session info (202)
// and logged-in-elsewhere (1154), so a derived OnReceiveTcpData passes those types on to it.
//
// Status: every event and failure reaches OnStatusMessage with a fixed code and a wide printf
// format whose %s is a wide string (format it with platform::FormatWideV, never vswprintf).
//
// Session datagrams: SendUdpData numbers and sends one datagram of the current session to the
// address the TCP connection reached (for a host name with several addresses, the one that
// answered: same host, same family); a received datagram reaches OnReceiveUdpData only when it
// comes from that address and the server's port, carries the current session id and tag and a
// number above every number accepted before.
//
// Diagnostics: GetCounters answers what the link has sent and received since construction, and
// CORVANE_LOG=link writes its events to standard error (corvane_diagnostics.h).
//
// Ownership: the object owns the three network objects and releases each through its Release,
// in Destroy, on an expired close countdown (connection and socket) and in the destructor.
// Errors: int results are 1 or 0; nothing throws.
//
// Hooks are called from within CorvaneTick, except the first status message of ConnectToServer.
// A hook may call ConnectToServer, Destroy and the send operations of the same object; it must
// not delete the object.
#include <string>

#include <corvane/diagnostics/corvane_diagnostics.h>
#include <corvane/network/INetwork.h>
#include <platform/base/export.h>
#include <platform/base/types.h>

// Address texts: at most 32 UTF-16 units and a terminating zero.
inline constexpr std::size_t kCorvaneAddressChars = 33;

// The client configuration: the game server's address text and port. All zero until
// LoadClientIni has run.
struct SClientConfig {
    wchar_t szServerIP[kCorvaneAddressChars];
    int nServerPort;
};

class CORVANE_API CCorvane {
public:
    // Asks NetworkCreate for interface 20111103. When the component refuses it, shows the one
    // message box "Network版本不匹配" and goes on without a root object: then nothing connects,
    // GetLocalHostIP returns 0 and ConnectToServer reports a failed connect.
    CCorvane();
    // Calls CCorvane's own OnConnectionClose (a derived override is not reached here), then
    // releases everything as Destroy does.
    virtual ~CCorvane();

    CCorvane(const CCorvane&) = delete;
    CCorvane& operator=(const CCorvane&) = delete;

protected:
    // Every status report of the link; `format` names the arguments that follow.
    virtual void OnStatusMessage(int code, const wchar_t* format, ...) = 0;
    // The outcome of the handshake: TRUE accepted, FALSE refused (wrong version, server full).
    virtual void OnConnectionInit(BOOL success) = 0;

public:
    // Called on the connected event; the base sends the hello.
    virtual void OnConnectionOpen();
    // Called when the server closed the connection and when a close countdown expires.
    virtual void OnConnectionClose();
    // The tick: the close countdown, then at most one TCP event and at most one datagram.
    virtual void CorvaneTick(DWORD elapsed);

protected:
    // Every TCP message from the server; the base handles the handshake types.
    virtual void OnReceiveTcpData(const void* data, DWORD length);
    // The payload of every accepted session datagram; the base does nothing.
    virtual void OnReceiveUdpData(const void* data, DWORD length);
    // The core version sent in the hello: 20111028.
    virtual DWORD GetCoreVersion();

public:
    // Reports "连接服务器 %s:%u" (code 0), releases an existing connection without
    // OnConnectionClose, starts a new one, opens the UDP socket if there is none yet, ends the
    // session (the session id becomes 0; tag and numbers stay) and keeps the address and port
    // as the destination of session datagrams. m_szServerAddress holds at most 32 units of the
    // address; a longer address (an IPv6 text, a long host name) is kept whole besides it, so
    // that TCP and datagrams always go to the same place.
    // When no connection can be started (no root object, the root gives none, a null address,
    // a port above 65535) the next tick reports "连接服务器失败" (101) in place of the connect
    // event.
    void ConnectToServer(HWND window, const wchar_t* address, unsigned int port);
    // How long each later ConnectToServer may take to connect, name lookup included, in
    // wall-clock milliseconds: 10000 (kNetworkDefaultConnectTimeoutMs) until set; 0 leaves it to
    // the system, which may take minutes. A connect that takes longer fails with status 101.
    void SetConnectTimeout(DWORD milliseconds);
    // Why the connect that status 101 last reported failed (TCP_CONNECT_REFUSED,
    // TCP_CONNECT_NAME_NOT_FOUND, TCP_CONNECT_UNREACHABLE, TCP_CONNECT_TIMED_OUT,
    // TCP_CONNECT_OTHER_ERROR, from INetwork.h); set before that status message, so the hook may
    // read it. TCP_CONNECT_NO_ERROR before any failure and again after every ConnectToServer.
    DWORD GetLastConnectError() const;
    // Releases the connection, the socket and the root object; calls no hook. Afterwards
    // ConnectToServer reports a failed connect, since there is no root object to connect with.
    void Destroy();
    // Sends one message; 0 without a connection or when the component refuses it.
    int SendTcpData(const void* data, DWORD length);
    // Sends `head` and `body` joined as one message of at most 32767 bytes; 0 when longer
    // (nothing is sent), without a connection, or when the component refuses it.
    int SendTcpDataEx(const void* head, DWORD headLength, const void* body, DWORD bodyLength);
    // Closes the connection and the socket once `time` ms of tick time have passed, calling
    // OnConnectionClose; 0 cancels a pending close.
    void SetConnectionCloseCountdown(DWORD time);
    // 1 when a connection exists and the component reports it connected.
    int IsConnectionOpened() const;
    // Sends one session datagram (header and `length` bytes of payload, at most 32757) to the
    // server. Silently nothing without a socket, a live connection or a session.
    void SendUdpData(const void* data, DWORD length);

    // Reads the server's address and port from the INI file at `path` into the configuration,
    // writing missing keys back with their defaults ("127.0.0.1", 0). A value whose bytes the
    // ANSI code page cannot decode is reported once, "配置文件中的 %s 无法读取" (103) with the
    // key's name; the file keeps those bytes.
    void LoadClientIni(const wchar_t* path);
    // The object's own configuration record, valid as long as the object lives.
    const SClientConfig* GetClientConfig() const;
    // Passes `buffer` and `size` (in wchar_t units) to the component's GetLocalHostIP and
    // returns 1; 0 without a root object, leaving `buffer` untouched.
    int GetLocalHostIP(wchar_t* buffer, DWORD size) const;

    // A copy of the counters: messages and datagrams each way and their bytes, the datagrams
    // the session filter dropped, and the round trip of the last handshake
    // (corvane_diagnostics.h). They count from construction and are never reset.
    SCorvaneCounters GetCounters() const;

protected:
    INetwork* m_pNetwork;
    ITcpConnection* m_pTcpConnection;
    IUdpSocket* m_pUdpSocket;
    SClientConfig m_Config;
    DWORD m_dwCloseCountdown;    // ms left until a requested close; 0: none pending
    DWORD m_dwTcpBytesReceived;  // total length of the messages given to OnReceiveTcpData
    DWORD m_dwSessionId;         // 0: no session
    WORD m_wSessionTag;
    wchar_t m_szServerAddress[kCorvaneAddressChars];
    UINT m_nServerPort;
    BYTE m_SendBuffer[32768];
    DWORD m_dwUdpSendSeq;  // number of the last session datagram sent
    DWORD m_dwUdpRecvSeq;  // highest number of a session datagram accepted

private:
    void FailConnectOnNextTick(DWORD reason);
    void ReportPendingConnectFailure();
    void HandleTcpEvent(const STcpEvent& event);
    void DropDatagram(const char* why, const SUdpDatagram& datagram);
    void CountMessageSent(bool sent, DWORD length);
    // The round trip from the connected event to the server's answer, once per connection.
    void MeasureHandshake();
    // The session filter, for a datagram the tick took from the socket.
    void FilterDatagram(SUdpDatagram& datagram);
    void CloseByCountdown();
    void ReleaseConnectionAndSocket();
    bool IsFromServer(const SUdpDatagram& datagram);

    // The whole destination address, of which m_szServerAddress may hold only the start.
    std::wstring m_strServerAddressFull;
    // The canonical address the server's datagrams come from, as the socket reports senders:
    // where it sends m_strServerAddressFull. Asked of the socket when first needed after a
    // connect, since a name's address is known only once the connection reached it.
    std::wstring m_strServerSender;
    // A ConnectToServer that could not start a connection; reported by the next tick.
    bool m_bConnectFailurePending;
    DWORD m_dwPendingConnectError;
    DWORD m_dwConnectTimeout;
    DWORD m_dwLastConnectError;
    // Counts ConnectToServer and Destroy calls, so that a pass can tell whether a hook it
    // called replaced the objects it was working on.
    unsigned m_nConnectGeneration;
    SCorvaneCounters m_Counters;
    unsigned m_nLogSerial;  // this link's number in the log
    ULONGLONG
    m_qwHelloSentAtUs;  // monotonic time of the connected event; 0: none awaits its answer
};

// 1 when `version` is the module version this library was built as (20110923), else 0.
extern "C" CORVANE_API int CorvaneCheckModuleVersion(DWORD version);

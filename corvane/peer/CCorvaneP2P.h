#pragma once
// Peer-to-peer UDP sessions between game clients. A client registers its id with a rendezvous
// server, asks it to introduce peers it does not know, then exchanges datagrams with them
// directly; keep-alives hold a session open and a peer silent for over 10000 ms of tick time is
// dropped. Derived classes learn of opened and closed sessions through the two hooks.
//
// Nothing runs by itself: the program calls Tick with the milliseconds since its previous call,
// Receive for each waiting datagram and Send as needed, all on one thread.
//
// Ownership: the object owns its Network root object, its socket and the entries of its peer
// table, and releases all of them in Destroy and in its destructor (which calls no hook).
//
// Who is trusted: a peer introduction (203) is taken only from the server named in Create (the
// address its datagrams go to, and its port), and a keep-alive (300) refreshes a peer only when
// it comes from that peer's address and port. Other datagrams of those types are dropped
// silently, and so is an introduction of this client's own id or of the server's own address
// and port.
//
// Peers that cannot reach each other (each behind a NAT that gives every destination a port of
// its own) are introduced, but nothing of either ever arrives at the other. When the server
// offers its relay in its introductions, a peer not heard from straight within 4000 ms of tick
// time is sent to through the server, and its keep-alives and data come back the same way; it
// goes straight again once heard from straight (docs/protocol.md, "Relay"). HasHeardFrom and
// IsRelayed tell a program how things stand with a peer. A peer introduced three times in a row
// without a word of it is no longer asked for (see Send).
//
// Diagnostics: GetCounters, and CORVANE_LOG=peer writes the object's events to standard error
// (corvane_diagnostics.h).
//
// Hooks: OnP2PSessionOpen is called from Receive, OnP2PSessionClose from Tick. A hook may call
// Send, Receive, Destroy and Create on the same object; the pass that called it stops when the
// object is destroyed or created anew, and never touches an entry that was freed. Tick called
// from a hook of Tick does nothing. A hook must not delete the object.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <corvane/diagnostics/corvane_diagnostics.h>
#include <corvane/network/INetwork.h>
#include <platform/base/export.h>
#include <platform/base/types.h>

namespace corvane::peer_paths {
class PeerPaths;
}
namespace corvane::peer_index {
class PeerIndex;
}

// The 33 UTF-16 units of an address field: at most 32 characters and a terminating zero.
inline constexpr std::size_t kP2PAddressChars = 33;

// A peer's idle time: the tick time in ms since its last introduction or keep-alive. It reads
// as a DWORD, saturating at the largest, and follows the table's tick time by itself, so that
// a tick need not touch every peer to age it. The library sets it; a program reads it.
class CP2PIdleTime {
public:
    operator DWORD() const {
        if (!m_pqwNow) return 0;
        const ULONGLONG idle = *m_pqwNow - m_qwHeardAt;
        return idle < kMost ? static_cast<DWORD>(idle) : kMost;
    }

private:
    friend class corvane::peer_index::PeerIndex;
    static constexpr DWORD kMost = 0xFFFFFFFF;
    const ULONGLONG* m_pqwNow = nullptr;  // the table's tick time; null: never heard (reads 0)
    ULONGLONG m_qwHeardAt = 0;            // the tick time it was last heard at
};

// One entry of the peer table, owned by the table.
struct SP2PPeer {
    DWORD dwPeerId;                       // equal to its key in the table
    wchar_t szAddress[kP2PAddressChars];  // canonical numeric text, zero-terminated
    UINT nPort;
    CP2PIdleTime dwIdleTime;  // tick time in ms since the last introduction or keep-alive
};

// Filled by Receive with one data datagram.
struct SCorvaneUdpPacket {
    DWORD dwPeerId;     // the sending peer's id; written only when it is a known peer
    const void* pData;  // the datagram's bytes, valid until the next Receive
    DWORD dwLength;
    wchar_t szAddress[kP2PAddressChars];  // the sender's address text
    UINT nPort;                           // the sender's port
};

class CORVANE_API CCorvaneP2P {
public:
    CCorvaneP2P();
    virtual ~CCorvaneP2P();
    // Called once when a peer id is first introduced, after its entry is in the table.
    virtual void OnP2PSessionOpen(DWORD peerId);
    // Called when a peer times out, while its entry is still in the table.
    virtual void OnP2PSessionClose(DWORD peerId);

    CCorvaneP2P(const CCorvaneP2P&) = delete;
    CCorvaneP2P& operator=(const CCorvaneP2P&) = delete;

    // Makes the root object and socket, opens the socket on any port and registers `localId`
    // with the server. The server is named by a numeric IPv4 or IPv6 address or a host name of
    // at most 32 characters. A name is looked up by the component without waiting: the register
    // goes out once it is found (with a later Receive or Send), and the server is heard
    // from the address the name's datagrams go to (the first the system gives for it). An object
    // already created is destroyed first (no hooks).
    // Returns 1 on success; 0 when the server address is refused (empty, too long, not
    // printable ASCII), the component refuses the interface version, gives no socket (then
    // nothing is held) or cannot open it (then the root object and socket are held until
    // Destroy).
    int Create(const wchar_t* serverAddress, unsigned int serverPort, DWORD localId);
    // Drops every peer without calling OnP2PSessionClose and releases the socket and the root.
    void Destroy();
    // Adds `elapsed` ms to the tick time (and so to every peer's idle time), closes peers idle
    // for over 10000 ms in ascending id order, and every 3000 / elapsed ticks registers again
    // and sends a keep-alive to every peer; also whenever 3000 ms of tick time have passed since
    // the last such burst, so that ticks of varying length never leave more between two. With
    // `elapsed` 0 nothing is sent; over 3000, keep-alives go every tick. Its cost does not grow
    // with the peers but for those it closes or keeps alive.
    void Tick(DWORD elapsed);
    // Sends `data` as it is to a known peer, straight or through the relay (IsRelayed), and
    // returns the component's result; 0 for a relayed datagram over 32757 bytes, the most the
    // relay carries. For an unknown id asks the server to introduce it and returns 0; the data
    // is not sent or kept. After three sessions in a row with the id that closed without a word
    // of it (HasHeardFrom FALSE to the end), the server is no longer asked: Send answers 0 at
    // once, until the peer is introduced anyway (when it asks for this client) or Create is
    // called again.
    int Send(DWORD peerId, const void* data, DWORD length);
    // Handles at most one waiting datagram. Returns 1 when it filled `packet` with data from a
    // known peer; 0 for control messages, for data from an unknown sender (`packet` filled but
    // for dwPeerId), when nothing waits, and without a socket or a packet. Data that came
    // through the relay names the peer's introduced address and port as its sender.
    int Receive(SCorvaneUdpPacket* packet);

    // TRUE when `peerId` is in session and a keep-alive or data of it has arrived since the
    // session opened, straight or through the relay; FALSE otherwise. Asked in
    // OnP2PSessionClose, it tells whether the closing session ever heard from its peer: one
    // that never did was introduced to a peer that cannot be reached from here.
    BOOL HasHeardFrom(DWORD peerId) const;
    // TRUE when `peerId` is in session and its datagrams go through the server's relay.
    BOOL IsRelayed(DWORD peerId) const;

    // A copy of the counters: datagrams each way and their bytes, those the filters dropped,
    // peers introduced and timed out, and the round trip of the last introduction asked for
    // (corvane_diagnostics.h). They count from construction, across Create and Destroy.
    SCorvaneCounters GetCounters() const;

protected:
    INetwork* m_pNetwork;
    IUdpSocket* m_pUdpSocket;
    wchar_t m_szServerAddress[kP2PAddressChars];
    UINT m_nServerPort;
    // The peer table in ascending id order: read it, never change it (the library keeps
    // indexes of its own beside it).
    std::map<DWORD, std::unique_ptr<SP2PPeer>> m_Peers;
    DWORD m_dwLocalId;
    DWORD m_dwTickCount;  // Tick calls since Create

private:
    void HandleIntroduction(const void* data, DWORD length, const SUdpDatagram& from);
    void HandleKeepAlive(const void* data, DWORD length, const SUdpDatagram& from);
    int HandleRelayed(const SUdpDatagram& from, SCorvaneUdpPacket* packet);
    // Counts and logs a datagram that a filter did not take.
    void Drop(const char* why, const SUdpDatagram& from);
    bool FromServer(const SUdpDatagram& from);
    void AddPeer(std::unique_ptr<SP2PPeer> peer);
    void RemovePeer(DWORD peerId);
    void CloseIdlePeers();
    void SendKeepAliveBurst();
    void KeepRelayAliveIfDue(DWORD peerId);
    bool SendRelayed(DWORD peerId, const void* data, DWORD length);
    bool SendToServer(const void* data, DWORD length);
    // Every datagram goes out here, and is counted when the component takes it.
    bool SendDatagram(const wchar_t* address, UINT port, const void* data, DWORD length);
    // The round trip from a peer request to its introduction.
    void TimeRequest(DWORD peerId);
    void TimeIntroduction(DWORD peerId);

    std::wstring m_strServerSender;  // where the server is heard from, once known
    // Beside the table: its indexes and tick time, then the ways to each peer.
    std::unique_ptr<corvane::peer_index::PeerIndex> m_pIndex;
    std::unique_ptr<corvane::peer_paths::PeerPaths> m_pPaths;
    DWORD m_dwGeneration;  // advanced by Destroy, so a pass can tell its object was reset
    bool m_bInTick;
    DWORD m_dwSinceBurstMs;  // tick time since the last burst (or Create's register); saturates
    SCorvaneCounters m_Counters;
    unsigned m_nLogSerial;        // this object's number in the log
    DWORD m_dwRequestedPeerId;    // the id whose request is timed
    ULONGLONG m_qwRequestedAtUs;  // monotonic time of its first request; 0: none timed
};

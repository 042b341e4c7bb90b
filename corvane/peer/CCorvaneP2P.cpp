#include "CCorvaneP2P.h"

#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

#include <platform/base/utf16.h>

#include <corvane/diagnostics/internal/event_log.h>
#include <corvane/network/internal/release_and_forget.h>
#include <corvane/network/internal/sender_address.h>
#include <corvane/peer/internal/peer_index.h>
#include <corvane/peer/internal/peer_paths.h>
#include <corvane/peer/internal/peer_wire.h>

namespace wire = corvane::peer_wire;
namespace eventlog = corvane::event_log;

namespace {

constexpr DWORD kIdleLimitMs = 10000;
constexpr DWORD kKeepAliveIntervalMs = 3000;
constexpr UINT kMaxPort = 65535;
// Requests for one id within this long of the first are timed from the first.
constexpr ULONGLONG kRequestTimingUs = 10'000'000;

DWORD SaturatingAdd(DWORD value, DWORD ms) {
    const DWORD room = std::numeric_limits<DWORD>::max() - value;
    return value + (ms < room ? ms : room);
}

wire::Bytes BytesOf(const void* data, DWORD length) {
    return {static_cast<const std::uint8_t*>(data), length};
}

// Restores a flag on every way out of a pass, including one whose hook reset the object.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

}  // namespace

CCorvaneP2P::CCorvaneP2P()
    : m_pNetwork(nullptr),
      m_pUdpSocket(nullptr),
      m_szServerAddress{},
      m_nServerPort(0),
      m_dwLocalId(0),
      m_dwTickCount(0),
      m_pIndex(std::make_unique<corvane::peer_index::PeerIndex>()),
      m_pPaths(std::make_unique<corvane::peer_paths::PeerPaths>(m_pIndex->Now())),
      m_dwGeneration(0),
      m_bInTick(false),
      m_dwSinceBurstMs(0),
      m_Counters{},
      m_nLogSerial(eventlog::NextSerial(eventlog::kPeer)),
      m_dwRequestedPeerId(0),
      m_qwRequestedAtUs(0) {}

// Releasing here too means an owner that forgets Destroy leaks nothing.
CCorvaneP2P::~CCorvaneP2P() {
    Destroy();
}

void CCorvaneP2P::OnP2PSessionOpen(DWORD) {}
void CCorvaneP2P::OnP2PSessionClose(DWORD) {}

int CCorvaneP2P::Create(const wchar_t* serverAddress, unsigned int serverPort, DWORD localId) {
    Destroy();
    m_dwTickCount = 0;
    m_dwSinceBurstMs = 0;  // the register below counts as a burst
    m_dwLocalId = localId;
    const auto refused = [&](const char* why) {
        eventlog::Log(eventlog::kPeer, m_nLogSerial,
                      [&] { return std::string("create failed: ") + why; });
        return 0;
    };
    if (!serverAddress || serverPort > kMaxPort)
        return refused("no server address, or its port is over 65535");

    // A cut address would send to the wrong host, so one that does not fit is refused.
    const std::wstring_view address(serverAddress);
    if (address.size() >= kP2PAddressChars || !corvane::sender_address::IsHostText(address))
        return refused(
            "the server address is empty, longer than 32 characters or not printable ASCII");

    INetwork* network = NetworkCreate(kNetworkInterfaceVersion);
    if (!network) return refused("the component refuses the interface version");
    IUdpSocket* socket = network->CreateUdpSocket();
    if (!socket) {
        corvane::ReleaseAndForget(network);
        return refused("the component gives no socket");
    }
    m_pNetwork = network;
    m_pUdpSocket = socket;
    platform::CopyTruncated(m_szServerAddress, kP2PAddressChars, address);
    m_nServerPort = serverPort;
    // A socket that cannot be opened stays held until Destroy, as callers expect; its sends
    // simply fail.
    if (!socket->Open(0)) return refused("the socket cannot be opened");

    eventlog::Log(eventlog::kPeer, m_nLogSerial, [&] {
        return eventlog::Format("created: server %s:%u, own id %u",
                                eventlog::Narrow(address).c_str(), serverPort, localId);
    });
    const auto message = wire::EncodeRegister(m_dwLocalId);
    SendToServer(message.data(), message.size());
    return 1;
}

void CCorvaneP2P::Destroy() {
    if (m_pUdpSocket) {
        eventlog::Log(eventlog::kPeer, m_nLogSerial, [&] {
            return eventlog::Format("destroyed, %zu peers dropped", m_Peers.size());
        });
    }
    ++m_dwGeneration;
    m_qwRequestedAtUs = 0;
    m_pIndex->Clear();
    m_Peers.clear();
    m_pPaths->Clear();
    m_strServerSender.clear();
    corvane::ReleaseAndForget(m_pUdpSocket);
    corvane::ReleaseAndForget(m_pNetwork);
}

void CCorvaneP2P::Tick(DWORD elapsed) {
    if (!m_pUdpSocket || m_bInTick) return;
    FlagScope inTick(m_bInTick);
    const DWORD generation = m_dwGeneration;
    ++m_dwTickCount;
    m_pIndex->Elapse(elapsed);
    CloseIdlePeers();
    if (generation != m_dwGeneration) return;
    if (elapsed == 0) return;  // no period is defined for a tick that took no time
    m_dwSinceBurstMs = SaturatingAdd(m_dwSinceBurstMs, elapsed);
    // Regular ticks burst on every period-th tick. Ticks whose times vary (a timer under load)
    // change the period every tick, and the count may not meet it for longer than a peer
    // waits: the tick time since the last burst bounds the gap.
    const DWORD period = kKeepAliveIntervalMs / elapsed;
    if (period == 0 || m_dwTickCount % period == 0 || m_dwSinceBurstMs >= kKeepAliveIntervalMs)
        SendKeepAliveBurst();
    // Only the sessions whose relayed keep-alive may be due: asking every one would cost a
    // tick as much as the table is long.
    for (const DWORD id : m_pPaths->TakeDue()) {
        if (m_pIndex->Find(id)) KeepRelayAliveIfDue(id);
    }
}

void CCorvaneP2P::CloseIdlePeers() {
    const DWORD generation = m_dwGeneration;
    // The hook may add, refresh or remove entries, or reset the object, so each id is looked
    // up afresh after every call, and one heard from meanwhile stays.
    for (const DWORD id : m_pIndex->IdleOver(kIdleLimitMs)) {
        const SP2PPeer* peer = m_pIndex->Find(id);
        if (!peer || peer->dwIdleTime <= kIdleLimitMs) continue;
        ++m_Counters.dwPeersTimedOut;
        eventlog::Log(eventlog::kPeer, m_nLogSerial, [&] {
            return eventlog::Format("peer %u timed out, %s", id,
                                    m_pPaths->IsHeard(id) ? "heard from in its session"
                                                          : "never heard from in its session");
        });
        OnP2PSessionClose(id);
        if (generation != m_dwGeneration) return;
        // Closed is closed: the entry goes even if the hook heard from the peer meanwhile.
        RemovePeer(id);
        m_pPaths->Closed(id);
        if (m_pPaths->GivenUp(id)) {
            eventlog::Log(eventlog::kPeer, m_nLogSerial, [&] {
                return eventlog::Format(
                    "peer %u is no longer asked for: its last sessions heard nothing of it", id);
            });
        }
    }
}

void CCorvaneP2P::AddPeer(std::unique_ptr<SP2PPeer> peer) {
    m_pIndex->Add(*peer);
    const DWORD id = peer->dwPeerId;
    m_Peers.emplace(id, std::move(peer));
}

void CCorvaneP2P::RemovePeer(DWORD peerId) {
    m_pIndex->Remove(peerId);
    m_Peers.erase(peerId);
}

void CCorvaneP2P::SendKeepAliveBurst() {
    m_dwSinceBurstMs = 0;
    const auto registration = wire::EncodeRegister(m_dwLocalId);
    SendToServer(registration.data(), registration.size());
    const auto keepAlive = wire::EncodeKeepAlive(m_dwLocalId);
    // Straight to relayed peers too, so that a way that opens later is found.
    for (const auto& [id, peer] : m_Peers)
        SendDatagram(peer->szAddress, peer->nPort, keepAlive.data(), keepAlive.size());
    eventlog::Log(eventlog::kPeer, m_nLogSerial, [&] {
        return eventlog::Format("keep-alive burst: the server and %zu peer(s)", m_Peers.size());
    });
}

// Relayed keep-alives keep a time of their own (PeerPaths): at once when relaying begins, so
// that the peer hears of this client well within its idle limit, then twice a burst period.
void CCorvaneP2P::KeepRelayAliveIfDue(DWORD peerId) {
    if (!m_pPaths->TakeRelayKeepAlive(peerId)) return;
    const bool hearsStraight = m_pPaths->IsHeardStraight(peerId);
    const auto keepAlive = wire::EncodeRelayKeepAlive(m_dwLocalId, hearsStraight);
    SendRelayed(peerId, keepAlive.data(), keepAlive.size());
    eventlog::Log(eventlog::kPeer, m_nLogSerial, [&] {
        return eventlog::Format("keep-alive to peer %u through the relay (%s)", peerId,
                                hearsStraight ? "heard straight" : "not heard straight");
    });
}

bool CCorvaneP2P::SendRelayed(DWORD peerId, const void* data, DWORD length) {
    if (wire::kRelayHeaderSize + length > wire::kMaxRelaySize) return false;
    const auto relay = wire::EncodeRelay(peerId, m_dwLocalId, BytesOf(data, length));
    return SendToServer(relay.data(), static_cast<DWORD>(relay.size()));
}

bool CCorvaneP2P::SendToServer(const void* data, DWORD length) {
    return SendDatagram(m_szServerAddress, m_nServerPort, data, length);
}

bool CCorvaneP2P::SendDatagram(const wchar_t* address, UINT port, const void* data, DWORD length) {
    if (!m_pUdpSocket->SendTo(address, port, data, length)) return false;
    ++m_Counters.qwDatagramsSent;
    m_Counters.qwDatagramBytesSent += length;
    return true;
}

int CCorvaneP2P::Send(DWORD peerId, const void* data, DWORD length) {
    if (!m_pUdpSocket || (!data && length != 0)) return 0;
    if (const SP2PPeer* peer = m_pIndex->Find(peerId)) {
        if (m_pPaths->Relays(peerId)) return SendRelayed(peerId, data, length) ? 1 : 0;
        return SendDatagram(peer->szAddress, peer->nPort, data, length) ? 1 : 0;
    }
    if (m_pPaths->GivenUp(peerId)) return 0;
    const auto request = wire::EncodeRequest(peerId, m_dwLocalId);
    SendToServer(request.data(), request.size());
    TimeRequest(peerId);
    eventlog::Log(eventlog::kPeer, m_nLogSerial,
                  [&] { return eventlog::Format("asked the server for peer %u", peerId); });
    return 0;
}

void CCorvaneP2P::TimeRequest(DWORD peerId) {
    const ULONGLONG now = eventlog::MonotonicMicroseconds();
    if (m_qwRequestedAtUs != 0 && m_dwRequestedPeerId == peerId &&
        now - m_qwRequestedAtUs <= kRequestTimingUs)
        return;  // timed from the first
    m_dwRequestedPeerId = peerId;
    m_qwRequestedAtUs = now;
}

void CCorvaneP2P::TimeIntroduction(DWORD peerId) {
    if (m_qwRequestedAtUs == 0 || m_dwRequestedPeerId != peerId) return;
    const ULONGLONG took = eventlog::MonotonicMicroseconds() - m_qwRequestedAtUs;
    // 0 means none measured: a faster answer still reads 1.
    m_Counters.dwLastRoundTripUs = took == 0 ? 1 : took > 0xFFFFFFFFu ? 0xFFFFFFFFu : DWORD(took);
    m_qwRequestedAtUs = 0;
}

void CCorvaneP2P::Drop(const char* why, const SUdpDatagram& from) {
    ++m_Counters.qwDatagramsDropped;
    eventlog::Log(eventlog::kPeer, m_nLogSerial, [&] {
        return eventlog::Format("datagram dropped, %s: %u bytes from %s:%u", why, from.dwLength,
                                eventlog::Narrow(from.szAddress).c_str(), from.nPort);
    });
}

int CCorvaneP2P::Receive(SCorvaneUdpPacket* packet) {
    if (!m_pUdpSocket || !packet) return 0;
    SUdpDatagram datagram{};
    if (!m_pUdpSocket->ReceiveFrom(&datagram)) return 0;
    datagram.szAddress[kUdpAddressUnits - 1] = L'\0';
    if (!datagram.pData) datagram.dwLength = 0;
    ++m_Counters.qwDatagramsReceived;
    m_Counters.qwDatagramBytesReceived += datagram.dwLength;
    const wire::Bytes bytes = BytesOf(datagram.pData, datagram.dwLength);

    if (wire::IsControlMessage(bytes)) {
        if (*wire::ReadType(bytes) == wire::kPeerIntroduction)
            HandleIntroduction(datagram.pData, datagram.dwLength, datagram);
        else
            HandleKeepAlive(datagram.pData, datagram.dwLength, datagram);
        return 0;
    }
    // From anyone else a 204 is program data, as it always was.
    if (wire::ReadType(bytes) == wire::kPeerRelayed && FromServer(datagram))
        return HandleRelayed(datagram, packet);

    const std::wstring_view sender(datagram.szAddress);
    platform::CopyTruncated(packet->szAddress, kP2PAddressChars, sender);
    packet->nPort = datagram.nPort;
    packet->pData = datagram.pData;
    packet->dwLength = datagram.dwLength;
    // Found by the sender's whole text: a long one that the packet field cuts never matches a
    // stored peer.
    const SP2PPeer* peer = m_pIndex->FindByAddress(sender, datagram.nPort);
    if (!peer) {
        Drop("data from no peer", datagram);
        return 0;
    }
    packet->dwPeerId = peer->dwPeerId;
    m_pPaths->HeardStraight(peer->dwPeerId);
    return 1;
}

bool CCorvaneP2P::FromServer(const SUdpDatagram& from) {
    if (from.nPort != m_nServerPort) return false;
    if (m_strServerSender.empty()) {
        // The server is heard from where its datagrams go; until a name is looked up, nowhere.
        wchar_t sender[kUdpAddressUnits];
        if (!m_pUdpSocket->LookupAddress(m_szServerAddress, sender, kUdpAddressUnits)) return false;
        m_strServerSender = sender;
    }
    return m_strServerSender == from.szAddress;
}

void CCorvaneP2P::HandleIntroduction(const void* data, DWORD length, const SUdpDatagram& from) {
    if (!FromServer(from)) return Drop("an introduction not from the server", from);
    const auto intro = wire::DecodeIntroduction(BytesOf(data, length));
    if (!intro) return Drop("an introduction too short", from);
    // A client that asks for itself must not open a session with itself.
    if (intro->peerId == m_dwLocalId) return Drop("an introduction of this client's own id", from);
    // Stored in the form the component reports senders in, so that the peer's datagrams match.
    // An address that is not numeric, or a port no datagram can come from, cannot be a peer.
    const auto address = corvane::sender_address::CanonicalNumeric(intro->address);
    if (!address || address->size() >= kP2PAddressChars || intro->port == 0 ||
        intro->port > kMaxPort)
        return Drop("an introduction with no numeric address or port", from);
    // What comes from the server's own address and port is the server's, relayed datagrams
    // included, never a peer's.
    if (intro->port == m_nServerPort && *address == m_strServerSender)
        return Drop("an introduction of the server's own address", from);

    const auto keepAlive = wire::EncodeKeepAlive(m_dwLocalId);
    SendDatagram(address->c_str(), intro->port, keepAlive.data(), keepAlive.size());

    const bool relayOffered = (intro->offers & wire::kOfferRelay) != 0;
    SP2PPeer* known = m_pIndex->Find(intro->peerId);
    TimeIntroduction(intro->peerId);
    const bool moved = known && (known->nPort != intro->port || *address != known->szAddress);
    eventlog::Log(eventlog::kPeer, m_nLogSerial, [&] {
        return eventlog::Format("peer %u introduced at %s:%u (%s%s)", intro->peerId,
                                eventlog::Narrow(*address).c_str(), intro->port,
                                !known  ? "session opens"
                                : moved ? "moved"
                                        : "again",
                                relayOffered ? ", the server offers its relay" : "");
    });
    if (known) {
        m_pPaths->Reintroduced(intro->peerId, relayOffered, moved);
        if (moved) {
            // Indexed again under its new address and port, which counts as heard from.
            m_pIndex->Remove(intro->peerId);
            platform::CopyTruncated(known->szAddress, kP2PAddressChars, *address);
            known->nPort = intro->port;
            m_pIndex->Add(*known);
        } else {
            m_pIndex->Heard(intro->peerId);
        }
    } else {
        auto peer = std::make_unique<SP2PPeer>();
        peer->dwPeerId = intro->peerId;
        platform::CopyTruncated(peer->szAddress, kP2PAddressChars, *address);
        peer->nPort = intro->port;
        AddPeer(std::move(peer));
        m_pPaths->Opened(intro->peerId, relayOffered);
        ++m_Counters.dwPeersIntroduced;
    }
    // A peer whose straight way failed last time is relayed from the start.
    KeepRelayAliveIfDue(intro->peerId);
    // Last, since the hook may reset the object.
    if (!known) OnP2PSessionOpen(intro->peerId);
}

void CCorvaneP2P::HandleKeepAlive(const void* data, DWORD length, const SUdpDatagram& from) {
    const auto id = wire::DecodeId(BytesOf(data, length));
    if (!id) return Drop("a keep-alive too short", from);
    const SP2PPeer* peer = m_pIndex->Find(*id);
    if (!peer) return Drop("a keep-alive of no peer in session", from);
    if (peer->nPort != from.nPort || std::wcscmp(peer->szAddress, from.szAddress) != 0)
        return Drop("a keep-alive not from its peer's address", from);
    m_pIndex->Heard(*id);
    m_pPaths->HeardStraight(*id);
}

// A 204 from the server: what a peer in session handed it, taken as if it had come straight
// from that peer. Anything else in one (an introduction, another id's keep-alive, a peer not in
// session) is dropped.
int CCorvaneP2P::HandleRelayed(const SUdpDatagram& from, SCorvaneUdpPacket* packet) {
    const auto relayed = wire::DecodeRelayed(BytesOf(from.pData, from.dwLength));
    if (!relayed) {
        Drop("a relayed datagram too short", from);
        return 0;
    }
    const DWORD id = relayed->senderId;
    const SP2PPeer* peer = m_pIndex->Find(id);
    if (!peer) {
        Drop("a relayed datagram of no peer in session", from);
        return 0;
    }
    const wire::Bytes inner = relayed->datagram;
    if (wire::IsControlMessage(inner)) {
        if (*wire::ReadType(inner) != wire::kPeerKeepAlive || wire::DecodeId(inner) != id) {
            Drop("a relayed control message other than its sender's keep-alive", from);
            return 0;
        }
        m_pIndex->Heard(id);
        m_pPaths->HeardRelayed(id);
        if (!wire::HearsYouStraight(inner)) m_pPaths->UnheardByPeer(id);
        KeepRelayAliveIfDue(id);
        return 0;
    }
    m_pPaths->HeardRelayed(id);
    platform::CopyTruncated(packet->szAddress, kP2PAddressChars, peer->szAddress);
    packet->nPort = peer->nPort;
    packet->pData = inner.data();
    packet->dwLength = static_cast<DWORD>(inner.size());
    packet->dwPeerId = id;
    return 1;
}

BOOL CCorvaneP2P::HasHeardFrom(DWORD peerId) const {
    return m_pIndex->Find(peerId) && m_pPaths->IsHeard(peerId) ? 1 : 0;
}

BOOL CCorvaneP2P::IsRelayed(DWORD peerId) const {
    return m_pIndex->Find(peerId) && m_pPaths->Relays(peerId) ? 1 : 0;
}

SCorvaneCounters CCorvaneP2P::GetCounters() const {
    return m_Counters;
}

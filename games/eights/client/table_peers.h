#pragma once
// Peer sessions between the players of one table (CCorvaneP2P): each client registers its
// session id with the server's rendezvous, asks for its table mates by theirs (the peer ids of
// the table state), and sends them straight what need not go through the server: where its
// pointer is, a presence beat every second, and emotes.
//
// Whether a table mate is reached is the peer manager's to tell (HasHeardFrom: something of it
// arrived in this session, straight or through the server's relay; IsRelayed: which way).
// Emotes go peer to peer when every seated mate is heard either way; a mate not heard even
// through the relay is reached by the emote through the server (a game message), so that
// players who cannot reach each other at all still see each other's emotes. Pointers move
// many times a second and go only to mates heard straight, never through the relay.
//
// Peer data is headerless (it must not begin with a control message's type): "E8", then a
// kind byte ('B' beat, 'E' emote, 'P' pointer), the sender's seat, and the kind's fields.
#include <array>
#include <cstdint>
#include <string>

#include <corvane/peer/CCorvaneP2P.h>
#include <games/eights/rules/hand.h>

namespace eights::client {

class PeerListener {
public:
    virtual ~PeerListener() = default;
    virtual void OnPeerOpen(int seat, std::uint32_t peerId) = 0;
    // `heard`: whether anything of the peer ever arrived in the session.
    virtual void OnPeerClose(int seat, std::uint32_t peerId, bool heard) = 0;
    // A mate is heard for the first time in its session, or now by the other way: `relayed`
    // when through the server's relay.
    virtual void OnPeerHeard(int seat, std::uint32_t peerId, bool relayed) = 0;
    virtual void OnPeerEmote(int seat, int emote) = 0;
    virtual void OnPeerPointer(int seat, int x, int y) = 0;
};

class TablePeers final : public CCorvaneP2P {
public:
    explicit TablePeers(PeerListener& listener) : listener_(listener) {}
    ~TablePeers() override { Destroy(); }

    // Registers `localId` (this client's session id) with the server; false when the socket
    // cannot be had.
    bool Start(const std::wstring& host, unsigned port, std::uint32_t localId);
    void Stop();
    // The table as the last table state gives it: this client's seat and each seat's peer id
    // (0 for a free seat). A mate who is gone is simply no longer asked for.
    void SetTable(int mySeat, const std::array<std::uint32_t, kSeats>& peerIds);
    // The peers' tick with the real elapsed time, every waiting datagram, the beat.
    void Step(DWORD elapsed);

    // True when every seated mate is heard, so that something sent peer to peer reaches them
    // all.
    bool AllMatesHeard() const;
    bool Heard(int seat) const;
    bool HeardStraight(int seat) const;
    void SendEmote(int emote);
    void SendPointer(int x, int y);

    void OnP2PSessionOpen(DWORD peerId) override;
    void OnP2PSessionClose(DWORD peerId) override;

private:
    enum class Path { kUnheard, kStraight, kRelayed };

    int SeatOf(DWORD peerId) const;
    Path PathOf(int seat) const;
    void TellPaths();
    void SendToMates(const std::uint8_t* data, DWORD length);
    void TakeData(const SCorvaneUdpPacket& packet);

    PeerListener& listener_;
    bool started_ = false;
    int mySeat_ = -1;
    std::array<std::uint32_t, kSeats> peerIds_{};
    std::array<Path, kSeats> told_{};  // the way each mate was last told to be heard
    DWORD clock_ = 0;                  // tick time since Start, ms
    DWORD nextBeat_ = 0;
};

}  // namespace eights::client

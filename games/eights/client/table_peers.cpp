#include "table_peers.h"

namespace eights::client {
namespace {

constexpr std::uint8_t kTag0 = 'E', kTag1 = '8';
constexpr std::uint8_t kBeat = 'B', kEmoteKind = 'E', kPointer = 'P';
constexpr DWORD kBeatEveryMs = 1000;
constexpr int kReceivesPerStep = 64;

}  // namespace

bool TablePeers::Start(const std::wstring& host, unsigned port, std::uint32_t localId) {
    Stop();
    started_ = Create(host.c_str(), port, localId) == 1;
    return started_;
}

void TablePeers::Stop() {
    Destroy();
    started_ = false;
    told_ = {};
}

void TablePeers::SetTable(int mySeat, const std::array<std::uint32_t, kSeats>& peerIds) {
    for (int seat = 0; seat < kSeats; ++seat)
        if (peerIds[seat] != peerIds_[seat]) told_[seat] = Path::kUnheard;
    mySeat_ = mySeat;
    peerIds_ = peerIds;
}

// [docs:peers-step]
void TablePeers::Step(DWORD elapsed) {
    if (!started_) return;
    clock_ += elapsed;
    Tick(elapsed);
    // Receive answers 0 for a control message as for nothing waiting, so it is asked until it
    // first answers 0: all the data that waits and one control message a step, one call when
    // nothing waits. Control messages come a few a second; what a burst leaves waits a step.
    for (int i = 0; i < kReceivesPerStep; ++i) {
        SCorvaneUdpPacket packet{};
        if (Receive(&packet) != 1) break;
        TakeData(packet);
    }
    TellPaths();
    if (mySeat_ >= 0 && clock_ >= nextBeat_) {
        nextBeat_ = clock_ + kBeatEveryMs;
        const std::uint8_t beat[] = {kTag0, kTag1, kBeat, static_cast<std::uint8_t>(mySeat_)};
        // Also asks the server for every mate not yet in session.
        SendToMates(beat, sizeof beat);
    }
}
// [docs-end:peers-step]

// [docs:peers-heard]
TablePeers::Path TablePeers::PathOf(int seat) const {
    const DWORD id = peerIds_[seat];
    if (!started_ || id == 0 || !HasHeardFrom(id)) return Path::kUnheard;
    return IsRelayed(id) ? Path::kRelayed : Path::kStraight;
}
// [docs-end:peers-heard]

bool TablePeers::Heard(int seat) const {
    return PathOf(seat) != Path::kUnheard;
}

bool TablePeers::HeardStraight(int seat) const {
    return PathOf(seat) == Path::kStraight;
}

void TablePeers::TellPaths() {
    for (int seat = 0; seat < kSeats; ++seat) {
        if (seat == mySeat_) continue;
        const Path path = PathOf(seat);
        if (path == told_[seat]) continue;
        told_[seat] = path;
        if (path != Path::kUnheard)
            listener_.OnPeerHeard(seat, peerIds_[seat], path == Path::kRelayed);
    }
}

bool TablePeers::AllMatesHeard() const {
    if (!started_ || mySeat_ < 0) return false;
    for (int seat = 0; seat < kSeats; ++seat)
        if (seat != mySeat_ && peerIds_[seat] != 0 && !Heard(seat)) return false;
    return true;
}

void TablePeers::SendEmote(int emote) {
    if (mySeat_ < 0) return;
    const std::uint8_t data[] = {kTag0, kTag1, kEmoteKind, static_cast<std::uint8_t>(mySeat_),
                                 static_cast<std::uint8_t>(emote)};
    SendToMates(data, sizeof data);
}

void TablePeers::SendPointer(int x, int y) {
    if (mySeat_ < 0) return;
    const std::uint8_t data[] = {kTag0,
                                 kTag1,
                                 kPointer,
                                 static_cast<std::uint8_t>(mySeat_),
                                 static_cast<std::uint8_t>(x),
                                 static_cast<std::uint8_t>(x >> 8),
                                 static_cast<std::uint8_t>(y),
                                 static_cast<std::uint8_t>(y >> 8)};
    for (int seat = 0; seat < kSeats; ++seat)
        if (seat != mySeat_ && HeardStraight(seat)) Send(peerIds_[seat], data, sizeof data);
}

void TablePeers::SendToMates(const std::uint8_t* data, DWORD length) {
    for (int seat = 0; seat < kSeats; ++seat)
        if (seat != mySeat_ && peerIds_[seat] != 0) Send(peerIds_[seat], data, length);
}

void TablePeers::OnP2PSessionOpen(DWORD peerId) {
    listener_.OnPeerOpen(SeatOf(peerId), peerId);
}

void TablePeers::OnP2PSessionClose(DWORD peerId) {
    const int seat = SeatOf(peerId);
    // Still in the table while the hook runs: it tells whether the session ever heard the mate.
    listener_.OnPeerClose(seat, peerId, HasHeardFrom(peerId) == TRUE);
    if (seat >= 0) told_[seat] = Path::kUnheard;
}

int TablePeers::SeatOf(DWORD peerId) const {
    for (int seat = 0; seat < kSeats; ++seat)
        if (peerId != 0 && peerIds_[seat] == peerId) return seat;
    return -1;
}

void TablePeers::TakeData(const SCorvaneUdpPacket& packet) {
    const auto* data = static_cast<const std::uint8_t*>(packet.pData);
    if (packet.dwLength < 4 || data[0] != kTag0 || data[1] != kTag1) return;
    const int seat = SeatOf(packet.dwPeerId);
    if (seat < 0 || seat != data[3]) return;  // only a mate speaks for its own seat
    if (data[2] == kEmoteKind && packet.dwLength >= 5) listener_.OnPeerEmote(seat, data[4]);
    if (data[2] == kPointer && packet.dwLength >= 8)
        listener_.OnPeerPointer(seat, data[4] | data[5] << 8, data[6] | data[7] << 8);
}

}  // namespace eights::client

// The UDP port: session datagrams echoed to their client, the rendezvous of peers (register,
// request, introduction) and the relay between peers that cannot reach each other, within the
// table's limits and the send budget.
#include <sys/socket.h>

#include <cerrno>

#include <corvane/connection/internal/server_link_wire.h>
#include <corvane/peer/internal/peer_wire.h>

#include "server_impl.h"

namespace refserver {
namespace {

namespace link = corvane::link_wire;
namespace peer = corvane::peer_wire;

std::wstring Widen(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

}  // namespace

void Server::Impl::ReceiveDatagrams() {
    for (int i = 0; i < kDatagramsPerRound; ++i) {
        sockaddr_storage from{};
        socklen_t length = sizeof from;
        // MSG_TRUNC: the datagram's own length, even when it does not fit the buffer.
        const ssize_t got = recvfrom(udpFd_, datagramBuffer_.data(), datagramBuffer_.size(),
                                     MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &length);
        if (got < 0) {
            if (errno == EINTR) continue;
            return;
        }
        const Endpoint sender = MakeEndpoint(reinterpret_cast<sockaddr*>(&from), length);
        const auto size = static_cast<std::size_t>(got);
        counters_.udpIn += size;
        if (size > kMaxDatagram) {
            ++counters_.droppedDatagrams;
        } else {
            HandleDatagram(Bytes(datagramBuffer_.data(), size), sender);
        }
        // Counted once the sender is known (this datagram may have been its first register):
        // a forged source that never registers takes no place in the budget.
        if (rendezvous_.Knows(sender.text)) sendBudget_.Received(sender.text, size, now_);
    }
}

// One port serves both roles. A datagram whose header names a live session (id, tag, and the
// client's address) is a session datagram; any other is a peer control message when it is a
// 6-byte 101, a 10-byte 102 or a 103 of at least 10 bytes, and dropped otherwise.
void Server::Impl::HandleDatagram(Bytes datagram, const Endpoint& from) {
    if (EchoSessionDatagram(datagram, from)) return;
    const auto type = peer::ReadType(datagram);
    if (type == peer::kPeerRegister && datagram.size() == peer::kRegisterSize) {
        HandleRegister(*peer::DecodeId(datagram), from);
    } else if (type == peer::kPeerRequest && datagram.size() == peer::kRequestSize) {
        HandleRequest(*peer::DecodeId(datagram),
                      *peer::ReadU32(datagram, peer::kRequestOwnIdOffset), from);
    } else if (type == peer::kPeerRelay) {
        HandleRelay(datagram, from);
    }
}

// The echo is never longer than the datagram and goes only to the address of the TCP client
// that holds the session, so it needs no budget.
bool Server::Impl::EchoSessionDatagram(Bytes datagram, const Endpoint& from) {
    const auto header = link::DecodeDatagramHeader(datagram);
    if (!header || header->sessionId == 0) return false;
    const auto session = sessions_.find(header->sessionId);
    if (session == sessions_.end()) return false;
    Client& client = *clients_.at(session->second);
    if (header->sessionTag != client.sessionTag || from.text != client.endpoint.text) return false;

    std::vector<std::uint8_t> echo(datagram.begin(), datagram.end());
    link::WriteDatagramHeader(echo.data(),
                              {++client.datagramSeq, client.sessionId, client.sessionTag});
    SendDatagram(echo, from);
    return true;
}

void Server::Impl::HandleRegister(DWORD id, const Endpoint& from) {
    const Rendezvous::Outcome outcome = rendezvous_.Register(id, from, now_);
    if (outcome.displaced) ++counters_.displacedPeers;
    switch (outcome.registered) {
        case Rendezvous::Registered::kNew:
            Event("register peer=" + std::to_string(id) + " from=" + from.Describe());
            break;
        case Rendezvous::Registered::kRefused:
            ++counters_.refusedPeers;
            break;
        case Rendezvous::Registered::kRefreshed:
            break;
    }
}

void Server::Impl::HandleRequest(DWORD wanted, DWORD own, const Endpoint& from) {
    // Only a registered requester asking from where it registered is introduced to anyone.
    const auto requester = rendezvous_.Find(own, now_);
    if (!requester || !requester->SameAs(from)) return;
    const auto target = rendezvous_.Find(wanted, now_);
    if (!target) return;
    // Both or neither: one side alone could not get through the other's NAT.
    if (!SpendOnIntroductions(*requester, *target)) {
        ++counters_.withheldIntroductions;
        return;
    }
    SendDatagram(peer::EncodeOfferingIntroduction(wanted, Widen(target->text), target->port,
                                                  peer::kOfferRelay),
                 *requester);
    SendDatagram(peer::EncodeOfferingIntroduction(own, Widen(requester->text), requester->port,
                                                  peer::kOfferRelay),
                 *target);
    Event("introduce peer=" + std::to_string(wanted) + " to=" + std::to_string(own));
}

// A datagram from one registered peer for another, handed on with the sender's id in front.
// The sender must be registered as the id it claims from the very endpoint it sends from, and
// what the target is sent counts against the target's budget, so that the relay can be turned
// neither into an open reflector nor against an address. What it carries is the peers' own.
void Server::Impl::HandleRelay(Bytes datagram, const Endpoint& from) {
    const auto relay = peer::DecodeRelay(datagram);
    if (!relay || relay->peerId == relay->ownId) return;
    const auto sender = rendezvous_.Find(relay->ownId, now_);
    if (!sender || !sender->SameAs(from)) return;
    // From where it registered, it is as good as a register: a relayed peer's keep-alives then
    // keep it in the table between its registers.
    rendezvous_.Register(relay->ownId, from, now_);
    const auto target = rendezvous_.Find(relay->peerId, now_);
    if (!target) return;
    const auto relayed = peer::EncodeRelayed(relay->ownId, relay->datagram);
    if (!sendBudget_.Allows(target->text, relayed.size(), now_)) {
        ++counters_.withheldRelays;
        return;
    }
    sendBudget_.Spend(target->text, relayed.size());
    SendDatagram(relayed, *target);
    ++counters_.relayed;
}

bool Server::Impl::SpendOnIntroductions(const Endpoint& requester, const Endpoint& target) {
    constexpr std::size_t kSize = peer::kOfferingIntroductionSize;
    if (requester.text == target.text) {
        if (!sendBudget_.Allows(requester.text, 2 * kSize, now_)) return false;
        sendBudget_.Spend(requester.text, 2 * kSize);
        return true;
    }
    if (!sendBudget_.Allows(requester.text, kSize, now_) ||
        !sendBudget_.Allows(target.text, kSize, now_))
        return false;
    sendBudget_.Spend(requester.text, kSize);
    sendBudget_.Spend(target.text, kSize);
    return true;
}

void Server::Impl::SendDatagram(Bytes bytes, const Endpoint& to) {
    const ssize_t sent = sendto(udpFd_, bytes.data(), bytes.size(), 0,
                                reinterpret_cast<const sockaddr*>(&to.address), to.length);
    if (sent > 0) counters_.udpOut += static_cast<std::size_t>(sent);
}

}  // namespace refserver

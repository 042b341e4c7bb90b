// The game clients: accepting within the limits ("server full" beyond them), reading with a
// budget and within the output budget, the handshake and the echo of every other message,
// writing each client's replies once per round, closing.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <limits>

#include <corvane/connection/internal/server_link_wire.h>
#include <network/frame_format.h>

#include "server_impl.h"

namespace refserver {
namespace {

namespace link = corvane::link_wire;

const char* ErrnoName(int error) {
    switch (error) {
        case EMFILE:
            return "EMFILE";
        case ENFILE:
            return "ENFILE";
        case ENOBUFS:
            return "ENOBUFS";
        case ENOMEM:
            return "ENOMEM";
        default:
            return "other";
    }
}

}  // namespace

void Server::Impl::AcceptClients() {
    for (int i = 0; i < kAcceptsPerRound; ++i) {
        sockaddr_storage from{};
        socklen_t length = sizeof from;
        const int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&from), &length,
                               SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // A connection that failed before it was taken is no reason to stop taking others.
            if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                PauseAccept(errno);
            return;
        }
        if (acceptStarved_) {
            acceptStarved_ = false;
            Event("accept resumed");
        }
        const Endpoint endpoint = MakeEndpoint(reinterpret_cast<sockaddr*>(&from), length);
        if (LiveClients() >= options_.maxClients) {
            RefuseClient(fd, endpoint);
            continue;
        }
        auto client = std::make_unique<Client>();
        client->number = nextClient_++;
        if (!poller_.Add(fd, EPOLLIN, kClientKeys + client->number)) {
            close(fd);
            continue;
        }
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        client->fd = fd;
        client->endpoint = endpoint;
        client->lastHeard = now_;
        client->byActivity = byActivity_.insert(byActivity_.end(), client.get());
        Event("connect client=" + std::to_string(client->number) +
              " from=" + client->endpoint.Describe());
        clients_[client->number] = std::move(client);
    }
}

// A client beyond --max-clients is told "server full" with the maximum before its connection
// closes, so that it can tell a full server from a dropped connection. It costs one send into
// an empty socket buffer and no state: nothing is queued or read for it.
void Server::Impl::RefuseClient(int fd, const Endpoint& from) {
    std::uint8_t frame[network::kFrameHeaderBytes + link::kServerFull.length];
    network::EncodeFrameHeader(link::kServerFull.length, frame);
    const auto maxUsers = static_cast<std::int16_t>(
        std::min<std::uint32_t>(options_.maxClients, std::numeric_limits<std::int16_t>::max()));
    const auto answer = link::EncodeServerFull(maxUsers);
    std::copy(answer.begin(), answer.end(), frame + network::kFrameHeaderBytes);
    [[maybe_unused]] const ssize_t sent = send(fd, frame, sizeof frame, MSG_NOSIGNAL);
    // What the client sent already (its hello) is read and dropped: a socket closed with bytes
    // unread ends with a reset, which could overtake the answer, where a plain close sends the
    // answer first.
    std::uint8_t discard[256];
    for (int i = 0; i < 4 && recv(fd, discard, sizeof discard, 0) == sizeof discard; ++i) {
    }
    close(fd);
    ++counters_.refusedClients;
    Event("refuse from=" + from.Describe() + " reason=full");
}

void Server::Impl::PauseAccept(int error) {
    poller_.Change(listenFd_, 0, kListenKey);
    acceptPaused_ = true;
    descriptorFreed_ = false;
    acceptRetry_ = std::chrono::steady_clock::now() + kAcceptRetry;
    if (acceptStarved_) return;
    acceptStarved_ = true;
    Event(std::string("accept paused reason=") + ErrnoName(error));
}

void Server::Impl::ResumeAcceptWhenDue() {
    if (!acceptPaused_) return;
    if (!descriptorFreed_ && std::chrono::steady_clock::now() < acceptRetry_) return;
    poller_.Change(listenFd_, EPOLLIN, kListenKey);
    acceptPaused_ = false;
}

// The poller's wait ends no later than the accept retry and the game's timer.
int Server::Impl::WaitLimit(int timeoutMs) const {
    if (timeoutMs == 0) return 0;
    int limit = timeoutMs;
    auto bound = [&limit](std::chrono::steady_clock::duration left) {
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        const int until = static_cast<int>(std::clamp<long long>(ms, 0, INT_MAX));
        limit = limit < 0 ? until : std::min(limit, until);
    };
    if (acceptPaused_) bound(acceptRetry_ - std::chrono::steady_clock::now());
    const TimePoint timer = game_->NextTimer();
    if (timer != TimePoint::max()) bound(timer - options_.clock());
    return limit;
}

void Server::Impl::ReadClient(Client& client) {
    const ssize_t got = recv(client.fd, readBuffer_.data(), readBuffer_.size(), 0);
    if (got == 0) return CloseClient(client, "disconnect");
    if (got < 0) {
        // Level-triggered: whatever is left is reported again next round.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
        return CloseClient(client, "disconnect");
    }
    counters_.tcpIn += static_cast<std::size_t>(got);
    client.heavy = static_cast<std::size_t>(got) == readBuffer_.size();
    // Copied in, so that the decoder holds what arrived and no more.
    client.decoder.Feed({readBuffer_.data(), static_cast<std::size_t>(got)});
    reading_ = &client;
    HandleMessages(client);
    AppendEchoRun();
    reading_ = nullptr;
}

void Server::Impl::HandleMessages(Client& client) {
    bool heard = false;
    for (;;) {
        const auto result = client.decoder.Next(readingMessage_);
        if (result == network::FrameDecoder::Result::kNeedMore) return;
        // Only a whole message counts: a client that trickles a frame is as silent as one
        // that sends nothing.
        if (!heard && result == network::FrameDecoder::Result::kMessage) {
            heard = true;
            MarkHeard(client);
        }
        if (result == network::FrameDecoder::Result::kTooLong) {
            // The messages before the bad frame are answered, as far as the socket takes them.
            AppendEchoRun();
            FlushClient(client);
            return CloseClient(client, "disconnect");
        }
        if (IsClientHandshake(readingMessage_)) {
            HandleHandshake(client, readingMessage_);
        } else {
            game_->OnMessage(client.number, readingMessage_);
        }
        if (client.closing) return;
    }
}

// A handshake message that a client sends, long enough for its fields; every other message is
// a game message, for the game.
bool Server::Impl::IsClientHandshake(Bytes message) {
    const auto type = link::ReadType(message);
    const link::MessageType* row = type ? link::FindLinkMessage(*type) : nullptr;
    return row && row->direction == link::Direction::kClientToServer &&
           message.size() >= row->length;
}

void Server::Impl::HandleHandshake(Client& client, Bytes message) {
    switch (*link::ReadType(message)) {
        case link::kHello:
            return HandleHello(client, message);
        default:
            return;
    }
}

void Server::Impl::HandleHello(Client& client, Bytes hello) {
    const DWORD version = *link::DecodeHello(hello);
    const std::string who = "client=" + std::to_string(client.number);
    if (options_.serverFull) {
        Event("hello " + who + " version=" + std::to_string(version) + " result=full");
        return SendMessage(client, link::EncodeServerFull(*options_.serverFull));
    }
    if (options_.refuseVersion) {
        Event("hello " + who + " version=" + std::to_string(version) + " result=refused");
        return SendMessage(client, link::EncodeInitResult(1));
    }
    Event("hello " + who + " version=" + std::to_string(version) + " result=accepted");
    SendMessage(client, link::EncodeInitResult(0));
    StartSession(client);
}

void Server::Impl::StartSession(Client& client) {
    EndSession(client);
    DWORD id = 0;
    while (id == 0 || sessions_.count(id)) id = random_();
    client.hasSession = true;
    client.sessionId = id;
    client.sessionTag = static_cast<WORD>(random_());
    client.datagramSeq = 0;
    sessions_[id] = client.number;
    Event("session client=" + std::to_string(client.number) + " id=" + std::to_string(id) +
          " tag=" + std::to_string(client.sessionTag));
    SendMessage(client, link::EncodeSessionInfo({id, client.sessionTag}));
    game_->OnSession(client.number, id);
}

void Server::Impl::EndSession(Client& client) {
    if (client.hasSession) sessions_.erase(client.sessionId);
    client.hasSession = false;
}

void Server::Impl::MarkHeard(Client& client) {
    client.lastHeard = now_;
    byActivity_.splice(byActivity_.end(), byActivity_, client.byActivity);
}

void Server::Impl::Send(ClientNumber number, Bytes message) {
    if (reading_ && reading_->number == number) {
        const bool echo =
            message.data() == readingMessage_.data() && message.size() == readingMessage_.size();
        return echo ? ExtendEchoRun(*reading_) : SendMessage(*reading_, message);
    }
    const auto it = clients_.find(number);
    if (it != clients_.end()) SendMessage(*it->second, message);
}

// A message sent back as it came is its frame as it came, and the frames of a read lie one
// after another in the decoder: a run of such echoes is queued at once, which keeps a client
// that pipelines small messages from costing a step per message.
void Server::Impl::ExtendEchoRun(Client& client) {
    if (client.closing) return;
    const Bytes frame = client.decoder.LastFrame();
    if (!outputBudget_.MayQueue(client.endpoint.text, client.PendingOutput(),
                                echoRun_.size() + frame.size())) {
        echoRun_ = {};
        return CloseClient(client, "disconnect");
    }
    if (echoRun_.data() + echoRun_.size() == frame.data()) {
        echoRun_ = {echoRun_.data(), echoRun_.size() + frame.size()};
    } else {
        AppendEchoRun();
        echoRun_ = frame;
    }
}

void Server::Impl::AppendEchoRun() {
    if (!echoRun_.empty() && !reading_->closing) AppendOutput(*reading_, echoRun_);
    echoRun_ = {};
}

void Server::Impl::SendMessage(Client& client, Bytes message) {
    if (client.closing) return;
    if (&client == reading_) AppendEchoRun();  // what was sent before it goes first
    if (!outputBudget_.MayQueue(client.endpoint.text, client.PendingOutput(),
                                network::kFrameHeaderBytes + message.size()))
        return CloseClient(client, "disconnect");
    std::uint8_t header[network::kFrameHeaderBytes];
    network::EncodeFrameHeader(static_cast<std::uint32_t>(message.size()), header);
    AppendOutput(client, header);
    AppendOutput(client, message);
}

void Server::Impl::AppendOutput(Client& client, Bytes bytes) {
    client.output.Append(bytes);
    outputBudget_.Add(client.endpoint.text, bytes.size());
    QueueFlush(client);
}

void Server::Impl::QueueFlush(Client& client) {
    if (client.flushQueued) return;
    client.flushQueued = true;
    flushQueue_.push_back(&client);
}

void Server::Impl::FlushQueued() {
    for (Client* client : flushQueue_) {
        client->flushQueued = false;
        if (!client->closing) FlushClient(*client);
    }
    flushQueue_.clear();
}

// One send of what waits, as much as the socket takes; the rest waits for it to take more.
void Server::Impl::FlushClient(Client& client) {
    if (client.PendingOutput() > 0) {
        // The socket's own buffer takes no more than this in one send.
        iovec spans[kSocketBufferBytes * 2 / OutputQueue::kChunkBytes];
        msghdr message{};
        message.msg_iov = spans;
        message.msg_iovlen = client.output.Gather(spans);
        const ssize_t sent = sendmsg(client.fd, &message, MSG_NOSIGNAL);
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return CloseClient(client, "disconnect");
        if (sent > 0) {
            client.output.Consume(static_cast<std::size_t>(sent));
            counters_.tcpOut += static_cast<std::size_t>(sent);
            if (outputBudget_.Remove(client.endpoint.text, static_cast<std::size_t>(sent)))
                resumeDue_ = true;
        }
    }
    if (client.readPaused &&
        outputBudget_.MayReadAgain(client.endpoint.text, client.PendingOutput()))
        return ResumeReading(client);
    UpdateInterest(client);
}

// Whatever was queued for a client that is closing goes with it.
void Server::Impl::DropOutput(Client& client) {
    if (outputBudget_.Remove(client.endpoint.text, client.PendingOutput())) resumeDue_ = true;
    client.output.Clear();
}

// Its own TCP window then holds the client back: what it sends waits in its socket.
void Server::Impl::PauseReading(Client& client) {
    client.readPaused = true;
    ++pausedClients_;
    UpdateInterest(client);
}

void Server::Impl::ResumeReading(Client& client) {
    client.readPaused = false;
    --pausedClients_;
    UpdateInterest(client);
}

// After an address or the server stopped being held: the clients it held back that may be
// read again. Rare (the hold ends only once half of it has gone), so a pass over the clients.
void Server::Impl::ResumeHeldClients() {
    resumeDue_ = false;
    if (pausedClients_ == 0) return;
    for (auto& [number, client] : clients_) {
        if (client->readPaused && !client->closing &&
            outputBudget_.MayReadAgain(client->endpoint.text, client->PendingOutput()))
            ResumeReading(*client);
    }
}

// Reads unless held back; writes while replies wait.
void Server::Impl::UpdateInterest(Client& client) {
    const std::uint32_t wanted =
        (client.readPaused ? 0u : EPOLLIN) | (client.PendingOutput() > 0 ? EPOLLOUT : 0u);
    if (client.interest == wanted) return;
    client.interest = wanted;
    poller_.Change(client.fd, wanted, kClientKeys + client.number);
}

void Server::Impl::CloseClient(Client& client, const char* why) {
    if (client.closing) return;
    client.closing = true;
    EndSession(client);
    DropOutput(client);
    if (client.readPaused) {
        client.readPaused = false;
        --pausedClients_;
    }
    byActivity_.erase(client.byActivity);
    closed_.push_back(client.number);
    Event(std::string(why) + " client=" + std::to_string(client.number));
}

void Server::Impl::RemoveClosedClients() {
    // The game may close more clients while it hears of these: they are the next batch.
    const std::vector<unsigned> gone = std::move(closed_);
    closed_.clear();
    for (unsigned number : gone) {
        const auto it = clients_.find(number);
        close(it->second->fd);  // leaves the poller with it
        clients_.erase(it);
        descriptorFreed_ = true;
        game_->OnDeparture(number);
    }
}

void Server::Impl::CloseIdleClients() {
    if (options_.idleTimeoutMs == 0) return;
    const std::chrono::milliseconds timeout(options_.idleTimeoutMs);
    while (!byActivity_.empty() && now_ - byActivity_.front()->lastHeard > timeout)
        CloseClient(*byActivity_.front(), "timeout");
}

}  // namespace refserver

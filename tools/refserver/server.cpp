#include "server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include <corvane/connection/internal/server_link_wire.h>
#include <corvane/network/INetwork.h>
#include <corvane/peer/internal/peer_wire.h>
#include <network/frame_decoder.h>
#include <network/frame_format.h>

#include "endpoint.h"
#include "rendezvous.h"

namespace refserver {
namespace {

namespace link = corvane::link_wire;
namespace peer = corvane::peer_wire;

using Bytes = std::span<const std::uint8_t>;

// The largest payload the Network component sends or accepts: every game message a client can
// send is echoed. A client announcing more is cut off rather than buffered without bound.
constexpr std::size_t kMaxMessage = kNetworkMaxMessageBytes;
// A client that does not read its echoes is cut off once this much waits for it.
constexpr std::size_t kMaxPendingOutput = kNetworkSendQueueCap;
constexpr std::size_t kMaxDatagram = 65536;
// Datagrams handled per round, so that a flood cannot starve the TCP clients.
constexpr int kDatagramsPerRound = 64;
constexpr int kBindAttempts = 32;

std::string ErrnoText(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

struct BindAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
    int family = AF_INET;
};

BindAddress MakeBindAddress(const std::string& text, std::uint16_t port) {
    BindAddress b;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&b.storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&b.storage);
    if (inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        b.length = sizeof *v4;
    } else {
        inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        b.length = sizeof *v6;
        b.family = AF_INET6;
    }
    return b;
}

std::uint16_t BoundPort(int fd) {
    sockaddr_storage s{};
    socklen_t length = sizeof s;
    getsockname(fd, reinterpret_cast<sockaddr*>(&s), &length);
    return MakeEndpoint(reinterpret_cast<sockaddr*>(&s), length).port;
}

// A socket of `type` bound to `address`, or -1 with errno set.
int BindSocket(int type, const BindAddress& address) {
    const int fd = socket(address.family, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    const int one = 1, zero = 0;
    if (type == SOCK_STREAM) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Bound to the IPv6 wildcard, take IPv4 clients too.
    if (address.family == AF_INET6) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0) {
        const int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

std::wstring Widen(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

struct Client {
    unsigned number = 0;
    int fd = -1;
    Endpoint endpoint;
    network::FrameDecoder decoder{kMaxMessage};
    std::vector<std::uint8_t> output;
    std::size_t outputHead = 0;
    bool closing = false;
    bool hasSession = false;
    DWORD sessionId = 0;
    WORD sessionTag = 0;
    DWORD datagramSeq = 0;  // the server's own numbering of its session datagrams
};

struct PendingCommand {
    std::string line;
    std::promise<std::vector<std::string>> reply;
};

}  // namespace

class Server::Impl {
public:
    Impl(Options options, EventSink sink)
        : options_(std::move(options)),
          sink_(std::move(sink)),
          rendezvous_(std::chrono::milliseconds(options_.peerTimeoutMs)) {
        if (!options_.clock) options_.clock = [] { return std::chrono::steady_clock::now(); };
    }
    ~Impl() { Stop(); }

    bool Start(std::string* error);
    std::uint16_t TcpPort() const { return tcpPort_; }
    std::uint16_t UdpPort() const { return udpPort_; }
    void RunOnce(int timeoutMs);
    void StartThread();
    void Stop();
    std::vector<std::string> Command(const std::string& line);
    bool QuitRequested() const { return quit_; }

private:
    void Event(const std::string& line) {
        if (sink_) sink_(line);
    }
    std::vector<std::string> Execute(const std::string& line);
    void RunQueuedCommands();
    void FailQueuedCommands();

    void AcceptClients();
    void ReadClient(Client& client);
    void FlushClient(Client& client);
    void HandleMessage(Client& client, Bytes message);
    void SendMessage(Client& client, Bytes message);
    void CloseClient(Client& client, const char* why);
    void RemoveClosedClients();
    void EndSession(Client& client);
    void StartSession(Client& client);

    void ReceiveDatagrams();
    void HandleDatagram(Bytes datagram, const Endpoint& from);
    bool EchoSessionDatagram(Bytes datagram, const Endpoint& from);
    void HandleRequest(DWORD wanted, DWORD own, const Endpoint& from);
    void SendDatagram(Bytes bytes, const Endpoint& to);

    std::vector<Client*> Targets(const std::string& which, std::string* error);

    Options options_;
    EventSink sink_;
    Rendezvous rendezvous_;
    int listenFd_ = -1, udpFd_ = -1, wakeFd_ = -1;
    std::uint16_t tcpPort_ = 0, udpPort_ = 0;
    std::map<unsigned, std::unique_ptr<Client>> clients_;
    std::map<DWORD, unsigned> sessions_;  // session id -> client number
    unsigned nextClient_ = 1;
    std::vector<std::uint8_t> datagramBuffer_ = std::vector<std::uint8_t>(kMaxDatagram);
    std::random_device random_;

    std::thread thread_;
    std::atomic<bool> stopThread_{false};
    std::atomic<bool> quit_{false};
    std::mutex mutex_;  // guards queue_ and threadRunning_
    std::deque<PendingCommand> queue_;
    bool threadRunning_ = false;
};

bool Server::Impl::Start(std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        if (listenFd_ >= 0) close(listenFd_);
        if (udpFd_ >= 0) close(udpFd_);
        listenFd_ = udpFd_ = -1;
        return false;
    };
    for (int attempt = 0; attempt < kBindAttempts; ++attempt) {
        listenFd_ =
            BindSocket(SOCK_STREAM, MakeBindAddress(options_.bindAddress, options_.tcpPort));
        if (listenFd_ < 0) return fail(ErrnoText("cannot bind TCP " + options_.bindAddress));
        if (listen(listenFd_, 64) != 0) return fail(ErrnoText("cannot listen"));
        tcpPort_ = BoundPort(listenFd_);
        const std::uint16_t wantedUdp = options_.udpPort.value_or(tcpPort_);
        udpFd_ = BindSocket(SOCK_DGRAM, MakeBindAddress(options_.bindAddress, wantedUdp));
        if (udpFd_ >= 0) break;
        // An ephemeral TCP port whose number is taken for UDP: try another one.
        if (errno == EADDRINUSE && options_.tcpPort == 0 && !options_.udpPort) {
            close(listenFd_);
            listenFd_ = -1;
            continue;
        }
        return fail(ErrnoText("cannot bind UDP port " + std::to_string(wantedUdp)));
    }
    if (udpFd_ < 0) return fail("no free port for both TCP and UDP");
    udpPort_ = BoundPort(udpFd_);
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) return fail(ErrnoText("eventfd"));
    return true;
}

void Server::Impl::StartThread() {
    // Made under the lock, so that Command never sees a half-assigned thread_.
    std::lock_guard<std::mutex> lock(mutex_);
    thread_ = std::thread([this] {
        while (!stopThread_ && !quit_) RunOnce(1000);
        std::lock_guard<std::mutex> lock(mutex_);
        threadRunning_ = false;
        FailQueuedCommands();
    });
    threadRunning_ = true;
}

void Server::Impl::Stop() {
    stopThread_ = true;
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto written = write(wakeFd_, &one, sizeof one);
    }
    if (thread_.joinable()) thread_.join();
    for (auto& [number, client] : clients_) close(client->fd);
    clients_.clear();
    sessions_.clear();
    for (int* fd : {&listenFd_, &udpFd_, &wakeFd_}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

void Server::Impl::RunOnce(int timeoutMs) {
    if (listenFd_ < 0) return;
    std::vector<pollfd> fds{{wakeFd_, POLLIN, 0}, {listenFd_, POLLIN, 0}, {udpFd_, POLLIN, 0}};
    std::vector<Client*> polled;
    for (auto& [number, client] : clients_) {
        const bool pending = client->output.size() > client->outputHead;
        fds.push_back({client->fd, static_cast<short>(POLLIN | (pending ? POLLOUT : 0)), 0});
        polled.push_back(client.get());
    }
    if (poll(fds.data(), fds.size(), timeoutMs) <= 0) return;

    if (fds[0].revents) {
        std::uint64_t count;
        [[maybe_unused]] auto got = read(wakeFd_, &count, sizeof count);
        RunQueuedCommands();
    }
    if (fds[1].revents) AcceptClients();
    if (fds[2].revents) ReceiveDatagrams();
    for (std::size_t i = 0; i < polled.size(); ++i) {
        Client& client = *polled[i];
        const short events = fds[3 + i].revents;
        if (client.closing) continue;
        if (events & (POLLIN | POLLHUP | POLLERR)) ReadClient(client);
        if (!client.closing && (events & POLLOUT)) FlushClient(client);
    }
    RemoveClosedClients();
    rendezvous_.Expire(options_.clock());
}

void Server::Impl::AcceptClients() {
    for (;;) {
        sockaddr_storage from{};
        socklen_t length = sizeof from;
        const int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&from), &length,
                               SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto client = std::make_unique<Client>();
        client->number = nextClient_++;
        client->fd = fd;
        client->endpoint = MakeEndpoint(reinterpret_cast<sockaddr*>(&from), length);
        Event("connect client=" + std::to_string(client->number) +
              " from=" + client->endpoint.Describe());
        clients_[client->number] = std::move(client);
    }
}

void Server::Impl::ReadClient(Client& client) {
    for (;;) {
        std::span<std::uint8_t> space = client.decoder.WritableSpace(client.decoder.BytesWanted());
        const ssize_t got = recv(client.fd, space.data(), space.size(), 0);
        if (got == 0) return CloseClient(client, "disconnect");
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            if (errno == EINTR) continue;
            return CloseClient(client, "disconnect");
        }
        client.decoder.Commit(static_cast<std::size_t>(got));
        Bytes message;
        for (;;) {
            const auto result = client.decoder.Next(message);
            if (result == network::FrameDecoder::Result::kNeedMore) break;
            if (result == network::FrameDecoder::Result::kTooLong)
                return CloseClient(client, "disconnect");
            HandleMessage(client, message);
            if (client.closing) return;
        }
    }
}

void Server::Impl::HandleMessage(Client& client, Bytes message) {
    const auto version = link::DecodeHello(message);
    if (!version) return SendMessage(client, message);  // every game message comes back

    const std::string who = "client=" + std::to_string(client.number);
    if (options_.serverFull) {
        Event("hello " + who + " version=" + std::to_string(*version) + " result=full");
        return SendMessage(client, link::EncodeServerFull(*options_.serverFull));
    }
    if (options_.refuseVersion) {
        Event("hello " + who + " version=" + std::to_string(*version) + " result=refused");
        return SendMessage(client, link::EncodeInitResult(1));
    }
    Event("hello " + who + " version=" + std::to_string(*version) + " result=accepted");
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
}

void Server::Impl::EndSession(Client& client) {
    if (client.hasSession) sessions_.erase(client.sessionId);
    client.hasSession = false;
}

void Server::Impl::SendMessage(Client& client, Bytes message) {
    if (client.closing) return;
    const std::size_t pending = client.output.size() - client.outputHead;
    if (pending + network::kFrameHeaderBytes + message.size() > kMaxPendingOutput)
        return CloseClient(client, "disconnect");
    std::uint8_t header[network::kFrameHeaderBytes];
    network::EncodeFrameHeader(static_cast<std::uint32_t>(message.size()), header);
    client.output.insert(client.output.end(), header, header + sizeof header);
    client.output.insert(client.output.end(), message.begin(), message.end());
    FlushClient(client);
}

void Server::Impl::FlushClient(Client& client) {
    while (client.outputHead < client.output.size()) {
        const ssize_t sent = send(client.fd, client.output.data() + client.outputHead,
                                  client.output.size() - client.outputHead, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            if (errno == EINTR) continue;
            return CloseClient(client, "disconnect");
        }
        client.outputHead += static_cast<std::size_t>(sent);
    }
    if (client.outputHead == client.output.size()) {
        client.output.clear();
        client.outputHead = 0;
    }
}

void Server::Impl::CloseClient(Client& client, const char* why) {
    if (client.closing) return;
    client.closing = true;
    EndSession(client);
    Event(std::string(why) + " client=" + std::to_string(client.number));
}

void Server::Impl::RemoveClosedClients() {
    for (auto it = clients_.begin(); it != clients_.end();) {
        if (it->second->closing) {
            close(it->second->fd);
            it = clients_.erase(it);
        } else {
            ++it;
        }
    }
}

void Server::Impl::ReceiveDatagrams() {
    for (int i = 0; i < kDatagramsPerRound; ++i) {
        sockaddr_storage from{};
        socklen_t length = sizeof from;
        const ssize_t got = recvfrom(udpFd_, datagramBuffer_.data(), datagramBuffer_.size(), 0,
                                     reinterpret_cast<sockaddr*>(&from), &length);
        if (got < 0) return;
        HandleDatagram(Bytes(datagramBuffer_.data(), static_cast<std::size_t>(got)),
                       MakeEndpoint(reinterpret_cast<sockaddr*>(&from), length));
    }
}

// One port serves both roles. A datagram whose header names a live session (id, tag, and the
// client's address) is a session datagram; any other is a peer control message when it is a
// 6-byte 101 or a 10-byte 102, and dropped otherwise.
void Server::Impl::HandleDatagram(Bytes datagram, const Endpoint& from) {
    if (EchoSessionDatagram(datagram, from)) return;
    const auto type = peer::ReadType(datagram);
    if (type == peer::kPeerRegister && datagram.size() == peer::kRegisterSize) {
        const DWORD id = *peer::DecodeId(datagram);
        const bool known = rendezvous_.Find(id, options_.clock()).has_value();
        rendezvous_.Register(id, from, options_.clock());
        if (!known) Event("register peer=" + std::to_string(id) + " from=" + from.Describe());
    } else if (type == peer::kPeerRequest && datagram.size() == peer::kRequestSize) {
        HandleRequest(*peer::DecodeId(datagram),
                      *peer::ReadU32(datagram, peer::kRequestOwnIdOffset), from);
    }
}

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

void Server::Impl::HandleRequest(DWORD wanted, DWORD own, const Endpoint& from) {
    const auto now = options_.clock();
    // Only a registered requester asking from where it registered is introduced to anyone.
    const auto requester = rendezvous_.Find(own, now);
    if (!requester || !requester->SameAs(from)) return;
    const auto target = rendezvous_.Find(wanted, now);
    if (!target) return;
    SendDatagram(peer::EncodeIntroduction(wanted, Widen(target->text), target->port), *requester);
    SendDatagram(peer::EncodeIntroduction(own, Widen(requester->text), requester->port), *target);
    Event("introduce peer=" + std::to_string(wanted) + " to=" + std::to_string(own));
}

void Server::Impl::SendDatagram(Bytes bytes, const Endpoint& to) {
    sendto(udpFd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to.address),
           to.length);
}

std::vector<Client*> Server::Impl::Targets(const std::string& which, std::string* error) {
    std::vector<Client*> out;
    if (which == "all") {
        for (auto& [number, client] : clients_)
            if (!client->closing) out.push_back(client.get());
        return out;
    }
    unsigned number = 0;
    std::istringstream in(which);
    if (!(in >> number) || !in.eof()) {
        *error = "error: expected a client number or 'all', not '" + which + "'";
        return out;
    }
    auto it = clients_.find(number);
    if (it == clients_.end() || it->second->closing) {
        *error = "error: no client " + which;
        return out;
    }
    out.push_back(it->second.get());
    return out;
}

std::vector<std::string> Server::Impl::Execute(const std::string& line) {
    std::istringstream in(line);
    std::string command, argument, extra;
    in >> command >> argument >> extra;
    if (command.empty()) return {};
    const bool known = command == "list" || command == "peers" || command == "quit" ||
                       command == "elsewhere" || command == "close";
    if (!known) return {"error: unknown command '" + command + "' (see --help)"};
    if (!extra.empty()) return {"error: too many words in '" + line + "'"};
    const bool needsArgument = command == "elsewhere" || command == "close";
    if (needsArgument == argument.empty())
        return {needsArgument ? "error: " + command + " needs a client number or 'all'"
                              : "error: " + command + " takes no argument"};
    std::vector<std::string> out;
    if (command == "list") {
        for (auto& [number, client] : clients_) {
            if (client->closing) continue;
            std::string line =
                "client=" + std::to_string(number) + " from=" + client->endpoint.Describe();
            line += client->hasSession ? " session=" + std::to_string(client->sessionId) +
                                             " tag=" + std::to_string(client->sessionTag)
                                       : " session=none";
            out.push_back(line);
        }
    } else if (command == "peers") {
        rendezvous_.Expire(options_.clock());
        for (const auto& [id, entry] : rendezvous_.Entries())
            out.push_back("peer=" + std::to_string(id) + " from=" + entry.endpoint.Describe());
    } else if (command == "elsewhere" || command == "close") {
        std::string error;
        const std::vector<Client*> targets = Targets(argument, &error);
        if (!error.empty()) return {error};
        for (Client* client : targets) {
            if (command == "elsewhere") {
                Event("elsewhere client=" + std::to_string(client->number));
                SendMessage(*client, link::EncodeLoggedInElsewhere());
            } else {
                // Whatever is queued goes out first; the client then sees the connection close.
                FlushClient(*client);
                CloseClient(*client, "close");
            }
        }
        // Closed clients are removed at the end of the loop's round, never under its feet.
    } else {  // quit
        quit_ = true;
    }
    out.push_back("ok");
    return out;
}

std::vector<std::string> Server::Impl::Command(const std::string& line) {
    std::future<std::vector<std::string>> reply;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!threadRunning_) {
            if (thread_.joinable()) return {"error: server stopped"};
            return Execute(line);
        }
        if (std::this_thread::get_id() == thread_.get_id()) return Execute(line);
        queue_.push_back({line, {}});
        reply = queue_.back().reply.get_future();
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = write(wakeFd_, &one, sizeof one);
    return reply.get();
}

void Server::Impl::RunQueuedCommands() {
    for (;;) {
        PendingCommand next;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (queue_.empty()) return;
            next = std::move(queue_.front());
            queue_.pop_front();
        }
        next.reply.set_value(Execute(next.line));
    }
}

void Server::Impl::FailQueuedCommands() {
    for (PendingCommand& pending : queue_) pending.reply.set_value({"error: server stopped"});
    queue_.clear();
}

Server::Server(Options options, EventSink sink)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(sink))) {}
Server::~Server() = default;
bool Server::Start(std::string* error) {
    return impl_->Start(error);
}
std::uint16_t Server::TcpPort() const {
    return impl_->TcpPort();
}
std::uint16_t Server::UdpPort() const {
    return impl_->UdpPort();
}
std::string Server::ListeningLine() const {
    return "refserver listening tcp=" + std::to_string(TcpPort()) +
           " udp=" + std::to_string(UdpPort());
}
void Server::RunOnce(int timeoutMs) {
    impl_->RunOnce(timeoutMs);
}
void Server::StartThread() {
    impl_->StartThread();
}
void Server::Stop() {
    impl_->Stop();
}
std::vector<std::string> Server::Command(const std::string& line) {
    return impl_->Command(line);
}
bool Server::QuitRequested() const {
    return impl_->QuitRequested();
}

}  // namespace refserver

#include "server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "echo_game.h"
#include "server_impl.h"

namespace refserver {
namespace {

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
    if (type == SOCK_STREAM) {
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        for (int option : {SO_RCVBUF, SO_SNDBUF})
            setsockopt(fd, SOL_SOCKET, option, &kSocketBufferBytes, sizeof kSocketBufferBytes);
    }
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

}  // namespace

Server::Impl::Impl(Options options, EventSink sink, std::unique_ptr<Game> game)
    : options_(std::move(options)),
      sink_(std::move(sink)),
      game_(game ? std::move(game) : std::make_unique<EchoGame>()),
      // The budget counts only addresses the table knows: one it forgets leaves the budget too.
      rendezvous_(std::chrono::milliseconds(options_.peerTimeoutMs), options_.peersPerAddress,
                  kMaxPeers, [this](const std::string& address) { sendBudget_.Forget(address); }),
      sendBudget_(kSendWindow, kSendAllowance) {
    if (!options_.clock) options_.clock = [] { return std::chrono::steady_clock::now(); };
    game_->Attach(*this);
}

bool Server::Impl::Start(std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        for (int* fd : {&listenFd_, &udpFd_, &wakeFd_}) {
            if (*fd >= 0) close(*fd);
            *fd = -1;
        }
        poller_.Close();
        return false;
    };
    for (int attempt = 0; attempt < kBindAttempts; ++attempt) {
        listenFd_ =
            BindSocket(SOCK_STREAM, MakeBindAddress(options_.bindAddress, options_.tcpPort));
        if (listenFd_ < 0) return fail(ErrnoText("cannot bind TCP " + options_.bindAddress));
        // The longest queue the system allows: a crowd connecting at once waits in it.
        if (listen(listenFd_, SOMAXCONN) != 0) return fail(ErrnoText("cannot listen"));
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
    if (!poller_.Open() || !poller_.Add(wakeFd_, EPOLLIN, kWakeKey) ||
        !poller_.Add(listenFd_, EPOLLIN, kListenKey) || !poller_.Add(udpFd_, EPOLLIN, kUdpKey))
        return fail(ErrnoText("epoll"));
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
    byActivity_.clear();
    flushQueue_.clear();
    closed_.clear();
    outputBudget_.Clear();
    pausedClients_ = 0;
    resumeDue_ = false;
    for (int* fd : {&listenFd_, &udpFd_, &wakeFd_}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
    poller_.Close();
}

void Server::Impl::RunOnce(int timeoutMs) {
    if (listenFd_ < 0) return;
    ++counters_.rounds;
    ResumeAcceptWhenDue();
    const std::span<const epoll_event> ready = poller_.Wait(WaitLimit(timeoutMs));
    now_ = options_.clock();
    // Clients that filled their budget last time go second, after everyone else has been read
    // and answered: a client that never pauses then delays the others by one round at most.
    heavyEvents_.clear();
    for (const epoll_event& event : ready) {
        const std::uint64_t key = event.data.u64;
        if (key == kWakeKey) {
            std::uint64_t count;
            [[maybe_unused]] auto got = read(wakeFd_, &count, sizeof count);
            RunQueuedCommands();
        } else if (key == kListenKey) {
            AcceptClients();
        } else if (key == kUdpKey) {
            ReceiveDatagrams();
        } else {
            const auto it = clients_.find(static_cast<unsigned>(key - kClientKeys));
            if (it == clients_.end()) continue;
            if (it->second->heavy) {
                heavyEvents_.push_back(event);
            } else {
                ServeClient(*it->second, event.events);
            }
        }
    }
    FlushQueued();
    for (const epoll_event& event : heavyEvents_) {
        const auto it = clients_.find(static_cast<unsigned>(event.data.u64 - kClientKeys));
        if (it != clients_.end()) ServeClient(*it->second, event.events);
    }
    if (now_ >= game_->NextTimer()) game_->OnTimer(now_);
    FlushQueued();
    CloseIdleClients();
    if (resumeDue_) ResumeHeldClients();
    // What the game sends about a departure goes out in this round; a client that this closes
    // departs in it too.
    while (!closed_.empty()) {
        RemoveClosedClients();
        FlushQueued();
    }
    rendezvous_.Expire(now_);
}

void Server::Impl::ServeClient(Client& client, std::uint32_t events) {
    if (client.closing) return;
    if (client.readPaused) {
        // Held back, it is not read: only an ended or failed connection is news.
        if (events & (EPOLLHUP | EPOLLERR)) return CloseClient(client, "disconnect");
    } else if (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
        if (outputBudget_.MayRead(client.endpoint.text, client.PendingOutput())) {
            ReadClient(client);
        } else {
            PauseReading(client);
        }
    }
    if (!client.closing && (events & EPOLLOUT)) QueueFlush(client);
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

Server::Server(Options options, EventSink sink, std::unique_ptr<Game> game)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(sink), std::move(game))) {}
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
std::string Server::ListeningLine(const std::string& program) const {
    return program + " listening tcp=" + std::to_string(TcpPort()) +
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

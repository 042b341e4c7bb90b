#include <network/tcp_connection.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <network/frame_format.h>

namespace network {
namespace {

// What one Poll asks of the socket at least; larger when a long frame is arriving, so a big
// message does not take one Poll per small read.
constexpr std::size_t kReadChunk = 64 * 1024;

bool WouldBlock(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}

void Fill(STcpEvent* event, DWORD kind, const void* data = nullptr, DWORD length = 0) {
    event->dwKind = kind;
    event->pData = data;
    event->dwLength = length;
}

// How telling a failure reason is, when the addresses of one name fail differently.
int Weight(DWORD reason) {
    switch (reason) {
        case TCP_CONNECT_REFUSED:
            return 5;
        case TCP_CONNECT_TIMED_OUT:
            return 4;
        case TCP_CONNECT_UNREACHABLE:
            return 3;
        case TCP_CONNECT_NAME_NOT_FOUND:
            return 2;
        case TCP_CONNECT_OTHER_ERROR:
            return 1;
        default:
            return 0;
    }
}

}  // namespace

DWORD ConnectErrorOf(int error) {
    switch (error) {
        case ECONNREFUSED:
            return TCP_CONNECT_REFUSED;
        case ENETUNREACH:
        case EHOSTUNREACH:
        case ENETDOWN:
        case EHOSTDOWN:
            return TCP_CONNECT_UNREACHABLE;
        case ETIMEDOUT:
            return TCP_CONNECT_TIMED_OUT;
        default:
            return TCP_CONNECT_OTHER_ERROR;
    }
}

TcpConnection::TcpConnection(std::shared_ptr<NameCache> names)
    : names_(std::move(names)),
      decoder_(kNetworkMaxMessageBytes),
      sendQueue_(kNetworkSendQueueCap) {}

TcpConnection::~TcpConnection() {
    CloseSocket();
}

void TcpConnection::Release() {
    delete this;
}

void TcpConnection::CloseSocket() {
    // No SO_LINGER: close returns at once and the kernel sends what it already holds.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool TcpConnection::Connect(const wchar_t* address, UINT port) {
    if (address == nullptr || port > 65535) return false;
    if (state_ != State::kIdle || failurePending_) return false;
    decoder_.Reset();
    sendQueue_ = SendQueue(kNetworkSendQueueCap);
    addresses_.clear();
    nextAddress_ = 0;
    name_.clear();
    failure_ = TCP_CONNECT_NO_ERROR;
    lastError_ = TCP_CONNECT_NO_ERROR;
    bounded_ = timeoutMs_ != 0;
    deadline_ = Clock::now() + std::chrono::milliseconds(timeoutMs_);

    const auto text = AddressTextToAscii(address);
    if (!text) {
        NoteFailure(TCP_CONNECT_NAME_NOT_FOUND);  // no host can have this name
        failurePending_ = true;
        return true;
    }
    const auto numeric = ParseNumericAddress(*text, static_cast<std::uint16_t>(port));
    if (numeric) {
        addresses_.push_back(*numeric);
        if (!StartNextAddress()) failurePending_ = true;
        return true;
    }
    name_ = *text;
    resolver_ =
        std::make_unique<NameResolver>(*text, static_cast<std::uint16_t>(port), names_->Lookup());
    state_ = State::kResolving;
    return true;
}

void TcpConnection::NoteFailure(DWORD reason) {
    if (Weight(reason) > Weight(failure_)) failure_ = reason;
}

bool TcpConnection::PastDeadline(Clock::time_point deadline) const {
    return bounded_ && Clock::now() >= deadline;
}

bool TcpConnection::StartNextAddress() {
    while (nextAddress_ < addresses_.size()) {
        if (PastDeadline(deadline_)) {
            NoteFailure(TCP_CONNECT_TIMED_OUT);
            break;
        }
        const Endpoint& endpoint = addresses_[nextAddress_++];
        const int fd = ::socket(endpoint.Family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            NoteFailure(TCP_CONNECT_OTHER_ERROR);
            continue;
        }
        // Messages are small and answered one by one: waiting to coalesce them only adds delay.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (::connect(fd, endpoint.Get(), endpoint.length) == 0 || errno == EINPROGRESS) {
            fd_ = fd;
            state_ = State::kConnecting;
            // An even share of the time left for each address still to try, this one included.
            const auto now = Clock::now();
            const auto left = deadline_ > now ? deadline_ - now : Clock::duration::zero();
            attemptDeadline_ = now + left / static_cast<int>(addresses_.size() - nextAddress_ + 1);
            return true;
        }
        NoteFailure(ConnectErrorOf(errno));
        ::close(fd);
    }
    state_ = State::kIdle;
    return false;
}

bool TcpConnection::Poll(STcpEvent* event) {
    if (event == nullptr) return false;
    switch (state_) {
        case State::kIdle:
            return failurePending_ && ReportFailure(event);
        case State::kResolving:
            return PollResolving(event);
        case State::kConnecting:
            return PollConnecting(event);
        case State::kConnected:
            return PollConnected(event);
        case State::kGone:
            return PollGone(event);
    }
    return false;
}

bool TcpConnection::ReportFailure(STcpEvent* event) {
    failurePending_ = false;
    state_ = State::kIdle;
    addresses_.clear();
    lastError_ = failure_ != TCP_CONNECT_NO_ERROR ? failure_ : TCP_CONNECT_OTHER_ERROR;
    Fill(event, TCP_EVENT_CONNECT_FAILED);
    return true;
}

bool TcpConnection::PollResolving(STcpEvent* event) {
    if (!resolver_->Done()) {
        if (!PastDeadline(deadline_)) return false;
        resolver_.reset();  // left to finish on its own
        NoteFailure(TCP_CONNECT_TIMED_OUT);
        return ReportFailure(event);
    }
    addresses_ = resolver_->Take();
    resolver_.reset();
    names_->Learn(name_, addresses_);
    if (addresses_.empty()) NoteFailure(TCP_CONNECT_NAME_NOT_FOUND);
    nextAddress_ = 0;
    if (!StartNextAddress()) return ReportFailure(event);
    return PollConnecting(event);
}

bool TcpConnection::PollConnecting(STcpEvent* event) {
    pollfd waiting{fd_, POLLOUT, 0};
    if (::poll(&waiting, 1, 0) <= 0) {
        if (!PastDeadline(attemptDeadline_)) return false;
        NoteFailure(TCP_CONNECT_TIMED_OUT);
        CloseSocket();
        if (StartNextAddress()) return false;
        return ReportFailure(event);
    }
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
    if (error == 0) {
        state_ = State::kConnected;
        if (!name_.empty()) names_->Reached(name_, addresses_[nextAddress_ - 1]);
        addresses_.clear();
        Fill(event, TCP_EVENT_CONNECTED);
        return true;
    }
    NoteFailure(ConnectErrorOf(error));
    CloseSocket();
    if (StartNextAddress()) return false;  // its outcome comes with a later Poll
    return ReportFailure(event);
}

bool TcpConnection::PollConnected(STcpEvent* event) {
    if (!sendQueue_.Empty() && !Flush()) {
        Lose();
        return PollGone(event);
    }
    if (NextMessage(event)) return true;
    if (state_ == State::kConnected) {
        switch (Receive()) {
            case Read::kLost:
                Lose();
                break;
            case Read::kBytes:
                if (NextMessage(event)) return true;
                break;
            case Read::kNothing:  // the idle poll: nothing new to cut
                return false;
        }
    }
    return state_ == State::kGone && PollGone(event);
}

bool TcpConnection::PollGone(STcpEvent* event) {
    // Whole messages that arrived before the end still go out first.
    if (NextMessage(event)) return true;
    decoder_.Reset();
    sendQueue_ = SendQueue(kNetworkSendQueueCap);
    state_ = State::kIdle;
    Fill(event, TCP_EVENT_CLOSED);
    return true;
}

bool TcpConnection::NextMessage(STcpEvent* event) {
    std::span<const std::uint8_t> message;
    switch (decoder_.Next(message)) {
        case FrameDecoder::Result::kMessage:
            Fill(event, TCP_EVENT_DATA, message.data(), static_cast<DWORD>(message.size()));
            return true;
        case FrameDecoder::Result::kTooLong:
            Lose();  // the stream can no longer be cut into messages
            return false;
        case FrameDecoder::Result::kNeedMore:
            return false;
    }
    return false;
}

void TcpConnection::Lose() {
    CloseSocket();
    state_ = State::kGone;
}

TcpConnection::Read TcpConnection::Receive() {
    const std::span<std::uint8_t> space =
        decoder_.WritableSpace(std::max(kReadChunk, decoder_.BytesWanted()));
    for (;;) {
        const ssize_t got = ::recv(fd_, space.data(), space.size(), MSG_DONTWAIT);
        if (got > 0) {
            decoder_.Commit(static_cast<std::size_t>(got));
            return Read::kBytes;
        }
        if (got == 0) return Read::kLost;  // the peer closed
        if (errno == EINTR) continue;
        return WouldBlock(errno) ? Read::kNothing : Read::kLost;
    }
}

bool TcpConnection::Flush() {
    while (!sendQueue_.Empty()) {
        const auto pending = sendQueue_.Pending();
        const ssize_t sent =
            ::send(fd_, pending.data(), pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            sendQueue_.Consume(static_cast<std::size_t>(sent));
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else {
            return sent < 0 && WouldBlock(errno);
        }
    }
    return true;
}

bool TcpConnection::Send(const void* data, DWORD length) {
    if (state_ != State::kConnected) return false;
    if (length > kNetworkMaxMessageBytes || (data == nullptr && length > 0)) return false;
    const std::size_t total = kFrameHeaderBytes + length;
    if (!sendQueue_.Fits(total)) return false;

    std::uint8_t header[kFrameHeaderBytes];
    EncodeFrameHeader(length, header);
    const auto* body = static_cast<const std::uint8_t*>(data);
    if (!sendQueue_.Empty()) {
        // Older bytes wait: this message goes behind them.
        sendQueue_.Append({header, kFrameHeaderBytes});
        sendQueue_.Append({body, length});
        if (Flush()) return true;
        Lose();
        return false;
    }

    iovec pieces[2] = {{header, kFrameHeaderBytes}, {const_cast<std::uint8_t*>(body), length}};
    msghdr message{};
    message.msg_iov = pieces;
    message.msg_iovlen = length > 0 ? 2 : 1;
    ssize_t sent;
    do {
        sent = ::sendmsg(fd_, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        if (!WouldBlock(errno)) {
            Lose();
            return false;
        }
        sent = 0;
    }
    const auto done = static_cast<std::size_t>(sent);
    if (done < kFrameHeaderBytes) {
        sendQueue_.Append({header + done, kFrameHeaderBytes - done});
        sendQueue_.Append({body, length});
    } else if (done < total) {
        sendQueue_.Append({body + (done - kFrameHeaderBytes), total - done});
    }
    return true;
}

}  // namespace network

#pragma once
// ITcpConnection on a non-blocking POSIX socket. All socket work happens inside Connect, Send
// and Poll on the caller's thread; only a host-name lookup runs on a worker (NameResolver).
//
// Life of one connection: idle -> (lookup) -> connecting, trying each address in turn ->
// connected -> gone (peer closed, reset, socket error or an oversized frame) -> idle. The
// outcome of a connect (TCP_EVENT_CONNECTED / TCP_EVENT_CONNECT_FAILED) and the end of a
// connection (TCP_EVENT_CLOSED, after every whole message received before it) are each
// reported once by Poll. Once idle again the object may Connect anew.
//
// The connect time-out bounds the whole connect; each address gets an even share of what is
// left when its turn comes, so that one that never answers leaves time for the next. What a
// lookup finds, and the address reached, go into the root's name cache for its sockets.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <corvane/network/INetwork.h>
#include <network/frame_decoder.h>
#include <network/name_cache.h>
#include <network/name_resolver.h>
#include <network/send_queue.h>
#include <network/socket_address.h>

namespace network {

class TcpConnection final : public ITcpConnection {
public:
    // `names` is the root's cache; its lookup function resolves host names (tests script it).
    explicit TcpConnection(std::shared_ptr<NameCache> names = std::make_shared<NameCache>());

    // False also while this object is connecting, connected, or still holds an outcome or a
    // close that Poll has not reported.
    bool Connect(const wchar_t* address, UINT port) override;
    bool Send(const void* data, DWORD length) override;
    bool Poll(STcpEvent* event) override;
    bool IsConnected() override { return state_ == State::kConnected; }
    void Release() override;
    void SetConnectTimeout(DWORD milliseconds) override { timeoutMs_ = milliseconds; }
    DWORD GetLastConnectError() override { return lastError_; }

private:
    using Clock = std::chrono::steady_clock;
    enum class State { kIdle, kResolving, kConnecting, kConnected, kGone };

    ~TcpConnection();
    void CloseSocket();
    // Starts a connect to the next untried address; false when none is left.
    bool StartNextAddress();
    bool PollResolving(STcpEvent* event);
    bool PollConnecting(STcpEvent* event);
    // Both inline into Poll: an idle poll returns through as few calls as it can after its recv
    // (each return after a system call costs as much again as the code around it).
    [[gnu::always_inline]] inline bool PollConnected(STcpEvent* event);
    bool PollGone(STcpEvent* event);
    bool ReportFailure(STcpEvent* event);
    // Keeps the most telling reason of the addresses tried.
    void NoteFailure(DWORD reason);
    bool PastDeadline(Clock::time_point deadline) const;
    // Sends what the queue holds; false when the connection is lost.
    bool Flush();
    enum class Read { kBytes, kNothing, kLost };
    // Reads what waits into the decoder.
    [[gnu::always_inline]] inline Read Receive();
    // Hands out the next whole message, if any; moves to kGone on a bad frame.
    bool NextMessage(STcpEvent* event);
    void Lose();

    State state_ = State::kIdle;
    bool failurePending_ = false;  // a connect failed and Poll has not said so yet
    int fd_ = -1;
    std::shared_ptr<NameCache> names_;
    std::string name_;  // the host name being connected to; empty for a numeric address
    std::unique_ptr<NameResolver> resolver_;
    std::vector<Endpoint> addresses_;
    std::size_t nextAddress_ = 0;
    DWORD timeoutMs_ = kNetworkDefaultConnectTimeoutMs;  // for the next Connect
    bool bounded_ = false;                               // the connect under way has a time-out
    Clock::time_point deadline_;                         // of the whole connect
    Clock::time_point attemptDeadline_;                  // of the address being tried
    DWORD failure_ = TCP_CONNECT_NO_ERROR;               // the reason gathered while connecting
    DWORD lastError_ = TCP_CONNECT_NO_ERROR;             // the reason of the failure Poll reported
    FrameDecoder decoder_;
    SendQueue sendQueue_;
};

// The reason a connect's errno gives (TCP_CONNECT_*).
DWORD ConnectErrorOf(int error);

}  // namespace network

#pragma once
// ITcpConnection on a non-blocking POSIX socket. All socket work happens inside Connect, Send
// and Poll on the caller's thread; only a host-name lookup runs on a worker (NameResolver).
//
// Life of one connection: idle -> (lookup) -> connecting, trying each address in turn ->
// connected -> gone (peer closed, reset, socket error or an oversized frame) -> idle. The
// outcome of a connect (TCP_EVENT_CONNECTED / TCP_EVENT_CONNECT_FAILED) and the end of a
// connection (TCP_EVENT_CLOSED, after every whole message received before it) are each
// reported once by Poll. Once idle again the object may Connect anew.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <corvane/network/INetwork.h>
#include <network/frame_decoder.h>
#include <network/name_resolver.h>
#include <network/send_queue.h>
#include <network/socket_address.h>

namespace network {

class TcpConnection final : public ITcpConnection {
public:
    // `lookup` resolves host names (on the resolver's thread); tests put a scripted one here.
    explicit TcpConnection(LookupFunction lookup = SystemLookup);

    // False also while this object is connecting, connected, or still holds an outcome or a
    // close that Poll has not reported.
    bool Connect(const wchar_t* address, UINT port) override;
    bool Send(const void* data, DWORD length) override;
    bool Poll(STcpEvent* event) override;
    bool IsConnected() override { return state_ == State::kConnected; }
    void Release() override;

private:
    enum class State { kIdle, kResolving, kConnecting, kConnected, kGone };

    ~TcpConnection();
    void CloseSocket();
    // Starts a connect to the next untried address; false when none is left.
    bool StartNextAddress();
    // Moves to the next address or, with none left, to the failure report.
    void FailCurrentAddress();
    bool PollResolving(STcpEvent* event);
    bool PollConnecting(STcpEvent* event);
    bool PollConnected(STcpEvent* event);
    bool PollGone(STcpEvent* event);
    bool ReportFailure(STcpEvent* event);
    // Sends what the queue holds; false when the connection is lost.
    bool Flush();
    // Reads what waits into the decoder; false when the connection is lost.
    bool Receive();
    // Hands out the next whole message, if any; moves to kGone on a bad frame.
    bool NextMessage(STcpEvent* event);
    void Lose();

    State state_ = State::kIdle;
    bool failurePending_ = false;  // a connect failed and Poll has not said so yet
    int fd_ = -1;
    LookupFunction lookup_;
    std::unique_ptr<NameResolver> resolver_;
    std::vector<Endpoint> addresses_;
    std::size_t nextAddress_ = 0;
    FrameDecoder decoder_;
    SendQueue sendQueue_;
};

}  // namespace network

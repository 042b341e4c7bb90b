#pragma once
// The reference server's fixed limits (docs/refserver.md lists them with the options).
#include <chrono>
#include <cstddef>

#include <corvane/network/INetwork.h>

namespace refserver {

// The largest payload the Network component sends or accepts: every game message a client can
// send is echoed. A client announcing more is cut off.
inline constexpr std::size_t kMaxMessage = kNetworkMaxMessageBytes;
// Replies queued for clients that their sockets have not taken yet, bounded per client, per
// address (all its clients together) and for the whole server. Past a `pause` figure a client
// with replies waiting is not read, so that its own TCP window holds it back, until its queue,
// its address's and the server's are back under half of their `pause` figures; a client whose
// queue would pass a `close` figure is cut off. A client with nothing waiting is always read:
// its replies go straight to its socket.
struct OutputLimits {
    std::size_t pause;
    std::size_t close;
};
// Above the pause figure there is room for one more reply of the largest message.
inline constexpr OutputLimits kClientOutput{256 * 1024, 2 * 1024 * 1024};
inline constexpr OutputLimits kAddressOutput{4 * 1024 * 1024, 16 * 1024 * 1024};
inline constexpr OutputLimits kServerOutput{32 * 1024 * 1024, 128 * 1024 * 1024};
static_assert(kClientOutput.pause + kMaxMessage + 4 < kClientOutput.close);
// The kernel's socket buffers of each client, each way (the system doubles the figure for its
// bookkeeping): what the server holds in the kernel for a client that does not read, or that
// it does not read. Set on the listening socket, so that connections have them from their first
// segment.
inline constexpr int kSocketBufferBytes = 128 * 1024;
// Stream bytes taken from one client per loop round, so that a client that never pauses gets
// its turn like everyone else and no more: small enough that a round of it costs the others
// little (a pipelining client is still echoed some 90 MB/s on loopback).
inline constexpr std::size_t kReadBudget = 4 * 1024;
// Connections taken from the listening socket per round.
inline constexpr int kAcceptsPerRound = 64;
// How long accepting waits when the process or the system is out of descriptors, unless a
// client closes first.
inline constexpr std::chrono::milliseconds kAcceptRetry{100};

// The largest session datagram the clients send; a longer datagram is dropped unread.
inline constexpr std::size_t kMaxDatagram = 32767;
// Datagrams handled per round, so that a flood cannot starve the TCP clients.
inline constexpr int kDatagramsPerRound = 64;

// Peer ids held at most, whatever the number of addresses they come from.
inline constexpr std::size_t kMaxPeers = 100000;

// Introductions are the one answer longer than the datagram that asks for it, and relayed
// datagrams go to an address other than their sender's. No address is sent more of either than
// it sent itself in the same window, plus this allowance (25 of the 80-byte introductions: a
// table of players meeting at once), so that forged requests cannot turn the server against an
// address. Only addresses with a registered peer id are counted.
inline constexpr std::chrono::milliseconds kSendWindow{10000};
inline constexpr std::size_t kSendAllowance = 2048;

}  // namespace refserver

#pragma once
// One TCP client of the server: its framing state, the replies waiting for its socket, its
// session, and its place in the order of last activity (the last whole message it sent).
#include <sys/epoll.h>

#include <chrono>
#include <cstdint>
#include <list>

#include <network/frame_decoder.h>
#include <platform/base/types.h>

#include "endpoint.h"
#include "output_queue.h"
#include "server_limits.h"

namespace refserver {

struct Client {
    unsigned number = 0;
    int fd = -1;
    Endpoint endpoint;
    network::FrameDecoder decoder{kMaxMessage};

    OutputQueue output;        // replies its socket has not taken; written with one send per round
    bool flushQueued = false;  // in the round's list of clients to write to
    bool readPaused = false;   // not read while its replies wait (the output budget)
    bool heavy = false;        // its last read filled the budget: served last in a round
    std::uint32_t interest = EPOLLIN;  // what the poller reports for it now

    bool closing = false;
    bool hasSession = false;
    DWORD sessionId = 0;
    WORD sessionTag = 0;
    DWORD datagramSeq = 0;  // the server's own numbering of its session datagrams

    std::chrono::steady_clock::time_point lastHeard;  // its connect or its last whole message
    std::list<Client*>::iterator byActivity;          // its place in the server's activity order

    std::size_t PendingOutput() const { return output.Size(); }
};

}  // namespace refserver

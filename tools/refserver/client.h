#pragma once
// One TCP client of the server: its framing state, the replies waiting for its socket, its
// session, and its place in the order of last activity.
#include <chrono>
#include <cstdint>
#include <list>
#include <vector>

#include <network/frame_decoder.h>
#include <platform/base/types.h>

#include "endpoint.h"
#include "server_limits.h"

namespace refserver {

struct Client {
    unsigned number = 0;
    int fd = -1;
    Endpoint endpoint;
    network::FrameDecoder decoder{kMaxMessage};

    // Replies not yet taken by the socket, from outputHead on; written with one send per round.
    std::vector<std::uint8_t> output;
    std::size_t outputHead = 0;
    bool flushQueued = false;   // in the round's list of clients to write to
    bool writeWatched = false;  // the poller reports when its socket takes more
    bool heavy = false;         // its last read filled the budget: served last in a round

    bool closing = false;
    bool hasSession = false;
    DWORD sessionId = 0;
    WORD sessionTag = 0;
    DWORD datagramSeq = 0;  // the server's own numbering of its session datagrams

    std::chrono::steady_clock::time_point lastHeard;
    std::list<Client*>::iterator byActivity;  // its place in the server's activity order

    std::size_t PendingOutput() const { return output.size() - outputHead; }
};

}  // namespace refserver

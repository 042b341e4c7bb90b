#pragma once
// The replies a server has queued for its clients and their sockets have not taken yet,
// counted per client, per address (all of its clients together) and in all, against the
// OutputLimits of server_limits.h. The caller keeps each client's own queue and tells the
// budget what it adds and what leaves; the budget answers whether a client may be read, may be
// read again, or must be cut off.
//
// The rule: a client with nothing queued may always be read, since its replies go straight to
// its socket. One with replies queued is not read while its own queue is at or over its `pause`
// figure, nor while its address or the server is held: from the moment its total reaches its
// `pause` figure until it is back under half of it. A client held back for its own queue is
// read again once that is under half of its figure. Nothing more is queued for a client past a
// `close` figure: the caller cuts it off.
#include <cstddef>
#include <string>
#include <unordered_map>

#include "server_limits.h"

namespace refserver {

class OutputBudget {
public:
    OutputBudget(OutputLimits client, OutputLimits address, OutputLimits server)
        : client_(client), address_(address), server_(server) {}

    // `bytes` queued for a client of `address`, or taken by its socket (or dropped with it).
    void Add(const std::string& address, std::size_t bytes);
    // True when this brought the address or the server back under half of its `pause` figure
    // after it had reached it: clients held back for that may be read again.
    bool Remove(const std::string& address, std::size_t bytes);

    // For a client of `address` that has `queued` bytes waiting.
    bool MayRead(const std::string& address, std::size_t queued) const;
    bool MayReadAgain(const std::string& address, std::size_t queued) const;
    bool MayQueue(const std::string& address, std::size_t queued, std::size_t more) const;

    std::size_t Total() const { return total_; }
    void Clear();

private:
    struct Account {
        std::size_t bytes = 0;
        bool pressed = false;  // reached `pause` and not yet back under half of it
    };
    std::size_t AddressBytes(const std::string& address) const;
    bool Held(const std::string& address) const;

    OutputLimits client_, address_, server_;
    std::unordered_map<std::string, Account> addresses_;  // only addresses with bytes queued
    std::size_t total_ = 0;
    bool serverPressed_ = false;
};

}  // namespace refserver

#pragma once
// The seam between the server's core and the game it serves. The core keeps the connections,
// the handshake (hello, init result, session info), session datagrams, the rendezvous and the
// limits; a Game receives what its clients say and answers through the GameHost. The reference
// server's game is the echo (echo_game.h); a table server is another.
//
// A game tested in its own process is served by refserver_test::RefServer::StartInProcess
// (testing/refserver_process.h); both headers come with the installed package.
//
// Everything here runs on the thread that runs the server's loop, one call at a time, so a
// game needs no locks. Clients are named by the number of their "connect" event, never reused.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace refserver {

using ClientNumber = unsigned;
using TimePoint = std::chrono::steady_clock::time_point;

// What the server offers its game.
class GameHost {
public:
    // Queues one message for `client`, framed as every TCP message is; it goes out with the
    // round's other replies. Nothing happens for a client that is gone or closing; a client
    // that leaves more than the output limit unread is closed (and departs).
    virtual void Send(ClientNumber client, std::span<const std::uint8_t> message) = 0;
    // Reports an event line, as the server's own events are.
    virtual void Event(const std::string& line) = 0;
    // The time of the current round, from the options' clock.
    virtual TimePoint Now() const = 0;

protected:
    ~GameHost() = default;
};

class Game {
public:
    virtual ~Game() = default;

    // Called once, by the server's constructor.
    virtual void Attach(GameHost& host) = 0;

    // The client's hello was accepted and it was given a session (again on each later hello).
    virtual void OnSession(ClientNumber /*client*/, std::uint32_t /*sessionId*/) {}
    // A message of the client other than its hello, as it came (any type and length the
    // framing allows, fewer than two bytes included). The bytes are valid during the call.
    virtual void OnMessage(ClientNumber client, std::span<const std::uint8_t> message) = 0;
    // The client is gone: it closed, failed, was cut off, timed out or closed by a command.
    // Called at the end of the round in which it went; not called when the server stops.
    virtual void OnDeparture(ClientNumber /*client*/) {}

    // When OnTimer is next wanted (TimePoint::max(): never); the loop waits no longer.
    virtual TimePoint NextTimer() const { return TimePoint::max(); }
    // Called in the first round at or after NextTimer(), with the round's time.
    virtual void OnTimer(TimePoint /*now*/) {}

    // A command line that the server does not know: `arguments` is the rest of the line.
    // Nothing when the game does not know it either; otherwise its output, to which the server
    // adds "ok" unless the last line is "error: ...".
    virtual std::optional<std::vector<std::string>> Command(const std::string& /*name*/,
                                                            const std::string& /*arguments*/) {
        return std::nullopt;
    }
    // Words for the end of the "stats" line, each " name=value".
    virtual std::string StatsFields() const { return ""; }
};

}  // namespace refserver

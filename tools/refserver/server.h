#pragma once
// The reference game server: TCP game clients (hello, init result, session info, their game
// messages handed to the game it serves, commands to send "logged in elsewhere" or to close a
// client) and, on one UDP port,
// the echo of session datagrams and the rendezvous of peer sessions (register, request,
// introduction). Plain non-blocking sockets driven by epoll: each round does a bounded piece of
// work for each ready socket, so idle clients cost nothing and no client can hold the others
// up; server_limits.h and the options bound what any client or address can make it hold or
// send. The game is the echo of game messages unless the constructor is given another
// (game.h): the table server is this core with a game of its own.
//
// Two ways to run it: StartThread() runs the loop on a thread of its own until Stop(), or the
// caller drives it with RunOnce() from one thread of its own. Events are reported as text lines
// to the sink given to the constructor, on the thread that runs the loop.
//
// Errors: Start reports why it could not listen; later socket errors close the client concerned
// and are reported as its disconnect event. Out of descriptors, it stops taking connections
// (reported once) until a client closes or a moment has passed.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game.h"
#include "options.h"

namespace refserver {

// One command of the command lines that Server::Command runs.
struct CommandInfo {
    enum class Argument { kNone, kClient };  // kClient: a client number or "all"
    std::string_view name;
    Argument argument;
    std::string_view help;  // one line for --help
};

class Server {
public:
    using EventSink = std::function<void(const std::string& line)>;

    // Every command of the core, in the order of the --help text: the one list that Command,
    // the help and the docs check read. A line naming none of them goes to the game.
    static std::span<const CommandInfo> Commands();

    // `game` null: the echo (echo_game.h).
    explicit Server(Options options, EventSink sink = {}, std::unique_ptr<Game> game = nullptr);
    ~Server();  // Stop()

    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds and listens on the TCP and UDP ports of the options. False, with `error` set when
    // given, when a port cannot be bound.
    bool Start(std::string* error = nullptr);
    std::uint16_t TcpPort() const;
    std::uint16_t UdpPort() const;
    // "PROGRAM listening tcp=PORT udp=PORT": the line the program prints first.
    std::string ListeningLine(const std::string& program = "refserver") const;

    // One round of the loop: waits up to `timeoutMs` (0: not at all) for socket activity and
    // handles what is there. Only for a server not running on its own thread.
    void RunOnce(int timeoutMs);
    // Runs the loop on a thread of its own until Stop() or the "quit" command.
    void StartThread();
    // Ends the thread, if any, and closes every socket. Idempotent.
    void Stop();

    // Runs one command line (see Commands) and returns its output, ending with "ok" or
    // "error: ...". Safe from any thread while the server runs on its own thread (the command
    // runs there); otherwise call it from the thread that drives RunOnce. A blank line gives
    // no output.
    std::vector<std::string> Command(const std::string& line);
    // True once "quit" was given.
    bool QuitRequested() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace refserver

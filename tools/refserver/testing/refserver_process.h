#pragma once
// A reference server for tests (and the demo): started in this process (refserver_core on a
// thread of its own) or as the refserver program (its standard input and output on pipes), on
// loopback with ephemeral ports. Options are the program's own words, e.g. {"--server-full",
// "5"}; events and command output are the program's lines (docs/refserver.md).
//
// Typical use:
//   auto server = refserver_test::RefServer::Start();           // in process
//   link.ConnectToServer(nullptr, L"127.0.0.1", server->TcpPort());
//   ... tick until server->WaitForLine("session client=1") ...
//   server->Command("elsewhere all");                           // {"ok"}
//
// The same helper starts any server on the servers' core: StartProgram runs a program such as
// bin/eights-server, StartInProcess serves a game of the caller's (tools/refserver/game.h).
//
// Errors: Start returns null (with `error` set when given) when the server cannot start.
// Destruction stops the server.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <tools/refserver/game.h>

namespace refserver_test {

class RefServer {
public:
    enum class Mode { kInProcess, kProgram };

    static std::unique_ptr<RefServer> Start(Mode mode = Mode::kInProcess,
                                            std::vector<std::string> options = {},
                                            std::string* error = nullptr);
    // The program at `path`, whose first line is "NAME listening tcp=PORT udp=PORT ...";
    // `path` empty: the refserver program, found as Start(Mode::kProgram) finds it.
    static std::unique_ptr<RefServer> StartProgram(const std::string& path,
                                                   std::vector<std::string> options = {},
                                                   std::string* error = nullptr);
    // The core in this process serving `game` (null: the echo), with the core's `options`.
    static std::unique_ptr<RefServer> StartInProcess(std::unique_ptr<refserver::Game> game,
                                                     std::vector<std::string> options = {},
                                                     std::string* error = nullptr);
    virtual ~RefServer() = default;

    virtual std::uint16_t TcpPort() const = 0;
    // The UDP port of session datagrams and of peer sessions (the TCP port's number unless
    // "--udp-port" was given).
    virtual std::uint16_t UdpPort() const = 0;

    // Runs one command and returns its output lines, the last one "ok" or "error: ...";
    // {"error: ..."} when the server does not answer within `timeout`. A program's event lines
    // that come meanwhile are left out: output lines begin "key=value" or "stats ".
    virtual std::vector<std::string> Command(
        const std::string& line, std::chrono::milliseconds timeout = std::chrono::seconds(5)) = 0;

    // Every event line so far (the listening line excluded), oldest first.
    virtual std::vector<std::string> Lines() const = 0;
    // Waits until a line containing `text` appears at index `from` or later; returns its index,
    // or nothing at the deadline.
    virtual std::optional<std::size_t> WaitForLine(
        const std::string& text, std::size_t from = 0,
        std::chrono::milliseconds timeout = std::chrono::seconds(5)) = 0;

    // Stops the server (the program: "quit", then SIGTERM, then SIGKILL at the deadline).
    // Idempotent.
    virtual void Stop() = 0;
    // Ends the server at once, as a crash would: the program is sent SIGKILL (and reaped), so
    // that its clients find their connections reset with nothing said; in process, as Stop.
    virtual void Kill() = 0;
    // The process serving: the program's, or this one's when in process (for its memory in
    // /proc/PID/status). -1 once the program has been stopped.
    virtual pid_t Pid() const = 0;
};

}  // namespace refserver_test

#pragma once
// A player of the table server for tests, on a raw loopback socket: it greets the server, sends
// the game's messages, and keeps its view of its table (view.h). Every wait has a deadline.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <games/eights/protocol/messages.h>
#include <tests/tools/refserver/raw_sockets.h>

#include "view.h"

namespace eights_test {

using namespace eights;
using namespace eights::protocol;

class Player {
public:
    explicit Player(std::uint16_t port) : tcp_(port) {}

    // Hello, then the init result and the session info; false when they do not come.
    bool Greet();
    std::uint32_t Session() const { return session_; }

    bool Send(const ClientMessage& message) { return tcp_.Send(Encode(message)); }
    bool SendBytes(const raw_test::Bytes& bytes) { return tcp_.Send(bytes); }
    void Close() { shutdown(tcp_.Fd(), SHUT_RDWR); }

    // The next server message (the view takes it in too); nothing at the deadline.
    std::optional<ServerMessage> Next(int timeoutMs = raw_test::kWaitMs);
    // Messages until one of type T (returned) for which `accept` holds; nothing at the
    // deadline. Every message on the way updates the view.
    template <typename T, typename Accept>
    std::optional<T> WaitFor(Accept accept, int timeoutMs = raw_test::kWaitMs) {
        while (auto message = Next(timeoutMs)) {
            if (const T* m = std::get_if<T>(&*message); m && accept(*m)) return *m;
        }
        return std::nullopt;
    }
    template <typename T>
    std::optional<T> WaitFor(int timeoutMs = raw_test::kWaitMs) {
        return WaitFor<T>([](const T&) { return true; }, timeoutMs);
    }
    // Takes in messages until `holds` is true of the view (at once when it is already);
    // false at the deadline.
    template <typename Holds>
    bool WaitUntil(Holds holds, int timeoutMs = raw_test::kWaitMs) {
        while (!holds(view_))
            if (!Next(timeoutMs)) return false;
        return true;
    }
    // True when nothing comes within `ms`.
    bool Quiet(int ms = 200);
    // The next message if one has begun to arrive, without waiting for one.
    std::optional<ServerMessage> Poll();
    int Fd() const { return tcp_.Fd(); }

    const View& view() const { return view_; }

private:
    raw_test::TcpClient tcp_;
    std::uint32_t session_ = 0;
    View view_;
};

}  // namespace eights_test

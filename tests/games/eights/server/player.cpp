/*
 * Reads a test player's socket: the greeting sets the session id, and later messages are decoded
 * into the view as they are returned. Greet must come first, as it takes the handshake's two
 * messages off the stream.
 */
#include "player.h"

#include <algorithm>

#include <tests/tools/refserver/wire_messages.h>

namespace eights_test {

bool Player::Greet() {
    if (!tcp_.Connected() || !tcp_.Send(raw_test::Hello(20111028))) return false;
    const auto init = tcp_.Receive();
    const auto info = tcp_.Receive();
    if (!init || !info || info->size() < 8 || raw_test::GetU16(*info, 0) != 202) return false;
    session_ = raw_test::GetU32(*info, 2);
    return true;
}

std::optional<ServerMessage> Player::Next(int timeoutMs) {
    const auto bytes = tcp_.Receive(timeoutMs);
    if (!bytes) return std::nullopt;
    auto message = DecodeServerMessage(*bytes);
    EXPECT_TRUE(message) << "the server sent a message that does not decode, of " << bytes->size()
                         << " bytes";
    // A message that does not decode fails the test and returns nothing, which a waiting caller
    // takes for the deadline.
    if (message) Update(view_, *message);
    return message;
}

std::optional<ServerMessage> Player::Poll() {
    // Only the start of a message is checked without waiting; Next may then wait for the rest.
    if (!raw_test::WaitReadable(tcp_.Fd(), 0)) return std::nullopt;
    return Next();
}

// Reads past the view: a message that does come is dropped, not taken in.
bool Player::Quiet(int ms) {
    return !tcp_.Receive(ms);
}

}  // namespace eights_test

#pragma once
// The client messages that tests send to the server, byte by byte.
#include <cstdint>

#include "raw_sockets.h"

namespace raw_test {

inline Bytes Hello(std::uint32_t version) {
    Bytes b;
    PutU16(b, 0, 100);
    PutU32(b, 2, version);
    return b;
}
inline Bytes SessionDatagram(std::uint32_t seq, std::uint32_t id, std::uint16_t tag,
                             Bytes payload) {
    Bytes b;
    PutU32(b, 0, seq);
    PutU32(b, 4, id);
    PutU16(b, 8, tag);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}
inline Bytes Register(std::uint32_t id) {
    Bytes b;
    PutU16(b, 0, 101);
    PutU32(b, 2, id);
    return b;
}
inline Bytes Request(std::uint32_t wanted, std::uint32_t own) {
    Bytes b;
    PutU16(b, 0, 102);
    PutU32(b, 2, wanted);
    PutU32(b, 6, own);
    return b;
}

// A 103: `datagram` for peer `peer`, from `own`, through the server's relay.
inline Bytes Relay(std::uint32_t peer, std::uint32_t own, const Bytes& datagram) {
    Bytes b = Request(peer, own);
    PutU16(b, 0, 103);
    b.insert(b.end(), datagram.begin(), datagram.end());
    return b;
}

}  // namespace raw_test

#pragma once
// Shared set-up for the peer-session tests: a CCorvaneP2P that records its hooks, created
// against the scripted Network component, and helpers that build datagrams byte by byte (by
// hand, not with the library's encoder, so that an encoding fault cannot hide itself).
#include <gtest/gtest.h>
#include <tests/support/wire_bytes.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <platform/base/utf16.h>
#include <tests/support/fake_network.h>

#include "recording_p2p.h"

namespace peer_test {

using fake::Bytes;

inline constexpr const wchar_t* kServer = L"10.0.0.1";
inline constexpr UINT kServerPort = 7000;
inline constexpr DWORD kOwnId = 0x01020304;

using test_support::PutU16;
using test_support::PutU32;
inline Bytes IdMessage(unsigned type, DWORD id) {
    Bytes b;
    PutU16(b, 0, type);
    PutU32(b, 2, id);
    return b;
}
inline Bytes Register(DWORD id) {
    return IdMessage(101, id);
}
inline Bytes KeepAlive(DWORD id) {
    return IdMessage(300, id);
}
inline Bytes Request(DWORD wanted, DWORD own) {
    Bytes b = IdMessage(102, wanted);
    PutU32(b, 6, own);
    return b;
}
// A 203: id at 2, address as UTF-16LE units from 6 (33 units, zero-padded), port at 72.
inline Bytes Introduction(DWORD id, const std::wstring& address, DWORD port) {
    Bytes b(76, 0);
    PutU16(b, 0, 203);
    PutU32(b, 2, id);
    const std::u16string units = platform::ToUtf16(address);
    for (std::size_t i = 0; i < units.size() && i < 33; ++i) PutU16(b, 6 + 2 * i, units[i]);
    PutU32(b, 72, port);
    return b;
}

// A keep-alive as sent through the relay: one byte more, 1 when its sender hears us straight.
inline Bytes RelayKeepAlive(DWORD id, bool hearsStraight) {
    Bytes b = KeepAlive(id);
    b.push_back(hearsStraight ? 1 : 0);
    return b;
}
// The same 203 with the server's offers after it (1: it relays).
inline Bytes Offering(Bytes introduction, DWORD offers = 1) {
    PutU32(introduction, 76, offers);
    return introduction;
}
// A 204: a datagram from peer `sender`, handed on by the server.
inline Bytes Relayed(DWORD sender, const Bytes& datagram) {
    Bytes b = IdMessage(204, sender);
    b.insert(b.end(), datagram.begin(), datagram.end());
    return b;
}
// A 103: a datagram for peer `peer` from `own`, handed to the server.
inline Bytes RelayOf(DWORD peer, DWORD own, const Bytes& datagram) {
    Bytes b = Request(peer, own);
    PutU16(b, 0, 103);
    b.insert(b.end(), datagram.begin(), datagram.end());
    return b;
}

inline std::wstring PeerAddress(DWORD id) {
    return L"10.0.1." + std::to_wstring(id % 250);
}
inline UINT PeerPort(DWORD id) {
    return 9000 + id;
}

class P2PTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake::Reset();
        ASSERT_EQ(p2p.Create(kServer, kServerPort, kOwnId), 1);
        fake::Net().udpSends.clear();
    }
    void TearDown() override {
        p2p.Destroy();
        fake::Reset();
    }

    static void Push(const std::wstring& address, UINT port, Bytes bytes) {
        fake::LastSocket()->Push(address, port, std::move(bytes));
    }
    // Receives one datagram, which must be waiting.
    int ReceiveOne(SCorvaneUdpPacket* packet = nullptr) {
        SCorvaneUdpPacket local{};
        EXPECT_EQ(fake::LastSocket()->Pending(), 1u);
        return p2p.Receive(packet ? packet : &local);
    }
    // Introduces `id` at PeerAddress(id), PeerPort(id) through the server.
    void Introduce(DWORD id) {
        Push(kServer, kServerPort, Introduction(id, PeerAddress(id), PeerPort(id)));
        EXPECT_EQ(ReceiveOne(), 0);
    }
    static std::vector<fake::UdpSend>& Sends() { return fake::Net().udpSends; }
    static bool IsServerRegister(const fake::UdpSend& s) {
        return s.address == kServer && s.port == kServerPort && s.bytes == Register(kOwnId);
    }

    RecordingP2P p2p;
};

}  // namespace peer_test

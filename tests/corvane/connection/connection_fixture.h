#pragma once
// Shared set-up for CCorvane's unit tests: the recording link made against the scripted Network
// component, and byte builders written out by hand (not with the library's encoders, so that an
// encoding fault cannot hide itself).
#include <gtest/gtest.h>
#include <tests/support/wire_bytes.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <tests/support/fake_network.h>

#include "recording_corvane.h"

namespace connection_test {

inline constexpr const wchar_t* kServer = L"10.0.0.1";
inline constexpr UINT kServerPort = 7000;

using test_support::PutU16;
using test_support::PutU32;
inline Bytes Message(unsigned type, std::size_t length) {
    Bytes b(length, 0);
    if (length >= 2) PutU16(b, 0, type);
    return b;
}
inline Bytes SessionInfo(DWORD id, WORD tag) {
    Bytes b = Message(202, 8);
    PutU32(b, 2, id);
    PutU16(b, 6, tag);
    return b;
}
// A session datagram: number, id, tag, then `payload` bytes of 0xAB.
inline Bytes Datagram(DWORD seq, DWORD id, WORD tag, std::size_t payload = 3) {
    Bytes b(10 + payload, 0xAB);
    PutU32(b, 0, seq);
    PutU32(b, 4, id);
    PutU16(b, 8, tag);
    return b;
}

class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake::Reset();
        link = std::make_unique<RecordingCorvane>();
    }
    void TearDown() override {
        link.reset();
        EXPECT_EQ(fake::Net().LiveObjects(), 0);
        fake::Reset();
    }

    // A fresh object on a fresh component, for tables of cases.
    void Restart() {
        link.reset();
        fake::Reset();
        link = std::make_unique<RecordingCorvane>();
    }
    // Connects to kServer and lets the connected event through; the hello is left in tcpSends.
    void Connect() {
        link->ConnectToServer(nullptr, kServer, kServerPort);
        fake::LastConnection()->Push(TCP_EVENT_CONNECTED);
        link->CorvaneTick(1);
        link->events.clear();
    }
    // Connects and gives the session `id`, `tag`.
    void ConnectWithSession(DWORD id, WORD tag) {
        Connect();
        PushTcp(SessionInfo(id, tag));
        link->CorvaneTick(1);
        link->events.clear();
    }
    static void PushTcp(Bytes bytes) {
        fake::LastConnection()->Push(TCP_EVENT_DATA, std::move(bytes));
    }
    static void PushUdp(Bytes bytes, const std::wstring& from = kServer, UINT port = kServerPort) {
        fake::LastSocket()->Push(from, port, std::move(bytes));
    }
    std::vector<std::wstring> TakeEvents() { return std::exchange(link->events, {}); }

    std::unique_ptr<RecordingCorvane> link;
};

}  // namespace connection_test

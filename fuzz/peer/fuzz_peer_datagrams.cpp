// Drives CCorvaneP2P with a script read from the input: datagrams (raw, or introductions with
// and without the server's offers, keep-alives and relayed datagrams with fuzzed fields) from
// the server, from known peers or from strangers, ticks, sends, and resets. After every step the
// peer table must be consistent: each entry keyed by its own id with a terminated address, and the
// hooks must describe exactly the table's ids (no open for an id twice without a close between, no
// close of an id never opened), and no peer may outlast the idle limit by a tick.
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <set>
#include <string>
#include <vector>

#include <corvane/peer/CCorvaneP2P.h>
#include <corvane/peer/internal/peer_wire.h>
#include <tests/support/fake_network.h>

#include "../support/fuzz_input.h"

namespace {

constexpr const wchar_t* kServer = L"127.0.0.1";
constexpr UINT kServerPort = 7000;
const wchar_t* const kAddresses[] = {L"127.0.0.1",          L"::1", L"10.0.0.2",
                                     L"::ffff:10.0.0.3",    L"",    L"host.example",
                                     L"2001:db8::1:2:3:4:5"};

using fuzzing::Input;

class CheckedP2P : public CCorvaneP2P {
public:
    std::set<DWORD> open;

    void OnP2PSessionOpen(DWORD id) override {
        if (!open.insert(id).second) std::abort();  // opened twice without a close
        if (m_Peers.find(id) == m_Peers.end()) std::abort();
    }
    void OnP2PSessionClose(DWORD id) override {
        if (open.erase(id) != 1) std::abort();  // closed without being open
        if (m_Peers.find(id) == m_Peers.end()) std::abort();
    }

    void Check() const {
        if (m_Peers.size() != open.size()) std::abort();
        for (const auto& [id, peer] : m_Peers) {
            if (!peer || peer->dwPeerId != id || !open.count(id)) std::abort();
            if (wcsnlen(peer->szAddress, kP2PAddressChars) >= kP2PAddressChars) std::abort();
        }
    }
    // After a tick every peer over the idle limit is closed, wherever it stood in the table.
    void CheckNoneIdleOverTheLimit() const {
        for (const auto& [id, peer] : m_Peers) {
            if (peer->dwIdleTime > 10000) std::abort();
        }
    }
    // A known peer's endpoint, so that keep-alives and data can come from where they should.
    bool PeerEndpoint(std::uint8_t pick, std::wstring& address, UINT& port) const {
        if (m_Peers.empty()) return false;
        auto it = m_Peers.begin();
        std::advance(it, pick % m_Peers.size());
        address = it->second->szAddress;
        port = it->second->nPort;
        return true;
    }
    void Reset() {
        Destroy();
        open.clear();
    }
};

void Sender(Input& in, const CheckedP2P& p2p, std::wstring& address, UINT& port) {
    switch (in.Byte() % 3) {
        case 0:
            address = kServer;
            port = kServerPort;
            return;
        case 1:
            if (p2p.PeerEndpoint(in.Byte(), address, port)) return;
            [[fallthrough]];
        default:
            address = kAddresses[in.Byte() % std::size(kAddresses)];
            port = in.Byte() % 4 + kServerPort - 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fake::Reset();
    Input in(data, size);
    {
        CheckedP2P p2p;
        if (p2p.Create(kServer, kServerPort, 1) != 1) std::abort();
        while (!in.Empty()) {
            std::wstring address;
            UINT port = 0;
            SCorvaneUdpPacket packet{};
            switch (in.Byte() % 7) {
                case 0: {  // raw datagram
                    Sender(in, p2p, address, port);
                    fake::LastSocket()->Push(address, port, in.Take(in.Byte()));
                    p2p.Receive(&packet);
                    break;
                }
                case 1: {  // introduction with fuzzed fields, small id space
                    Sender(in, p2p, address, port);
                    const DWORD id = in.Byte() % 8;
                    const std::wstring peerAddress = kAddresses[in.Byte() % std::size(kAddresses)];
                    const DWORD peerPort = in.Byte() % 3 == 0 ? in.U32() : 9000 + in.Byte() % 4;
                    const std::uint8_t offers = in.Byte();
                    fake::Bytes intro;
                    if (offers % 2) {
                        const auto plain =
                            corvane::peer_wire::EncodeIntroduction(id, peerAddress, peerPort);
                        intro.assign(plain.begin(), plain.end());
                    } else {
                        const auto offering = corvane::peer_wire::EncodeOfferingIntroduction(
                            id, peerAddress, peerPort, offers >> 1);
                        intro.assign(offering.begin(), offering.end());
                    }
                    fake::LastSocket()->Push(address, port, std::move(intro));
                    p2p.Receive(&packet);
                    break;
                }
                case 2: {  // keep-alive
                    Sender(in, p2p, address, port);
                    const auto ka = corvane::peer_wire::EncodeKeepAlive(in.Byte() % 8);
                    fake::LastSocket()->Push(address, port, fake::Bytes(ka.begin(), ka.end()));
                    p2p.Receive(&packet);
                    break;
                }
                case 3:
                    p2p.Tick(in.Byte() % 2 ? in.Byte() * 64u : in.U32());
                    p2p.CheckNoneIdleOverTheLimit();
                    break;
                case 4: {
                    const std::uint8_t byte = in.Byte();
                    p2p.Send(byte % 8, &byte, 1);
                    break;
                }
                case 6: {  // a relayed datagram: a keep-alive or raw bytes from a small id
                    Sender(in, p2p, address, port);
                    const DWORD sender = in.Byte() % 8;
                    fake::Bytes inner;
                    if (in.Byte() % 2) {
                        const auto ka = corvane::peer_wire::EncodeKeepAlive(in.Byte() % 8);
                        inner.assign(ka.begin(), ka.end());
                    } else {
                        inner = in.Take(in.Byte());
                    }
                    fake::LastSocket()->Push(address, port,
                                             corvane::peer_wire::EncodeRelayed(sender, inner));
                    p2p.Receive(&packet);
                    break;
                }
                case 5:
                    if (in.Byte() % 8 == 0) {
                        p2p.Reset();
                        if (p2p.Create(kServer, kServerPort, 1) != 1) std::abort();
                    }
                    break;
            }
            if (packet.pData && packet.dwLength > 0) {
                // Touch what Receive handed out, so that a dangling pointer shows.
                volatile std::uint8_t sink = static_cast<const std::uint8_t*>(packet.pData)[0];
                (void)sink;
            }
            p2p.Check();
        }
    }
    if (fake::Net().LiveObjects() != 0) std::abort();
    fake::Reset();
    return 0;
}

// Peer sessions: three clients register with the rendezvous server, have each other
// introduced, exchange data directly, then one leaves and the others drop it on tick time.
#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <corvane/peer/CCorvaneP2P.h>

#include "steps.h"

namespace demo {
namespace {

using Clock = std::chrono::steady_clock;

// A peer client that remembers its opened and closed sessions and the data it received.
class DemoPeer final : public CCorvaneP2P {
public:
    DemoPeer(Console& console, DWORD id) : m_console(console), m_id(id) {}
    ~DemoPeer() override { Destroy(); }

    struct Data {
        DWORD from;
        std::string bytes;
    };

    DWORD Id() const { return m_id; }
    bool Knows(DWORD peer) const { return m_Peers.count(peer) != 0; }
    DWORD IdleOf(DWORD peer) const {
        const auto found = m_Peers.find(peer);
        return found == m_Peers.end() ? 0 : found->second->dwIdleTime;
    }
    bool HasClosed(DWORD peer) const { return m_closed.count(peer) != 0; }
    std::vector<Data>& Inbox() { return m_inbox; }

    // Takes one waiting datagram, if any, keeping data from known peers.
    void Pump() {
        SCorvaneUdpPacket packet{};
        if (Receive(&packet) == 1) {
            m_inbox.push_back({packet.dwPeerId, std::string(static_cast<const char*>(packet.pData),
                                                            packet.dwLength)});
        }
    }

    void OnP2PSessionOpen(DWORD peer) override {
        m_console.Line("peer " + std::to_string(m_id) + ": session with " + std::to_string(peer) +
                       " opened");
    }
    void OnP2PSessionClose(DWORD peer) override {
        m_closed.insert(peer);
        m_console.Line("peer " + std::to_string(m_id) + ": session with " + std::to_string(peer) +
                       " closed after " + std::to_string(IdleOf(peer)) + " ms of silence");
    }

private:
    Console& m_console;
    DWORD m_id;
    std::set<DWORD> m_closed;
    std::vector<Data> m_inbox;
};

// Receives on every peer until `done` holds; false after `limit`.
bool PumpUntil(const std::vector<DemoPeer*>& peers, const std::function<bool()>& done,
               Clock::duration limit = std::chrono::seconds(3)) {
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end) return false;
        for (DemoPeer* peer : peers) peer->Pump();
        if (!done()) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

// The first Send to an unknown id asks the server for an introduction; registration may still
// be on its way, so the request is repeated a few times.
bool Introduce(Console& console, DemoPeer& asker, DemoPeer& wanted,
               const std::vector<DemoPeer*>& all) {
    for (int attempt = 1; attempt <= 20; ++attempt) {
        asker.Send(wanted.Id(), "?", 1);
        if (PumpUntil(
                all, [&] { return asker.Knows(wanted.Id()) && wanted.Knows(asker.Id()); },
                std::chrono::milliseconds(150))) {
            console.Line("peer " + std::to_string(asker.Id()) + " asked for " +
                         std::to_string(wanted.Id()) + ": introduced after " +
                         std::to_string(attempt) + " request(s)");
            return true;
        }
    }
    console.Line("no introduction of " + std::to_string(wanted.Id()) + " to " +
                 std::to_string(asker.Id()));
    return false;
}

bool Deliver(DemoPeer& from, DemoPeer& to, const std::string& text,
             const std::vector<DemoPeer*>& all) {
    if (from.Send(to.Id(), text.data(), static_cast<DWORD>(text.size())) != 1) return false;
    return PumpUntil(all, [&] {
        for (const DemoPeer::Data& d : to.Inbox())
            if (d.from == from.Id() && d.bytes == text) return true;
        return false;
    });
}

bool ExchangeData(Console& console, const std::vector<DemoPeer*>& all) {
    for (DemoPeer* from : all) {
        for (DemoPeer* to : all) {
            if (from == to) continue;
            const std::string text =
                "cards from " + std::to_string(from->Id()) + " to " + std::to_string(to->Id());
            if (!Deliver(*from, *to, text, all)) {
                console.Line("\"" + text + "\" did not arrive");
                return false;
            }
        }
    }
    console.Line("6 direct datagrams delivered, each tagged with its sender's id");
    DemoPeer& a = *all[0];
    DemoPeer& b = *all[1];
    for (int i = 1; i <= 3; ++i) {
        const std::string ping = "ping " + std::to_string(i);
        const auto sent = Clock::now();
        b.Inbox().clear();
        a.Inbox().clear();
        // b answers as soon as the ping is in: the round trip is two direct datagrams.
        const bool back = Deliver(a, b, ping, all) && Deliver(b, a, ping, all);
        if (!back) return false;
        char line[80];
        std::snprintf(line, sizeof line, "%s %u -> %u -> %u: round trip %.3f ms", ping.c_str(),
                      unsigned(a.Id()), unsigned(b.Id()), unsigned(a.Id()),
                      std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        console.Line(line);
    }
    return true;
}

// `gone` has left; the others tick one simulated second at a time, hearing each other's
// keep-alives, until they drop it.
bool TimeOut(Console& console, DemoPeer& a, DemoPeer& b, DemoPeer& gone) {
    constexpr DWORD kTick = 1000;
    constexpr int kMaxTicks = 15;
    const std::vector<DemoPeer*> stay{&a, &b};
    gone.Destroy();
    console.Line("peer " + std::to_string(gone.Id()) +
                 " leaves; the others tick 1000 ms at a time (simulated, no waiting)");
    for (int tick = 1; tick <= kMaxTicks; ++tick) {
        a.Tick(kTick);
        b.Tick(kTick);
        // Keep-alives go every third tick; wait until each has heard the other's.
        if (tick % 3 == 0 &&
            !PumpUntil(stay, [&] { return a.IdleOf(b.Id()) == 0 && b.IdleOf(a.Id()) == 0; })) {
            console.Line("keep-alives between the remaining peers did not arrive");
            return false;
        }
        const std::string silence =
            a.Knows(gone.Id()) ? "silent for " + std::to_string(a.IdleOf(gone.Id())) + " ms"
                               : "dropped";
        console.Line("tick " + std::to_string(tick) + ": " + std::to_string(gone.Id()) + " " +
                     silence + " at " + std::to_string(a.Id()));
        if (a.HasClosed(gone.Id()) && b.HasClosed(gone.Id())) break;
    }
    const bool ok =
        a.HasClosed(gone.Id()) && b.HasClosed(gone.Id()) && a.Knows(b.Id()) && b.Knows(a.Id());
    console.Line(ok ? "the departed peer timed out; the other session stays open"
                    : "the departed peer was not dropped as expected");
    return ok && Deliver(a, b, "still here", stay);
}

}  // namespace

bool RunPeerStep(DemoContext& context) {
    Console& console = context.console;
    console.Step("peer sessions (CCorvaneP2P)");
    const std::wstring& host = context.server.Host();
    const unsigned port = context.server.UdpPort();
    DemoPeer a(console, 1001), b(console, 1002), c(console, 1003);
    const std::vector<DemoPeer*> all{&a, &b, &c};
    for (DemoPeer* peer : all) {
        if (peer->Create(host.c_str(), port, peer->Id()) != 1) {
            console.Line("peer " + std::to_string(peer->Id()) + ": Create failed");
            return false;
        }
    }
    console.Line(L"peers 1001, 1002, 1003 registered with " + host + L":" + std::to_wstring(port));
    return Introduce(console, a, b, all) && Introduce(console, a, c, all) &&
           Introduce(console, b, c, all) && ExchangeData(console, all) && TimeOut(console, a, b, c);
}

}  // namespace demo

// The road of a connection: connect from the configuration, the handshake, game messages and
// session datagrams echoed by the server with their round-trip times, then a close countdown.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "steps.h"

namespace demo {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kWaitLimit = std::chrono::seconds(5);

// Ticks the link with the real time elapsed until `done` holds or the limit passes. The ticks
// come back to back; a short pause when nothing is waiting keeps the loop from spinning hot.
bool TickUntil(DemoLink& link, const std::function<bool()>& done) {
    const auto start = Clock::now();
    auto last = start;
    while (!done()) {
        const auto now = Clock::now();
        if (now - start > kWaitLimit) return false;
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - last);
        last += elapsed;  // keeps the sub-millisecond rest for the next tick
        link.CorvaneTick(static_cast<DWORD>(elapsed.count()));
        if (!done()) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

std::string Millis(Clock::duration d) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f ms",
                  std::chrono::duration<double, std::milli>(d).count());
    return text;
}

std::string GameMessage(const std::string& text) {
    std::string message;
    message += static_cast<char>(kDemoMessageType & 0xFF);
    message += static_cast<char>(kDemoMessageType >> 8);
    return message + text;
}

bool Handshake(Console& console, DemoLink& link, const SClientConfig& config) {
    link.ConnectToServer(nullptr, config.szServerIP, static_cast<unsigned>(config.nServerPort));
    if (!TickUntil(link, [&] {
            return link.InitResult().has_value() || link.Closed() || link.ConnectFailed();
        })) {
        console.Line("no init result within 5 s");
        return false;
    }
    if (link.InitResult() != true) return false;
    if (!TickUntil(link, [&] { return link.SessionId() != 0; })) {
        console.Line("no session info within 5 s");
        return false;
    }
    char session[64];
    std::snprintf(session, sizeof session, "session id 0x%08X, tag 0x%04X",
                  static_cast<unsigned>(link.SessionId()),
                  static_cast<unsigned>(link.SessionTag()));
    console.Line(session);
    return true;
}

bool GameMessages(Console& console, DemoLink& link) {
    const std::string texts[] = {"seat 1 takes the deal", "bid: three hearts", "pass"};
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        const std::string message = GameMessage(texts[i]);
        const auto sent = Clock::now();
        // The first goes whole, the others as head and body joined by the library.
        const int accepted =
            i == 0 ? link.SendTcpData(message.data(), static_cast<DWORD>(message.size()))
                   : link.SendTcpDataEx(message.data(), 2, texts[i].data(),
                                        static_cast<DWORD>(texts[i].size()));
        if (!accepted) {
            console.Line("SendTcpData refused \"" + texts[i] + "\"");
            return false;
        }
        std::vector<std::string> echoed;
        TickUntil(link, [&] {
            for (std::string& m : link.TakeMessages()) echoed.push_back(std::move(m));
            return !echoed.empty();
        });
        if (echoed.empty() || echoed.front() != message) {
            console.Line("game message \"" + texts[i] + "\" not echoed");
            return false;
        }
        console.Line("game message \"" + texts[i] + "\" echoed, round trip " +
                     Millis(Clock::now() - sent));
    }
    return true;
}

bool Datagrams(Console& console, DemoLink& link) {
    const std::string payloads[] = {"pos 120,80", "pos 124,82", ""};
    for (const std::string& payload : payloads) {
        const auto sent = Clock::now();
        link.SendUdpData(payload.data(), static_cast<DWORD>(payload.size()));
        std::vector<std::string> echoed;
        TickUntil(link, [&] {
            for (std::string& d : link.TakeDatagrams()) echoed.push_back(std::move(d));
            return !echoed.empty();
        });
        if (echoed.empty() || echoed.front() != payload) {
            console.Line("session datagram \"" + payload + "\" not echoed");
            return false;
        }
        console.Line("session datagram \"" + payload + "\" (" + std::to_string(payload.size()) +
                     " bytes) echoed, round trip " + Millis(Clock::now() - sent));
    }
    return true;
}

// The countdown runs on tick time, so the demo drives it without waiting.
bool CloseByCountdown(Console& console, DemoLink& link) {
    constexpr DWORD kCountdown = 100, kTick = 25;
    link.SetConnectionCloseCountdown(kCountdown);
    console.Line("SetConnectionCloseCountdown(100), ticks of 25 ms");
    for (DWORD t = 0; t < kCountdown && !link.Closed(); t += kTick) link.CorvaneTick(kTick);
    const bool closed = link.Closed() && !link.IsConnectionOpened();
    if (!closed) console.Line("the countdown did not close the link");
    return closed;
}

}  // namespace

bool RunLinkStep(DemoContext& context, DemoLink& link) {
    Console& console = context.console;
    console.Step("server link (CCorvane)");
    const bool versionAccepted = CorvaneCheckModuleVersion(20110923) == 1;
    console.Line(versionAccepted ? "CorvaneCheckModuleVersion(20110923) = 1"
                                 : "CorvaneCheckModuleVersion(20110923) refused");
    wchar_t local[kCorvaneAddressChars] = {};
    if (link.GetLocalHostIP(local, kCorvaneAddressChars))
        console.Line(L"local host address: " + std::wstring(local));
    else
        console.Line("local host address: none (no network component)");

    const SClientConfig config = *link.GetClientConfig();
    return Handshake(console, link, config) && GameMessages(console, link) &&
           Datagrams(console, link) && CloseByCountdown(console, link) && versionAccepted;
}

}  // namespace demo

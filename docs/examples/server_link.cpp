// The server link of a game client: the server named in client.ini (written with the defaults
// when missing), the handshake, a game message and a session datagram that the server echoes,
// and the close. Run it in a folder whose client.ini names a running game server, such as the
// reference server (docs/refserver.md).
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <string>
#include <thread>

#include <corvane/connection/CCorvane.h>
#include <platform/base/utf8.h>
#include <platform/base/wformat.h>

namespace {

constexpr WORD kChatMessage = 1000;  // a message type of the game's own

// [docs:failed-connect]
// Why the last connect failed: status 101 says only that it did.
std::string ConnectFailure(const CCorvane& link) {
    switch (link.GetLastConnectError()) {
        case TCP_CONNECT_NAME_NOT_FOUND:
            return "ServerIP in client.ini names no host";  // the player can mend that
        default:  // in English, for the developer: "no answer within the connect time-out"
            return platform::ToUtf8(CorvaneDescribeConnectError(link.GetLastConnectError()));
    }
}
// [docs-end:failed-connect]

// [docs:game-link]
class GameLink : public CCorvane {
public:
    bool accepted = false;
    bool closed = false;
    int echoes = 0;  // game messages and datagrams that came back

    bool HasSession() const { return m_dwSessionId != 0; }
    void OnConnectionClose() override { closed = true; }

protected:
    // Status texts are wide printf formats in which %s is a wide string: format them with
    // platform::FormatWideV, never with vswprintf (which reads %s as a narrow string).
    void OnStatusMessage(int code, const wchar_t* format, ...) override {
        va_list args;
        va_start(args, format);
        const std::wstring text = platform::FormatWideV(format, args);
        va_end(args);
        std::printf("status %d: %s (%s)\n", code, platform::ToUtf8(text).c_str(),
                    platform::ToUtf8(CorvaneDescribeStatus(code)).c_str());
        // There is no automatic retry: a game offers one, saying why.
        if (code == 101) std::printf("cannot connect: %s\n", ConnectFailure(*this).c_str());
    }
    void OnConnectionInit(BOOL success) override { accepted = success; }
    void OnReceiveTcpData(const void* data, DWORD length) override {
        CCorvane::OnReceiveTcpData(data, length);  // the handshake types live in the base
        const auto* bytes = static_cast<const BYTE*>(data);
        if (length >= 2 && (bytes[0] | bytes[1] << 8) == kChatMessage) ++echoes;
    }
    void OnReceiveUdpData(const void*, DWORD) override { ++echoes; }
};
// [docs-end:game-link]

// The program's timer: a tick every 5 ms until `done`, for at most two seconds.
template <class Done>
bool TickUntil(GameLink& link, Done done) {
    for (int i = 0; i < 400 && !done(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        link.CorvaneTick(5);  // the milliseconds since the previous tick
    }
    return done();
}

}  // namespace

int main() {
    // [docs:connect]
    GameLink link;
    link.SetConnectTimeout(5000);       // a connect with no answer fails after 5 s
    link.LoadClientIni(L"client.ini");  // writes missing defaults back
    const SClientConfig* config = link.GetClientConfig();
    link.ConnectToServer(nullptr, config->szServerIP, config->nServerPort);
    // [docs-end:connect]
    if (!TickUntil(link, [&] { return link.accepted && link.HasSession(); })) {
        std::puts("the server did not greet us");
        return 1;
    }
    // [docs:send]
    const BYTE chat[] = {kChatMessage & 0xFF, kChatMessage >> 8, 'h', 'i'};
    link.SendTcpData(chat, sizeof chat);  // one game message: its type, then its body
    link.SendUdpData("pos 3,4", 7);       // one session datagram
    // [docs-end:send]
    if (!TickUntil(link, [&] { return link.echoes == 2; })) {
        std::printf("%d of 2 echoes came back\n", link.echoes);
        return 1;
    }
    // [docs:close]
    link.SetConnectionCloseCountdown(100);  // closed by a later tick, with OnConnectionClose
    // [docs-end:close]
    if (!TickUntil(link, [&] { return link.closed; })) return 1;
    // [docs:counters]
    const SCorvaneCounters counters = link.GetCounters();
    std::printf("sent %" PRIu64 " messages, %" PRIu64 " datagrams; received %" PRIu64 ", %" PRIu64
                " (%" PRIu64 " dropped); handshake %u us\n",
                counters.qwMessagesSent, counters.qwDatagramsSent, counters.qwMessagesReceived,
                counters.qwDatagramsReceived, counters.qwDatagramsDropped,
                counters.dwLastRoundTripUs);
    // [docs-end:counters]
    std::puts("greeted, 2 echoes, closed");
    return 0;
}

// The client configuration on a game's first run: first_run/client.ini is missing, so
// LoadClientIni writes it with the defaults, ServerIP 127.0.0.1 and ServerPort 0. A connect to
// port 0 fails with no more than "连接服务器失败"; the game checks the port before connecting
// and writes the server it ships with into the file. Run it as `client_config PORT` beside a
// game server on 127.0.0.1:PORT, such as the reference server (docs/refserver.md); PORT stands
// for the server the game ships with. Each run is a first run: it removes first_run/client.ini
// before it starts.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <corvane/connection/CCorvane.h>
#include <corvane/ini/CIniDocument.h>
#include <platform/base/utf8.h>
#include <platform/base/wformat.h>

namespace {

const wchar_t* const kConfig = L"first_run/client.ini";

class GameLink : public CCorvane {
public:
    bool failed = false;
    bool accepted = false;

protected:
    void OnStatusMessage(int code, const wchar_t* format, ...) override {
        va_list args;
        va_start(args, format);
        const std::wstring text = platform::FormatWideV(format, args);
        va_end(args);
        std::printf("status %d: %s\n", code, platform::ToUtf8(text).c_str());
        if (code == 101) failed = true;
    }
    void OnConnectionInit(BOOL success) override { accepted = success; }
};

// Ticks every 5 ms until `done`, for at most two seconds.
template <class Done>
bool TickUntil(GameLink& link, Done done) {
    for (int i = 0; i < 400 && !done(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        link.CorvaneTick(5);
    }
    return done();
}

std::string FileText(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// [docs:check-port]
// Port 0 is what LoadClientIni gives for a missing file or key: no game server listens there.
// The game says so, and writes the server it knows into the file, for this run and the next.
bool EnsureServerPort(GameLink& link, const wchar_t* path, unsigned shippedPort) {
    link.LoadClientIni(path);  // a missing file is created with the defaults
    if (link.GetClientConfig()->nServerPort != 0) return true;
    std::printf("%s names no game server (ServerPort=0): writing port %u\n",
                platform::ToUtf8(path).c_str(), shippedPort);
    CIniDocument ini;
    ini.Load(path, nullptr);
    ini.SetString(L"Server", L"ServerPort", std::to_wstring(shippedPort).c_str(), nullptr);
    if (ini.Save(0, nullptr) != 1) return false;  // a folder the user may not write, say
    link.LoadClientIni(path);
    return link.GetClientConfig()->nServerPort == shippedPort;
}
// [docs-end:check-port]

}  // namespace

int main(int argc, char** argv) {
    const unsigned shippedPort = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 0;
    if (shippedPort == 0 || shippedPort > 65535) {
        std::puts("usage: client_config PORT (the game server's TCP port)");
        return 2;
    }
    std::filesystem::remove("first_run/client.ini");

    // [docs:first-run]
    // What a player sees when a game connects with the defaults of a missing file: the first
    // status names the port, 0; the failure says only that the connect failed, and
    // GetLastConnectError why (on Linux a connect to port 0 is refused).
    GameLink unchecked;
    unchecked.LoadClientIni(kConfig);
    const SClientConfig* config = unchecked.GetClientConfig();
    unchecked.ConnectToServer(nullptr, config->szServerIP, config->nServerPort);
    TickUntil(unchecked, [&] { return unchecked.failed; });
    std::printf("last connect error %u\n", unchecked.GetLastConnectError());
    // [docs-end:first-run]
    // The file as LoadClientIni creates it (a blank line, the section, both keys, CR LF), and
    // the failure as the guide shows it.
    const std::string created = FileText("first_run/client.ini");
    if (created != "\r\n[Server]\r\nServerIP=127.0.0.1\r\nServerPort=0\r\n" || !unchecked.failed ||
        unchecked.GetLastConnectError() != TCP_CONNECT_REFUSED) {
        std::puts("a missing client.ini did not give the defaults");
        return 1;
    }

    GameLink link;
    if (!EnsureServerPort(link, kConfig, shippedPort)) return 1;
    config = link.GetClientConfig();
    link.ConnectToServer(nullptr, config->szServerIP, config->nServerPort);
    if (!TickUntil(link, [&] { return link.accepted; })) {
        std::puts("the server did not greet us");
        return 1;
    }
    std::printf("connected to %s:%d, as first_run/client.ini now says\n",
                platform::ToUtf8(config->szServerIP).c_str(), config->nServerPort);
    return 0;
}

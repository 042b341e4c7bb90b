// The client configuration: a fresh client.ini gets its defaults from LoadClientIni, then the
// demo stores the server's ports with CIniDocument and has the link read them again.
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <corvane/ini/CIniDocument.h>

#include "steps.h"

namespace demo {
namespace {

void PrintFile(Console& console, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    console.Line("--- " + path);
    std::istringstream lines(content.str());
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        console.Line("| " + line);
    }
    console.Line("---");
}

void PrintConfig(Console& console, const SClientConfig& config) {
    console.Line(L"GetClientConfig: ServerIP=" + std::wstring(config.szServerIP) + L" ServerPort=" +
                 std::to_wstring(config.nServerPort));
}

}  // namespace

bool RunIniStep(DemoContext& context, DemoLink& link) {
    Console& console = context.console;
    console.Step("client configuration (client.ini)");
    const std::string path = context.workFolder + "/client.ini";
    const std::wstring widePath = FromUtf8(path);
    std::error_code ec;
    std::filesystem::remove(path, ec);  // a fresh file, also in a --workdir used before

    link.LoadClientIni(widePath.c_str());
    console.Line("LoadClientIni on a missing file writes the defaults back:");
    PrintFile(console, path);
    const SClientConfig defaults = *link.GetClientConfig();
    PrintConfig(console, defaults);
    bool ok = std::wcscmp(defaults.szServerIP, L"127.0.0.1") == 0 && defaults.nServerPort == 0;

    CIniDocument document;
    document.Load(widePath.c_str(), nullptr);
    const std::wstring tcpPort = std::to_wstring(context.server.TcpPort());
    const std::wstring udpPort = std::to_wstring(context.server.UdpPort());
    document.SetString(L"Server", L"ServerIP", context.server.Host().c_str(), nullptr);
    document.SetString(L"Server", L"ServerPort", tcpPort.c_str(), nullptr);
    // The demo's own key, in a section the file does not have yet.
    document.SetString(L"Peer", L"RendezvousPort", udpPort.c_str(),
                       L"UDP port of the peer rendezvous");
    if (document.Save(0, nullptr) != 1) {
        console.Line("CIniDocument::Save failed");
        ok = false;
    }
    console.Line("after SetString and Save with the server's ports:");
    PrintFile(console, path);

    link.LoadClientIni(widePath.c_str());
    const SClientConfig& config = *link.GetClientConfig();
    PrintConfig(console, config);
    CIniDocument reread;
    reread.Load(widePath.c_str(), nullptr);
    const int rendezvous = reread.GetInt(L"Peer", L"RendezvousPort", 0, nullptr, 0);
    console.Line("Peer/RendezvousPort=" + std::to_string(rendezvous));

    ok = ok && context.server.Host() == config.szServerIP &&
         config.nServerPort == context.server.TcpPort() && rendezvous == context.server.UdpPort();
    console.Line(ok ? "configuration read back as written" : "configuration NOT as written");
    return ok;
}

}  // namespace demo

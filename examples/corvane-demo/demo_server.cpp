#include "demo_server.h"

#include <tools/refserver/options.h>
#include <tools/refserver/server.h>

namespace demo {

std::unique_ptr<DemoServer> DemoServer::Start(const Options& options, Console& console,
                                              std::string& error) {
    std::unique_ptr<DemoServer> result(new DemoServer);
    if (options.server) {
        result->m_host = FromUtf8(options.server->host);
        result->m_tcpPort = options.server->tcpPort;
        result->m_udpPort = options.server->udpPort;
        return result;
    }
    refserver::Options serverOptions;  // 127.0.0.1, ephemeral ports, UDP on the TCP number
    serverOptions.readCommands = false;
    result->m_server = std::make_unique<refserver::Server>(
        serverOptions, [&console](const std::string& line) { console.AddServerLine(line); });
    if (!result->m_server->Start(&error)) return nullptr;
    result->m_server->StartThread();
    result->m_host = L"127.0.0.1";
    result->m_tcpPort = result->m_server->TcpPort();
    result->m_udpPort = result->m_server->UdpPort();
    return result;
}

DemoServer::~DemoServer() {
    if (m_server) m_server->Stop();
}

}  // namespace demo

#pragma once
// Where the demo's game server is: the embedded reference server, running on a thread of its
// own on loopback with ephemeral ports while this object lives, or a server named on the
// command line. The embedded server's event lines go to the console.
#include <cstdint>
#include <memory>
#include <string>

#include "console.h"
#include "options.h"

namespace refserver {
class Server;
}

namespace demo {

class DemoServer {
public:
    // Starts the embedded server, or just names the external one. Null, with `error` set, when
    // the embedded server cannot listen.
    static std::unique_ptr<DemoServer> Start(const Options& options, Console& console,
                                             std::string& error);
    ~DemoServer();

    const std::wstring& Host() const { return m_host; }
    std::uint16_t TcpPort() const { return m_tcpPort; }
    std::uint16_t UdpPort() const { return m_udpPort; }
    bool Embedded() const { return m_server != nullptr; }

private:
    DemoServer() = default;

    std::unique_ptr<refserver::Server> m_server;
    std::wstring m_host;
    std::uint16_t m_tcpPort = 0;
    std::uint16_t m_udpPort = 0;
};

}  // namespace demo

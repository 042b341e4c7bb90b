// network-echo: a loopback echo listener on an ephemeral port (plain sockets on a thread, the
// same framing as the component), and a real Network TCP connection that talks to it. Prints
// each step; exits 0 when every message came back whole.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <corvane/network/INetwork.h>

namespace {

using Clock = std::chrono::steady_clock;

bool ReadExactly(int fd, std::uint8_t* out, std::size_t size) {
    while (size > 0) {
        const ssize_t got = ::recv(fd, out, size, 0);
        if (got <= 0) return false;
        out += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// Accepts one connection and sends every framed message back until the client leaves.
void Echo(int listener) {
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) return;
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::uint8_t header[4];
    std::vector<std::uint8_t> body;
    while (ReadExactly(fd, header, 4)) {
        const std::uint32_t length = header[0] | header[1] << 8 | header[2] << 16 |
                                     static_cast<std::uint32_t>(header[3]) << 24;
        if (length > kNetworkMaxMessageBytes) break;
        body.resize(length);
        if (!ReadExactly(fd, body.data(), length)) break;
        if (!WriteAll(fd, header, 4) || !WriteAll(fd, body.data(), length)) break;
    }
    ::close(fd);
}

int OpenListener(std::uint16_t* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(fd, 1) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

// Polls until an event comes; gives up after ten seconds (kind 0).
STcpEvent WaitForEvent(ITcpConnection& connection) {
    const auto end = Clock::now() + std::chrono::seconds(10);
    STcpEvent event{};
    while (Clock::now() < end) {
        event = {};
        if (connection.Poll(&event)) return event;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return {};
}

int Run(INetwork& network, std::uint16_t port) {
    ITcpConnection* connection = network.CreateTcpConnection(nullptr);
    if (connection == nullptr) return 1;
    std::printf("connecting to 127.0.0.1:%u\n", static_cast<unsigned>(port));
    connection->Connect(L"127.0.0.1", port);
    if (WaitForEvent(*connection).dwKind != TCP_EVENT_CONNECTED) {
        std::printf("connect failed\n");
        connection->Release();
        return 1;
    }
    std::printf("connected\n");

    const std::vector<std::string> messages = {"hello", "", "a message of the game",
                                               std::string(32767, 'x')};
    int failures = 0;
    for (const std::string& message : messages) {
        const auto start = Clock::now();
        if (!connection->Send(message.data(), static_cast<DWORD>(message.size()))) {
            std::printf("send of %zu bytes refused\n", message.size());
            ++failures;
            continue;
        }
        std::printf("sent %zu bytes\n", message.size());
        const STcpEvent event = WaitForEvent(*connection);
        const auto micros =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        const bool same = event.dwKind == TCP_EVENT_DATA && event.dwLength == message.size() &&
                          std::memcmp(event.pData, message.data(), message.size()) == 0;
        if (!same) {
            std::printf("echo missing or wrong (event kind %u)\n", event.dwKind);
            ++failures;
            continue;
        }
        std::printf("echoed %u bytes, round trip %lld us\n", event.dwLength,
                    static_cast<long long>(micros));
    }
    connection->Release();
    std::printf("closed\n");
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main() {
    INetwork* network = NetworkCreate(kNetworkInterfaceVersion);
    if (network == nullptr) {
        std::printf("the Network component refused interface version %u\n",
                    kNetworkInterfaceVersion);
        return 1;
    }
    std::uint16_t port = 0;
    const int listener = OpenListener(&port);
    if (listener < 0) {
        std::printf("cannot listen on 127.0.0.1\n");
        network->Release();
        return 1;
    }
    std::printf("echo listener on 127.0.0.1:%u\n", static_cast<unsigned>(port));
    std::thread echo(Echo, listener);
    const int result = Run(*network, port);
    ::shutdown(listener, SHUT_RDWR);  // wakes an accept still waiting if no client ever came
    echo.join();
    ::close(listener);
    network->Release();
    std::printf(result == 0 ? "ok\n" : "FAILED\n");
    return result;
}

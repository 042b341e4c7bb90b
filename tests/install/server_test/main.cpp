// Connects a server link to a reference server started both ways and waits for its session.
#include <corvane/connection/CCorvane.h>
#include <tools/refserver/testing/refserver_process.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

class Link : public CCorvane {
protected:
    void OnStatusMessage(int, const wchar_t*, ...) override {}
    void OnConnectionInit(BOOL) override {}
};

bool GetsASession(refserver_test::RefServer::Mode mode, const char* name) {
    using namespace std::chrono_literals;
    std::string error;
    Link link;
    // [docs:in-tests]
    // mode: Mode::kInProcess (the default) or Mode::kProgram; then the program's options, such
    // as {"--server-full", "5"}
    auto server = refserver_test::RefServer::Start(mode, {}, &error);
    if (!server) {
        std::printf("%s: the server did not start: %s\n", name, error.c_str());
        return false;
    }
    link.ConnectToServer(nullptr, L"127.0.0.1", server->TcpPort());
    // Tick the link until the server has greeted it.
    for (int i = 0; i < 400 && !server->WaitForLine("session client=1", 0, 0ms); ++i) {
        std::this_thread::sleep_for(5ms);
        link.CorvaneTick(5);
    }
    const auto answer = server->Command("list");  // its lines, the last one "ok"
    // [docs-end:in-tests]
    const bool session = server->WaitForLine("session client=1", 0, 1s).has_value();
    const bool listed = !answer.empty() && answer.back() == "ok";
    std::printf("%s: session %s, list %s\n", name, session ? "given" : "missing",
                listed ? "answered" : "unanswered");
    return session && listed;
}

}  // namespace

int main() {
    const bool inProcess = GetsASession(refserver_test::RefServer::Mode::kInProcess, "in process");
    const bool program = GetsASession(refserver_test::RefServer::Mode::kProgram, "program");
    return inProcess && program ? 0 : 1;
}

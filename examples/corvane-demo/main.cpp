// corvane-demo: a game client walking the whole road of the libraries against a game server
// (the embedded reference server unless --server names one), printing every step and a
// summary. Exit status 0 only when every step succeeded; 1 when one failed; 2 for bad options.
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "console.h"
#include "demo_server.h"
#include "options.h"
#include "steps.h"
#include "work_folder.h"

namespace {

struct StepOutcome {
    const char* name;
    bool ok;
};

}  // namespace

int main(int argc, char** argv) {
    // The INI file's ANSI code page is the locale's.
    std::setlocale(LC_ALL, "");
    const demo::ParsedOptions parsed =
        demo::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.help) {
        std::fputs(demo::UsageText().c_str(), stdout);
        return 0;
    }
    if (!parsed.options) {
        std::fprintf(stderr, "corvane-demo: %s (see --help)\n", parsed.error.c_str());
        return 2;
    }
    const demo::Options& options = *parsed.options;

    demo::Console console;
    std::string error;
    const std::string workFolder = demo::PrepareWorkFolder(options.workdir, error);
    if (workFolder.empty()) {
        std::fprintf(stderr, "corvane-demo: %s\n", error.c_str());
        return 1;
    }
    console.Line("working folder: " + workFolder);
    const auto server = demo::DemoServer::Start(options, console, error);
    if (!server) {
        std::fprintf(stderr, "corvane-demo: the reference server cannot start: %s\n",
                     error.c_str());
        return 1;
    }
    console.Line(L"game server: " + server->Host() + L" tcp " + std::to_wstring(server->TcpPort()) +
                 L", udp " + std::to_wstring(server->UdpPort()) +
                 (server->Embedded() ? L" (embedded reference server)" : L" (external)"));

    demo::DemoContext context{options, console, *server, workFolder};
    std::vector<StepOutcome> outcomes;
    {
        demo::DemoLink link(console);
        outcomes.push_back({"ini", demo::RunIniStep(context, link)});
        outcomes.push_back({"link", demo::RunLinkStep(context, link)});
    }
    outcomes.push_back({"peers", demo::RunPeerStep(context)});
    outcomes.push_back({"scene", demo::RunSceneStep(context)});
    outcomes.push_back({"message", demo::RunMessageStep(context)});

    console.FlushServerLines();
    std::string summary = "summary:";
    bool all = true;
    for (const StepOutcome& outcome : outcomes) {
        summary += std::string(" ") + outcome.name + (outcome.ok ? "=ok" : "=FAILED");
        all = all && outcome.ok;
    }
    summary += all ? " -- all steps succeeded" : " -- some steps FAILED";
    std::printf("\n%s\n", summary.c_str());
    return all ? 0 : 1;
}

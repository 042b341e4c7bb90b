// The bots' loop: no window, a step every 10 ms with the real time elapsed since the last, for
// one bot or for --bots N of them, each a client of its own.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "bot_player.h"
#include "run.h"

namespace eights::client {
namespace {

// One of the process's bots: its own table model, session (link and peers) and player.
struct Bot {
    Bot(const Options& options, std::string tag)
        : log(stdout, std::move(tag)),
          session(options, table, log, /*autoSit=*/true),
          player(session, options.thinkMs) {}
    EventLog log;
    SeatsTable table;
    Session session;
    BotPlayer player;
};

// The options of bot `k` (from 0) of --bots N: its own name, four bots to a table.
Options OptionsOfBot(const Options& options, int k) {
    Options own = options;
    const std::wstring base =
        !options.name.empty() ? options.name : L"Bot " + std::to_wstring(getpid() % 10000) + L"-";
    own.name = base + std::to_wstring(k + 1);
    if (options.table != kAnyTable) own.table = std::min(options.table + k / kSeats, 65535);
    return own;
}

}  // namespace

int RunBot(const Options& options) {
    using Clock = std::chrono::steady_clock;
    std::vector<std::unique_ptr<Bot>> bots;
    for (int k = 0; k < options.bots; ++k) {
        if (options.bots == 1) {
            bots.push_back(std::make_unique<Bot>(options, std::string()));
        } else {
            bots.push_back(
                std::make_unique<Bot>(OptionsOfBot(options, k), "bot=" + std::to_string(k + 1)));
        }
        std::string error;
        if (!bots.back()->session.Start(&error)) {
            std::fprintf(stderr, "eights: %s\n", error.c_str());
            return 2;
        }
    }
    auto last = Clock::now();
    for (;;) {
        const bool done = std::all_of(bots.begin(), bots.end(),
                                      [](const auto& bot) { return bot->session.Done(); });
        if (done) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto now = Clock::now();
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - last);
        last += elapsed;
        const DWORD ms = static_cast<DWORD>(elapsed.count());
        for (auto& bot : bots) {
            if (bot->session.Done()) continue;
            if (StopAsked()) bot->session.End(EndStatus::kClosed);
            bot->session.Step(ms);
            bot->player.Step(ms);
        }
    }
    int status = 0;
    for (const auto& bot : bots) status = std::max(status, bot->session.ExitCode());
    return status;
}

}  // namespace eights::client

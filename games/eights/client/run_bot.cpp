// The bot's loop: no window, a step every 10 ms with the real time elapsed since the last.
#include <chrono>
#include <cstdio>
#include <thread>

#include "bot_player.h"
#include "run.h"

namespace eights::client {

int RunBot(const Options& options) {
    using Clock = std::chrono::steady_clock;
    EventLog log;
    SeatsTable table;
    Session session(options, table, log, /*autoSit=*/true);
    BotPlayer bot(session, options.thinkMs);
    std::string error;
    if (!session.Start(&error)) {
        std::fprintf(stderr, "eights: %s\n", error.c_str());
        return 2;
    }
    auto last = Clock::now();
    while (!session.Done()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto now = Clock::now();
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - last);
        last += elapsed;
        if (StopAsked()) session.End(EndStatus::kClosed);
        session.Step(static_cast<DWORD>(elapsed.count()));
        bot.Step(static_cast<DWORD>(elapsed.count()));
    }
    return session.ExitCode();
}

}  // namespace eights::client

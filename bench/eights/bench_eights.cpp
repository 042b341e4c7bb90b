// Eights under load, measured from outside the table server (eights-server, a process of its
// own) and inside the game client:
//   tables   250 tables of four bots, 1,000 clients of the game's own client code (each a
//            Session: its CCorvane link and CCorvaneP2P peers, the table model, the bot's
//            choice), stepped by a few threads of this process with no pause before a move:
//            moves a second, the round trip of a move (from the bot's Play to the server's
//            report of it coming back), the server's CPU per move. Anchor: none; the figures
//            stand alone, as loads of the server.
//   frame    the window client on the in-memory display, in this process, at 60 frames a
//            second: its CPU per frame while it plays a hand (the cards gliding, autoplay at a
//            person's pace against three bot processes), against the anchor of the same window
//            seated at a table that does not fill (nothing moves), and the share of a frame's
//            16.7 ms that each takes.
// Each round starts a fresh server and fresh clients. The median over the rounds (default 5,
// --rounds=N) closes the output with the min-max; --cases=tables,frame picks cases; the
// measured window of the tables case is --seconds=N (default 10).
#include <bench/refserver/server_process.h>
#include <bench/support/cpu_affinity.h>
#include <bench/support/median.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <games/eights/client/bot_player.h>
#include <games/eights/client/session.h>
#include <games/eights/client/table_window.h>

extern char** environ;

namespace {

using namespace eights::client;
using Clock = std::chrono::steady_clock;
using Figures = std::map<std::string, std::vector<double>>;  // row -> rounds

constexpr int kTables = 250;
constexpr int kClients = kTables * 4;
constexpr int kPlayersThinkMs = 100;

double MedianOf(std::vector<double> v) {
    return bench_support::Median(std::move(v));
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// --- tables ---

// One bot of the crowd: a whole client with the bot's own player, and when its last move went.
class CrowdBot final : private SessionObserver {
public:
    CrowdBot(const Options& options, std::FILE* out)
        : log_(out),
          session_(options, table_, log_, /*autoSit=*/true, this),
          player_(session_, options.thinkMs) {}

    bool Start() {
        std::string error;
        return session_.Start(&error);
    }
    void Step(DWORD elapsed) {
        session_.Step(elapsed);
        const bool sent = session_.MoveSent();
        player_.Step(elapsed);
        if (!sent && session_.MoveSent()) sentAt_ = Clock::now();
    }
    bool Dealt() const { return session_.Model().Cards().number > 0; }
    // The round trips of this bot's moves while `measuring`, in microseconds.
    std::vector<double> roundTrips;
    bool measuring = false;

private:
    void OnTableChange(Change change) override {
        if (change != Change::kMove || sentAt_ == Clock::time_point()) return;
        const auto& move = session_.Model().LastMove();
        if (move.seat != session_.Model().MySeat()) return;
        if (measuring)
            roundTrips.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - sentAt_).count());
        sentAt_ = Clock::time_point();
    }

    EventLog log_;
    SeatsTable table_;
    Session session_;
    BotPlayer player_;
    Clock::time_point sentAt_;
};

// A thread stepping its share of the crowd, a pass after another with a millisecond's pause,
// each step with the real time since that bot's last.
class CrowdThread {
public:
    CrowdThread(int index, std::vector<Options> options) : index_(index) {
        out_ = std::fopen("/dev/null", "w");  // the event lines, written as a bot writes them
        for (const Options& o : options) bots_.push_back(std::make_unique<CrowdBot>(o, out_));
    }
    ~CrowdThread() {
        Stop();
        bots_.clear();
        std::fclose(out_);
    }
    void Run() {
        thread_ = std::thread([this] {
            bench_support::PinToAllowedCpu(index_);
            for (auto& bot : bots_) bot->Start();
            auto last = Clock::now();
            while (!stop_) {
                const auto now = Clock::now();
                const DWORD elapsed = static_cast<DWORD>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count());
                last += std::chrono::milliseconds(elapsed);
                const bool measuring = measuring_;
                bool dealt = true;
                for (auto& bot : bots_) {
                    bot->measuring = measuring;
                    bot->Step(elapsed);
                    dealt = dealt && bot->Dealt();
                }
                allDealt_ = dealt;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    bool AllDealt() const { return allDealt_; }
    void Measure(bool on) { measuring_ = on; }
    std::vector<double> RoundTrips() const {
        std::vector<double> all;
        for (const auto& bot : bots_)
            all.insert(all.end(), bot->roundTrips.begin(), bot->roundTrips.end());
        return all;
    }

private:
    int index_;
    std::FILE* out_;
    std::vector<std::unique_ptr<CrowdBot>> bots_;
    std::thread thread_;
    std::atomic<bool> stop_{false}, measuring_{false}, allDealt_{false};
};

// `thinkMs` 0: every bot moves as soon as its turn comes, so the server is never idle (a closed
// loop: a move's round trip is then the tables over the moves a second); else the bots pause
// that long first, as players do, and the round trip is the server's and the clients' own.
void RunTables(const std::string& serverProgram, int seconds, int threads, int thinkMs,
               Figures& figures) {
    auto server = benchref::ServerProcess::Start(
        serverProgram, {"--tables", std::to_string(kTables), "--target", "1000000", "--max-clients",
                        "2000", "--peers-per-address", "2000", "--seed", "28", "--no-commands"});
    if (!server) {
        std::fprintf(stderr, "%s did not start\n", serverProgram.c_str());
        std::exit(1);
    }
    std::vector<std::vector<Options>> shares(static_cast<std::size_t>(threads));
    for (int k = 0; k < kClients; ++k) {
        Options o;
        o.serverHost = L"127.0.0.1";
        o.serverPort = server->Port();
        o.table = 1 + k / 4;
        o.name = L"b" + std::to_wstring(k);
        o.bot = true;
        o.matches = 0;
        o.giveUpMs = 0;
        o.thinkMs = thinkMs;
        shares[static_cast<std::size_t>(k % threads)].push_back(o);
    }
    std::vector<std::unique_ptr<CrowdThread>> crowd;
    for (int t = 0; t < threads; ++t) {
        // The server's process has the first CPU; the crowd the others.
        crowd.push_back(std::make_unique<CrowdThread>(t + 1, shares[static_cast<std::size_t>(t)]));
        crowd.back()->Run();
    }
    const auto ready = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < ready &&
           !std::all_of(crowd.begin(), crowd.end(), [](auto& c) { return c->AllDealt(); }))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (Clock::now() >= ready) std::fprintf(stderr, "  not every table was dealt within 60 s\n");

    for (auto& c : crowd) c->Measure(true);
    const double cpuBefore = server->CpuSeconds();
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    for (auto& c : crowd) c->Measure(false);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = server->CpuSeconds() - cpuBefore;
    for (auto& c : crowd) c->Stop();

    std::vector<double> trips;
    for (auto& c : crowd) {
        const auto t = c->RoundTrips();
        trips.insert(trips.end(), t.begin(), t.end());
    }
    const double moves = static_cast<double>(trips.size());
    const double perSecond = moves / wall;
    const double p50 = Percentile(trips, 0.50) / 1000, p99 = Percentile(trips, 0.99) / 1000;
    const double cpuPerMove = moves > 0 ? cpu / moves * 1e6 : 0;
    const std::string row = "tables think " + std::to_string(thinkMs) + " ms";
    std::printf(
        "  %s: %d tables, %d clients on %d threads: %.0f moves/s; round trip p50 %.2f "
        "ms p99 %.2f ms; server %.1f us CPU per move (%.0f%% of a CPU)\n",
        row.c_str(), kTables, kClients, threads, perSecond, p50, p99, cpuPerMove, cpu / wall * 100);
    figures[row + " moves a second"].push_back(perSecond);
    figures[row + " round trip p50 ms"].push_back(p50);
    figures[row + " round trip p99 ms"].push_back(p99);
    figures[row + " server CPU per move us"].push_back(cpuPerMove);
}

// --- frame ---

// A program of the game's run for the case, its output dropped; killed at the end.
class Child {
public:
    explicit Child(const std::vector<std::string>& args) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = 0;
};

// The window on the in-memory display, autoplaying with a person's pause before each click,
// from its start to its end: one hand against three bots, or (`aloneSeconds` > 0) alone at a
// table that never fills until it is asked to stop. Its CPU per frame in microseconds.
double WindowFrameCost(const std::string& clientProgram, const std::string& serverProgram,
                       int aloneSeconds, UINT* frames) {
    auto server = benchref::ServerProcess::Start(serverProgram,
                                                 {"--tables", "1", "--seed", "7", "--no-commands"});
    if (!server) std::exit(1);
    const std::string address = "127.0.0.1:" + std::to_string(server->Port());
    std::unique_ptr<Child> bots;
    if (aloneSeconds == 0)
        bots = std::make_unique<Child>(std::vector<std::string>{
            clientProgram, "--bots", "3", "--server", address, "--think", "150", "--hands", "1"});
    Options o;
    o.serverHost = L"127.0.0.1";
    o.serverPort = server->Port();
    o.name = L"Window";
    o.display = "headless";
    o.autoplay = true;
    o.thinkMs = 150;
    o.hands = 1;
    std::FILE* out = std::fopen("/dev/null", "w");
    EventLog log(out);
    double cost = 0;
    {
        TableWindow window(o, log);
        std::string error;
        if (!window.Open(&error)) {
            std::fprintf(stderr, "the window: %s\n", error.c_str());
            std::exit(1);
        }
        // Alone, the window is closed as its player would, from another thread.
        std::thread stopper;
        if (aloneSeconds > 0)
            stopper = std::thread([aloneSeconds, hwnd = window.GetSafeHwnd()] {
                std::this_thread::sleep_for(std::chrono::seconds(aloneSeconds));
                PostMessageW(hwnd, WM_CLOSE, 0, 0);
            });
        const double before = ThreadCpuSeconds();
        window.Run();
        cost = (ThreadCpuSeconds() - before) / std::max<UINT>(1, window.Frames()) * 1e6;
        *frames = window.Frames();
        if (stopper.joinable()) stopper.join();
    }
    std::fclose(out);
    return cost;
}

void RunFrame(Figures& figures) {
    UINT playingFrames = 0, aloneFrames = 0;
    const double playing =
        WindowFrameCost(EIGHTS_PROGRAM, EIGHTS_SERVER_PROGRAM, 0, &playingFrames);
    const double alone = WindowFrameCost(EIGHTS_PROGRAM, EIGHTS_SERVER_PROGRAM, 5, &aloneFrames);
    constexpr double kFrameUs = 1e6 / 60;
    std::printf(
        "  frame   playing a hand %.1f us CPU per frame (%u frames, %.2f%% of a frame's "
        "time); alone at a table %.1f us (%u frames, %.2f%%); playing/alone %.2f\n",
        playing, playingFrames, playing / kFrameUs * 100, alone, aloneFrames,
        alone / kFrameUs * 100, playing / alone);
    figures["frame playing us CPU"].push_back(playing);
    figures["frame alone (anchor) us CPU"].push_back(alone);
    figures["frame playing / alone"].push_back(playing / alone);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5, seconds = 10;
    std::string cases = "tables,frame";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--rounds=", 0) == 0) rounds = std::max(1, std::atoi(arg.c_str() + 9));
        if (arg.rfind("--seconds=", 0) == 0) seconds = std::max(1, std::atoi(arg.c_str() + 10));
        if (arg.rfind("--cases=", 0) == 0) cases = arg.substr(8);
    }
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < 4 * kClients) {
        std::fprintf(stderr, "descriptor limit %llu: %d clients need about %d\n",
                     static_cast<unsigned long long>(limit.rlim_cur), kClients, 4 * kClients);
        return 1;
    }
    const int cpus = static_cast<int>(bench_support::AllowedCpus().size());
    const int threads = std::clamp(cpus - 1, 1, 4);
    std::printf("bench_eights: %d CPUs allowed, %d rounds\n", cpus, rounds);
    Figures figures;
    for (int round = 1; round <= rounds; ++round) {
        std::printf("round %d\n", round);
        if (cases.find("tables") != std::string::npos) {
            RunTables(EIGHTS_SERVER_PROGRAM, seconds, threads, 0, figures);
            RunTables(EIGHTS_SERVER_PROGRAM, seconds, threads, kPlayersThinkMs, figures);
        }
        if (cases.find("frame") != std::string::npos) RunFrame(figures);
        std::fflush(stdout);
    }
    std::printf("\nmedians over %d rounds [min-max]\n", rounds);
    for (const auto& [name, values] : figures) {
        std::printf("  %-40s %10.2f  [%.2f-%.2f]\n", name.c_str(), MedianOf(values),
                    *std::min_element(values.begin(), values.end()),
                    *std::max_element(values.begin(), values.end()));
    }
    return 0;
}

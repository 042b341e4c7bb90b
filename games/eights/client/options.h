#pragma once
// The command line of `eights`, the game client: where the server is, where to sit, how long
// to play, and whether to play in a window (by hand, or by itself with --autoplay) or as a
// bot without one (--bot).
#include <optional>
#include <string>
#include <vector>

namespace eights::client {

inline constexpr int kAnySeat = -1;
inline constexpr int kAnyTable = 0;
inline constexpr int kMostBots = 5000;

struct Options {
    // The server: --server HOST:PORT, else the [Server] section of the --ini file.
    std::wstring serverHost;
    unsigned serverPort = 0;  // 0: take it from the INI file
    std::string iniPath = "client.ini";

    int table = kAnyTable;  // 1..N, or the first table with a free seat that is not playing
    int seat = kAnySeat;    // 0..3, or the first free seat
    std::wstring name;      // what the other seats see; empty: "Bot" or "Player" and the pid

    int matches = 1;  // matches to play before the client leaves (0: no end)
    int hands = 0;    // hands to play before the client leaves (0: no limit)

    bool bot = false;         // no window: choose every move by the rules' own bot
    bool autoplay = false;    // a window that plays by itself, with the mouse, as a player would
    int thinkMs = 0;          // how long a bot (or autoplay) waits before each move
    int giveUpMs = 60000;     // how long to go on trying to reach the server (0: for ever)
    int keepAliveMs = 60000;  // ask for the table list after sending nothing this long (0: never)
    int bots = 1;             // --bots N: N bots in this process, each a client of its own

    // The window.
    std::string display = "auto";  // auto, headless, sdl
    int answerBoxesMs = -1;        // answer message boxes with Escape after this long (-1: a
                                   // person does on a real display; 3000 on the in-memory one)
    std::string screenshotDir;     // where screenshots go (the current folder when empty)
    int screenshotEvery = 0;       // a screenshot every N frames (0: none)
    std::vector<std::string> screenshotAt;  // moments: deal, move, over, end

    bool peers = true;  // open peer sessions with the other seats (emotes, pointers)
};

struct ParseResult {
    std::optional<Options> options;  // nothing on an error or for --help
    std::string error;               // the first bad word, explained
    bool help = false;
};

// Parses the program's arguments (without the program name).
ParseResult ParseOptions(const std::vector<std::string>& args);

// The --help text: every option, the output lines and the exit statuses.
std::string UsageText();

// The moments --screenshot-at takes, in the order the help lists them.
inline constexpr const char* kScreenshotMoments[] = {"deal", "move", "over", "end"};

}  // namespace eights::client

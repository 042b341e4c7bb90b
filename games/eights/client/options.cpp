#include "options.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include <platform/base/utf8.h>

namespace eights::client {
namespace {

std::optional<long> ParseNumber(const std::string& text, long low, long high) {
    long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < low || value > high)
        return std::nullopt;
    return value;
}

// "HOST:PORT", "[V6ADDR]:PORT".
bool ParseServer(const std::string& text, Options& options) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string host = text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    const auto port = ParseNumber(text.substr(colon + 1), 1, 65535);
    if (!port || host.empty() || host.size() > 32) return false;
    options.serverHost = platform::FromUtf8(host);
    options.serverPort = static_cast<unsigned>(*port);
    return true;
}

bool ParseMoments(const std::string& text, std::vector<std::string>& out) {
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string word = text.substr(start, comma - start);
        if (std::find(std::begin(kScreenshotMoments), std::end(kScreenshotMoments), word) ==
            std::end(kScreenshotMoments))
            return false;
        out.push_back(word);
        start = comma + 1;
    }
    return true;
}

}  // namespace

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult result;
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "--help" || word == "-h") {
            result.help = true;
            return result;
        }
        if (word == "--bot") {
            options.bot = true;
            continue;
        }
        if (word == "--autoplay") {
            options.autoplay = true;
            continue;
        }
        if (word == "--no-peers") {
            options.peers = false;
            continue;
        }
        if (i + 1 >= args.size()) {
            result.error = word.rfind("--", 0) == 0 ? word + " needs a value"
                                                    : "unexpected word '" + word + "'";
            return result;
        }
        const std::string& value = args[++i];
        auto bad = [&](const std::string& what) {
            result.error = word + " takes " + what + ", not '" + value + "'";
            return result;
        };
        auto number = [&](long low, long high) { return ParseNumber(value, low, high); };
        if (word == "--server") {
            if (!ParseServer(value, options)) return bad("HOST:PORT (a port from 1 to 65535)");
        } else if (word == "--ini") {
            if (value.empty()) return bad("a file path");
            options.iniPath = value;
        } else if (word == "--table") {
            const auto n = number(1, 65535);
            if (value != "any" && !n) return bad("a table number from 1 to 65535 or 'any'");
            options.table = n ? static_cast<int>(*n) : kAnyTable;
        } else if (word == "--seat") {
            const auto n = number(0, 3);
            if (value != "any" && !n) return bad("a seat from 0 to 3 or 'any'");
            options.seat = n ? static_cast<int>(*n) : kAnySeat;
        } else if (word == "--name") {
            const std::wstring name = platform::FromUtf8(value);
            if (name.empty() || name.size() > 15) return bad("a name of 1 to 15 characters");
            options.name = name;
        } else if (word == "--matches") {
            const auto n = number(0, 1000000);
            if (!n) return bad("a count from 0 to 1000000");
            options.matches = static_cast<int>(*n);
        } else if (word == "--hands") {
            const auto n = number(0, 1000000);
            if (!n) return bad("a count from 0 to 1000000");
            options.hands = static_cast<int>(*n);
        } else if (word == "--think") {
            const auto n = number(0, 60000);
            if (!n) return bad("milliseconds from 0 to 60000");
            options.thinkMs = static_cast<int>(*n);
        } else if (word == "--give-up") {
            const auto n = number(0, 86400000);
            if (!n) return bad("milliseconds from 0 to 86400000");
            options.giveUpMs = static_cast<int>(*n);
        } else if (word == "--keep-alive") {
            const auto n = number(0, 3600000);
            if (!n) return bad("milliseconds from 0 to 3600000");
            options.keepAliveMs = static_cast<int>(*n);
        } else if (word == "--bots") {
            const auto n = number(1, kMostBots);
            if (!n) return bad("a count from 1 to " + std::to_string(kMostBots));
            options.bots = static_cast<int>(*n);
            options.bot = true;
        } else if (word == "--display") {
            if (value != "auto" && value != "headless" && value != "sdl")
                return bad("auto, headless or sdl");
            options.display = value;
        } else if (word == "--answer-boxes") {
            const auto n = number(0, 3600000);
            if (!n) return bad("milliseconds from 0 to 3600000");
            options.answerBoxesMs = static_cast<int>(*n);
        } else if (word == "--screenshots") {
            if (value.empty()) return bad("a folder");
            options.screenshotDir = value;
        } else if (word == "--screenshot-every") {
            const auto n = number(0, 1000000);
            if (!n) return bad("a count of frames from 0 to 1000000");
            options.screenshotEvery = static_cast<int>(*n);
        } else if (word == "--screenshot-at") {
            if (!ParseMoments(value, options.screenshotAt))
                return bad("moments from deal, move, over, end, joined by commas");
        } else {
            result.error = "unknown option '" + word + "' (see --help)";
            return result;
        }
    }
    if (options.bot && options.autoplay) {
        result.error = "--bot plays without a window and --autoplay in one: choose one";
        return result;
    }
    if (options.bots > 1 && options.name.size() + std::to_string(options.bots).size() > 15) {
        result.error = "--name with --bots " + std::to_string(options.bots) +
                       ": the name and the bot's number must fit 15 characters";
        return result;
    }
    result.options = options;
    return result;
}

std::string UsageText() {
    return R"(usage: eights [options]

The game client of Eights: connects to the table server, sits at a table, and plays matches of
the card game with three other players (docs/eights-protocol.md has the rules). In a window
the player plays with the mouse (click a card to lift it, click it again to play it; for an 8,
click the suit to name) or the keyboard; with --bot there is no window and every move is the
rules' own bot's.

The server:
  --server HOST:PORT    the table server (default: the [Server] section of the --ini file)
  --ini PATH            client.ini with ServerIP and ServerPort; missing keys are written back
                        with their defaults (default: client.ini in the current folder)

The table:
  --table N|any         the table to sit at (default any: the first one with a free seat
                        that is not playing a hand)
  --seat S|any          the seat, 0 to 3 (default any: the first free one)
  --name NAME           the name the other seats see, 1 to 15 characters

How long:
  --matches N           leave after N matches (default 1; 0: never)
  --hands N             leave after N hands, even in the middle of a match (default 0: no limit)
  --give-up MS          stop when the server cannot be reached (or sat at) for this long;
                        0: never (default 60000)
  --keep-alive MS       ask for the table list when nothing has been sent for this long, so
                        that a player who sits still is not taken for a dead connection by
                        the server's idle time-out (5 minutes); 0: never (default 60000)

How it plays:
  --bot                 no window: the rules' bot chooses every move
  --bots N              N bots in this one process (1 to 5000), each a client of its own
                        (its own link, peers and back-off), four to a table: from --table on
                        (T, T+1, ...), or each the first table it finds; they are named NAME1
                        to NAMEN (the name given, or "Bot PID-"), and every line they write
                        carries bot=K after its first word; the exit status is the highest
                        of theirs
  --autoplay            a window that plays by itself, clicking as a player would
  --think MS            the bot's (or autoplay's) pause before each move (default 0)
  --no-peers            open no peer sessions with the other seats

The window:
  --display NAME        auto (a real window when there is a desktop), headless or sdl
  --answer-boxes MS     answer every message box with Escape once it has been up this long
                        (default: the player answers on a real display; 3000 on the in-memory one)
  --screenshots DIR     where screenshots go (default: the current folder)
  --screenshot-every N  a screenshot every N frames (16 ms each), while the game runs
  --screenshot-at LIST  screenshots once the cards have come to rest after these moments:
                        deal, move, over (a hand's end), end (the client's last frame)

Keys in the window: Left/Right choose a card, Enter or Space plays it, D draws, P passes,
R gets ready, S sits, C/D/H/S (or 1-4) name a suit for an 8, F1-F4 send an emote, Escape
asks to leave.

Standard output has one line per event, "what key=value ...", values without spaces (names
written %XX):
  start name=NAME mode=bot|window|autoplay server=HOST:PORT
  status code=N text=TEXT           the server link's status messages
  session id=ID                     greeted; ID is also this client's peer id
  lost                              the link to the server is gone
  retry attempt=N wait_ms=MS        the next try to reach the server, after a back-off
  rejoined session=ID               greeted again after the link was lost
  seated table=T seat=S
  table table=T seat0=NAME/FLAGS/TOTAL ... (FLAGS: t taken, r ready, s played by the server)
  hand hand=H dealer=D turn=S top=CARD suit=S stock=N cards=CARD,...
  move hand=H move=M seat=S kind=play|draw|pass card=CARD suit=S next=S counts=A,B,C,D
       stock=N by=player|server|timeout
  over hand=H winner=S end=out|blocked|abandoned points=A,B,C,D totals=A,B,C,D match=over|on
  match number=N winner=S totals=A,B,C,D you=won|lost
  refusal type=T reason=WORDS
  notice seat=S what=left|timed-out|server-plays|freed
  peer-open peer=ID seat=S          a peer session with another seat's player
  peer-close peer=ID seat=S heard=yes|no
  peer-heard peer=ID seat=S via=straight|relay
                                    the mate is heard in its session (or now the other way):
                                    straight, or through the server's relay
  emote seat=S emote=NAME via=peer|server
  box text=TEXT                     a message box opened (the window), and when it closed:
  box-closed answer=1|2|-1          OK, Cancel or Escape, or no box could be made
  screenshot file=PATH moment=M frame=N hand=H move=M top=CARD cards=CARD,... lifted=I|- seat=S
                                    (lifted: the index in cards of the card lifted, if one is)
  end status=finished|gave-up|elsewhere|closed hands=N matches=N

Exit status: 0 when the matches (or hands) asked for were played, 1 when the server could not
be reached for --give-up or this login was taken over elsewhere, 2 for bad options, 3 when the
player closed the window first.
)";
}

}  // namespace eights::client

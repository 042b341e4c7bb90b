/*
 * Keeps one client in play from its first connection to its exit status. Start connects, and Step
 * then drives the link, the peers, retries, table searches and the give-up limit on one clock of
 * added-up milliseconds. The link calls back with sessions, losses and messages; a message goes
 * through the table model, and the change it reports decides whether to choose a table, take a
 * seat, count a hand or end. Flags such as wantSeat_, sitting_ and readySent_ remember what is
 * still being waited for. Step must go on being called after End, because the link is closed
 * there.
 */
#include "session.h"

#include <unistd.h>

#include <algorithm>
#include <functional>

#include <games/eights/protocol/event_text.h>
#include <platform/base/utf8.h>

namespace eights::client {
namespace {

using namespace protocol;

constexpr DWORD kListAgainMs = 1000;
constexpr int kLingerMs = 300;  // for the last messages to leave before the link goes

std::string Field(const char* key, int value) {
    return std::string(key) + "=" + std::to_string(value);
}

// A seat taken by a player who is ready gives "tr"; no flags give an empty string.
std::string SeatFlags(std::uint8_t flags) {
    std::string out;
    if (flags & kSeatTaken) out += 't';
    if (flags & kSeatReady) out += 'r';
    if (flags & kSeatServerPlays) out += 's';
    return out;
}

std::string_view NoticeWord(SeatEvent what) {
    switch (what) {
        case SeatEvent::kLeft:
            return "left";
        case SeatEvent::kTimedOut:
            return "timed-out";
        case SeatEvent::kServerPlays:
            return "server-plays";
        case SeatEvent::kFreed:
            return "freed";
    }
    return "?";
}

std::wstring NameOf(const Options& options) {
    if (!options.name.empty()) return options.name;
    // Process 12345 without a name becomes "Bot 2345" or "Player 2345".
    return (options.bot ? L"Bot " : L"Player ") + std::to_wstring(getpid() % 10000);
}

std::string EmoteWord(int emote) {
    // The number comes from another player, so it is checked before it indexes the names; one
    // outside them is logged as a number.
    if (emote >= 0 && emote < static_cast<int>(std::size(kEmoteNames)))
        return std::string(kEmoteNames[emote]);
    return std::to_string(emote);
}

}  // namespace

// The retry waits are seeded from the process id and the name together, so bots that share a
// process but not a name get different seeds. That reads name_, which therefore has to be declared
// before backoff_ in the class.
Session::Session(const Options& options, CGTable& table, const EventLog& log, bool autoSit,
                 SessionObserver* observer)
    : options_(options),
      log_(log),
      autoSit_(autoSit),
      observer_(observer),
      name_(NameOf(options)),
      model_(table),
      link_(*this),
      peers_(*this),
      backoff_(static_cast<std::uint32_t>(getpid()) ^
               static_cast<std::uint32_t>(std::hash<std::wstring>{}(name_))) {
    link_.SetKeepAlive(static_cast<DWORD>(options.keepAliveMs));
}

// True means that an attempt to connect has begun, not that the server answered: that comes later
// through the OnLink callbacks. The one failure reported here is an INI file without a usable
// port.
bool Session::Start(std::string* error) {
    Options& o = options_;
    // [docs:client-ini]
    if (o.serverHost.empty()) {
        link_.LoadClientIni(platform::FromUtf8(o.iniPath).c_str());
        const SClientConfig* config = link_.GetClientConfig();
        o.serverHost = config->szServerIP;
        // A port outside 1..65535, such as 70000, counts as missing and leads to the error below.
        o.serverPort = config->nServerPort > 0 && config->nServerPort <= 65535
                           ? static_cast<unsigned>(config->nServerPort)
                           : 0;
        if (o.serverPort == 0) {
            *error = o.iniPath +
                     " gives no server port ([Server] ServerPort): set it, or name "
                     "the server with --server HOST:PORT";
            return false;
        }
    }
    // [docs-end:client-ini]
    const char* mode = options_.bot ? "bot" : options_.autoplay ? "autoplay" : "window";
    log_.Line("start", "name=" + EscapedText(name_) + " mode=" + mode +
                           " server=" + platform::ToUtf8(options_.serverHost) + ":" +
                           std::to_string(options_.serverPort));
    Connect();
    return true;
}

void Session::Connect() {
    // Zero means that no retry is due; left set, it would make Step connect again on every call.
    retryAt_ = 0;
    link_.Connect(options_.serverHost, options_.serverPort);
}

void Session::Step(DWORD elapsed) {
    clock_ += elapsed;
    // After End the link alone is stepped, so that the last messages can leave; retries, searches
    // and the give-up limit no longer run.
    if (status_ != EndStatus::kRunning) {
        lingerMs_ -= static_cast<int>(elapsed);
        link_.Step(elapsed);
        if (Done()) {
            link_.Destroy();
            peers_.Stop();
        }
        return;
    }
    link_.Step(elapsed);
    if (options_.peers) peers_.Step(elapsed);
    if (retryAt_ != 0 && clock_ >= retryAt_) Connect();
    // The due time stays set while there is no session, so the request is delayed rather than
    // lost. Clearing it then lets one request out for each due time.
    if (wantSeat_ && listAt_ != 0 && clock_ >= listAt_ && link_.HasSession()) {
        listAt_ = 0;
        link_.Send(ListTables{});
    }
    // Looking for a seat counts as being stuck just as a dead link does: with a limit of 60000, a
    // client that finds no free seat for over a minute gives up too. A step with the link up and
    // no search under way starts the count again.
    const bool stuck = linkDown_ || wantSeat_;
    if (!stuck) stuckSince_ = clock_;
    if (stuck && options_.giveUpMs > 0 && clock_ - stuckSince_ > DWORD(options_.giveUpMs)) {
        log_.Line("gave-up", Field("after_ms", options_.giveUpMs));
        End(EndStatus::kGaveUp);
    }
}

// --- What a player does ---

bool Session::Sit() {
    if (!link_.HasSession() || model_.Seated() || status_ != EndStatus::kRunning) return false;
    EnterLobby();
    return true;
}

// readySent_ covers the gap between sending Ready and seeing the flag in the seat's record;
// without it a caller that asks at every step would send it again and again.
bool Session::WantsReady() const {
    if (status_ != EndStatus::kRunning || !model_.Seated() || model_.Cards().inPlay || readySent_)
        return false;
    return (model_.Player(model_.MySeat()).m_byData1 & kSeatReady) == 0;
}

// True means sent, not accepted: if the server refuses, TakeRefusal clears readySent_ and the
// player may try again.
bool Session::Ready() {
    if (!WantsReady() || !link_.Send(protocol::Ready{})) return false;
    readySent_ = true;
    return true;
}

// Returns false and sends nothing when it is not this seat's turn, a move is already on its way,
// or the move is not among the model's legal ones.
bool Session::Play(const Move& move) {
    if (status_ != EndStatus::kRunning || !model_.MyTurn() || MoveSent()) return false;
    const auto legal = model_.LegalMoves();
    if (std::find(legal.begin(), legal.end(), move) == legal.end()) return false;
    // Pass is the starting value, so a move that is neither a play nor a draw goes out as a pass.
    ClientMessage message = protocol::Pass{};
    if (move.kind == MoveKind::kPlay) message = protocol::Play{move.card, move.suit};
    if (move.kind == MoveKind::kDraw) message = protocol::Draw{};
    if (!link_.Send(message)) return false;
    // Notes the number of the last move known when this one went out; a new deal or a lost link
    // sets it back to -1.
    moveSentAt_ = model_.Cards().lastMove;
    return true;
}

// [docs:emote-fallback]
void Session::SendEmote(int emote) {
    if (!model_.Seated()) return;
    // Peer to peer when every mate is heard, straight or through the relay; else the server
    // hands it on, to those who cannot be reached at all as to the others.
    if (options_.peers && peers_.AllMatesHeard()) {
        peers_.SendEmote(emote);
    } else {
        link_.Send(protocol::Emote{static_cast<std::uint8_t>(emote)});
    }
}
// [docs-end:emote-fallback]

void Session::SendPointer(int x, int y) {
    // Unlike emotes, pointers have no way round through the server: without peer sessions they are
    // dropped.
    if (options_.peers && model_.Seated()) peers_.SendPointer(x, y);
}

void Session::End(EndStatus why) {
    // The first reason stands. RunBot calls End at every step once a stop was asked, and this
    // keeps the later calls from sending Leave or logging again.
    if (status_ != EndStatus::kRunning) return;
    status_ = why;
    if (model_.Seated()) link_.Send(protocol::Leave{});
    // Without a session nothing could still be delivered, so there is nothing to linger for.
    lingerMs_ = link_.HasSession() ? kLingerMs : 0;
    log_.Line("end", std::string("status=") +
                         (why == EndStatus::kFinished    ? "finished"
                          : why == EndStatus::kGaveUp    ? "gave-up"
                          : why == EndStatus::kElsewhere ? "elsewhere"
                                                         : "closed") +
                         " " + Field("hands", hands_) + " " + Field("matches", matches_));
}

// RunBot returns the largest status of its bots, so bots that end with 0, 1 and 3 make the process
// return 3.
int Session::ExitCode() const {
    switch (status_) {
        case EndStatus::kFinished:
            return 0;
        case EndStatus::kClosed:
            return 3;
        case EndStatus::kRunning:
        case EndStatus::kGaveUp:
        case EndStatus::kElsewhere:
            break;
    }
    return 1;
}

// --- The link ---

void Session::OnLinkStatus(int code, const std::wstring& text) {
    log_.Line("status", Field("code", code) + " text=" + EscapedText(text));
}

void Session::OnLinkSession(std::uint32_t sessionId) {
    // The first session is logged as "session" and later ones as "rejoined"; the observer hears of
    // the later ones alone.
    const bool again = everGreeted_;
    everGreeted_ = true;
    linkDown_ = false;
    backoff_.Reset();
    log_.Line(again ? "rejoined" : "session",
              (again ? "session=" : "id=") + std::to_string(sessionId));
    if (again) Notify(News::kRejoined);
    if (options_.peers) peers_.Start(options_.serverHost, options_.serverPort, sessionId);
    // A new session starts without a seat, since losing the old one reset the model, so the search
    // for a table begins afresh.
    EnterLobby();
}

void Session::OnLinkRefused() {
    Notify(News::kServerFull);
    RetryLater();
}

// May be called again while the link is still down. The first call clears the game and tells the
// observer, and the others just plan the next try: five calls in a row after a working session log
// one "lost" and five "retry" lines.
void Session::OnLinkLost() {
    if (status_ != EndStatus::kRunning) return;
    const bool wasUp = !linkDown_;
    linkDown_ = true;
    if (wasUp) {
        log_.Line("lost");
        model_.Reset();
        peers_.Stop();
        // Nothing asked of the old session will be answered. The search stays off until
        // OnLinkSession enters the lobby again.
        wantSeat_ = sitting_ = readySent_ = false;
        moveSentAt_ = -1;
        Notify(News::kLinkLost);
    }
    RetryLater();
}

void Session::RetryLater() {
    const int wait = backoff_.Next();
    log_.Line("retry", Field("attempt", backoff_.Tries()) + " " + Field("wait_ms", wait));
    retryAt_ = clock_ + static_cast<DWORD>(wait);
    // Zero would read as no retry planned, so a sum that comes to 0 is moved to 1.
    if (retryAt_ == 0) retryAt_ = 1;
}

void Session::OnLinkElsewhere() {
    Notify(News::kElsewhere);
    // Ends the client instead of planning a retry, as a lost link would.
    End(EndStatus::kElsewhere);
}

void Session::OnLinkMessage(const ServerMessage& message) {
    if (status_ != EndStatus::kRunning) return;  // it has left: what follows is not its game
    // Emotes do not change the table, so they go straight to the observer and skip the model.
    if (const auto* emote = std::get_if<SeatEmote>(&message)) {
        log_.Line("emote",
                  Field("seat", emote->seat) + " emote=" + EmoteWord(emote->emote) + " via=server");
        if (observer_) observer_->OnEmote(emote->seat, emote->emote);
        return;
    }
    // The order matters: the model is updated first because the log and the handlers read it, the
    // line is logged before the handlers so that "over" precedes "match" and "end", and the
    // observer comes last, when the session has already reacted.
    const Change change = model_.Apply(message);
    LogChange(change);
    switch (change) {
        case Change::kTables:
            ChooseTable();
            break;
        case Change::kRefusal:
            TakeRefusal(model_.LastRefusal());
            break;
        case Change::kSeats:
        case Change::kUnseated:
            TakeSeats();
            break;
        case Change::kDeal:
            readySent_ = false;
            moveSentAt_ = -1;
            break;
        case Change::kOver:
            TakeOver();
            break;
        default:
            break;
    }
    if (observer_) observer_->OnTableChange(change);
}

// --- The lobby ---

void Session::EnterLobby() {
    wantSeat_ = true;
    sitting_ = false;
    // A clock still at 0 gives 1, because 0 means that no list is due.
    listAt_ = clock_ == 0 ? 1 : clock_;  // at the next step
}

void Session::ChooseTable() {
    // A list that arrives while a Sit is unanswered is ignored, or a second request could go out
    // for another table.
    if (!wantSeat_ || sitting_) return;
    // Takes the first table in the server's order that fits. Which of its seats are free is not
    // looked at: the search starts at seat 0, or at the seat asked for, and TakeRefusal deals with
    // a taken one.
    for (const TableSummary& t : model_.LastTables().tables) {
        const bool wanted = options_.table == kAnyTable || options_.table == t.id;
        if (wanted && !t.playing && t.seatsTaken < kSeats)
            return SitAt(t.id, options_.seat == kAnySeat ? 0 : options_.seat);
    }
    listAt_ = clock_ + kListAgainMs;
}

void Session::SitAt(int table, int seat) {
    sitTable_ = table;
    sitSeat_ = seat;
    sitting_ = true;
    link_.Send(
        protocol::Sit{static_cast<std::uint16_t>(table), static_cast<std::uint8_t>(seat), name_});
}

// With any seat allowed and seats 0 and 1 taken, the client asks for 0, is refused, asks for 1, is
// refused, and asks for 2. If --seat names a taken seat, no other is tried; the list is asked for
// again a second later.
void Session::TakeRefusal(const Refusal& refusal) {
    if (refusal.type == kSit.type && wantSeat_) {
        sitting_ = false;
        const bool nextSeat = refusal.reason == Reason::kSeatTaken && options_.seat == kAnySeat &&
                              sitSeat_ + 1 < kSeats;
        if (nextSeat) return SitAt(sitTable_, sitSeat_ + 1);
        listAt_ = clock_ + kListAgainMs;  // the table filled or began a hand: look again
        return;
    }
    if (refusal.type == kReady.type) readySent_ = false;
}

void Session::TakeSeats() {
    std::array<std::uint32_t, kSeats> peers{};
    for (int seat = 0; seat < kSeats; ++seat) peers[seat] = model_.Player(seat).m_dwData;
    // Passed on at every change of seats, including this client's own removal, so that the peer
    // sessions follow who sits at the table.
    peers_.SetTable(model_.MySeat(), peers);
    // wantSeat_ is true just until the first seat report after sitting down, so "seated" is logged
    // once and not whenever another player comes or goes.
    if (model_.Seated() && wantSeat_) {
        wantSeat_ = sitting_ = false;
        log_.Line("seated",
                  Field("table", model_.TableId()) + " " + Field("seat", model_.MySeat()));
    }
    // Here the seat was lost without being given up. A client still searching has wantSeat_ set,
    // so its empty seat is not mistaken for a loss. Without autoSit_ the client stays unseated
    // until Sit is called.
    if (!model_.Seated() && !wantSeat_ && status_ == EndStatus::kRunning && link_.HasSession()) {
        readySent_ = false;
        Notify(News::kUnseated);
        if (autoSit_) EnterLobby();
    }
}

void Session::TakeOver() {
    readySent_ = false;
    ++hands_;
    const HandOver& over = model_.LastOver();
    if (over.matchOver) {
        ++matches_;
        int winner = 0;
        for (int seat = 1; seat < kSeats; ++seat)
            if (over.totals[seat] > over.totals[winner]) winner = seat;
        // Compares totals, not seats, so a tie at the top counts as won: with totals 50, 70, 70,
        // 10 the line says winner=1, yet seat 2 also logs you=won.
        const bool won = model_.Seated() && over.totals[model_.MySeat()] == over.totals[winner];
        log_.Line("match", Field("number", matches_) + " " + Field("winner", winner) + " totals=" +
                               NumberList(over.totals) + " you=" + (won ? "won" : "lost"));
    }
    // Whichever limit is reached first ends the client, and 0 switches a limit off. Hands are
    // counted across matches, so a hand limit can stop in the middle of one.
    const bool enoughMatches = options_.matches > 0 && matches_ >= options_.matches;
    const bool enoughHands = options_.hands > 0 && hands_ >= options_.hands;
    if (enoughMatches || enoughHands) End(EndStatus::kFinished);
}

// --- Lines ---

void Session::LogChange(Change change) {
    const SeenCards& seen = model_.Cards();
    switch (change) {
        case Change::kSeats:
        case Change::kUnseated: {
            std::string fields = Field("table", model_.TableId());
            for (int seat = 0; seat < kSeats; ++seat) {
                const CPlayer& p = model_.Player(seat);
                fields += " seat" + std::to_string(seat) + "=";
                // A taken seat reads as name, flags and match total joined by slashes, an empty
                // one as "-".
                fields += model_.SeatTaken(seat)
                              ? EscapedText(std::wstring(p.m_strText1.GetString())) + "/" +
                                    SeatFlags(p.m_byData1) + "/" + std::to_string(p.m_nData1)
                              : "-";
            }
            log_.Line("table", fields);
            break;
        }
        case Change::kDeal:
            log_.Line("hand", Field("hand", seen.number) + " " + Field("dealer", seen.dealer) +
                                  " " + Field("turn", seen.turn) + " top=" + CardName(seen.top) +
                                  " suit=" + std::string(SuitName(seen.suit)) + " " +
                                  Field("stock", seen.stock) + " cards=" + CardList(seen.cards));
            break;
        case Change::kMove: {
            const MoveReport& m = model_.LastMove();
            // The protocol's own marks for no next seat, here, and no winner, in the "over" line,
            // are turned into -1 before SeatText writes them.
            log_.Line("move",
                      Field("hand", seen.number) + " " + Field("move", m.number) + " " +
                          Field("seat", m.seat) + " kind=" + std::string(MoveKindWord(m.kind)) +
                          " card=" + CardName(m.card) + " suit=" + std::string(SuitName(m.suit)) +
                          " next=" + SeatText(m.nextTurn == kNoSeat ? -1 : m.nextTurn) +
                          " counts=" + NumberList(m.counts) + " " + Field("stock", m.stock) +
                          " by=" + std::string(MoveByWord(m.by)));
            break;
        }
        case Change::kOver: {
            const HandOver& o = model_.LastOver();
            log_.Line("over", Field("hand", seen.number) +
                                  " winner=" + SeatText(o.winner == kNoWinner ? -1 : o.winner) +
                                  " end=" + std::string(HandEndWord(o.end)) + " points=" +
                                  NumberList(o.points) + " totals=" + NumberList(o.totals) +
                                  " match=" + (o.matchOver ? "over" : "on"));
            break;
        }
        case Change::kNotice: {
            const SeatNotice& n = model_.LastNotice();
            log_.Line("notice", Field("seat", n.seat) + " what=" + std::string(NoticeWord(n.what)));
            break;
        }
        case Change::kRefusal: {
            const Refusal& r = model_.LastRefusal();
            log_.Line("refusal", Field("type", r.type) + " reason=" + ReasonWords(r.reason));
            break;
        }
        // Table lists get no line: during a search they may come every second.
        case Change::kTables:
        case Change::kNothing:
            break;
    }
}

void Session::Notify(News news) {
    // The observer is optional; the bots of RunBot are made without one.
    if (observer_) observer_->OnNews(news);
}

// --- Peers ---

void Session::OnPeerOpen(int seat, std::uint32_t peerId) {
    log_.Line("peer-open", "peer=" + std::to_string(peerId) + " seat=" + SeatText(seat));
}

void Session::OnPeerClose(int seat, std::uint32_t peerId, bool heard) {
    log_.Line("peer-close", "peer=" + std::to_string(peerId) + " seat=" + SeatText(seat) +
                                " heard=" + (heard ? "yes" : "no"));
}

void Session::OnPeerHeard(int seat, std::uint32_t peerId, bool relayed) {
    log_.Line("peer-heard", "peer=" + std::to_string(peerId) + " seat=" + SeatText(seat) +
                                " via=" + (relayed ? "relay" : "straight"));
}

void Session::OnPeerEmote(int seat, int emote) {
    // The same line as for an emote handed on by the server, apart from via=peer, so a reader of
    // the log can tell the two routes apart.
    log_.Line("emote", Field("seat", seat) + " emote=" + EmoteWord(emote) + " via=peer");
    if (observer_) observer_->OnEmote(seat, emote);
}

void Session::OnPeerPointer(int seat, int x, int y) {
    if (observer_) observer_->OnPointer(seat, x, y);
}

}  // namespace eights::client

// The window client on a real display (the SDL display on a private Xvfb) at a table with
// three bot programs, played by a person: xdotool moves the X pointer and clicks on Ready, on
// the cards (once to lift, once to play, and on a suit for an 8), on Draw and Pass, with the
// pauses of someone who looks before each click. What the X server shows is read back after
// each of the person's moves: the hand on the screen is the hand the window's lines tell of.
// The window's own screenshots, taken inside its loop, show the discard pile and the hand as
// its model has them after every move, so the cards are seen to move.
//
// And a message box left open for 15 s in the middle of the hand stops nothing: the window
// ticks from its timer under the box, so its link and its peer sessions with the table mates
// are all still open after it, and the hand plays on to its end.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <thread>

#include <games/eights/client/table_layout.h>
#include <games/eights/rules/card.h>
#include <tests/platform/display/sdl/x_session.h>
#include <tests/platform/kernel/temp_dir.h>
#include <tools/refserver/testing/refserver_process.h>

#include "card_art.h"
#include "client_process.h"
#include "move_record.h"

namespace {

using namespace eights;
using namespace std::chrono_literals;
using eights_client_test::CardArt;
using eights_client_test::CardsOf;
using eights_client_test::ClientProcess;
using eights_client_test::CompareMoves;
using eights_client_test::Field;
using eights_client_test::Picture;
using eights_client_test::ServerMoves;
namespace layout = eights::client::layout;

// The hand as the window's event lines tell it, which is all the person needs to know.
struct SeenHand {
    int seat = -1;
    int hand = 0;
    std::vector<Card> cards;
    Card top = kNoCard;
    Suit suit = kNoSuit;
    int turn = -1;
    int stock = 0;
    int lastMove = 0;
    Card drawn = kNoCard;  // drawn on this turn and playable
    bool over = false;

    void Take(const std::string& line) {
        if (line.rfind("seated ", 0) == 0) seat = std::stoi(Field(line, "seat"));
        if (line.rfind("hand ", 0) == 0) {
            hand = std::stoi(Field(line, "hand"));
            cards = CardsOf(Field(line, "cards"));
            top = *CardFromName(Field(line, "top"));
            suit = SuitFrom(Field(line, "suit"));
            turn = std::stoi(Field(line, "turn"));
            stock = std::stoi(Field(line, "stock"));
            lastMove = 0;
            drawn = kNoCard;
            over = false;
        }
        if (line.rfind("move ", 0) == 0) {
            const int who = std::stoi(Field(line, "seat"));
            const std::string kind = Field(line, "kind"), next = Field(line, "next");
            const auto card = CardFromName(Field(line, "card"));
            lastMove = std::stoi(Field(line, "move"));
            turn = next == "-" ? -1 : std::stoi(next);
            suit = SuitFrom(Field(line, "suit"));
            stock = std::stoi(Field(line, "stock"));
            drawn = kNoCard;
            if (kind == "play") {
                top = *card;
                if (who == seat) cards.erase(std::find(cards.begin(), cards.end(), *card));
            }
            if (kind == "draw" && who == seat) {
                cards.push_back(*card);
                if (turn == seat) drawn = *card;
            }
        }
        if (line.rfind("over ", 0) == 0) over = true, turn = -1;
    }
    static Suit SuitFrom(const std::string& letter) {
        const std::string letters = "CDHS";
        const std::size_t at = letters.find(letter);
        return at == std::string::npos ? kNoSuit : static_cast<Suit>(at);
    }
    bool MyTurn() const { return seat >= 0 && !over && turn == seat; }
};

// Someone at the window, with the X pointer.
class Person {
public:
    Person(ClientProcess& window, Display* x, const CardArt& art, unsigned seed)
        : window_(window), x_(x), art_(art), pace_(seed) {}

    const SeenHand& Seen() const { return seen_; }
    int ScreenChecks() const { return screenChecks_; }

    // Reads the window's lines that have come; true when there was one, within `timeout`.
    bool Follow(std::chrono::milliseconds timeout) {
        const auto next = window_.WaitForLine("", read_, timeout);
        if (!next) return false;
        const auto lines = window_.Lines();
        for (; read_ < lines.size(); ++read_) seen_.Take(lines[read_]);
        return true;
    }
    // Waits for a line beginning with `prefix` after those read, reading up to it.
    bool WaitFor(const std::string& prefix, std::chrono::milliseconds timeout) {
        const auto at = window_.WaitForLine(prefix, read_, timeout);
        if (!at) return false;
        const auto lines = window_.Lines();
        for (; read_ <= *at; ++read_) seen_.Take(lines[read_]);
        return true;
    }

    // Gets ready and waits for the deal; "" or what went wrong.
    std::string GetReady() {
        if (!WaitFor("seated ", 20s)) return "the window never sat";
        for (int tries = 0; tries < 3; ++tries) {
            Pause();
            Click(layout::Centre(layout::ButtonRect(layout::kReady)));
            if (WaitFor("hand ", 5s)) return CheckScreen();
        }
        return "no hand was dealt after clicking Ready";
    }

    // Makes the move of this turn with the mouse and waits for the server's report of it; then
    // reads the X screen back. "" or what went wrong.
    std::string Move() {
        const int before = seen_.lastMove;
        const Card drawn = seen_.drawn;
        std::vector<Card> legal;
        for (Card card : seen_.cards)
            if (CanPlayOn(card, seen_.top, seen_.suit)) legal.push_back(card);
        if (drawn != kNoCard) legal = {drawn};
        // Plain cards first, an 8 last, as a careful player would.
        std::stable_partition(legal.begin(), legal.end(), [](Card c) { return !IsWild(c); });
        if (!legal.empty()) {
            PlayCard(legal.front());
        } else {
            Pause();
            Click(layout::Centre(
                layout::ButtonRect(seen_.stock > 0 ? layout::kDraw : layout::kPass)));
        }
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (seen_.lastMove <= before || Mover() != seen_.seat) {
            if (std::chrono::steady_clock::now() > deadline)
                return "the move after move " + std::to_string(before) + " never came";
            Follow(200ms);
        }
        return CheckScreen();
    }

    // Plays the hand to its end; "" or what went wrong.
    std::string PlayToTheEnd(std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!seen_.over) {
            if (std::chrono::steady_clock::now() > deadline) return "the hand did not end in time";
            if (seen_.MyTurn()) {
                if (std::string fault = Move(); !fault.empty()) return fault;
                ++moves_;
            } else {
                Follow(200ms);
            }
        }
        return moves_ > 0 ? "" : "the hand ended before the person's turn came";
    }

    void PressEscape() {
        Pause();
        sdl_test::RunTool({"xdotool", "mousemove", "400", "300", "key", "Escape"});
    }

private:
    int Mover() const {
        const auto lines = window_.Lines();
        for (std::size_t i = read_; i-- > 0;)
            if (lines[i].rfind("move ", 0) == 0) return std::stoi(Field(lines[i], "seat"));
        return -1;
    }

    // Someone who looks before clicking: 100 to 400 ms.
    void Pause() {
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(100, 400)(pace_)));
    }

    static void Click(POINT at) {
        sdl_test::RunTool(
            {"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1"});
    }

    void PlayCard(Card card) {
        const auto& cards = seen_.cards;
        const int count = static_cast<int>(cards.size());
        const int index =
            static_cast<int>(std::find(cards.begin(), cards.end(), card) - cards.begin());
        // Near the card's left edge, which the next card never covers; the same spot is still
        // on the card once lifted.
        const RECT rect = layout::CardRect(0, index, count);
        const POINT at{rect.left + 6, rect.top + 24};
        Pause();
        Click(at);  // lifts it
        Pause();
        Click(at);  // plays it
        if (!IsWild(card)) return;
        std::array<int, kSuits> held{};
        for (Card c : cards)
            if (c != card && !IsWild(c)) ++held[SuitOf(c)];
        const Suit suit =
            static_cast<Suit>(std::max_element(held.begin(), held.end()) - held.begin());
        Pause();
        Click(layout::Centre(layout::SuitChoiceRect(suit)));
    }

    // The window's area of the X screen shows the hand the lines tell of, once the cards have
    // glided into place (within 3 s).
    std::string CheckScreen() {
        std::string fault;
        const auto deadline = std::chrono::steady_clock::now() + 3s;
        do {
            const Picture shown = Grab();
            fault = art_.HandDisagrees(shown, seen_.cards);
            if (fault.empty()) {
                ++screenChecks_;
                return "";
            }
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return "the X screen after move " + std::to_string(seen_.lastMove) + ": " + fault;
    }

    Picture Grab() const {
        Picture picture;
        XImage* image = XGetImage(x_, DefaultRootWindow(x_), 0, 0, layout::kWidth, layout::kHeight,
                                  AllPlanes, ZPixmap);
        if (!image) return picture;
        picture.width = layout::kWidth;
        picture.height = layout::kHeight;
        for (int y = 0; y < layout::kHeight; ++y)
            for (int x = 0; x < layout::kWidth; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);  // 24-bit TrueColor
                picture.rgb.push_back(static_cast<std::uint8_t>(pixel >> 16));
                picture.rgb.push_back(static_cast<std::uint8_t>(pixel >> 8));
                picture.rgb.push_back(static_cast<std::uint8_t>(pixel));
            }
        XDestroyImage(image);
        return picture;
    }

    ClientProcess& window_;
    Display* x_;
    const CardArt& art_;
    std::mt19937 pace_;
    SeenHand seen_;
    std::size_t read_ = 0;
    int moves_ = 0;
    int screenChecks_ = 0;
};

// A private X server with the game on it: the table server, three bots and the window.
class EightsOnTheDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool"})
            if (!sdl_test::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
        std::string why;
        x_ = sdl_test::XServer::Start(why);
        ASSERT_TRUE(x_) << why;
        setenv("DISPLAY", x_->Display().c_str(), 1);  // for xdotool
        unsetenv("WAYLAND_DISPLAY");
        display_ = XOpenDisplay(x_->Display().c_str());
        ASSERT_TRUE(display_);
        ASSERT_TRUE(art_.Loaded());
        // The turn time-out is not what these tests are about: a long one.
        server_ = refserver_test::RefServer::StartProgram(
            EIGHTS_SERVER_PROGRAM, {"--seed", "13", "--hands", "1", "--turn-timeout", "60000"},
            &why);
        ASSERT_TRUE(server_) << why;
        address_ = "127.0.0.1:" + std::to_string(server_->TcpPort());
        for (int i = 0; i < 3; ++i)
            bots_.push_back(std::make_unique<ClientProcess>(
                EIGHTS_PROGRAM,
                std::vector<std::string>{"--bot", "--server", address_, "--think", "150", "--name",
                                         "Bot" + std::to_string(i)}));
    }
    void TearDown() override {
        if (display_) XCloseDisplay(display_);
    }

    std::unique_ptr<ClientProcess> StartWindow(std::vector<std::string> more) {
        std::vector<std::string> args{"--display", "sdl", "--server", address_, "--name", "Ann"};
        args.insert(args.end(), more.begin(), more.end());
        // SDL's start-up leaves the system's display libraries' allocations to the exit, which
        // LeakSanitizer cannot attribute; our code's leaks are checked on the in-memory screen.
        const char* asan = std::getenv("ASAN_OPTIONS");
        return std::make_unique<ClientProcess>(
            EIGHTS_PROGRAM, args,
            std::vector<std::string>{
                "DISPLAY=" + x_->Display(),
                std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0"});
    }

    std::string WindowPeerId(const ClientProcess& window) const {
        const auto session = window.LinesOf("session");
        return session.empty() ? "" : Field(session[0], "id");
    }

    std::unique_ptr<sdl_test::XServer> x_;
    Display* display_ = nullptr;
    CardArt art_;
    std::unique_ptr<refserver_test::RefServer> server_;
    std::string address_;
    std::vector<std::unique_ptr<ClientProcess>> bots_;
};

TEST_F(EightsOnTheDisplay, APersonPlaysAHandWithTheMouseAndTheScreenShowsTheCardsMove) {
    TempDir temp;
    auto window =
        StartWindow({"--screenshots", temp.path().string(), "--screenshot-at", "deal,move,over"});
    Person person(*window, display_, art_, 28);
    ASSERT_EQ(person.GetReady(), "");
    ASSERT_EQ(person.PlayToTheEnd(120s), "");
    EXPECT_EQ(window->Wait(20s), 0);
    for (auto& bot : bots_) EXPECT_EQ(bot->Wait(), 0);
    EXPECT_GE(person.ScreenChecks(), 2) << "the X screen after the deal and after each move";
    RecordProperty("x_screen_checks", person.ScreenChecks());

    // Every move of the person's seat was the person's, and passed the server's check.
    const std::string seat = std::to_string(person.Seen().seat);
    int own = 0;
    for (const std::string& move : window->LinesOf("move")) {
        if (Field(move, "seat") != seat) continue;
        ++own;
        EXPECT_EQ(Field(move, "by"), "player") << move;
    }
    EXPECT_GT(own, 0);
    for (const std::string& refusal : window->LinesOf("refusal"))
        EXPECT_EQ(Field(refusal, "reason"), "seat-taken") << "only a race for a seat";
    EXPECT_EQ(CompareMoves(window->LinesOf("move"), ServerMoves(server_->Lines(), 1)), "");

    // The screenshots from inside the loop: each as its model says, and the cards moved.
    const auto shots = window->LinesOf("screenshot");
    ASSERT_GE(shots.size(), 3u);
    int moved = 0;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        EXPECT_EQ(eights_client_test::ScreenshotDisagrees(art_, shots[i]), "") << shots[i];
        if (i > 0) {
            moved += Field(shots[i], "top") != Field(shots[i - 1], "top") ||
                     Field(shots[i], "cards") != Field(shots[i - 1], "cards");
        }
    }
    EXPECT_GE(moved, 2);
}

TEST_F(EightsOnTheDisplay, AMessageBoxOpenFifteenSecondsMidHandClosesNoLinkAndNoPeerSession) {
    auto window = StartWindow({"--answer-boxes", "15000"});
    Person person(*window, display_, art_, 7);
    ASSERT_EQ(person.GetReady(), "");
    // In session with every mate, and hearing each, before the box.
    for (std::size_t from = 0, mates = 0; mates < 3; ++mates) {
        const auto heard = window->WaitForLine("peer-heard ", from, 20s);
        ASSERT_TRUE(heard) << "mates heard: " << mates;
        from = *heard + 1;
    }
    // Mid-hand, Escape asks whether to leave; the box stays up for its 15 s.
    while (!person.Seen().MyTurn()) ASSERT_TRUE(person.Follow(20s));
    ASSERT_EQ(person.Move(), "");
    person.PressEscape();
    ASSERT_TRUE(person.WaitFor("box ", 5s));
    const auto opened = std::chrono::steady_clock::now();
    ASSERT_TRUE(person.WaitFor("box-closed ", 30s));
    EXPECT_GE(std::chrono::steady_clock::now() - opened, 14s);
    EXPECT_EQ(Field(window->LinesOf("box-closed").back(), "answer"), "2") << "not leaving";

    ASSERT_EQ(person.PlayToTheEnd(120s), "");
    EXPECT_EQ(window->Wait(20s), 0);
    for (auto& bot : bots_) EXPECT_EQ(bot->Wait(), 0);
    EXPECT_TRUE(window->LinesOf("lost").empty()) << "the link stayed open";
    EXPECT_TRUE(window->LinesOf("peer-close").empty()) << "no peer session closed";
    const std::string peer = WindowPeerId(*window);
    ASSERT_FALSE(peer.empty());
    for (auto& bot : bots_)
        for (const std::string& line : bot->LinesOf("peer-close"))
            EXPECT_NE(Field(line, "peer"), peer) << "a mate dropped the window: " << line;
    EXPECT_EQ(window->LinesOf("end"),
              std::vector<std::string>{"end status=finished hands=1 matches=1"});
}

}  // namespace

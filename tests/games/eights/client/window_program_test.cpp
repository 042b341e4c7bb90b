// The window client (the program, on the in-memory display, playing by itself with the mouse)
// plays a hand against three bot programs at the table server program; its screenshots, taken
// from inside its loop once the cards come to rest, show its own cards and the top of the
// discard pile where the layout puts them, with the faces that its model holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <games/eights/client/art.h>
#include <games/eights/client/table_layout.h>
#include <games/eights/rules/card.h>
#include <platform/gdi/gdi.h>
#include <platform/user/resources/image.h>
#include <tests/platform/kernel/temp_dir.h>
#include <tools/refserver/testing/refserver_process.h>

#include "client_process.h"
#include "png_pixels.h"

namespace {

using namespace eights;
using eights_client_test::ClientProcess;
using eights_client_test::Field;
using eights_client_test::Picture;
namespace layout = eights::client::layout;

// The cards' art as the program's resources hold it.
class CardArt {
public:
    CardArt() {
        bitmap_ = static_cast<HBITMAP>(
            LoadImageW(nullptr, EIGHTS_ART_DIR L"/cards.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
        dc_ = CreateCompatibleDC(nullptr);
        old_ = SelectObject(dc_, bitmap_);
    }
    ~CardArt() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    bool Loaded() const { return bitmap_ != nullptr; }

    // Whether `card`'s face lies at `rect` of `picture`: every pixel of the frame that is not
    // transparent, exactly.
    bool Shows(const Picture& picture, const RECT& rect, Card card) const {
        const int frame = client::CardFrame(card);
        const int fx = (frame % 13) * layout::kCardWidth, fy = (frame / 13) * layout::kCardHeight;
        for (int y = 0; y < layout::kCardHeight; ++y)
            for (int x = 0; x < layout::kCardWidth; ++x) {
                const COLORREF c = GetPixel(dc_, fx + x, fy + y);
                if (c == client::kArtKey) continue;
                const std::uint32_t rgb = GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
                if (picture.At(rect.left + x, rect.top + y) != rgb) return false;
            }
        return true;
    }

private:
    HBITMAP bitmap_;
    HDC dc_;
    HGDIOBJ old_;
};

std::vector<Card> CardsOf(const std::string& list) {
    std::vector<Card> out;
    for (std::size_t at = 0; at + 2 <= list.size(); at += 3)
        out.push_back(*CardFromName(list.substr(at, 2)));
    return out;
}

TEST(EightsWindow, PlaysAHandByMouseAndItsScreenshotsShowTheCardsWhereTheModelSays) {
    CardArt art;
    ASSERT_TRUE(art.Loaded());
    TempDir temp;
    const std::string folder = temp.path().string();
    std::string error;
    auto server = refserver_test::RefServer::StartProgram(EIGHTS_SERVER_PROGRAM,
                                                          {"--seed", "11", "--hands", "1"}, &error);
    ASSERT_TRUE(server) << error;
    const std::string address = "127.0.0.1:" + std::to_string(server->TcpPort());
    std::vector<std::unique_ptr<ClientProcess>> bots;
    for (int i = 0; i < 3; ++i)
        bots.push_back(std::make_unique<ClientProcess>(
            EIGHTS_PROGRAM,
            std::vector<std::string>{"--bot", "--server", address, "--think", "250"}));
    ClientProcess window(EIGHTS_PROGRAM,
                         {"--display", "headless", "--autoplay", "--server", address, "--name",
                          "Win", "--screenshots", folder, "--screenshot-at", "deal,move,over"});
    ASSERT_EQ(window.Wait(std::chrono::seconds(90)), 0);
    for (auto& bot : bots) EXPECT_EQ(bot->Wait(), 0);

    EXPECT_EQ(window.LinesOf("end")[0], "end status=finished hands=1 matches=1");
    const auto shots = window.LinesOf("screenshot");
    ASSERT_GE(shots.size(), 3u);
    EXPECT_EQ(Field(shots.front(), "moment"), "deal");
    EXPECT_EQ(Field(shots.back(), "moment"), "over");
    for (const std::string& shot : shots) {
        const auto picture = eights_client_test::ReadStoredPng(Field(shot, "file"));
        ASSERT_TRUE(picture) << shot;
        ASSERT_EQ(picture->width, layout::kWidth);
        const Card top = *CardFromName(Field(shot, "top"));
        EXPECT_TRUE(art.Shows(*picture, layout::DiscardRect(), top)) << shot;
        const Card other = top == CardFromName("2C") ? *CardFromName("3C") : *CardFromName("2C");
        EXPECT_FALSE(art.Shows(*picture, layout::DiscardRect(), other)) << "a test that can fail";
        const auto cards = CardsOf(Field(shot, "cards"));
        for (std::size_t i = 0; i < cards.size(); ++i) {
            const RECT at =
                layout::CardRect(0, static_cast<int>(i), static_cast<int>(cards.size()));
            EXPECT_TRUE(art.Shows(*picture, at, cards[i])) << shot << " card " << i;
        }
    }
    // It played by its mouse clicks: its own moves are in the server's record.
    const std::string seat = Field(shots.front(), "seat");
    int own = 0;
    for (const std::string& line : window.LinesOf("move"))
        own += Field(line, "seat") == seat && Field(line, "by") == "player";
    EXPECT_GT(own, 0);
}

}  // namespace

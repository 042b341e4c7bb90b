// The window client (the program, on the in-memory display, playing by itself with the mouse)
// plays a hand against three bot programs at the table server program; its screenshots, taken
// from inside its loop once the cards come to rest, show its own cards and the top of the
// discard pile where the layout puts them, with the faces that its model holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <games/eights/client/table_layout.h>
#include <games/eights/rules/card.h>
#include <tests/platform/kernel/temp_dir.h>
#include <tools/refserver/testing/refserver_process.h>

#include "card_art.h"
#include "client_process.h"
#include "png_pixels.h"

namespace {

using namespace eights;
using eights_client_test::CardArt;
using eights_client_test::ClientProcess;
using eights_client_test::Field;
using eights_client_test::ScreenshotDisagrees;
namespace layout = eights::client::layout;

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
        EXPECT_EQ(ScreenshotDisagrees(art, shot), "") << shot;
        // A test that can fail: another card is not taken for the one on top.
        const auto picture = eights_client_test::ReadStoredPng(Field(shot, "file"));
        ASSERT_TRUE(picture);
        const Card top = *CardFromName(Field(shot, "top"));
        const Card other = top == CardFromName("2C") ? *CardFromName("3C") : *CardFromName("2C");
        EXPECT_FALSE(art.Shows(*picture, layout::DiscardRect(), other));
    }
    // It played by its mouse clicks: its own moves are in the server's record.
    const std::string seat = Field(shots.front(), "seat");
    int own = 0;
    for (const std::string& line : window.LinesOf("move"))
        own += Field(line, "seat") == seat && Field(line, "by") == "player";
    EXPECT_GT(own, 0);
}

}  // namespace

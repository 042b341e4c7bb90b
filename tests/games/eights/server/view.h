#pragma once
// What a seated player knows of its table, kept from what the server tells it as a real client
// would keep it (it never sees the other hands), and the moves of a simple player.
#include <array>
#include <optional>
#include <vector>

#include <games/eights/protocol/messages.h>

namespace eights_test {

using namespace eights;
using namespace eights::protocol;

// What a seated player knows of its table.
struct View {
    std::optional<TableState> state;
    int seat = -1;  // from the last table state
    std::vector<Card> cards;
    Card top = kNoCard;
    Suit suit = kNoSuit;
    int turn = -1;
    Card drawn = kNoCard;  // drawn this turn and playable
    std::array<int, kSeats> counts{};
    int stock = 0;
    int lastMove = 0;   // the number of the last move seen in this hand
    int movesSeen = 0;  // in every hand
    std::vector<MoveReport> moves;
    std::optional<HandOver> over;
    std::vector<SeatNotice> notices;
    std::vector<Refusal> refusals;
    bool moveGap = false;  // a move number was skipped or repeated
};

// Takes in one message of the server.
void Update(View& view, const ServerMessage& message);
// Whether the viewer is to move now.
bool MyTurn(const View& view);
// What a simple player does on its turn: a legal card (an 8 last, naming clubs), else a draw,
// else a pass.
ClientMessage ChooseMove(const View& view);

}  // namespace eights_test

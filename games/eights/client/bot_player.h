#pragma once
// The bot: a player that gets ready at once and, on its turn, makes the move the rules' own bot
// chooses (eights::ChooseMove) in the hand as this seat sees it (TableModel::SeenHand), after
// a pause of its own (--think) so that people watching can follow.
#include <optional>

#include <games/eights/rules/hand.h>

#include "session.h"

namespace eights::client {

// The move the bot makes in `model`'s hand, or nothing when it is not this seat's turn (or
// what the seat saw does not add up).
std::optional<Move> BotMove(const TableModel& model);

class BotPlayer {
public:
    BotPlayer(Session& session, int thinkMs) : session_(session), thinkMs_(thinkMs) {}
    void Step(DWORD elapsed);

private:
    // True once the pause before the decision now due is over.
    bool Thought(int decision, DWORD elapsed);

    Session& session_;
    int thinkMs_;
    int decision_ = -1;  // what is being thought about: the move number, or -2 for ready
    int waited_ = 0;
};

}  // namespace eights::client

#include "bot_player.h"

#include <games/eights/rules/bot.h>

namespace eights::client {
namespace {

constexpr int kReadyDecision = -2;

}  // namespace

std::optional<Move> BotMove(const TableModel& model) {
    const auto hand = model.SeenHand();
    if (!hand) return std::nullopt;
    return ChooseMove(*hand, model.MySeat());
}

bool BotPlayer::Thought(int decision, DWORD elapsed) {
    if (decision != decision_) {
        decision_ = decision;
        waited_ = 0;
    } else {
        waited_ += static_cast<int>(elapsed);
    }
    return waited_ >= thinkMs_;
}

// [docs:bot]
void BotPlayer::Step(DWORD elapsed) {
    const TableModel& model = session_.Model();
    if (session_.WantsReady()) {
        if (Thought(kReadyDecision, elapsed)) session_.Ready();
        return;
    }
    if (!model.MyTurn() || session_.MoveSent()) return;
    if (!Thought(model.Cards().lastMove, elapsed)) return;
    if (const auto move = BotMove(model)) session_.Play(*move);
}
// [docs-end:bot]

}  // namespace eights::client

#include "auto_player.h"

#include <algorithm>

#include <platform/user/display/display.h>

#include "bot_player.h"
#include "table_layout.h"

namespace eights::client {

void AutoPlayer::Click(const RECT& rect) {
    const POINT at = layout::Centre(rect);
    platform::display::InjectMouseMove(at.x, at.y);
    platform::display::InjectMouseDown(at.x, at.y);
    platform::display::InjectMouseUp(at.x, at.y);
    waited_ = 0;  // the next click after another pause
}

void AutoPlayer::Step(DWORD elapsed, const bool (&buttonsShown)[4]) {
    if (!scene_.Settled()) return;
    waited_ += static_cast<int>(elapsed);
    if (waited_ < thinkMs_) return;
    using layout::Button;
    if (buttonsShown[layout::kSit]) return Click(layout::ButtonRect(layout::kSit));
    if (buttonsShown[layout::kReady]) return Click(layout::ButtonRect(layout::kReady));
    const TableModel& model = session_.Model();
    if (!model.MyTurn() || session_.MoveSent()) return;
    const auto move = BotMove(model);
    if (!move) return;
    if (move->kind == MoveKind::kDraw && buttonsShown[layout::kDraw])
        return Click(layout::ButtonRect(layout::kDraw));
    if (move->kind == MoveKind::kPass && buttonsShown[layout::kPass])
        return Click(layout::ButtonRect(layout::kPass));
    if (move->kind != MoveKind::kPlay) return;
    if (scene_.ChoosingSuit()) return Click(layout::SuitChoiceRect(move->suit));
    const auto& cards = model.Cards().cards;
    const int index =
        static_cast<int>(std::find(cards.begin(), cards.end(), move->card) - cards.begin());
    const int count = static_cast<int>(cards.size());
    if (index >= count) return;
    // The first click lifts the card, the second plays it; near its left edge, which the next
    // card never covers.
    RECT card = layout::CardRect(0, index, count, scene_.Lifted() == index);
    card.right = card.left + 12;
    Click(card);
}

}  // namespace eights::client

#include "view.h"

#include <algorithm>

namespace eights_test {

void Update(View& v, const ServerMessage& message) {
    if (const auto* state = std::get_if<TableState>(&message)) {
        v.state = *state;
        v.seat = state->yourSeat == kNoSeat ? -1 : state->yourSeat;
    } else if (const auto* start = std::get_if<HandStart>(&message)) {
        v.cards = start->yourCards;
        v.top = start->top;
        v.suit = start->suit;
        v.turn = start->turn;
        v.drawn = kNoCard;
        for (int s = 0; s < kSeats; ++s) v.counts[s] = start->counts[s];
        v.stock = start->stock;
        v.lastMove = 0;
        v.moves.clear();
        v.over.reset();
    } else if (const auto* move = std::get_if<MoveReport>(&message)) {
        if (move->number != v.lastMove + 1) v.moveGap = true;
        v.lastMove = move->number;
        ++v.movesSeen;
        v.moves.push_back(*move);
        v.drawn = kNoCard;
        if (move->seat == v.seat && move->kind == MoveKind::kPlay)
            v.cards.erase(std::remove(v.cards.begin(), v.cards.end(), move->card), v.cards.end());
        if (move->seat == v.seat && move->kind == MoveKind::kDraw) {
            v.cards.push_back(move->card);
            if (move->nextTurn == v.seat) v.drawn = move->card;
        }
        if (move->kind == MoveKind::kPlay) v.top = move->card;
        v.suit = move->suit;
        v.turn = move->nextTurn == kNoSeat ? -1 : move->nextTurn;
        for (int s = 0; s < kSeats; ++s) v.counts[s] = move->counts[s];
        v.stock = move->stock;
    } else if (const auto* over = std::get_if<HandOver>(&message)) {
        v.over = *over;
        v.turn = -1;
    } else if (const auto* notice = std::get_if<SeatNotice>(&message)) {
        v.notices.push_back(*notice);
    } else if (const auto* refusal = std::get_if<Refusal>(&message)) {
        v.refusals.push_back(*refusal);
    }
}

bool MyTurn(const View& v) {
    return v.seat >= 0 && v.turn == v.seat && !v.over;
}

ClientMessage ChooseMove(const View& v) {
    std::optional<Card> eight;
    for (Card card : v.cards) {
        if (v.drawn != kNoCard && card != v.drawn) continue;
        if (!CanPlayOn(card, v.top, v.suit)) continue;
        if (!IsWild(card)) return Play{card, kNoSuit};
        eight = card;
    }
    if (eight) return Play{*eight, 0};
    if (v.drawn == kNoCard && v.stock > 0) return Draw{};
    return Pass{};
}

}  // namespace eights_test
